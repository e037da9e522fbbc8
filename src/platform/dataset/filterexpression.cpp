/*
 * Turns a filter text into a tree of conditions and tests rows against it. The parser descends
 * from OR through AND and NOT to single comparisons, reading one token ahead, and resolves field
 * names to positions in the definitions. Syntax errors, missing fields and unreadable date
 * constants therefore raise an error while parsing, before a row is tested. Evaluation walks the
 * tree for each row, takes both operands as values of a common form and compares them as numbers,
 * dates or texts. Rows must have their fields in the order of the definitions given to the parser.
 */
#include "filterexpression.h"

#include "dataseterror.h"
#include "decimal.h"
#include "valueconversion.h"

#include <QHash>
#include <cmath>

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// One side of a comparison. A field is held as its index in the definitions; a number keeps its
// written text beside its value, for comparisons with texts.
struct Operand {
    enum Kind { FieldRef, Null, Boolean, Number, Text } kind = Null;
    int field = -1;
    bool boolean = false;
    double number = 0;
    QString text;
};

// The text is stored without its quotes or brackets. A default token is End, which marks the end
// of the filter.
struct Token {
    enum Kind { End, Name, Number, Text, Symbol } kind = End;
    QString text;
};

} // namespace

// The kind decides which members count: Or and And use both children, Not only the left one,
// Compare uses a, b and op, and Truth only a. Only Compare and Truth nodes get defs, which points
// into the owning expression.
struct FilterExpression::Node {
    enum Kind { Or, And, Not, Compare, Truth } kind = Truth;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    Operand a;
    Operand b;
    Op op = Op::Eq;
    const QList<FieldDef> *defs = nullptr;
    Cell dateKey; // a text constant compared with a date field, read as a date

    bool eval(const RecordRef &row) const;
};

namespace {

// Never returns, so callers need no return or fallback value after it.
[[noreturn]] void malformed(const QString &text, const QString &why)
{
    throw DataSetError(QStringLiteral("Filtro non valido \"%1\": %2.").arg(text, why));
}

// Recursive descent with one method for each level of precedence, the loosest first: "A=1 OR B=2
// AND C=3" becomes OR(A=1, AND(B=2, C=3)). Between calls m_token is the next token not yet
// consumed, and each method leaves it just past what it has read.
class Parser {
public:
    Parser(const QString &text, const QList<FieldDef> &defs)
        : m_text(text)
        , m_defs(defs)
    {
        // Upper-case keys make field names case-insensitive. If two names differ only in case, the
        // later field replaces the earlier one.
        for (int i = 0; i < defs.size(); ++i)
            m_lookup.insert(defs[i].name.toUpper(), i);
        advance();
    }

    std::unique_ptr<FilterExpression::Node> parseAll()
    {
        auto node = parseOr();
        // Whatever follows a complete condition is an error, such as the second parenthesis in
        // "(A=1))".
        if (m_token.kind != Token::End)
            malformed(m_text, QStringLiteral("\"%1\" inatteso").arg(m_token.text));
        return node;
    }

private:
    using NodePtr = std::unique_ptr<FilterExpression::Node>;

    bool isKeyword(const char *word) const
    {
        return m_token.kind == Token::Name && m_token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char *s) const { return m_token.kind == Token::Symbol && m_token.text == QLatin1String(s); }

