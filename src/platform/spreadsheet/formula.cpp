/*
 * Reads spreadsheet formulas through one tokenizer that serves two uses. To compute, a Formula
 * checks the tokens, has a recursive-descent parser build a tree of nodes and later hands that
 * tree to FormulaEvaluation; when parsing fails it keeps an error code and yields that as its
 * value. To edit text, a formula is rebuilt token by token, which translates between the Italian
 * and the file's form, moves relative references or renames sheets. Tokens keep their offsets in
 * the source so that this rebuilding leaves the rest alone.
 */
#include "formula.h"

#include "formulanode.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace {

using namespace FormulaCodes;

// readAddress compares the written, 1-based numbers with these limits: XFD is 24*676 + 6*26 + 4 =
// 16384 and still a column, XFE is not. shiftFormula compares 0-based positions, hence its >=.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;

// Italian function names and their standard ones.
const QHash<QString, QString> &italianNames()
{
    static const QHash<QString, QString> names {{"SOMMA", "SUM"}, {"MEDIA", "AVERAGE"}, {"CONTA.NUMERI", "COUNT"},
        {"CONTA.VALORI", "COUNTA"}, {"PRODOTTO", "PRODUCT"}, {"ARROTONDA", "ROUND"}, {"ARROTONDA.PER.ECC", "ROUNDUP"},
        {"ARROTONDA.PER.DIF", "ROUNDDOWN"}, {"ARROTONDA.ECCESSO", "CEILING"}, {"ARROTONDA.DIFETTO", "FLOOR"},
        {"ARROTONDA.MULTIPLO", "MROUND"}, {"TRONCA", "TRUNC"}, {"ASS", "ABS"}, {"RADQ", "SQRT"}, {"POTENZA", "POWER"},
        {"RESTO", "MOD"}, {"SE", "IF"}, {"E", "AND"}, {"O", "OR"}, {"NON", "NOT"}, {"SE.ERRORE", "IFERROR"},
        {"VAL.ERRORE", "ISERROR"}, {"VAL.VUOTO", "ISBLANK"}, {"VAL.NUMERO", "ISNUMBER"},
        {"MATR.SOMMA.PRODOTTO", "SUMPRODUCT"}, {"CONCATENA", "CONCATENATE"}, {"LUNGHEZZA", "LEN"}, {"SINISTRA", "LEFT"},
        {"DESTRA", "RIGHT"}, {"MAIUSC", "UPPER"}, {"MINUSC", "LOWER"}, {"ANNULLA.SPAZI", "TRIM"}, {"PI.GRECO", "PI"},
        {"SEGNO", "SIGN"}, {"SOMMA.SE", "SUMIF"}, {"CONTA.SE", "COUNTIF"}, {"CERCA.VERT", "VLOOKUP"}, {"VERO", "TRUE"},
        {"FALSO", "FALSE"}, {"INDICE", "INDEX"}, {"CONFRONTA", "MATCH"}, {"CERCA.ORIZZ", "HLOOKUP"},
        {"SCEGLI", "CHOOSE"}, {"INDIRETTO", "INDIRECT"}, {"DATA", "DATE"}, {"ANNO", "YEAR"}, {"MESE", "MONTH"},
        {"GIORNO", "DAY"}, {"DATA.MESE", "EDATE"}, {"GIORNO.SETTIMANA", "WEEKDAY"}, {"DATA.DIFF", "DATEDIF"},
        {"MEDIANA", "MEDIAN"}, {"DEV.ST", "STDEV"}, {"GRANDE", "LARGE"}, {"PICCOLO", "SMALL"},
        {"MEDIA.SE", "AVERAGEIF"}, {"TESTO", "TEXT"}, {"VALORE", "VALUE"}, {"STRINGA.ESTRAI", "MID"},
        {"RIPETI", "REPT"}, {"SOSTITUISCI", "SUBSTITUTE"}, {"IDENTICO", "EXACT"}, {"NUM", "N"}, {"PIÙ.SE", "IFS"},
        {"SE.NON.DISP.", "IFNA"}, {"VAL.NON.DISP", "ISNA"}, {"VAL.ERR", "ISERR"}, {"VAL.TESTO", "ISTEXT"},
        {"ERRORE.TIPO", "ERROR.TYPE"}};
    return names;
}

