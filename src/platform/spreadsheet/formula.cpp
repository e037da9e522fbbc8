#include "formula.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace {

const QString errDiv0 = QStringLiteral("#DIV/0!");
const QString errValue = QStringLiteral("#VALUE!");
const QString errName = QStringLiteral("#NAME?");
const QString errRef = QStringLiteral("#REF!");
const QString errNum = QStringLiteral("#NUM!");
const QString errNA = QStringLiteral("#N/A");

constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;

// Italian function names and their standard ones.
const QHash<QString, QString> &italianNames()
{
    static const QHash<QString, QString> names {{"SOMMA", "SUM"}, {"MEDIA", "AVERAGE"}, {"CONTA.NUMERI", "COUNT"},
        {"CONTA.VALORI", "COUNTA"}, {"PRODOTTO", "PRODUCT"}, {"ARROTONDA", "ROUND"}, {"ARROTONDA.ECCESSO", "ROUNDUP"},
        {"ARROTONDA.DIFETTO", "ROUNDDOWN"}, {"TRONCA", "TRUNC"}, {"ASS", "ABS"}, {"RADQ", "SQRT"}, {"POTENZA", "POWER"},
        {"RESTO", "MOD"}, {"SE", "IF"}, {"E", "AND"}, {"O", "OR"}, {"NON", "NOT"}, {"SE.ERRORE", "IFERROR"},
        {"VAL.ERRORE", "ISERROR"}, {"VAL.VUOTO", "ISBLANK"}, {"VAL.NUMERO", "ISNUMBER"},
        {"MATR.SOMMA.PRODOTTO", "SUMPRODUCT"}, {"CONCATENA", "CONCATENATE"}, {"LUNGHEZZA", "LEN"}, {"SINISTRA", "LEFT"},
        {"DESTRA", "RIGHT"}, {"MAIUSC", "UPPER"}, {"MINUSC", "LOWER"}, {"ANNULLA.SPAZI", "TRIM"}, {"PI.GRECO", "PI"},
        {"SEGNO", "SIGN"}, {"SOMMA.SE", "SUMIF"}, {"CONTA.SE", "COUNTIF"}, {"CERCA.VERT", "VLOOKUP"}, {"VERO", "TRUE"},
        {"FALSO", "FALSE"}};
    return names;
}