    void advance()
    {
        const QString &t = m_text;
        while (m_at < t.size() && t[m_at].isSpace())
            ++m_at;
        // Resets to End first, so the return at the end of the text leaves the right token.
        m_token = Token();
        if (m_at >= t.size())
            return;
        const QChar c = t[m_at];
        if (c.isLetter() || c == u'_') {
            const qsizetype start = m_at;
            // A hyphen inside a name belongs to it: "A-1" is one name, while in "A=-1" the minus
            // is a separate symbol.
            while (m_at < t.size() && (t[m_at].isLetterOrNumber() || t[m_at] == u'_' || t[m_at] == u'-'))
                ++m_at;
            m_token = {Token::Name, t.mid(start, m_at - start)};
        } else if (c == u'[') {
            // Brackets admit names the plain form cannot hold, such as names with spaces. The
            // first "]" closes the name; there is no escape for it.
            const qsizetype close = t.indexOf(u']', m_at);
            if (close < 0)
                malformed(m_text, QStringLiteral("manca \"]\""));
            m_token = {Token::Name, t.mid(m_at + 1, close - m_at - 1)};
            m_at = close + 1;
        } else if (c.isDigit() || (c == u'.' && m_at + 1 < t.size() && t[m_at + 1].isDigit())) {
            const qsizetype start = m_at;
            // Takes any run of digits and points; "1.2.3" becomes one token that parseOperand
            // refuses when it converts it.
            while (m_at < t.size() && (t[m_at].isDigit() || t[m_at] == u'.'))
                ++m_at;
            m_token = {Token::Number, t.mid(start, m_at - start)};
        } else if (c == u'\'' || c == u'"') {
            QString value;
            ++m_at;
            for (;;) {
                if (m_at >= t.size())
                    malformed(m_text, QStringLiteral("testo tra apici non chiuso"));
                if (t[m_at] == c) {
                    // A doubled quote stands for one quote character: 'it''s' gives it's. The
                    // other kind of quote needs no doubling.
                    if (m_at + 1 < t.size() && t[m_at + 1] == c) {
                        value += c;
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    break;
                }
                value += t[m_at++];
            }
            m_token = {Token::Text, value};
        } else {
            // The two-character symbols must come first, otherwise "<=" would be read as "<"
            // followed by "=".
            static const char *const symbols[] = {"<>", "<=", ">=", "=", "<", ">", "(", ")", "-", "+"};
            for (const char *s : symbols) {
                const QLatin1String sym(s);
                if (QStringView(t).mid(m_at).startsWith(sym)) {
                    m_token = {Token::Symbol, QString(sym)};
                    m_at += sym.size();
                    return;
                }
            }
            malformed(m_text, QStringLiteral("carattere \"%1\" inatteso").arg(c));
        }
    }

    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        // Each further OR takes the tree so far as its left child, so a chain groups from the
        // left.
        while (isKeyword("OR")) {
            advance();
            auto n = std::make_unique<FilterExpression::Node>();
            n->kind = FilterExpression::Node::Or;
            n->left = std::move(left);
            n->right = parseAnd();
            left = std::move(n);
        }
        return left;
    }

    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (isKeyword("AND")) {
            advance();
            auto n = std::make_unique<FilterExpression::Node>();
            n->kind = FilterExpression::Node::And;
            n->left = std::move(left);
            n->right = parseNot();
            left = std::move(n);
        }
        return left;
    }

    NodePtr parseNot()
    {
        if (isKeyword("NOT")) {
            advance();
            auto n = std::make_unique<FilterExpression::Node>();
            n->kind = FilterExpression::Node::Not;
            // Calls itself, so NOT can be repeated. It binds tighter than AND but looser than a
            // comparison: "NOT A=1 AND B=2" means (NOT A=1) AND B=2.
            n->left = parseNot();
            return n;
        }
        return parseComparison();
    }