const QHash<QString, QString> &standardNames()
{
    // Inverts the Italian table once, on first use. insert replaces an equal key, so a standard
    // name may stand only once among the values of italianNames, or one of its translations would
    // be lost.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> reverse;
        for (auto it = italianNames().begin(); it != italianNames().end(); ++it)
            reverse.insert(it.value(), it.key());
        return reverse;
    }();
    return names;
}

struct CellAddress {
    int row = 0;
    int column = 0;
    bool absoluteRow = false;
    bool absoluteColumn = false;
};

// start and end delimit the token in the source as a half-open span, which rewrite needs to copy
// what lies between. sheet holds the name without quotes, possibly two joined by a colon; hasSheet
// tells whether a prefix was written.
struct Token {
    enum Type { Number, String, Reference, Function, Name, Operator, Open, Close, Separator, ErrorLiteral, Bad };
    Type type = Bad;
    qsizetype start = 0;
    qsizetype end = 0;
    QString text; // operator, name, string contents, error code
    double number = 0;
    QString sheet;
    bool hasSheet = false;
    CellAddress first;
    CellAddress last;
    bool range = false;
};

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isNameChar(QChar c)
{
    return isLetter(c) || isDigit(c) || c == u'_' || c == u'.' || c.unicode() > 127;
}

// "$B$3" at i; advances i past it.
bool readAddress(const QString &s, qsizetype &i, CellAddress &address)
{
    // Works on a copy of the position, so a failed read leaves i where it was; address is
    // overwritten either way.
    qsizetype j = i;
    address = {};
    if (j < s.size() && s[j] == u'$') {
        address.absoluteColumn = true;
        ++j;
    }
    int column = 0;
    int letters = 0;
    while (j < s.size() && isLetter(s[j]) && letters < 4) {
        // Letters are digits from 1 to 26 without a zero: AB gives 1*26 + 2 = 28, stored below as
        // column 27.
        column = column * 26 + (s[j].toUpper().unicode() - 'A' + 1);
        ++j;
        ++letters;
    }
    if (letters == 0 || letters > 3)
        return false;
    if (j < s.size() && s[j] == u'$') {
        address.absoluteRow = true;
        ++j;
    }
    qint64 row = 0;
    int digits = 0;
    while (j < s.size() && isDigit(s[j]) && digits < 8) {
        row = row * 10 + (s[j].unicode() - '0');
        ++j;
        ++digits;
    }
    if (digits == 0 || row < 1 || row > maxRows || column > maxColumns)
        return false;
    // An address that runs on into name characters or a parenthesis is part of something longer:
    // A1B is a name, and LOG10( must not be read as column LOG, row 10.
    if (j < s.size() && (isNameChar(s[j]) || s[j] == u'('))
        return false;
    address.row = int(row - 1);
    address.column = column - 1;
    i = j;
    return true;
}