const QHash<QString, QString> &standardNames()
{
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
    qsizetype j = i;
    address = {};
    if (j < s.size() && s[j] == u'$') {
        address.absoluteColumn = true;
        ++j;
    }
    int column = 0;
    int letters = 0;
    while (j < s.size() && isLetter(s[j]) && letters < 4) {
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
                if (k < s.size() && s[k] == u'!') {
                    sheet = s.mid(j, k - j);
                    hasSheet = true;
                    j = k + 1;
                } else {
                    qsizetype m = k;
                    while (m < s.size() && s[m].isSpace())
                        ++m;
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

QString referenceText(const Token &t)
{
    QString text = t.hasSheet ? quotedSheet(t.sheet) + u'!' : QString();
    text += addressText(t.first);
    if (t.range)
        text += u':' + addressText(t.last);
    return text;
}

QString numberText(double n, QChar point)
{
    QString text = QString::number(n, 'g', 15);
    if (point != u'.')
        text.replace(u'.', point);
    return text;
}

// Rebuilds a formula token by token through change, keeping the text between tokens (spaces) as it was.
template <typename Change> QString rewrite(const QString &s, const std::vector<Token> &tokens, Change change)
{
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

double toNumberOr(const CellValue &v, bool &ok)
{
    ok = true;
    switch (v.kind) {
    case CellValue::Kind::Empty:
        return 0;
    case CellValue::Kind::Number:
    case CellValue::Kind::Boolean:
        return v.number;
    case CellValue::Kind::Text: {
        const QString t = v.text.trimmed();
        double n = t.toDouble(&ok);
        if (!ok)
            n = QLocale(QLocale::Italian).toDouble(t, &ok);
        return ok ? n : 0;
    }
    case CellValue::Kind::Error:
        break;
    }
    ok = false;
    return 0;
}

QString toText(const CellValue &v)
{
    switch (v.kind) {
    case CellValue::Kind::Number:
        return QString::number(v.number, 'g', 15);
    case CellValue::Kind::Boolean:
        return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellValue::Kind::Text:
    case CellValue::Kind::Error:
        return v.text;
    case CellValue::Kind::Empty:
        break;
    }
    return {};
}

double roundTo(double n, int digits, int mode) // 0 half away from zero, 1 up (away), -1 down (toward zero)
{
    const double scale = std::pow(10.0, digits);
    double scaled = n * scale;
    // A tiny nudge against the binary form of values like 2.675.
    const double nudged = scaled + (scaled >= 0 ? 1 : -1) * std::abs(scaled) * 1e-15;
    if (mode == 0)
        scaled = std::round(nudged);
    else if (mode > 0)
        scaled = scaled >= 0 ? std::ceil(scaled - std::abs(scaled) * 1e-15)
                             : std::floor(scaled + std::abs(scaled) * 1e-15);
    else
        scaled = std::trunc(nudged);
    return scaled / scale;
}

} // namespace

struct Formula::Node {
    enum Kind { Constant, Ref, Unary, Binary, Percent, Call };
    Kind kind = Constant;
    CellValue constant;
    Reference reference;
    bool range = false;
    QString name; // operator or function
    std::vector<std::unique_ptr<Node>> args;
    int height = 1; // of the tree below it, evaluation and destruction recurse that deep
};

namespace {

using Node = Formula::Node;

// Limits of what a workbook may hold: spreadsheet programs take 8,192 characters and 64 nested functions;
// deeper trees would overflow the stack of the recursive evaluation.
constexpr qsizetype nLunghezzaMassima = 8192;
constexpr int nAnnidamentoMassimo = 100;
constexpr int nAltezzaMassima = 2048;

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
        if (!a || !b)
            return nullptr;
        auto n = std::make_unique<Node>();
        n->kind = Node::Binary;
        n->name = std::move(op);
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
        const Livello livello(*this);
        if (livello.troppo())
            return fail(errValue);
        auto a = concatenation();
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
                r.sheet = m_sheets ? m_sheets(t->sheet) : -1;
                if (r.sheet < 0)
                    return fail(errRef);
            }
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
            n->name = t->text;
            if (n->name.startsWith(QStringLiteral("_XLFN.")))
                n->name = n->name.mid(6);
            ++m_at; // the parenthesis
            if (peek() && peek()->type == Token::Close) {
                ++m_at;
                return n;
            }
            for (;;) {
                const Token *next = peek();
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

class Evaluator {
public:
    Evaluator(int sheet, Formula::Cells &cells)
        : m_sheet(sheet)
        , m_cells(cells)
    {
    }

    CellValue eval(const Node &n)
    {
        switch (n.kind) {
        case Node::Constant:
            return n.constant;
        case Node::Ref:
            if (n.range) {
                // A range where one value is expected: the single cell of a one-cell range, else an error.
                if (n.reference.firstRow == n.reference.lastRow && n.reference.firstColumn == n.reference.lastColumn)
                    return cell(n.reference, n.reference.firstRow, n.reference.firstColumn);
                return CellValue::error(errValue);
            }
            return cell(n.reference, n.reference.firstRow, n.reference.firstColumn);
        case Node::Unary: {
            bool ok = false;
            const CellValue v = eval(*n.args[0]);
            const double x = number(v, ok);
            return ok ? CellValue::fromNumber(-x) : failure(v);
        }
        case Node::Percent: {
            bool ok = false;
            const CellValue v = eval(*n.args[0]);
            const double x = number(v, ok);
            return ok ? CellValue::fromNumber(x / 100) : failure(v);
        }
        case Node::Binary:
            return binary(n);
        case Node::Call:
            return call(n);
        }
        return CellValue::error(errValue);
    }

private:
    CellValue cell(const Formula::Reference &r, int row, int column)
    {
        const int sheet = r.sheet < 0 ? m_sheet : r.sheet;
        return m_cells.value(sheet, row, column);
    }

    static double number(const CellValue &v, bool &ok) { return toNumberOr(v, ok); }

    // The error a failed conversion gives: the value's own, or "#VALUE!".
    static CellValue failure(const CellValue &v) { return v.isError() ? v : CellValue::error(errValue); }

    static int compare(const CellValue &a, const CellValue &b)
    {
        auto rank = [](const CellValue &v) {
            switch (v.kind) {
            case CellValue::Kind::Text:
                return 1;
            case CellValue::Kind::Boolean:
                return 2;
            default:
                return 0;
            }
        };
        CellValue x = a;
        CellValue y = b;
        if (x.kind == CellValue::Kind::Empty)
            x = y.kind == CellValue::Kind::Text ? CellValue::fromText({}) : CellValue::fromNumber(0);
        if (y.kind == CellValue::Kind::Empty)
            y = x.kind == CellValue::Kind::Text ? CellValue::fromText({}) : CellValue::fromNumber(0);
        if (rank(x) != rank(y))
            return rank(x) < rank(y) ? -1 : 1;
        if (x.kind == CellValue::Kind::Text)
            return QString::compare(x.text, y.text, Qt::CaseInsensitive);
        return x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
    }

    CellValue binary(const Node &n)
    {
        const CellValue a = eval(*n.args[0]);
        const CellValue b = eval(*n.args[1]);
        if (a.isError())
            return a;
        if (b.isError())
            return b;
        const QString &op = n.name;
        if (op == u"&")
            return CellValue::fromText(toText(a) + toText(b));
        if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=") {
            const int c = compare(a, b);
            const bool r = op == u"=" ? c == 0
                : op == u"<>"         ? c != 0
                : op == u"<"          ? c < 0
                : op == u">"          ? c > 0
                : op == u"<="         ? c <= 0
                                      : c >= 0;
            return CellValue::fromBoolean(r);
        }
        bool okA = false;
        bool okB = false;
        const double x = number(a, okA);
        const double y = number(b, okB);
        if (!okA || !okB)
            return CellValue::error(errValue);
        double r = 0;
        if (op == u"+")
            r = x + y;
        else if (op == u"-")
            r = x - y;
        else if (op == u"*")
            r = x * y;
        else if (op == u"/") {
            if (y == 0)
                return CellValue::error(errDiv0);
            r = x / y;
        } else if (op == u"^") {
            r = std::pow(x, y);
        }
        return finite(r);
    }

    static CellValue finite(double r) { return std::isfinite(r) ? CellValue::fromNumber(r) : CellValue::error(errNum); }

    // The cells of a range argument, row by row within the sheet's used extent, or the one value of another.
    struct Item {
        CellValue value;
        bool fromRange = false;
    };
    bool items(const Node &n, std::vector<Item> &out, CellValue &error)
    {
        if (n.kind == Node::Ref) {
            const Formula::Reference &r = n.reference;
            const int sheet = r.sheet < 0 ? m_sheet : r.sheet;
            const int lastRow = std::min(r.lastRow, m_cells.rowCount(sheet) - 1);
            const int lastColumn = std::min(r.lastColumn, m_cells.columnCount(sheet) - 1);
            for (int row = r.firstRow; row <= lastRow; ++row) {
                for (int column = r.firstColumn; column <= lastColumn; ++column) {
                    CellValue v = m_cells.value(sheet, row, column);
                    if (v.isError()) {
                        error = v;
                        return false;
                    }
                    out.push_back({std::move(v), true});
                }
            }
            return true;
        }
        CellValue v = eval(n);
        if (v.isError()) {
            error = v;
            return false;
        }
        out.push_back({std::move(v), false});
        return true;
    }

    // The numbers of the arguments: numbers and truth values given directly, texts that read as numbers given
    // directly, and only the numbers of ranges.
    bool numbers(const Node &call, std::vector<double> &out, CellValue &error, size_t from = 0)
    {
        for (size_t i = from; i < call.args.size(); ++i) {
            std::vector<Item> list;
            if (!items(*call.args[i], list, error))
                return false;
            for (const Item &item : list) {
                if (item.fromRange) {
                    if (item.value.kind == CellValue::Kind::Number)
                        out.push_back(item.value.number);
                    continue;
                }
                bool ok = false;
                const double x = number(item.value, ok);
                if (!ok) {
                    error = CellValue::error(errValue);
                    return false;
                }
                if (item.value.kind != CellValue::Kind::Empty || call.args[i]->kind != Node::Constant)
                    out.push_back(x);
            }
        }
        return true;
    }

    bool argNumber(const Node &call, size_t i, double &x, CellValue &error, double fallback = 0)
    {
        if (i >= call.args.size()) {
            x = fallback;
            return true;
        }
        const CellValue v = eval(*call.args[i]);
        bool ok = false;
        x = number(v, ok);
        if (!ok)
            error = failure(v);
        return ok;
    }

    static bool truth(const CellValue &v, bool &ok)
    {
        ok = true;
        if (v.kind == CellValue::Kind::Text) {
            if (v.text.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0)
                return true;
            if (v.text.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0)
                return false;
            ok = false;
            return false;
        }
        if (v.isError()) {
            ok = false;
            return false;
        }
        return v.number != 0;
    }

    // A criterion of SUMIF and COUNTIF: "=x", "<>x", "<x", ">x", "<=x", ">=x" or a plain value.
    static bool matches(const CellValue &v, const CellValue &criterion)
    {
        QString op = QStringLiteral("=");
        CellValue target = criterion;
        if (criterion.kind == CellValue::Kind::Text) {
            QString t = criterion.text;
            for (const QString &candidate : {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                     QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("=")}) {
                if (t.startsWith(candidate)) {
                    op = candidate;
                    t = t.mid(candidate.size());
                    break;
                }
            }
            bool ok = false;
            const double n = t.trimmed().toDouble(&ok);
            target = ok ? CellValue::fromNumber(n) : CellValue::fromText(t);
        }
        if (target.kind == CellValue::Kind::Number && v.kind != CellValue::Kind::Number)
            return op == u"<>";
        if (target.kind == CellValue::Kind::Text && v.kind == CellValue::Kind::Number)
            return op == u"<>";
        const int c = compare(v, target);
        return op == u"=" ? c == 0
            : op == u"<>" ? c != 0
            : op == u"<"  ? c < 0
            : op == u">"  ? c > 0
            : op == u"<=" ? c <= 0
                          : c >= 0;
    }

    // The cells of a range argument as a grid, for the functions that pair positions.
    bool grid(const Node &n, int &rows, int &columns, std::vector<CellValue> &out)
    {
        if (n.kind != Node::Ref)
            return false;
        const Formula::Reference &r = n.reference;
        const int sheet = r.sheet < 0 ? m_sheet : r.sheet;
        rows = r.lastRow - r.firstRow + 1;
        columns = r.lastColumn - r.firstColumn + 1;
        // Rows past the used extent are empty: they are not read one by one.
        const int usedRows = std::clamp(m_cells.rowCount(sheet) - r.firstRow, 0, rows);
        rows = std::min(rows, std::max(usedRows, 1));
        out.clear();
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                out.push_back(m_cells.value(sheet, r.firstRow + row, r.firstColumn + column));
        return true;
    }

    CellValue call(const Node &n)
    {
        const QString &f = n.name;
        const size_t argc = n.args.size();
        CellValue error;
        auto arity = [&](size_t low, size_t high) { return argc >= low && argc <= high; };
        if (f == u"SUM" || f == u"AVERAGE" || f == u"MIN" || f == u"MAX" || f == u"PRODUCT" || f == u"COUNT") {
            std::vector<double> xs;
            if (f == u"COUNT") {
                size_t count = 0;
                for (const auto &arg : n.args) {
                    std::vector<Item> list;
                    CellValue ignored;
                    if (!items(*arg, list, ignored)) {
                        if (arg->kind != Node::Ref)
                            continue;
                    }
                    for (const Item &item : list) {
                        bool ok = false;
                        number(item.value, ok);
                        if (item.value.kind == CellValue::Kind::Number
                            || (!item.fromRange && ok && item.value.kind != CellValue::Kind::Empty))
                            ++count;
                    }
                }
                return CellValue::fromNumber(double(count));
            }
            if (!numbers(n, xs, error))
                return error;
            if (f == u"SUM")
                return finite(std::accumulate(xs.begin(), xs.end(), 0.0));
            if (f == u"PRODUCT")
                return xs.empty() ? CellValue::fromNumber(0)
                                  : finite(std::accumulate(xs.begin(), xs.end(), 1.0, std::multiplies<double>()));
            if (f == u"AVERAGE")
                return xs.empty() ? CellValue::error(errDiv0)
                                  : finite(std::accumulate(xs.begin(), xs.end(), 0.0) / double(xs.size()));
            if (xs.empty())
                return CellValue::fromNumber(0);
            return CellValue::fromNumber(
                f == u"MIN" ? *std::min_element(xs.begin(), xs.end()) : *std::max_element(xs.begin(), xs.end()));
        }
        if (f == u"COUNTA") {
            size_t count = 0;
            for (const auto &arg : n.args) {
                std::vector<Item> list;
                CellValue e;
                if (!items(*arg, list, e)) {
                    ++count;
                    continue;
                }
                for (const Item &item : list)
                    count += item.value.kind != CellValue::Kind::Empty;
            }
            return CellValue::fromNumber(double(count));
        }
        if (f == u"ROUND" || f == u"ROUNDUP" || f == u"ROUNDDOWN") {
            if (!arity(1, 2))
                return CellValue::error(errValue);
            double x = 0;
            double digits = 0;
            if (!argNumber(n, 0, x, error) || !argNumber(n, 1, digits, error))
                return error;
            return finite(roundTo(x, int(std::trunc(digits)), f == u"ROUND" ? 0 : (f == u"ROUNDUP" ? 1 : -1)));
        }
        if (f == u"TRUNC" || f == u"INT" || f == u"ABS" || f == u"SQRT" || f == u"EXP" || f == u"LN" || f == u"LOG10"
            || f == u"SIGN") {
            if (!arity(1, f == u"TRUNC" ? 2 : 1))
                return CellValue::error(errValue);
            double x = 0;
            if (!argNumber(n, 0, x, error))
                return error;
            if (f == u"TRUNC") {
                double digits = 0;
                if (!argNumber(n, 1, digits, error))
                    return error;
                return finite(roundTo(x, int(std::trunc(digits)), -1));
            }
            if (f == u"INT")
                return CellValue::fromNumber(std::floor(x));
            if (f == u"ABS")
                return CellValue::fromNumber(std::abs(x));
            if (f == u"SIGN")
                return CellValue::fromNumber(x > 0 ? 1 : (x < 0 ? -1 : 0));
            if (f == u"SQRT")
                return x < 0 ? CellValue::error(errNum) : CellValue::fromNumber(std::sqrt(x));
            if (f == u"EXP")
                return finite(std::exp(x));
            if (x <= 0)
                return CellValue::error(errNum);
            return CellValue::fromNumber(f == u"LN" ? std::log(x) : std::log10(x));
        }
        if (f == u"LOG") {
            double x = 0;
            double base = 10;
            if (!arity(1, 2) || !argNumber(n, 0, x, error) || !argNumber(n, 1, base, error, 10))
                return error.isError() ? error : CellValue::error(errValue);
            if (x <= 0 || base <= 0 || base == 1)
                return CellValue::error(errNum);
            return CellValue::fromNumber(std::log(x) / std::log(base));
        }
        if (f == u"POWER" || f == u"MOD") {
            double x = 0;
            double y = 0;
            if (!arity(2, 2) || !argNumber(n, 0, x, error) || !argNumber(n, 1, y, error))
                return error.isError() ? error : CellValue::error(errValue);
            if (f == u"POWER")
                return finite(std::pow(x, y));
            if (y == 0)
                return CellValue::error(errDiv0);
            return CellValue::fromNumber(x - y * std::floor(x / y));
        }
        if (f == u"PI")
            return CellValue::fromNumber(M_PI);
        if (f == u"TRUE" || f == u"FALSE")
            return CellValue::fromBoolean(f == u"TRUE");
        if (f == u"IF") {
            if (!arity(1, 3))
                return CellValue::error(errValue);
            const CellValue condition = eval(*n.args[0]);
            bool ok = false;
            const bool yes = truth(condition, ok);
            if (!ok)
                return failure(condition);
            if (yes)
                return argc > 1 ? eval(*n.args[1]) : CellValue::fromBoolean(true);
            return argc > 2 ? eval(*n.args[2]) : CellValue::fromBoolean(false);
        }
        if (f == u"IFERROR") {
            if (!arity(2, 2))
                return CellValue::error(errValue);
            const CellValue v = eval(*n.args[0]);
            return v.isError() ? eval(*n.args[1]) : v;
        }
        if (f == u"AND" || f == u"OR") {
            if (argc == 0)
                return CellValue::error(errValue);
            bool result = f == u"AND";
            for (const auto &arg : n.args) {
                std::vector<Item> list;
                if (!items(*arg, list, error))
                    return error;
                for (const Item &item : list) {
                    if (item.fromRange && item.value.kind != CellValue::Kind::Number
                        && item.value.kind != CellValue::Kind::Boolean)
                        continue;
                    bool ok = false;
                    const bool b = truth(item.value, ok);
                    if (!ok)
                        return CellValue::error(errValue);
                    result = f == u"AND" ? result && b : result || b;
                }
            }
            return CellValue::fromBoolean(result);
        }
        if (f == u"NOT") {
            if (!arity(1, 1))
                return CellValue::error(errValue);
            const CellValue v = eval(*n.args[0]);
            bool ok = false;
            const bool b = truth(v, ok);
            return ok ? CellValue::fromBoolean(!b) : failure(v);
        }
        if (f == u"ISERROR" || f == u"ISBLANK" || f == u"ISNUMBER") {
            if (!arity(1, 1))
                return CellValue::error(errValue);
            const CellValue v = eval(*n.args[0]);
            if (f == u"ISERROR")
                return CellValue::fromBoolean(v.isError());
            if (f == u"ISBLANK")
                return CellValue::fromBoolean(v.kind == CellValue::Kind::Empty);
            return CellValue::fromBoolean(v.kind == CellValue::Kind::Number);
        }
        if (f == u"SUMPRODUCT") {
            if (argc == 0)
                return CellValue::error(errValue);
            std::vector<double> products;
            int rows0 = 0;
            int columns0 = 0;
            for (size_t i = 0; i < argc; ++i) {
                int rows = 0;
                int columns = 0;
                std::vector<CellValue> cells;
                if (!grid(*n.args[i], rows, columns, cells)) {
                    const CellValue v = eval(*n.args[i]);
                    if (v.isError())
                        return v;
                    bool ok = false;
                    const double x = number(v, ok);
                    rows = columns = 1;
                    cells = {ok ? CellValue::fromNumber(x) : CellValue::fromNumber(0)};
                }
                if (i == 0) {
                    rows0 = rows;
                    columns0 = columns;
                    products.assign(cells.size(), 1.0);
                } else if (columns != columns0) {
                    return CellValue::error(errValue);
                }
                for (size_t k = 0; k < products.size(); ++k) {
                    const CellValue &v = k < cells.size() ? cells[k] : CellValue {};
                    if (v.isError())
                        return v;
                    products[k] *= v.kind == CellValue::Kind::Number ? v.number : 0.0;
                }
            }
            Q_UNUSED(rows0);
            return finite(std::accumulate(products.begin(), products.end(), 0.0));
        }
        if (f == u"SUMIF" || f == u"COUNTIF") {
            if (!arity(2, f == u"SUMIF" ? 3 : 2))
                return CellValue::error(errValue);
            int rows = 0;
            int columns = 0;
            std::vector<CellValue> cells;
            if (!grid(*n.args[0], rows, columns, cells))
                return CellValue::error(errValue);
            const CellValue criterion = eval(*n.args[1]);
            if (criterion.isError())
                return criterion;
            std::vector<CellValue> summed;
            if (argc == 3) {
                int r2 = 0;
                int c2 = 0;
                if (!grid(*n.args[2], r2, c2, summed))
                    return CellValue::error(errValue);
            }
            double total = 0;
            for (size_t k = 0; k < cells.size(); ++k) {
                if (!matches(cells[k], criterion))
                    continue;
                if (f == u"COUNTIF")
                    total += 1;
                else {
                    const CellValue &v = argc == 3 ? (k < summed.size() ? summed[k] : CellValue {}) : cells[k];
                    if (v.isError())
                        return v;
                    if (v.kind == CellValue::Kind::Number)
                        total += v.number;
                }
            }
            return CellValue::fromNumber(total);
        }
        if (f == u"VLOOKUP") {
            if (!arity(3, 4))
                return CellValue::error(errValue);
            const CellValue key = eval(*n.args[0]);
            if (key.isError())
                return key;
            int rows = 0;
            int columns = 0;
            std::vector<CellValue> table;
            if (!grid(*n.args[1], rows, columns, table))
                return CellValue::error(errValue);
            double index = 0;
            if (!argNumber(n, 2, index, error))
                return error;
            bool approximate = true;
            if (argc == 4) {
                bool ok = false;
                approximate = truth(eval(*n.args[3]), ok);
            }
            const int column = int(index) - 1;
            if (column < 0 || column >= columns)
                return CellValue::error(column < 0 ? errValue : errRef);
            int found = -1;
            for (int row = 0; row < rows; ++row) {
                const CellValue &v = table[size_t(row * columns)];
                if (v.kind == CellValue::Kind::Empty)
                    continue;
                const int c = compare(v, key);
                if (c == 0 && (v.kind == CellValue::Kind::Text) == (key.kind == CellValue::Kind::Text)) {
                    found = row;
                    if (!approximate)
                        break;
                } else if (approximate && c < 0) {
                    found = row;
                } else if (approximate && c > 0) {
                    break;
                }
            }
            if (found < 0)
                return CellValue::error(errNA);
            return table[size_t(found * columns + column)];
        }
        if (f == u"CONCATENATE") {
            QString text;
            for (const auto &arg : n.args) {
                const CellValue v = eval(*arg);
                if (v.isError())
                    return v;
                text += toText(v);
            }
            return CellValue::fromText(text);
        }
        if (f == u"LEN" || f == u"UPPER" || f == u"LOWER" || f == u"TRIM") {
            if (!arity(1, 1))
                return CellValue::error(errValue);
            const CellValue v = eval(*n.args[0]);
            if (v.isError())
                return v;
            const QString t = toText(v);
            if (f == u"LEN")
                return CellValue::fromNumber(double(t.size()));
            if (f == u"UPPER")
                return CellValue::fromText(t.toUpper());
            if (f == u"LOWER")
                return CellValue::fromText(t.toLower());
            return CellValue::fromText(t.simplified());
        }
        if (f == u"LEFT" || f == u"RIGHT") {
            if (!arity(1, 2))
                return CellValue::error(errValue);
            const CellValue v = eval(*n.args[0]);
            if (v.isError())
                return v;
            double count = 1;
            if (!argNumber(n, 1, count, error, 1))
                return error;
            if (count < 0)
                return CellValue::error(errValue);
            const QString t = toText(v);
            return CellValue::fromText(f == u"LEFT" ? t.left(qsizetype(count)) : t.right(qsizetype(count)));
        }
        return CellValue::error(errName);
    }

    int m_sheet;
    Formula::Cells &m_cells;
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
}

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
    Evaluator evaluator(sheet, cells);
    CellValue v = evaluator.eval(*m_root);
    // A formula that shows an empty cell gives 0, as spreadsheets do.
    if (v.kind == CellValue::Kind::Empty)
        v = CellValue::fromNumber(0);
    return v;
}

QString formulaFromLocal(const QString &typed)
{
    // Italian form when ";" separates, when an Italian function name is used, or when a comma stands in a
    // formula without functions (it can only be a decimal comma there).
    const std::vector<Token> plain = lex(typed, false);
    bool local = false;
    bool anyFunction = false;
    bool comma = false;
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
    const std::vector<Token> tokens = lex(typed, local);
    return rewrite(typed, tokens, [local](const Token &t, const QString &original) -> QString {
        switch (t.type) {
        case Token::Function:
        case Token::Name: {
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
        Token moved = t;
        for (CellAddress *a : {&moved.first, &moved.last}) {
            if (!a->absoluteRow)
                a->row += rows;
            if (!a->absoluteColumn)
                a->column += columns;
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
        if (t.type != Token::Reference || !t.hasSheet)
            return original;
        const auto it = names.find(t.sheet.toLower());
        if (it == names.end())
            return original;
        Token renamed = t;
        renamed.sheet = it.value();
        return referenceText(renamed);
    });
}

QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

bool parseCellAddress(const QString &address, int &row, int &column)
{
    qsizetype i = 0;
    CellAddress a;
    if (!readAddress(address, i, a) || i != address.size())
        return false;
    row = a.row;
    column = a.column;
    return true;
}