    NodePtr parseComparison()
    {
        // Parentheses enclose whole conditions, not operands, so "(A)=1" is refused.
        if (isSymbol("(")) {
            advance();
            NodePtr inner = parseOr();
            if (!isSymbol(")"))
                malformed(m_text, QStringLiteral("manca \")\""));
            advance();
            return inner;
        }
        auto n = std::make_unique<FilterExpression::Node>();
        n->defs = &m_defs;
        n->a = parseOperand();
        static const std::pair<const char *, Op> ops[]
            = {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt}, {">", Op::Gt}, {"<=", Op::Le}, {">=", Op::Ge}};
        for (const auto &[s, op] : ops) {
            // Compares the whole token, so the order of this table does not matter, unlike that of
            // the symbols in advance.
            if (isSymbol(s)) {
                advance();
                n->kind = FilterExpression::Node::Compare;
                n->op = op;
                n->b = parseOperand();
                check(*n);
                return n;
            }
        }
        // A lone operand: a boolean field or TRUE/FALSE.
        if (n->a.kind == Operand::FieldRef && m_defs[n->a.field].type != ftBoolean)
            malformed(m_text, QStringLiteral("il campo %1 non è un campo sì/no").arg(m_defs[n->a.field].name));
        if (n->a.kind != Operand::FieldRef && n->a.kind != Operand::Boolean)
            malformed(m_text, QStringLiteral("manca il confronto"));
        n->kind = FilterExpression::Node::Truth;
        return n;
    }

    // Runs once for each comparison, after both operands are known, so that type errors appear at
    // parse time and eval need not convert date constants for every row.
    void check(FilterExpression::Node &n)
    {
        // A text constant compared with a date field is read as a date once, here.
        auto prepare = [&](const Operand &field, const Operand &constant) {
            if (field.kind == Operand::FieldRef && m_defs[field.field].type == ftDate
                && constant.kind == Operand::Text) {
                try {
                    n.dateKey = ValueConversion::fromString(m_defs[field.field], constant.text);
                } catch (const DataSetError &) {
                    // Replaces the conversion's own error with one that quotes the whole filter.
                    malformed(m_text, QStringLiteral("\"%1\" non è una data").arg(constant.text));
                }
            }
        };
        // The field may stand on either side. At most one of the two calls can match, so one
        // dateKey for each node is enough.
        prepare(n.a, n.b);
        prepare(n.b, n.a);
        for (const Operand *o : {&n.a, &n.b}) {
            // Applies whatever the other operand is, so a field of this kind cannot be compared
            // with NULL either.
            if (o->kind == Operand::FieldRef && cellKind(m_defs[o->field].type) == CellKind::Bytes)
                malformed(m_text, QStringLiteral("il campo %1 non si può confrontare").arg(m_defs[o->field].name));
        }
    }

    Operand parseOperand()
    {
        Operand o;
        bool negative = false;
        // A sign is accepted only directly before a number constant; "-F" with a field is an
        // error.
        if (isSymbol("-") || isSymbol("+")) {
            negative = isSymbol("-");
            advance();
            if (m_token.kind != Token::Number)
                malformed(m_text, QStringLiteral("manca un numero dopo il segno"));
        }
        switch (m_token.kind) {
        case Token::Number: {
            bool ok = false;
            o.kind = Operand::Number;
            o.number = m_token.text.toDouble(&ok);
            if (!ok)
                malformed(m_text, QStringLiteral("numero \"%1\" non valido").arg(m_token.text));
            if (negative)
                o.number = -o.number;
            // Keeps the number as written, for text fields: "007" stays "007" and a minus is kept,
            // but a plus is dropped.
            o.text = (negative ? QStringLiteral("-") : QString()) + m_token.text;
            break;
        }
        case Token::Text:
            o.kind = Operand::Text;
            o.text = m_token.text;
            break;
        case Token::Name:
            if (isKeyword("TRUE") || isKeyword("FALSE")) {
                o.kind = Operand::Boolean;
                o.boolean = isKeyword("TRUE");
            } else if (isKeyword("NULL")) {
                o.kind = Operand::Null;
            } else if (isKeyword("AND") || isKeyword("OR") || isKeyword("NOT")) {
                malformed(m_text, QStringLiteral("\"%1\" fuori posto").arg(m_token.text));
            } else {
                const int f = m_lookup.value(m_token.text.toUpper(), -1);
                // A missing field gets its own message rather than the one for a malformed filter.
                if (f < 0)
                    throw DataSetError(QStringLiteral("Campo %1 non trovato.").arg(m_token.text));
                o.kind = Operand::FieldRef;
                o.field = f;
            }
            break;
        default:
            malformed(m_text,
                m_token.kind == Token::End ? QStringLiteral("il testo finisce troppo presto")
                                           : QStringLiteral("\"%1\" inatteso").arg(m_token.text));
        }
        advance();
        return o;
    }

    // Both are references, so the text and the definitions must outlive the parser. The nodes keep
    // pointing to the definitions after the parser is gone.
    const QString &m_text;
    const QList<FieldDef> &m_defs;
    QHash<QString, int> m_lookup;
    qsizetype m_at = 0;
    Token m_token;
};

// A value taken for a comparison: null, a number, a text or a date key.
struct Value {
    enum Kind { Null, Number, Text, Date } kind = Null;
    double number = 0;
    QString text;
    qint64 date = 0;
};