// Splits a formula into tokens. With local set, ";" separates arguments and "," is the decimal point.
std::vector<Token> lex(const QString &s, bool local)
{
    // Reports no error itself: what it cannot read becomes a Bad token, which the Formula
    // constructor refuses and the rewriting functions copy through unchanged. Each pass must move
    // i forward, or the loop would not end.
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.start = i;
        if (c == u'"') {
            QString text;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                if (s[i] == u'"') {
                    // Two quotes in a row stand for one inside the text: "a""b" gives a"b. An
                    // unclosed text runs to the end of the formula and becomes Bad.
                    if (i + 1 < s.size() && s[i + 1] == u'"') {
                        text += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += s[i++];
            }
            t.type = closed ? Token::String : Token::Bad;
            t.text = text;
        } else if (isDigit(c) || (c == (local ? u',' : u'.') && i + 1 < s.size() && isDigit(s[i + 1]))) {
            // A number, unless it is a row range such as 1:3 (not supported: left to fail).
            QString text;
            const QChar point = local ? u',' : u'.';
            while (i < s.size() && isDigit(s[i]))
                text += s[i++];
            if (i < s.size() && s[i] == point) {
                text += u'.';
                ++i;
                while (i < s.size() && isDigit(s[i]))
                    text += s[i++];
            }
            if (i < s.size() && (s[i] == u'E' || s[i] == u'e')) {
                // An E counts as an exponent only when digits follow, after an optional sign: 2E+3
                // is 2000, while in 2E the number ends at 2 and E is left for the next token.
                qsizetype j = i + 1;
                if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < s.size() && isDigit(s[j])) {
                    text += u'E';
                    text += s.mid(i + 1, j - i - 1);
                    i = j;
                    while (i < s.size() && isDigit(s[i]))
                        text += s[i++];
                }
            }
            bool ok = false;
            t.number = text.toDouble(&ok);
            t.type = ok ? Token::Number : Token::Bad;
        } else if (c == u'#') {
            qsizetype j = i + 1;
            while (j < s.size() && (isLetter(s[j]) || isDigit(s[j]) || s[j] == u'/'))
                ++j;
            if (j < s.size() && (s[j] == u'!' || s[j] == u'?'))
                ++j;
            t.type = Token::ErrorLiteral;
            t.text = s.mid(i, j - i).toUpper();
            i = j;
        } else if (c == u'(') {
            t.type = Token::Open;
            ++i;
        } else if (c == u')') {
            t.type = Token::Close;
            ++i;
        } else if ((local && c == u';') || (!local && c == u',')) {
            // In the standard form a semicolon matches no branch and ends as a one-character Bad
            // token, by which formulaFromLocal recognises the Italian form.
            t.type = Token::Separator;
            ++i;
        } else if (QStringLiteral("+-*/^&=%").contains(c) || c == u'<' || c == u'>') {
            t.type = Token::Operator;
            t.text = c;
            ++i;
            if ((c == u'<' || c == u'>') && i < s.size() && s[i] == u'=')
                t.text += s[i++];
            else if (c == u'<' && i < s.size() && s[i] == u'>')
                t.text += s[i++];
        } else if (c == u'\'' || isLetter(c) || c == u'$' || c == u'_' || c.unicode() > 127) {
            // A sheet prefix, a reference, a function or a name.
            qsizetype j = i;
            QString sheet;
            bool hasSheet = false;
            if (c == u'\'') {
                ++j;
                while (j < s.size()) {
                    if (s[j] == u'\'') {
                        if (j + 1 < s.size() && s[j + 1] == u'\'') {
                            sheet += u'\'';
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    sheet += s[j++];
                }
                // The closing quote must be followed at once by an exclamation mark. Otherwise the
                // rest of the formula becomes one Bad token and reading stops.
                if (j + 1 < s.size() && s[j] == u'\'' && s[j + 1] == u'!') {
                    hasSheet = true;
                    j += 2;
                } else {
                    t.type = Token::Bad;
                    t.end = s.size();
                    tokens.push_back(t);
                    return tokens;
                }
            } else if (c != u'$') {
                qsizetype k = j;
                while (k < s.size() && isNameChar(s[k]))
                    ++k;
                // A range of sheets, "Dati:Calcolo!B2", before a single one.
                qsizetype second = k;
                if (k < s.size() && s[k] == u':') {
                    second = k + 1;
                    while (second < s.size() && isNameChar(s[second]))
                        ++second;
                }
                // The exclamation mark after the second name decides: A1:B2 has the same shape up
                // to there but falls through to the cell addresses below. At least one character
                // must follow the colon.
                if (second > k + 1 && second < s.size() && s[second] == u'!') {
                    sheet = s.mid(j, second - j);
                    hasSheet = true;
                    j = second + 1;
                } else if (k < s.size() && s[k] == u'!') {
                    sheet = s.mid(j, k - j);
                    hasSheet = true;
                    j = k + 1;
                } else {
                    qsizetype m = k;
                    while (m < s.size() && s[m].isSpace())
                        ++m;
                    // Spaces may stand before the parenthesis, but the token ends with the name,
                    // so they survive a rewrite. The parenthesis becomes the next token, which the
                    // parser counts on when it skips it.
                    if (m < s.size() && s[m] == u'(') {
                        t.type = Token::Function;
                        t.text = s.mid(j, k - j).toUpper();
                        t.end = k;
                        i = k;
                        tokens.push_back(t);
                        continue;
                    }
                }
            }
            qsizetype k = j;
            if (readAddress(s, k, t.first)) {
                t.type = Token::Reference;
                t.sheet = sheet;
                t.hasSheet = hasSheet;
                t.last = t.first;
                qsizetype m = k;
                if (m < s.size() && s[m] == u':') {
                    ++m;
                    if (readAddress(s, m, t.last)) {
                        t.range = true;
                        k = m;
                    }
                }
                i = k;
            } else if (!hasSheet) {
                while (k < s.size() && isNameChar(s[k]))
                    ++k;
                t.type = Token::Name;
                t.text = s.mid(j, k - j).toUpper();
                // A lone $ has no name characters after it; stepping at least one character keeps
                // the loop moving.
                i = std::max(k, i + 1);
            } else {
                t.type = Token::Bad;
                i = s.size();
            }
        } else {
            t.type = Token::Bad;
            ++i;
        }
        t.end = i;
        tokens.push_back(t);
    }
    return tokens;
}

QString addressText(const CellAddress &a)
{
    return (a.absoluteColumn ? QStringLiteral("$") : QString()) + columnName(a.column)
        + (a.absoluteRow ? QStringLiteral("$") : QString()) + QString::number(a.row + 1);
}

QString quotedSheet(const QString &sheet)
{
    bool plain = !sheet.isEmpty() && !isDigit(sheet[0]);
    for (QChar c : sheet)
        plain = plain && (isLetter(c) || isDigit(c) || c == u'_' || c == u'.');
    if (plain) {
        // A name that reads as a cell address needs its quotes.
        qsizetype i = 0;
        CellAddress a;
        if (readAddress(sheet, i, a) && i == sheet.size())
            plain = false;
    }
    if (plain)
        return sheet;
    QString escaped = sheet;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

// "Dati:Calcolo" as two names, each quoted when it needs it.
QString sheetPrefix(const QString &sheet)
{
    // Quotes go around the pair as a whole when either name needs them, as in 'Primo
    // foglio:Calcolo', because lex reads one quoted text before the exclamation mark.
    const qsizetype colon = sheet.indexOf(u':');
    if (colon < 0)
        return quotedSheet(sheet);
    const QString first = quotedSheet(sheet.left(colon));
    const QString last = quotedSheet(sheet.mid(colon + 1));
    if (first.startsWith(u'\'') || last.startsWith(u'\''))
        return quotedSheet(sheet);
    return first + u':' + last;
}

QString referenceText(const Token &t)
{
    QString text = t.hasSheet ? sheetPrefix(t.sheet) + u'!' : QString();
    text += addressText(t.first);
    if (t.range)
        text += u':' + addressText(t.last);
    return text;
}

QString numberText(double n, QChar point)
{
    // Fifteen significant digits hide the binary remainder of a double, so 0.1 stays 0.1. Large
    // values take an exponent, such as 1e+20, which lex can read back.
    QString text = QString::number(n, 'g', 15);
    if (point != u'.')
        text.replace(u'.', point);
    return text;
}

// Rebuilds a formula token by token through change, keeping the text between tokens (spaces) as it was.
template <typename Change> QString rewrite(const QString &s, const std::vector<Token> &tokens, Change change)
{
    // Needs the tokens in source order and without overlap, as lex delivers them. In SUM( A1 ) the
    // spaces belong to no token and are copied by the offsets.
    QString out;
    qsizetype at = 0;
    for (const Token &t : tokens) {
        out += s.mid(at, t.start - at);
        out += change(t, s.mid(t.start, t.end - t.start));
        at = t.end;
    }
    out += s.mid(at);
    return out;
}

} // namespace

namespace {

using Node = Formula::Node;

// Limits of what a workbook may hold: spreadsheet programs take 8,192 characters and 64 nested functions;
// deeper trees would overflow the stack of the recursive evaluation.
constexpr qsizetype nLunghezzaMassima = 8192;
// Limits the parser's own recursion, while nAltezzaMassima limits the tree. Both are needed: 1+1+1
// and so on is read in a loop without nesting, yet each plus adds a level to the tree, and 8192
// characters have room for 4095 of them.
constexpr int nAnnidamentoMassimo = 100;
constexpr int nAltezzaMassima = 2048;

// The name a function is computed by: files of newer programs prefix some names ("_xlfn.IFS").
QString functionName(const QString &text)
{
    return text.startsWith(QStringLiteral("_XLFN.")) ? text.mid(6) : text;
}

// Recursive descent with one method per precedence, loosest first: comparison, &, + and -, * and
// /, ^, %, sign, then single operands. Each leaves m_at just after what it read. A null result
// means failure with m_error already set. Tokens and resolver are held by reference and must
// outlive the parser, which serves one parse.
class Parser {
public:
    Parser(const std::vector<Token> &tokens, const Formula::SheetResolver &sheets)
        : m_tokens(tokens)
        , m_sheets(sheets)
    {
    }

    std::unique_ptr<Node> parse(QString &error)
    {
        auto root = comparison();
        if (root && m_at != m_tokens.size())
            m_error = errValue;
        error = m_error;
        return m_error.isEmpty() ? std::move(root) : nullptr;
    }

private:
    const Token *peek() const { return m_at < m_tokens.size() ? &m_tokens[m_at] : nullptr; }
    bool isOperator(const QStringList &ops) const
    {
        const Token *t = peek();
        return t && t->type == Token::Operator && ops.contains(t->text);
    }
    std::unique_ptr<Node> binary(QString op, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        // The operator loops call this without looking at the right side; a failure there comes
        // back as null and ends them.
        if (!a || !b)
            return nullptr;
        auto n = std::make_unique<Node>();
        n->kind = Node::Binary;
        n->name = std::move(op);
        // Taken before the moves below, which leave a and b null.
        n->height = 1 + std::max(a->height, b->height);
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return alto(std::move(n));
    }
    // A tree taller than the evaluation can walk is refused.
    std::unique_ptr<Node> alto(std::unique_ptr<Node> n)
    {
        if (n->height > nAltezzaMassima)
            return fail(errValue);
        return n;
    }
    // Each parenthesis, argument list and sign goes one level deeper.
    struct Livello {
        Parser &p;
        explicit Livello(Parser &parser)
            : p(parser)
        {
            ++p.m_livello;
        }
        ~Livello() { --p.m_livello; }
        bool troppo() const { return p.m_livello > nAnnidamentoMassimo; }
    };
    std::unique_ptr<Node> comparison()
    {
        // Entered for the whole formula, each parenthesis and each argument. The formula itself
        // takes the first of the 100 levels, so 99 nested parentheses pass and 100 are refused.
        const Livello livello(*this);
        if (livello.troppo())
            return fail(errValue);
        auto a = concatenation();
        // Looping instead of recursing groups operators of one level from the left; the loops
        // below do the same, so 5-2-1 is (5-2)-1 = 2.
        while (a && isOperator({"=", "<>", "<", ">", "<=", ">="})) {
            const QString op = m_tokens[m_at++].text;
            a = binary(op, std::move(a), concatenation());
        }
        return a;
    }
    std::unique_ptr<Node> concatenation()
    {
        auto a = additive();
        while (a && isOperator({"&"})) {
            ++m_at;
            a = binary(QStringLiteral("&"), std::move(a), additive());
        }
        return a;
    }
    std::unique_ptr<Node> additive()
    {
        auto a = multiplicative();
        while (a && isOperator({"+", "-"})) {
            const QString op = m_tokens[m_at++].text;
            a = binary(op, std::move(a), multiplicative());
        }
        return a;
    }
    std::unique_ptr<Node> multiplicative()
    {
        auto a = power();
        while (a && isOperator({"*", "/"})) {
            const QString op = m_tokens[m_at++].text;
            a = binary(op, std::move(a), power());
        }
        return a;
    }
    std::unique_ptr<Node> power()
    {
        // Grouped from the left as well: 2^3^2 is (2^3)^2 = 64, not 512. Both sides are read
        // through unary, so a sign binds tighter: -2^2 is (-2)^2 = 4, and 2^-1 needs no
        // parentheses.
        auto a = percent();
        while (a && isOperator({"^"})) {
            ++m_at;
            a = binary(QStringLiteral("^"), std::move(a), percent());
        }
        return a;
    }
    std::unique_ptr<Node> percent()
    {
        auto a = unary();
        // % stands after its operand and may repeat; each one wraps what was read so far, so -50%
        // applies the percent to -50.
        while (a && isOperator({"%"})) {
            ++m_at;
            auto n = std::make_unique<Node>();
            n->kind = Node::Percent;
            n->height = 1 + a->height;
            n->args.push_back(std::move(a));
            a = alto(std::move(n));
        }
        return a;
    }
    std::unique_ptr<Node> unary()
    {
        if (isOperator({"-", "+"})) {
            // Signs recurse without passing through comparison, so a run of them such as ---1
            // needs its own count.
            const Livello livello(*this);
            if (livello.troppo())
                return fail(errValue);
            const QString op = m_tokens[m_at++].text;
            auto operand = unary();
            if (!operand)
                return nullptr;
            if (op == u"+")
                return operand;
            auto n = std::make_unique<Node>();
            n->kind = Node::Unary;
            n->name = op;
            n->height = 1 + operand->height;
            n->args.push_back(std::move(operand));
            return alto(std::move(n));
        }
        return primary();
    }
    std::unique_ptr<Node> fail(const QString &error)
    {
        // The first error wins: for an unknown sheet inside parentheses the reference sets errRef,
        // and the failure of the enclosing parenthesis does not replace it.
        if (m_error.isEmpty())
            m_error = error;
        return nullptr;
    }
    std::unique_ptr<Node> primary()
    {
        const Token *t = peek();
        if (!t)
            return fail(errValue);
        ++m_at;
        auto n = std::make_unique<Node>();
        switch (t->type) {
        case Token::Number:
            n->constant = CellValue::fromNumber(t->number);
            return n;
        case Token::String:
            n->constant = CellValue::fromText(t->text);
            return n;
        case Token::ErrorLiteral:
            n->constant = CellValue::error(t->text);
            return n;
        case Token::Name:
            if (t->text == u"TRUE" || t->text == u"FALSE") {
                n->constant = CellValue::fromBoolean(t->text == u"TRUE");
                return n;
            }
            return fail(errName);
        case Token::Reference: {
            n->kind = Node::Ref;
            n->range = t->range;
            Formula::Reference &r = n->reference;
            if (t->hasSheet) {
                const qsizetype colon = t->sheet.indexOf(u':');
                const QString first = colon < 0 ? t->sheet : t->sheet.left(colon);
                // In a Reference -1 also means the formula's own sheet, so an unresolved name has
                // to fail below; otherwise the formula would quietly read its own sheet.
                r.sheet = m_sheets ? m_sheets(first) : -1;
                if (colon >= 0) {
                    r.lastSheet = m_sheets ? m_sheets(t->sheet.mid(colon + 1)) : -1;
                    if (r.lastSheet < 0)
                        return fail(errRef);
                    // Sheets written in reverse order are swapped. An unresolved first sheet is
                    // negative and lastSheet is not at this point, so the swap leaves it in place
                    // for the check that follows.
                    if (r.lastSheet < r.sheet)
                        std::swap(r.sheet, r.lastSheet);
                    if (r.lastSheet == r.sheet)
                        r.lastSheet = -1;
                }
                if (r.sheet < 0)
                    return fail(errRef);
            }
            // The corners may be written in any order: B3:A1 becomes rows 0 to 2 and columns 0 to
            // 1.
            r.firstRow = std::min(t->first.row, t->last.row);
            r.lastRow = std::max(t->first.row, t->last.row);
            r.firstColumn = std::min(t->first.column, t->last.column);
            r.lastColumn = std::max(t->first.column, t->last.column);
            return n;
        }
        case Token::Open: {
            auto inner = comparison();
            const Token *close = peek();
            if (!inner || !close || close->type != Token::Close)
                return fail(errValue);
            ++m_at;
            return inner;
        }
        case Token::Function: {
            n->kind = Node::Call;
            n->name = functionName(t->text);
            ++m_at; // the parenthesis
            // PI() has no arguments at all; without this test the loop would give it one empty
            // argument.
            if (peek() && peek()->type == Token::Close) {
                ++m_at;
                return n;
            }
            for (;;) {
                const Token *next = peek();
                // In IF(A1,,2) the second argument is such an empty node, and a comma just before
                // the closing parenthesis adds one at the end. The separator itself is consumed
                // further down.
                if (next && (next->type == Token::Separator || next->type == Token::Close)) {
                    // An omitted argument counts as empty.
                    n->args.push_back(std::make_unique<Node>());
                } else {
                    auto arg = comparison();
                    if (!arg)
                        return nullptr;
                    n->height = std::max(n->height, 1 + arg->height);
                    if (n->height > nAltezzaMassima)
                        return fail(errValue);
                    n->args.push_back(std::move(arg));
                }
                const Token *sep = peek();
                if (!sep)
                    return fail(errValue);
                ++m_at;
                if (sep->type == Token::Close)
                    return n;
                if (sep->type != Token::Separator)
                    return fail(errValue);
            }
        }
        default:
            return fail(errValue);
        }
    }

    const std::vector<Token> &m_tokens;
    const Formula::SheetResolver &m_sheets;
    size_t m_at = 0;
    int m_livello = 0;
    QString m_error;
};

} // namespace

Formula::Formula(const QString &text, const SheetResolver &sheets)
{
    if (text.size() > nLunghezzaMassima) {
        m_parseError = errValue;
        return;
    }
    const std::vector<Token> tokens = lex(text, false);
    for (const Token &t : tokens) {
        if (t.type == Token::Bad) {
            m_parseError = errValue;
            return;
        }
    }
    if (tokens.empty()) {
        m_parseError = errValue;
        return;
    }
    Parser parser(tokens, sheets);
    m_root = parser.parse(m_parseError);
    // Looks at the tokens, not the tree: an unknown function leaves the formula valid and only
    // sets the flag.
    for (const Token &t : tokens) {
        if (t.type == Token::Function && !FormulaEvaluation::isKnownFunction(functionName(t.text)))
            m_unknownFunction = true;
    }
}

// Defined here, where formulanode.h is included, because destroying the unique_ptr needs the
// complete Node type.
Formula::~Formula() = default;
Formula::Formula(Formula &&) noexcept = default;
Formula &Formula::operator=(Formula &&) noexcept = default;

bool Formula::isValid() const
{
    return m_root != nullptr;
}

CellValue Formula::evaluate(int sheet, Cells &cells) const
{
    if (!m_root)
        return CellValue::error(m_parseError.isEmpty() ? errValue : m_parseError);
    // 0 by 0 comes only from here, as evaluateArray passes at least 1 by 1. front() needs the
    // result to hold at least one value.
    return FormulaEvaluation::evaluate(*m_root, sheet, cells, 0, 0).front();
}

std::vector<CellValue> Formula::evaluateArray(int sheet, Cells &cells, int rows, int columns) const
{
    if (!m_root)
        return std::vector<CellValue>(size_t(std::max(rows, 1)) * size_t(std::max(columns, 1)),
            CellValue::error(m_parseError.isEmpty() ? errValue : m_parseError));
    return FormulaEvaluation::evaluate(*m_root, sheet, cells, std::max(rows, 1), std::max(columns, 1));
}

QString formulaFromLocal(const QString &typed)
{
    // Italian form when ";" separates, when an Italian function name is used, or when a comma stands in a
    // formula without functions (it can only be a decimal comma there).
    const std::vector<Token> plain = lex(typed, false);
    bool local = false;
    bool anyFunction = false;
    bool comma = false;
    // Read in the standard form, 1,5 is two numbers and a separator. SUM(1,5) therefore keeps two
    // arguments, while 1,5+A1, having no function, is taken as Italian.
    for (const Token &t : plain) {
        if (t.type == Token::Bad && typed.mid(t.start, 1) == u";")
            local = true;
        if (t.type == Token::Function) {
            anyFunction = true;
            if (italianNames().contains(t.text) && !standardNames().contains(t.text))
                local = true;
        }
        if (t.type == Token::Separator)
            comma = true;
    }
    if (!anyFunction && comma)
        local = true;
    // Read again, because the first pass split the text by the standard rules: SOMMA(A1;A2)*1,5
    // now holds the single number 1.5 and ends as SUM(A1,A2)*1.5.
    const std::vector<Token> tokens = lex(typed, local);
    return rewrite(typed, tokens, [local](const Token &t, const QString &original) -> QString {
        switch (t.type) {
        case Token::Function:
        case Token::Name: {
            // Plain names are translated too, because VERO and FALSO are written without
            // parentheses. A name that needs no translation still comes out in upper case.
            const QString name = t.text;
            const auto it = italianNames().find(name);
            // Names that are both (MIN, MAX, INT, EXP, LN) stay; an Italian one becomes the standard one.
            if (it != italianNames().end() && !standardNames().contains(name))
                return it.value();
            return name;
        }
        case Token::Separator:
            return QStringLiteral(",");
        case Token::Number:
            return local ? numberText(t.number, u'.') : original;
        default:
            return original;
        }
    });
}

QString formulaToLocal(const QString &stored)
{
    const std::vector<Token> tokens = lex(stored, false);
    return rewrite(stored, tokens, [](const Token &t, const QString &original) -> QString {
        switch (t.type) {
        case Token::Function:
        case Token::Name: {
            const auto it = standardNames().find(t.text);
            return it != standardNames().end() ? it.value() : original;
        }
        case Token::Separator:
            return QStringLiteral(";");
        case Token::Number: {
            QString text = original;
            // Changes only the decimal point in the source text, so 1.50 shows as 1,50 with its
            // digits kept. Quoted texts are other tokens and keep their dots.
            text.replace(u'.', u',');
            return text;
        }
        default:
            return original;
        }
    });
}

QString shiftFormula(const QString &formula, int rows, int columns)
{
    const std::vector<Token> tokens = lex(formula, false);
    return rewrite(formula, tokens, [rows, columns](const Token &t, const QString &original) -> QString {
        if (t.type != Token::Reference)
            return original;
        // Moving A1+$B$2 by one row and one column gives B2+$B$2. The offsets may be negative.
        Token moved = t;
        for (CellAddress *a : {&moved.first, &moved.last}) {
            if (!a->absoluteRow)
                a->row += rows;
            if (!a->absoluteColumn)
                a->column += columns;
            // If either corner leaves the sheet, the whole reference, prefix included, is replaced
            // by the error code.
            if (a->row < 0 || a->column < 0 || a->row >= maxRows || a->column >= maxColumns)
                return errRef;
        }
        return referenceText(moved);
    });
}

QString renameSheetsInFormula(const QString &formula, const QHash<QString, QString> &names)
{
    const std::vector<Token> tokens = lex(formula, false);
    return rewrite(formula, tokens, [&names](const Token &t, const QString &original) -> QString {
        // Only the prefixes of references are renamed; a sheet name inside a quoted text, as for
        // INDIRECT, stays.
        if (t.type != Token::Reference || !t.hasSheet)
            return original;
        QStringList parts = t.sheet.split(u':');
        bool changed = false;
        for (QString &part : parts) {
            // A key of names has to be in lower case to be found. Both ends of a sheet range are
            // looked up separately.
            const auto it = names.find(part.toLower());
            if (it != names.end()) {
                part = it.value();
                changed = true;
            }
        }
        if (!changed)
            return original;
        Token renamed = t;
        renamed.sheet = parts.join(u':');
        return referenceText(renamed);
    });
}

QString columnName(int column)
{
    QString name;
    // With letters counting from 1 to 26, each step takes 1 off before dividing: column 27 starts
    // at n = 28, which gives B, then n = 1 gives A, hence AB. A negative column gives an empty
    // name.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

bool parseCellAddress(const QString &address, int &row, int &column)
{
    qsizetype i = 0;
    CellAddress a;
    // The whole text must be the address, so B3:C4 is refused, and row and column then stay
    // untouched. $B$3 is accepted and its $ signs are dropped.
    if (!readAddress(address, i, a) || i != address.size())
        return false;
    row = a.row;
    column = a.column;
    return true;
}