// Brings a constant or a cell of the row into one comparable form. A null cell gives the same Null
// value as the constant NULL, so eval has to look at the operand kinds to tell them apart.
Value valueOf(const Operand &o, const RecordRef &row, const QList<FieldDef> &defs)
{
    Value v;
    switch (o.kind) {
    case Operand::Null:
        return v;
    case Operand::Boolean:
        v.kind = Value::Number;
        // TRUE and FALSE become 1 and 0 and take part as numbers.
        v.number = o.boolean ? 1 : 0;
        return v;
    case Operand::Number:
        v.kind = Value::Number;
        v.number = o.number;
        v.text = o.text;
        return v;
    case Operand::Text:
        v.kind = Value::Text;
        v.text = o.text;
        return v;
    case Operand::FieldRef: {
        const CellView c = row[o.field];
        if (c.isNull())
            return v;
        const FieldDef &d = defs[o.field];
        if (d.type == ftDate) {
            v.kind = Value::Date;
            v.date = c.integer();
        } else if (c.isText()) {
            v.kind = Value::Text;
            v.text = c.text();
        } else {
            v.kind = Value::Number;
            // Leaves v.text empty, so against a text the number is formatted from its value.
            v.number = ValueConversion::toFloat(d, c);
        }
        return v;
    }
    }
    return v;
}

// Reads c as a three-way result: negative, zero or positive for less, equal or greater.
bool apply(Op op, int c)
{
    switch (op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Gt:
        return c > 0;
    case Op::Le:
        return c <= 0;
    case Op::Ge:
        return c >= 0;
    }
    return false;
}

} // namespace

// Logic here has two values, not three: a comparison with a null cell is simply false, so "NOT
// F=1" holds for a row where F is null.
bool FilterExpression::Node::eval(const RecordRef &row) const
{
    switch (kind) {
    case Or:
        return left->eval(row) || right->eval(row);
    case And:
        return left->eval(row) && right->eval(row);
    case Not:
        return !left->eval(row);
    case Truth:
        if (a.kind == Operand::Boolean)
            return a.boolean;
        // A cell that holds no integer counts as false.
        return row[a.field].isInteger() && row[a.field].integer() != 0;
    case Compare:
        break;
    }
    Value x = valueOf(a, row, *defs);
    Value y = valueOf(b, row, *defs);
    // Tests for the constant NULL, not for null cells. With F = 5, "F=NULL" is false and "F<>NULL"
    // true; the ordering operators give false in either case.
    if (a.kind == Operand::Null || b.kind == Operand::Null) {
        const bool bothNull = x.kind == Value::Null && y.kind == Value::Null;
        return op == Op::Eq ? bothNull : (op == Op::Ne ? !bothNull : false);
    }
    // Reached only without a NULL constant. Two null fields are therefore neither equal nor
    // different: both "F=G" and "F<>G" are false.
    if (x.kind == Value::Null || y.kind == Value::Null)
        return false;
    // The constant was already read as a date by check, so its key replaces the text and the
    // comparison goes by date.
    if (x.kind == Value::Date && b.kind == Operand::Text) {
        y.kind = Value::Date;
        y.date = std::get<qint64>(dateKey);
    } else if (y.kind == Value::Date && a.kind == Operand::Text) {
        x.kind = Value::Date;
        x.date = std::get<qint64>(dateKey);
    }
    int c = 0;
    if (x.kind == Value::Number && y.kind == Value::Number) {
        c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
    } else if (x.kind == Value::Date && y.kind == Value::Date) {
        c = x.date < y.date ? -1 : (x.date > y.date ? 1 : 0);
    } else {
        // Mixed kinds compare as texts (a number constant against a text field keeps its written form).
        auto textOf = [](const Value &v) {
            // The number constant 1.50 is compared as "1.50", but a numeric field holding 1.5 as
            // "1.5", which does not equal the text '1.50'.
            return v.kind == Value::Text || !v.text.isEmpty() ? v.text : QString::number(v.number, 'g', 15);
        };
        c = compareTexts(textOf(x), textOf(y));
    }
    return apply(op, c);
}

// Defined here because destroying m_root needs the complete Node, which the header only declares.
FilterExpression::~FilterExpression() = default;

std::shared_ptr<FilterExpression> FilterExpression::parse(const QString &text, const QList<FieldDef> &defs)
{
    // Uses new because the constructor is private and std::make_shared could not call it.
    std::shared_ptr<FilterExpression> e(new FilterExpression);
    // The nodes read the expression's own copy: a clone's filter outlives the cursor it was parsed for.
    e->m_defs = defs;
    Parser parser(text, e->m_defs);
    // If parsing throws, the half-built expression is released and the caller gets none, so
    // matches can rely on m_root being set. The nodes point into m_defs, which must not change
    // from here on.
    e->m_root = parser.parseAll();
    return e;
}

bool FilterExpression::matches(const RecordRef &row) const
{
    return m_root->eval(row);
}
