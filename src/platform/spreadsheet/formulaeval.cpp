// The evaluation of a parsed formula, as spreadsheet programs compute it: values, ranges, arrays (array
// formulas and the arguments of SUMPRODUCT, element by element) and the functions of appraisers' workbooks.
#include "formulanode.h"
#include "numberformat.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

using namespace FormulaCodes;
using Node = Formula::Node;
using Kind = CellValue::Kind;

// The root of a parsed formula: the evaluator of INDIRECT reads the reference its text gives.
struct FormulaRootAccess {
    // The pointer belongs to the formula it came from and dies with it. indirect calls this on a
    // local Formula, so it copies the reference out of the node before that formula goes out of
    // scope.
    static const Node *root(const Formula &f) { return f.m_root.get(); }
};

namespace {

// Arrays computed element by element hold at most this many cells.
constexpr qint64 nCelleArrayMassime = 4'000'000;
// Texts of functions are cut at the length a cell holds.
constexpr qsizetype nTestoMassimo = 32767;

// The functions the evaluator computes, each with the routine group that computes it and whether it reads its
// arguments as ranges or arrays (the others, in an array formula, are computed once for each element).
enum class Gruppo { Aggregate, Conditional, Lookup, Dates, Texts, Rounding, Other };
// What the evaluator must know of a function before it looks at its arguments. The arguments are
// still unevaluated nodes when this is read.
struct Funzione {
    Gruppo gruppo;
    // True hands the whole call to its routine once, even in an array formula. False lets arrayOf
    // compute the arguments as arrays and repeat the call for each element. A wrong flag changes
    // results: SUM marked false would give back one sum per cell.
    bool leggeIntervalli;
};

// Built once, at the first call, and then shared. The names are matched as written here, in upper
// case. A new name also needs its own branch in the routine of its group: aggregate ends by
// computing MAX and roundingCall by computing LOG10 for whatever name reaches their last line.
const QHash<QString, Funzione> &funzioni()
{
    static const QHash<QString, Funzione> tabella = [] {
        QHash<QString, Funzione> t;
        const auto gruppo = [&t](Gruppo g, std::initializer_list<const char *> nomi, bool lIntervalli) {
            for (const char *nome : nomi)
                t.insert(QString::fromLatin1(nome), {g, lIntervalli});
        };
        gruppo(Gruppo::Aggregate,
            {"SUM", "AVERAGE", "MIN", "MAX", "PRODUCT", "COUNT", "COUNTA", "AND", "OR", "XOR", "MEDIAN", "STDEV",
                "LARGE", "SMALL"},
            true);
        gruppo(Gruppo::Conditional, {"SUMPRODUCT", "SUMIF", "COUNTIF", "AVERAGEIF"}, true);
        gruppo(Gruppo::Lookup, {"VLOOKUP", "HLOOKUP", "MATCH", "INDEX"}, true);
        // Unlike the other lookups, CHOOSE takes single values, so in an array formula its index
        // may be a range: each element then picks its own choice.
        gruppo(Gruppo::Lookup, {"CHOOSE"}, false);
        gruppo(Gruppo::Dates, {"DATE", "YEAR", "MONTH", "DAY", "EDATE", "WEEKDAY", "DATEDIF"}, false);
        gruppo(Gruppo::Texts,
            {"CONCATENATE", "TEXT", "VALUE", "N", "EXACT", "MID", "REPT", "SUBSTITUTE", "LEN", "UPPER", "LOWER", "TRIM",
                "LEFT", "RIGHT"},
            false);
        gruppo(Gruppo::Rounding,
            {"ROUND", "ROUNDUP", "ROUNDDOWN", "CEILING", "FLOOR", "MROUND", "TRUNC", "INT", "ABS", "SIGN", "SQRT",
                "EXP", "LN", "LOG10"},
            false);
        // ISBLANK is marked as reading ranges because it looks at the kind of its argument's node.
        // Computed element by element it would meet constants in place of cells and never answer
        // TRUE.
        gruppo(Gruppo::Other, {"INDIRECT", "ISBLANK"}, true);
        gruppo(Gruppo::Other,
            {"LOG", "POWER", "MOD", "PI", "TRUE", "FALSE", "IF", "IFS", "IFERROR", "IFNA", "NOT", "ISERROR", "ISNUMBER",
                "ISNA", "ISERR", "ISTEXT", "ERROR.TYPE"},
            false);
        return t;
    }();
    return tabella;
}

bool readsRanges(const QString &f)
{
    // A name missing from the table gives false. In an array formula an unknown function is
    // therefore computed element by element, and call answers errName for each one.
    const auto it = funzioni().find(f);
    return it != funzioni().end() && it->leggeIntervalli;
}

// Equal within the relative tolerance of spreadsheet programs (2^-48), so that 0.1+0.2 equals 0.3.
bool approxEqual(double a, double b)
{
    // Settles two zeros and two equal infinities, for which the relative test below cannot work.
    if (a == b)
        return true;
    // A relative tolerance shrinks to nothing next to zero, so zero equals only zero.
    if (a == 0 || b == 0)
        return false;
    // The difference must be small beside both values. For 0.1+0.2 against 0.3 it is about
    // 5.6e-17, while the tolerance is 0.3 * 2^-48, about 1.1e-15, so they are equal. An infinite
    // or NaN difference is never equal.
    const double d = std::abs(a - b);
    constexpr double tolerance = 1.0 / (16777216.0 * 16777216.0);
    return std::isfinite(d) && d < std::abs(a) * tolerance && d < std::abs(b) * tolerance;
}

// The value at 15 significant digits, as spreadsheet programs read it before INT, ROUND and the like.
double approx15(double x)
{
    if (x == 0 || !std::isfinite(x))
        return x;
    // The decimal places that leave 15 significant digits. For 1234.5 the logarithm is 3.09, its
    // floor 3, and so 11 places: the value is scaled to 123450000000000, rounded there and scaled
    // back.
    const int digits = 14 - int(std::floor(std::log10(std::abs(x))));
    // For extremely small or large values the power of ten would leave the range of a double, so
    // they are returned as they are.
    if (digits > 300 || digits < -300)
        return x;
    const double scale = std::pow(10.0, digits);
    const double rounded = std::round(x * scale) / scale;
    // Rounding up next to the largest double can overflow on the way back; the unrounded value is
    // kept then.
    return std::isfinite(rounded) ? rounded : x;
}

// A text as a number: "12.5", "12,5" the Italian way, "10%".
bool textNumber(const QString &text, double &n)
{
    // On failure the value left in n means nothing, so callers must look at the result first.
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    double scale = 1;
    // The sign is taken off before parsing and the factor applied after it: "10%" is read as 10
    // and becomes 0.1. A lone "%" leaves an empty text, which fails to parse.
    if (t.endsWith(u'%')) {
        t.chop(1);
        t = t.trimmed();
        scale = 0.01;
    }
    bool ok = false;
    // The form with a decimal point is tried first, so "1.234" is a little over one and not a
    // thousand. "1.234,56" fails here and is then read the Italian way as 1234.56.
    n = t.toDouble(&ok);
    if (!ok)
        n = QLocale(QLocale::Italian).toDouble(t, &ok);
    if (ok)
        n *= scale;
    // The parser also accepts words for infinity and NaN; these must not enter the arithmetic as
    // numbers.
    return ok && std::isfinite(n);
}

// The common reading of a value as a number: an empty cell is 0, a truth value its stored number,
// a text whatever textNumber makes of it. On failure the result is 0 and ok is false; callers then
// use failure(v), which keeps an error that was already there.
double toNumberOr(const CellValue &v, bool &ok)
{
    ok = true;
    switch (v.kind) {
    case Kind::Empty:
        return 0;
    case Kind::Number:
    case Kind::Boolean:
        return v.number;
    case Kind::Text: {
        double n = 0;
        ok = textNumber(v.text, n);
        return ok ? n : 0;
    }
    case Kind::Error:
        break;
    }
    ok = false;
    return 0;
}

// Scales by a power of ten, rounds to a whole number and scales back. Negative digits round before
// the decimal point: 1234 with -2 becomes 12.34, then 12, then 1200. Callers keep digits within
// maxDigits so that the power stays finite, and pass the result through finite because the scaled
// value can still overflow.
double roundTo(double n, int digits, int mode) // 0 half away from zero, 1 up (away), -1 down (toward zero)
{
    n = approx15(n);
    const double scale = std::pow(10.0, digits);
    double scaled = n * scale;
    // A tiny nudge against the binary form of values like 2.675.
    const double nudged = scaled + (scaled >= 0 ? 1 : -1) * std::abs(scaled) * 1e-15;
    // The nudge goes away from zero here and for truncation, and toward zero for rounding up.
    // 1.005 * 100 is 100.49999999999999 in binary and needs the push to reach 101, that is 1.01.
    // 0.07 * 100 is 7.000000000000001 and without the pull back ROUNDUP would give 0.08.
    if (mode == 0)
        scaled = std::round(nudged);
    else if (mode > 0)
        scaled = scaled >= 0 ? std::ceil(scaled - std::abs(scaled) * 1e-15)
                             : std::floor(scaled + std::abs(scaled) * 1e-15);
    else
        scaled = std::trunc(nudged);
    return scaled / scale;
}

// A number argument used as a whole number (a position, a count, a year, digits): its integer part, checked
// before it is converted, so that no value can overflow the conversion.
struct WholeNumber {
    // NotFinite is kept apart from Below and Above because many callers answer it with errValue
    // and the others with errNum or errRef. The value is 0 unless the outcome is Ok, so the
    // outcome has to be checked first.
    enum Outcome { Ok, NotFinite, Below, Above } outcome = Ok;
    int value = 0;
};

// The bounds are inclusive. If lowest is above highest no number passes, which is how LARGE and
// SMALL fail on a list without numbers.
WholeNumber wholeNumber(double x, int lowest, int highest, bool roundUp = false)
{
    if (!std::isfinite(x))
        return {WholeNumber::NotFinite, 0};
    // Truncation goes toward zero, so -0.5 becomes 0 and passes a lower bound of 0. Rounding up
    // first drops the digits past the fifteenth, so that a 2 with a trace of binary error does not
    // become 3.
    const double whole = roundUp ? std::ceil(approx15(x)) : std::trunc(x);
    // Compared as doubles, because converting a double outside the range of int is undefined.
    if (whole < lowest)
        return {WholeNumber::Below, 0};
    if (whole > highest)
        return {WholeNumber::Above, 0};
    return {WholeNumber::Ok, int(whole)};
}

// Digits of ROUND and TRUNC beyond what a double holds are out of range.
constexpr int maxDigits = 308;

CellValue finite(double r)
{
    // Turns overflow and undefined results into an error value, so EXP(1000) or a fractional power
    // of a negative number gives errNum and no infinity or NaN reaches a cell.
    return std::isfinite(r) ? CellValue::fromNumber(r) : CellValue::error(errNum);
}

bool isNA(const CellValue &v)
{
    // Errors share one kind and differ by their text alone.
    return v.isError() && v.text == errNA;
}

// Serial numbers of dates count days from 30 December 1899.
const qint64 serialZero = QDate(1899, 12, 30).toJulianDay();

QDate dateOf(double serial)
{
    // The fraction of a serial is the time of day and is dropped. approx15 first lifts a value
    // that lies a hair under a whole day. With this zero, serial 2 is 1 January 1900 and 61 is 1
    // March 1900. Callers check validSerial before, which also keeps the conversion to an integer
    // in range.
    return QDate::fromJulianDay(serialZero + qint64(std::floor(approx15(serial))));
}

double serialOf(const QDate &d)
{
    return double(d.toJulianDay() - serialZero);
}

bool validSerial(double serial)
{
    // The upper bound is exclusive so that times within the last day pass. NaN fails both
    // comparisons and is rejected.
    return serial >= 0 && serial < 2958466; // up to 31 December 9999
}

bool hasWildcard(const QString &t)
{
    // "~" counts as well, even alone with no "*" or "?": it has to go through the pattern to be
    // taken as an escape, or "a~~b" would be compared with both signs in it.
    static const QRegularExpression wildcard(QStringLiteral("[*?~]"));
    return t.contains(wildcard);
}

// A criterion of SUMIF, COUNTIF and AVERAGEIF: "=x", "<>x", "<x", ">x", "<=x", ">=x" or a plain value; texts
// compared without regard to case, with the wildcards "*", "?" and "~" for = and <>.
class Criterion {
public:
    // Splits the criterion once into an operator and a typed target; matches then runs for each
    // cell without parsing again. The caller has already returned errors, so no target is an
    // error.
    explicit Criterion(const CellValue &criterion)
    {
        if (criterion.kind != Kind::Text) {
            // A criterion that is no text means equality with that value. An empty cell used as a
            // criterion looks for zeros and not for empty cells.
            m_target = criterion.kind == Kind::Empty ? CellValue::fromNumber(0) : criterion;
            return;
        }
        QString t = criterion.text;
        m_plain = true;
        m_fromText = true;
        // The two-character operators come first, since "<" would also match the start of "<>" and
        // "<=" and leave the second sign in the target. "<=5" gives the operator "<=" and the
        // target 5.
        for (const char *candidate : {"<>", "<=", ">=", "<", ">", "="}) {
            if (t.startsWith(QLatin1String(candidate))) {
                m_op = QString::fromLatin1(candidate);
                t = t.mid(m_op.size());
                m_plain = false;
                break;
            }
        }
        double n = 0;
        // The order decides the type: nothing left is the empty criterion, then a number if it
        // reads as one (">10%" compares with 0.1), then a truth value, and a text last.
        if (t.isEmpty())
            m_target = CellValue::fromText({});
        else if (textNumber(t, n))
            m_target = CellValue::fromNumber(n);
        else if (t.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0
            || t.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0)
            m_target = CellValue::fromBoolean(t.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0);
        else
            m_target = CellValue::fromText(t);
        // With the ordering operators "*" and "?" stay plain characters. When no pattern is set,
        // m_pattern stays empty, and matches tests for that.
        if (m_target.kind == Kind::Text && (m_op == u"=" || m_op == u"<>") && hasWildcard(t))
            m_pattern = wildcardPattern(t);
    }

    bool matches(const CellValue &v) const
    {
        // An error in a cell meets no criterion, "<>" included, so COUNTIF passes over it.
        if (v.isError())
            return false;
        const bool equalOp = m_op == u"=";
        const bool notEqualOp = m_op == u"<>";
        // An empty criterion: "" takes empty cells and empty texts, "=" empty cells only, "<>" every other.
        if (m_target.kind == Kind::Text && m_target.text.isEmpty()) {
            const bool blank = v.kind == Kind::Empty || (v.kind == Kind::Text && v.text.isEmpty());
            if (m_plain)
                return blank;
            if (equalOp)
                return v.kind == Kind::Empty;
            if (notEqualOp)
                return v.kind != Kind::Empty;
            return false;
        }
        int c = 0;
        bool comparable = false;
        switch (m_target.kind) {
        case Kind::Number: {
            double x = 0;
            // A number criterion given as a number matches number cells only. One written as a
            // text also takes texts that read as numbers, but just for = and <>: "<5" does not
            // count a cell holding the text "3".
            if (v.kind == Kind::Number) {
                x = v.number;
                comparable = true;
            } else if (m_fromText && v.kind == Kind::Text && (equalOp || notEqualOp) && textNumber(v.text, x)) {
                comparable = true; // the criterion "120" matches "120" as a text
            }
            if (comparable)
                c = approxEqual(x, m_target.number) ? 0 : (x < m_target.number ? -1 : 1);
            break;
        }
        case Kind::Boolean:
            if (v.kind == Kind::Boolean) {
                comparable = true;
                c = v.number == m_target.number ? 0 : (v.number < m_target.number ? -1 : 1);
            }
            break;
        default:
            if (v.kind == Kind::Text) {
                // Patterns exist only for = and <>, so comparing the match with equalOp covers
                // both: for "<>" a cell that does not match gives true.
                if (m_pattern.isValid() && !m_pattern.pattern().isEmpty())
                    return m_pattern.match(v.text).hasMatch() == equalOp;
                comparable = true;
                c = QString::compare(v.text, m_target.text, Qt::CaseInsensitive);
            }
            break;
        }
        // A value of another type than the target differs from it and has no order against it:
        // "<>5" takes texts and empty cells, while "<5" and "=5" do not.
        if (!comparable)
            return notEqualOp;
        return equalOp      ? c == 0
            : notEqualOp    ? c != 0
            : m_op == u"<"  ? c < 0
            : m_op == u">"  ? c > 0
            : m_op == u"<=" ? c <= 0
                            : c >= 0;
    }

    // "*" any run, "?" any character, "~" takes the next one as it is.
    static QRegularExpression wildcardPattern(const QString &t)
    {
        // The anchors make the pattern cover the whole text. "a~*b?" becomes ^a\*b.$ and matches
        // "a*bc" but not "aXbc". A "~" at the very end has nothing to escape and stands for
        // itself. The method is static because lookup uses the same wildcards for exact searches.
        QString re = QStringLiteral("^");
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c == u'~' && i + 1 < t.size())
                re += QRegularExpression::escape(QString(t[++i]));
            else if (c == u'*')
                re += QStringLiteral(".*");
            else if (c == u'?')
                re += u'.';
            else
                re += QRegularExpression::escape(QString(c));
        }
        re += u'$';
        return QRegularExpression(re,
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
                | QRegularExpression::UseUnicodePropertiesOption);
    }

private:
    QString m_op = QStringLiteral("=");
    CellValue m_target;
    QRegularExpression m_pattern;
    bool m_plain = false; // no operator written
    bool m_fromText = false; // a criterion written as a text
};

// Values of a range or an array, row by row. Rows from `stored` on all hold `fill`: a range is read only
// within its sheet's used extent, and what is computed from the empty rows below it is computed once.
struct Array {
    // The full size, including the rows that are not stored. Size checks between arrays must use
    // these and not stored.
    int rows = 1;
    int columns = 1;
    int stored = 1;
    // Holds exactly stored * columns values, row after row; at depends on it. Whoever sets stored
    // must fill this to match.
    std::vector<CellValue> cells;
    CellValue fill;
    // From a reference or computed element by element: aggregates read only its numbers.
    bool reference = false;

    // The defaults already describe one stored row and column. With reference left false the
    // aggregates treat the value as written directly in the call, so a text like "3" counts as a
    // number.
    static Array single(CellValue v, bool reference = false)
    {
        Array a;
        a.cells.push_back(std::move(v));
        a.reference = reference;
        return a;
    }
    bool isSingle() const { return rows == 1 && columns == 1; }
    const CellValue &at(int row, int column) const
    {
        // No bounds are checked: the caller keeps the column below columns and the row below rows.
        // The result refers into the array and is valid while the array lives unchanged.
        return row < stored ? cells[size_t(row) * size_t(columns) + size_t(column)] : fill;
    }
    // Computed in 64 bits, since the empty rest of a large sheet can hold more cells than an int
    // counts.
    qint64 tailCells() const { return qint64(rows - stored) * columns; }
    // Each value with how many cells hold it.
    template <typename F> bool each(F f) const
    {
        // Stops at the first value for which f returns false and reports that. The unstored rows
        // are visited last, as one call with their count, so f has to weigh the value by the count
        // it gets.
        for (const CellValue &v : cells) {
            if (!f(v, qint64(1)))
                return false;
        }
        return tailCells() <= 0 || f(fill, tailCells());
    }
};

// Walks the tree of one formula. eval gives a single value and arrayOf an array; both reach the
// functions through call, whose routines fetch their own arguments and so decide what gets
// evaluated. Errors travel as values. The helpers that return bool fill their error parameter when
// they return false, and the caller passes that error on.
class Evaluator {
public:
    // The cells are held by reference and must outlive the evaluator.
    Evaluator(int sheet, Formula::Cells &cells, bool array)
        : m_sheet(sheet)
        , m_cells(cells)
        , m_array(array)
    {
    }

    CellValue eval(const Node &n)
    {
        switch (n.kind) {
        case Node::Constant:
            return n.constant;
        case Node::Ref:
            // A range over several sheets has no single value; aggregates read it through parts
            // instead.
            if (n.reference.lastSheet >= 0)
                return CellValue::error(errValue);
            return single(n.reference, n.range);
        case Node::Call:
            // Handled before the array branch because it yields a reference. If its text names one
            // cell, that cell's value is taken in array formulas too.
            if (n.name == u"INDIRECT") {
                Formula::Reference r;
                CellValue error;
                if (!indirect(n, r, error))
                    return error;
                return single(r, true);
            }
            [[fallthrough]];
        case Node::Unary:
        case Node::Percent:
        case Node::Binary:
            // In an array formula an operation may have ranges below it, so it is computed as an
            // array and must come out as one cell here. arrayOf does not come back to eval with
            // the same node, so this cannot loop.
            if (m_array) {
                const Array a = arrayOf(n);
                return a.isSingle() ? a.at(0, 0) : CellValue::error(errValue);
            }
            return n.kind == Node::Call ? call(n) : operation(n);
        }
        return CellValue::error(errValue);
    }

    // The value of a node as an array, element by element.
    Array arrayOf(const Node &n)
    {
        switch (n.kind) {
        case Node::Constant:
            return Array::single(n.constant);
        case Node::Ref:
            if (n.reference.lastSheet >= 0)
                return Array::single(CellValue::error(errRef));
            return grid(n.reference);
        case Node::Unary:
        case Node::Percent:
        case Node::Binary: {
            std::vector<Array> operands;
            for (const auto &arg : n.args)
                operands.push_back(arrayOf(*arg));
            // Unary and percent nodes have one operand, so v[1] is read for binary nodes alone.
            return map(operands, [&](const std::vector<CellValue> &v) {
                return n.kind == Node::Binary ? binaryValue(n.name, v[0], v[1]) : unaryValue(n.kind, v[0]);
            });
        }
        case Node::Call: {
            if (n.name == u"INDIRECT") {
                Formula::Reference r;
                CellValue error;
                if (!indirect(n, r, error))
                    return Array::single(error);
                return grid(r);
            }
            // These get the node itself and read their arguments as ranges. A call without
            // arguments, like PI(), has no elements to repeat over.
            if (readsRanges(n.name) || n.args.empty())
                return Array::single(call(n));
            // A function of single values, computed for each element.
            std::vector<Array> operands;
            bool allSingle = true;
            for (const auto &arg : n.args) {
                operands.push_back(arrayOf(*arg));
                allSingle = allSingle && operands.back().isSingle();
            }
            // A copy of the call with constants for arguments. For each element compute puts in
            // the values and runs the normal routine, which need not know about arrays. It relies
            // on a new Node being a constant. Because the arguments are computed beforehand, IF
            // has both branches ready: for A1:A2 holding 2 and 0, IF(A1:A2>0,1/A1:A2,0) gives 0.5
            // and 0, and the division error is never picked.
            Node constants;
            constants.kind = Node::Call;
            constants.name = n.name;
            for (size_t i = 0; i < n.args.size(); ++i)
                constants.args.push_back(std::make_unique<Node>());
            auto compute = [&](const std::vector<CellValue> &v) {
                for (size_t i = 0; i < v.size(); ++i)
                    constants.args[i]->constant = v[i];
                return call(constants);
            };
            // Not sent through map, which marks its result as computed element by element. A plain
            // value has to stay a direct one, so that an aggregate around it still accepts a text
            // such as "1" as a number.
            if (allSingle) {
                std::vector<CellValue> v;
                for (const Array &a : operands)
                    v.push_back(a.at(0, 0));
                return Array::single(compute(v));
            }
            return map(operands, compute);
        }
        }
        return Array::single(CellValue::error(errValue));
    }

private:
    // A negative sheet means the reference names none and belongs to the sheet of the formula.
    int sheetOf(const Formula::Reference &r) const { return r.sheet < 0 ? m_sheet : r.sheet; }

    // A reference where one value is expected: the cell of a one-cell range, else "#VALUE!".
    CellValue single(const Formula::Reference &r, bool range)
    {
        // A larger range is an error here: no cell is picked from the formula's own row or column.
        if (range && (r.firstRow != r.lastRow || r.firstColumn != r.lastColumn))
            return CellValue::error(errValue);
        return m_cells.value(sheetOf(r), r.firstRow, r.firstColumn);
    }

    // The second parameter replaces the sheet of the reference; parts uses it to read the same
    // cells on several sheets.
    Array grid(const Formula::Reference &r, int sheet = -1)
    {
        if (sheet < 0)
            sheet = sheetOf(r);
        Array a;
        a.reference = true;
        a.rows = r.lastRow - r.firstRow + 1;
        a.columns = r.lastColumn - r.firstColumn + 1;
        // Rows count from zero. On a sheet with 10 used rows, B4:B20 has 17 rows from row 3 on, of
        // which 7 are stored and 10 are left to the empty fill. A range starting below the used
        // rows stores none.
        a.stored = std::clamp(m_cells.rowCount(sheet) - r.firstRow, 0, a.rows);
        // The limit applies to the stored cells, so a whole column over a short sheet passes.
        if (qint64(a.stored) * a.columns > nCelleArrayMassime)
            return Array::single(CellValue::error(errValue));
        // Columns past the used ones are not read but still get an empty value, since cells must
        // hold full rows.
        const int usedColumns = std::clamp(m_cells.columnCount(sheet) - r.firstColumn, 0, a.columns);
        a.cells.reserve(size_t(a.stored) * size_t(a.columns));
        for (int row = 0; row < a.stored; ++row) {
            for (int column = 0; column < a.columns; ++column)
                a.cells.push_back(column < usedColumns ? m_cells.value(sheet, r.firstRow + row, r.firstColumn + column)
                                                       : CellValue {});
        }
        return a;
    }

    // The element of an operand at a position of the result: a single value or a row or column stretches,
    // a position past the operand's size is "#N/A".
    static CellValue element(const Array &x, int row, int column)
    {
        const int r = x.rows == 1 ? 0 : row;
        const int c = x.columns == 1 ? 0 : column;
        if (r >= x.rows || c >= x.columns)
            return CellValue::error(errNA);
        return x.at(r, c);
    }

    template <typename F> Array map(const std::vector<Array> &xs, F f)
    {
        // The result takes the largest number of rows and of columns among the operands: a row of
        // 3 with a column of 4 gives 4 by 3. A column of 2 with a column of 3 gives 3 rows, the
        // last computed from errNA.
        Array result;
        result.reference = true;
        for (const Array &x : xs) {
            result.rows = std::max(result.rows, x.rows);
            result.columns = std::max(result.columns, x.columns);
        }
        // The rows that differ one from another; below them every row is the same.
        int stored = 0;
        for (const Array &x : xs) {
            if (x.isSingle())
                continue;
            // The fill is one value for whole rows. An operand that varies along a row, being a
            // single row or narrower than the result, has no such value, so every row is computed.
            // Otherwise the rows repeat below the operand's stored ones, or below its end if it is
            // shorter, where element gives errNA.
            if ((x.columns != result.columns && x.columns != 1) || x.rows == 1)
                stored = result.rows;
            else if (x.rows == result.rows)
                stored = std::max(stored, x.stored);
            else
                stored = std::max(stored, x.rows);
        }
        result.stored = stored;
        if (qint64(stored) * result.columns > nCelleArrayMassime)
            return Array::single(CellValue::error(errValue));
        std::vector<CellValue> args(xs.size());
        result.cells.reserve(size_t(stored) * size_t(result.columns));
        for (int row = 0; row < stored; ++row) {
            for (int column = 0; column < result.columns; ++column) {
                for (size_t i = 0; i < xs.size(); ++i)
                    args[i] = element(xs[i], row, column);
                result.cells.push_back(f(args));
            }
        }
        // One computation stands for the remaining rows. The last row and the first column serve
        // as the sample, since below stored the operands are uniform in both directions. Two
        // columns of 1000 rows with 100 used are multiplied 101 times.
        if (stored < result.rows) {
            for (size_t i = 0; i < xs.size(); ++i)
                args[i] = element(xs[i], result.rows - 1, 0);
            result.fill = f(args);
        }
        // With single operands alone the loop above leaves stored at 0 and the value in fill. It
        // is moved so that a one-cell array keeps its value in cells, as Array::single does.
        if (result.isSingle() && result.stored == 0) {
            result.cells = {result.fill};
            result.stored = 1;
        }
        return result;
    }

    // An argument read as a range: a reference (also through INDIRECT), an array in an array formula, or one
    // value.
    Array rangeArg(const Node &n)
    {
        if (n.kind == Node::Ref) {
            if (n.reference.lastSheet >= 0)
                return Array::single(CellValue::error(errValue));
            return grid(n.reference);
        }
        if (n.kind == Node::Call && n.name == u"INDIRECT") {
            Formula::Reference r;
            CellValue error;
            if (!indirect(n, r, error))
                return Array::single(error);
            return grid(r);
        }
        // Outside an array formula an expression over a range, such as A1:A3*2, ends as errValue,
        // because eval wants one value for each operand. SUMPRODUCT switches m_array on to avoid
        // this.
        if (m_array)
            return arrayOf(n);
        return Array::single(eval(n));
    }

    // The parts of an aggregate's argument: one range for each sheet of a range of sheets.
    std::vector<Array> parts(const Node &n)
    {
        // Both end sheets are included. A range of sheets works in aggregates alone; rangeArg
        // answers errValue for it.
        if (n.kind == Node::Ref && n.reference.lastSheet >= 0) {
            std::vector<Array> out;
            for (int sheet = n.reference.sheet; sheet <= n.reference.lastSheet; ++sheet)
                out.push_back(grid(n.reference, sheet));
            return out;
        }
        return {rangeArg(n)};
    }

    // Reads the text of the first argument as a reference. On success r has a sheet of its own
    // filled in; on failure error is set and r is left alone.
    bool indirect(const Node &n, Formula::Reference &r, CellValue &error)
    {
        if (n.args.empty() || n.args.size() > 2) {
            error = CellValue::error(errValue);
            return false;
        }
        const CellValue text = eval(*n.args[0]);
        if (text.isError()) {
            error = text;
            return false;
        }
        // The second argument chooses the notation. If it is false the reference is refused with
        // errRef below.
        bool a1 = true;
        if (n.args.size() == 2) {
            bool ok = false;
            a1 = truth(eval(*n.args[1]), ok);
            if (!ok) {
                error = CellValue::error(errValue);
                return false;
            }
        }
        const QString address = FormulaEvaluation::toText(text).trimmed();
        Formula parsed(address, [this](const QString &name) { return m_cells.sheetNamed(name); });
        // Only an A1 reference: a text that is anything else is no reference.
        static const QRegularExpression shape(QStringLiteral(
            "^(('([^']|'')+'|[^'!:]+)(:[^'!:]+)?!)?\\$?[A-Za-z]{1,3}\\$?[0-9]+(:\\$?[A-Za-z]{1,3}\\$?[0-9]+)?$"));
        // The shape needs a row number in each address, so "A:A" is refused, and so is a text that
        // would parse as some other formula. A prefix with two sheets passes the shape and is
        // stopped by the test of lastSheet that follows.
        if (!a1 || !shape.match(address).hasMatch() || !parsed.isValid()) {
            error = CellValue::error(errRef);
            return false;
        }
        const Node *root = FormulaRootAccess::root(parsed);
        if (!root || root->kind != Node::Ref || root->reference.lastSheet >= 0) {
            error = CellValue::error(errRef);
            return false;
        }
        // Copied by value while parsed, which owns the node, is still alive.
        r = root->reference;
        if (r.sheet < 0)
            r.sheet = m_sheet;
        return true;
    }

    // Numbers are true unless zero. Of the texts only TRUE and FALSE count, in any case: the text
    // "1" is no truth value although toNumberOr would read it as a number. On failure the result
    // is false and ok tells it apart from a real FALSE.
    static bool truth(const CellValue &v, bool &ok)
    {
        ok = true;
        if (v.kind == Kind::Text) {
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

    // For use after a failed conversion: an error is passed on as it came, anything else becomes
    // errValue.
    static CellValue failure(const CellValue &v) { return v.isError() ? v : CellValue::error(errValue); }

    // The order of two values that are no errors; callers have dealt with errors before. Across
    // types numbers come before texts and texts before truth values, so "abc" > 100 is TRUE. Only
    // the sign of the result counts, since texts may give any magnitude.
    static int compare(const CellValue &a, const CellValue &b)
    {
        auto rank = [](const CellValue &v) {
            switch (v.kind) {
            case Kind::Text:
                return 1;
            case Kind::Boolean:
                return 2;
            default:
                return 0;
            }
        };
        CellValue x = a;
        CellValue y = b;
        // An empty cell takes the type of the other side, so it equals 0, "" and FALSE alike. Two
        // empty cells both become 0, this one first.
        if (x.kind == Kind::Empty)
            x = y.kind == Kind::Text      ? CellValue::fromText({})
                : y.kind == Kind::Boolean ? CellValue::fromBoolean(false)
                                          : CellValue::fromNumber(0);
        if (y.kind == Kind::Empty)
            y = x.kind == Kind::Text      ? CellValue::fromText({})
                : x.kind == Kind::Boolean ? CellValue::fromBoolean(false)
                                          : CellValue::fromNumber(0);
        if (rank(x) != rank(y))
            return rank(x) < rank(y) ? -1 : 1;
        if (x.kind == Kind::Text)
            return QString::compare(x.text, y.text, Qt::CaseInsensitive);
        if (approxEqual(x.number, y.number))
            return 0;
        return x.number < y.number ? -1 : 1;
    }

    // The result is a number even for a truth value: -TRUE is -1 and --TRUE is 1. This is how a
    // condition gets into SUMPRODUCT, which counts truth values as 0.
    static CellValue unaryValue(Node::Kind kind, const CellValue &v)
    {
        bool ok = false;
        const double x = toNumberOr(v, ok);
        if (!ok)
            return failure(v);
        return CellValue::fromNumber(kind == Node::Percent ? x / 100 : -x);
    }

    static CellValue binaryValue(const QString &op, const CellValue &a, const CellValue &b)
    {
        // The error of the left operand wins over that of the right one.
        if (a.isError())
            return a;
        if (b.isError())
            return b;
        // Joining and comparing come before the conversion to numbers, because they accept texts
        // that are no numbers.
        if (op == u"&") {
            const QString text = FormulaEvaluation::toText(a) + FormulaEvaluation::toText(b);
            return text.size() > nTestoMassimo ? CellValue::error(errValue) : CellValue::fromText(text);
        }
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
        const double x = toNumberOr(a, okA);
        const double y = toNumberOr(b, okB);
        // Errors have already been returned, so what fails here is a text that does not read as a
        // number. "12,5"+1 does pass and gives 13.5.
        if (!okA || !okB)
            return CellValue::error(errValue);
        if (op == u"+")
            return finite(x + y);
        if (op == u"-")
            return finite(x - y);
        if (op == u"*")
            return finite(x * y);
        // Tested before dividing, or finite would report errNum for the infinity.
        if (op == u"/")
            return y == 0 ? CellValue::error(errDiv0) : finite(x / y);
        if (op == u"^") {
            // The library's power gives 1 for 0^0, so this case needs its own answer.
            if (x == 0 && y == 0)
                return CellValue::error(errNum);
            return finite(std::pow(x, y));
        }
        return CellValue::error(errValue);
    }

    // Used outside array formulas. Both operands are evaluated, and binaryValue sorts out their
    // errors.
    CellValue operation(const Node &n)
    {
        if (n.kind == Node::Binary)
            return binaryValue(n.name, eval(*n.args[0]), eval(*n.args[1]));
        return unaryValue(n.kind, eval(*n.args[0]));
    }

    // An argument omitted between separators ("IF(A1,,2)").
    static bool omitted(const Node &n) { return n.kind == Node::Constant && n.constant.kind == Kind::Empty; }

    // The numbers of the arguments as aggregates read them: from ranges and arrays only their numbers (an
    // error stops), from values given directly numbers, truth values and texts that read as numbers.
    bool numbers(const Node &call, std::vector<double> &out, CellValue &error, size_t from = 0, size_t to = SIZE_MAX)
    {
        // The bounds let LARGE and SMALL collect from their first argument without taking in the
        // position.
        for (size_t i = from; i < std::min(to, call.args.size()); ++i) {
            for (const Array &a : parts(*call.args[i])) {
                // A value written in the call is converted or fails, while the same value in a
                // cell may be ignored: SUM("3",TRUE) is 4, but over cells holding that text and
                // that truth value it is 0.
                if (!a.reference && a.isSingle()) {
                    const CellValue &v = a.at(0, 0);
                    // An omitted argument is left out, not counted as zero: AVERAGE(4,,8) is 6.
                    if (omitted(*call.args[i]))
                        continue;
                    bool ok = false;
                    const double x = toNumberOr(v, ok);
                    if (!ok) {
                        error = failure(v);
                        return false;
                    }
                    out.push_back(x);
                    continue;
                }
                const bool ok = a.each([&](const CellValue &v, qint64 count) {
                    if (v.isError()) {
                        error = v;
                        return false;
                    }
                    // The number goes in once for each cell that holds it, so that AVERAGE and
                    // MEDIAN weigh the unstored rows of a computed array correctly.
                    if (v.kind == Kind::Number)
                        out.insert(out.end(), size_t(count), v.number);
                    return true;
                });
                if (!ok)
                    return false;
            }
        }
        return true;
    }

    bool argNumber(const Node &call, size_t i, double &x, CellValue &error, double fallback = 0)
    {
        // A missing argument is no error here and takes the fallback, so callers must check the
        // number of arguments themselves.
        if (i >= call.args.size() || omitted(*call.args[i])) {
            x = fallback;
            return true;
        }
        const CellValue v = eval(*call.args[i]);
        bool ok = false;
        x = toNumberOr(v, ok);
        if (!ok)
            error = failure(v);
        return ok;
    }

    bool argText(const Node &call, size_t i, QString &text, CellValue &error)
    {
        // A missing argument reads as an empty text. Numbers are written by toText, so LEN(12.5)
        // is 4.
        const CellValue v = i < call.args.size() ? eval(*call.args[i]) : CellValue {};
        if (v.isError()) {
            error = v;
            return false;
        }
        text = FormulaEvaluation::toText(v);
        return true;
    }

    bool argDate(const Node &call, size_t i, QDate &date, CellValue &error)
    {
        double serial = 0;
        if (!argNumber(call, i, serial, error))
            return false;
        // Checked before the conversion, which needs a serial in this range.
        if (!validSerial(serial)) {
            error = CellValue::error(errNum);
            return false;
        }
        date = dateOf(serial);
        return true;
    }

    // The positions of a lookup: exact (with wildcards for texts), or the last not above (type 1) or not below
    // (type -1) the key in sorted values.
    static int lookup(const CellValue &key, const std::vector<CellValue> &values, int type)
    {
        // Returns an index from zero, or -1. Searching 25 in 10, 20, 30 with type 1 passes 10 and
        // 20, stops at 30 and returns 1; in 30, 20, 10 with type -1 it returns 0. The scan stops
        // at the first value beyond the key, so unsorted values can end it early. Of equal values
        // the exact search gives the first, the others the last of the run.
        const bool wildcard = type == 0 && key.kind == Kind::Text && hasWildcard(key.text);
        const QRegularExpression pattern = wildcard ? Criterion::wildcardPattern(key.text) : QRegularExpression();
        int found = -1;
        for (size_t i = 0; i < values.size(); ++i) {
            const CellValue &v = values[i];
            // Values of another type, empty cells and errors are passed over and do not stop the
            // search, so a heading above a column of numbers does no harm. An empty key counts as
            // a number and looks for 0.
            const bool sameKind = (v.kind == Kind::Text) == (key.kind == Kind::Text)
                && (v.kind == Kind::Boolean) == (key.kind == Kind::Boolean) && v.kind != Kind::Empty && !v.isError();
            if (!sameKind)
                continue;
            if (type == 0) {
                if (wildcard ? pattern.match(v.text).hasMatch() : compare(v, key) == 0)
                    return int(i);
                continue;
            }
            const int c = compare(v, key);
            if (type > 0) {
                if (c > 0)
                    break;
                found = int(i);
            } else {
                if (c < 0)
                    break;
                found = int(i);
            }
        }
        return found;
    }

    static std::vector<CellValue> line(const Array &a, bool row, int index)
    {
        std::vector<CellValue> out;
        if (row) {
            for (int c = 0; c < a.columns; ++c)
                out.push_back(a.at(index, c));
        } else {
            // A column stops at its stored rows, since the empty cells below a reference cannot
            // match. With nothing stored one row is still read, through the fill.
            for (int r = 0; r < std::max(a.stored, std::min(a.rows, 1)); ++r)
                out.push_back(a.at(r, index));
        }
        return out;
    }

    CellValue call(const Node &n);
    CellValue aggregate(const Node &n, const QString &f);
    CellValue conditional(const Node &n, const QString &f);
    CellValue lookupCall(const Node &n, const QString &f);
    CellValue dateCall(const Node &n, const QString &f);
    CellValue textCall(const Node &n, const QString &f);
    CellValue roundingCall(const Node &n, const QString &f);

    int m_sheet;
    Formula::Cells &m_cells;
    // Whether expressions over ranges are computed as arrays. SUMPRODUCT turns it on while it
    // reads its arguments, even in a normal formula.
    bool m_array;
};

CellValue Evaluator::aggregate(const Node &n, const QString &f)
{
    CellValue error;
    const size_t argc = n.args.size();
    if (f == u"COUNT") {
        qint64 count = 0;
        for (const auto &arg : n.args) {
            for (const Array &a : parts(*arg)) {
                // COUNT does not stop at errors: a direct value counts if it reads as a number, so
                // COUNT("12","abc",1/0) is 1. In ranges only real numbers count.
                if (!a.reference && a.isSingle()) {
                    bool ok = false;
                    toNumberOr(a.at(0, 0), ok);
                    count += ok && !omitted(*arg) && a.at(0, 0).kind != Kind::Empty;
                    continue;
                }
                a.each([&](const CellValue &v, qint64 times) {
                    count += v.kind == Kind::Number ? times : 0;
                    return true;
                });
            }
        }
        return CellValue::fromNumber(double(count));
    }
    if (f == u"COUNTA") {
        qint64 count = 0;
        for (const auto &arg : n.args) {
            for (const Array &a : parts(*arg)) {
                // A direct value counts whatever it is, an error or an empty text included. In
                // ranges every cell that is not empty counts, so one whose formula gives "" does
                // too.
                if (!a.reference && a.isSingle()) {
                    count += !omitted(*arg);
                    continue;
                }
                a.each([&](const CellValue &v, qint64 times) {
                    count += v.kind != Kind::Empty ? times : 0;
                    return true;
                });
            }
        }
        return CellValue::fromNumber(double(count));
    }
    if (f == u"AND" || f == u"OR" || f == u"XOR") {
        if (argc == 0)
            return CellValue::error(errValue);
        // Stays false if the ranges hold only texts and empty cells; the result is then errValue
        // and not the starting value of all or any.
        bool seen = false;
        bool all = true;
        bool any = false;
        bool odd = false;
        for (const auto &arg : n.args) {
            for (const Array &a : parts(*arg)) {
                // From ranges only numbers and truth values count; a value given directly must read as one.
                const bool direct = !a.reference && a.isSingle();
                // The arguments are read to the end even when the answer is settled, so an error
                // in a later one still comes out: AND(FALSE,1/0) is an error.
                const bool ok = a.each([&](const CellValue &v, qint64 times) {
                    if (v.isError()) {
                        error = v;
                        return false;
                    }
                    if (!direct && v.kind != Kind::Number && v.kind != Kind::Boolean)
                        return true;
                    if (direct && omitted(*arg))
                        return true;
                    bool good = false;
                    const bool b = truth(v, good);
                    if (!good) {
                        error = CellValue::error(errValue);
                        return false;
                    }
                    seen = true;
                    all = all && b;
                    any = any || b;
                    // A true value held by an even number of cells leaves the parity as it was.
                    odd = odd != (b && times % 2 == 1);
                    return true;
                });
                if (!ok)
                    return error;
            }
        }
        if (!seen)
            return CellValue::error(errValue);
        return CellValue::fromBoolean(f == u"AND" ? all : (f == u"OR" ? any : odd));
    }
    if (f == u"LARGE" || f == u"SMALL") {
        if (argc != 2)
            return CellValue::error(errValue);
        std::vector<double> xs;
        if (!numbers(n, xs, error, 0, 1))
            return error;
        double k = 0;
        if (!argNumber(n, 1, k, error))
            return error;
        // The position is rounded up, so 1.2 asks for the second value. An empty list has an upper
        // bound of 0 and gives errNum.
        const WholeNumber position = wholeNumber(k, 1, int(std::min<size_t>(xs.size(), INT_MAX)), true);
        if (position.outcome == WholeNumber::NotFinite)
            return CellValue::error(errValue);
        if (position.outcome != WholeNumber::Ok)
            return CellValue::error(errNum);
        std::sort(xs.begin(), xs.end());
        // Sorted upward, so LARGE counts from the end: in 3, 5, 9 the first largest is at index 3
        // - 1, the 9.
        return CellValue::fromNumber(
            f == u"SMALL" ? xs[size_t(position.value - 1)] : xs[xs.size() - size_t(position.value)]);
    }
    std::vector<double> xs;
    if (argc == 0)
        return CellValue::error(errValue);
    if (!numbers(n, xs, error))
        return error;
    if (f == u"SUM")
        return finite(std::accumulate(xs.begin(), xs.end(), 0.0));
    // Without numbers the product is 0, not the 1 the multiplication starts from.
    if (f == u"PRODUCT")
        return xs.empty() ? CellValue::fromNumber(0)
                          : finite(std::accumulate(xs.begin(), xs.end(), 1.0, std::multiplies<double>()));
    if (f == u"AVERAGE")
        return xs.empty() ? CellValue::error(errDiv0)
                          : finite(std::accumulate(xs.begin(), xs.end(), 0.0) / double(xs.size()));
    if (f == u"MEDIAN") {
        if (xs.empty())
            return CellValue::error(errNum);
        std::sort(xs.begin(), xs.end());
        // For 1, 3, 4, 10 half is 2, and the result is the mean of the items at 1 and 2, which is
        // 3.5.
        const size_t half = xs.size() / 2;
        return CellValue::fromNumber(xs.size() % 2 ? xs[half] : (xs[half - 1] + xs[half]) / 2);
    }
    if (f == u"STDEV") {
        // The deviation of a sample divides by one less than the count, so it needs two numbers: 2
        // and 4 give the root of 2 / 1.
        if (xs.size() < 2)
            return CellValue::error(errDiv0);
        const double mean = std::accumulate(xs.begin(), xs.end(), 0.0) / double(xs.size());
        double squares = 0;
        for (double x : xs)
            squares += (x - mean) * (x - mean);
        return finite(std::sqrt(squares / double(xs.size() - 1)));
    }
    // MIN and MAX of no numbers are 0. The test also guards the lines below, which may not
    // dereference the end of an empty list.
    if (xs.empty())
        return CellValue::fromNumber(0);
    return CellValue::fromNumber(
        f == u"MIN" ? *std::min_element(xs.begin(), xs.end()) : *std::max_element(xs.begin(), xs.end()));
}

CellValue Evaluator::conditional(const Node &n, const QString &f)
{
    const size_t argc = n.args.size();
    if (f == u"SUMPRODUCT") {
        if (argc == 0)
            return CellValue::error(errValue);
        // The old setting is put back before the first return that follows, so the rest of the
        // formula is computed as before.
        const bool wasArray = m_array;
        m_array = true;
        std::vector<Array> arrays;
        for (const auto &arg : n.args)
            arrays.push_back(rangeArg(*arg));
        m_array = wasArray;
        int stored = 0;
        for (const Array &a : arrays) {
            // Sizes are compared in full; ranges with different used extents are fine, as at reads
            // the fill where one of them ends.
            if (a.rows != arrays[0].rows || a.columns != arrays[0].columns)
                return CellValue::error(errValue);
            stored = std::max(stored, a.stored);
        }
        // Texts, truth values and empty cells count as 0, and thus clear the product of their row.
        auto numberOf = [](const CellValue &v) { return v.kind == Kind::Number ? v.number : 0.0; };
        double total = 0;
        for (int row = 0; row < stored; ++row) {
            for (int column = 0; column < arrays[0].columns; ++column) {
                double product = 1;
                for (const Array &a : arrays) {
                    const CellValue &v = a.at(row, column);
                    if (v.isError())
                        return v;
                    product *= numberOf(v);
                }
                total += product;
            }
        }
        // Below the longest stored part each array is at its fill, so the product is the same for
        // all of these cells: it is computed once and multiplied by their number.
        if (stored < arrays[0].rows) {
            double product = 1;
            for (const Array &a : arrays) {
                if (a.fill.isError())
                    return a.fill;
                product *= numberOf(a.fill);
            }
            total += product * double(qint64(arrays[0].rows - stored) * arrays[0].columns);
        }
        return finite(total);
    }
    // SUMIF, COUNTIF, AVERAGEIF
    if (argc < 2 || argc > (f == u"COUNTIF" ? 2u : 3u))
        return CellValue::error(errValue);
    const Array range = rangeArg(*n.args[0]);
    // The range must come from cells or from an array computed element by element; a plain value
    // is refused.
    if (!range.reference)
        return CellValue::error(errValue);
    const CellValue criterionValue = eval(*n.args[1]);
    if (criterionValue.isError())
        return criterionValue;
    const Criterion criterion(criterionValue);
    // Without a third argument the cells tested are also the ones added up.
    Array summed = range;
    if (argc == 3) {
        const Node &arg = *n.args[2];
        if (arg.kind == Node::Ref && arg.reference.lastSheet < 0) {
            // The summed range takes the criteria range's size from its first cell.
            Formula::Reference r = arg.reference;
            // SUMIF(A1:A10,">5",C1) thus adds from C1:C10, whatever end the third argument gives.
            // One that is not written as a plain reference cannot be stretched and must have the
            // right size already.
            r.lastRow = r.firstRow + range.rows - 1;
            r.lastColumn = r.firstColumn + range.columns - 1;
            summed = grid(r);
        } else {
            summed = rangeArg(arg);
            if (!summed.reference || summed.rows != range.rows || summed.columns != range.columns)
                return CellValue::error(errValue);
        }
    }
    double total = 0;
    qint64 count = 0;
    // Either range may have used rows where the other has ended, so both are followed to the
    // longer one.
    const int stored = std::max(range.stored, summed.stored);
    bool stopped = false;
    CellValue stop;
    // An error among the summed values stops the sum only if its key matches. Texts and empty
    // cells that match add nothing and are not counted, so they do not lower AVERAGEIF.
    auto take = [&](const CellValue &key, const CellValue &value, qint64 times) {
        if (!criterion.matches(key))
            return;
        if (f == u"COUNTIF") {
            count += times;
        } else if (value.isError()) {
            stopped = true;
            stop = value;
        } else if (value.kind == Kind::Number) {
            total += value.number * double(times);
            count += times;
        }
    };
    for (int row = 0; row < stored && !stopped; ++row) {
        for (int column = 0; column < range.columns && !stopped; ++column)
            take(range.at(row, column), summed.at(row, column), 1);
    }
    // The unstored rows are tested as one cell with a count. COUNTIF with "" over 1000 rows, 10 of
    // them used, adds 990 in this call.
    if (stored < range.rows && !stopped)
        take(range.fill, summed.fill, qint64(range.rows - stored) * range.columns);
    if (stopped)
        return stop;
    if (f == u"COUNTIF")
        return CellValue::fromNumber(double(count));
    if (f == u"AVERAGEIF")
        return count ? finite(total / double(count)) : CellValue::error(errDiv0);
    return finite(total);
}

CellValue Evaluator::lookupCall(const Node &n, const QString &f)
{
    const size_t argc = n.args.size();
    CellValue error;
    if (f == u"VLOOKUP" || f == u"HLOOKUP") {
        if (argc < 3 || argc > 4)
            return CellValue::error(errValue);
        const CellValue key = eval(*n.args[0]);
        if (key.isError())
            return key;
        const Array table = rangeArg(*n.args[1]);
        // An error in place of the table, as from a bad INDIRECT, is returned itself; the lookup
        // would skip it and report errNA.
        if (table.isSingle() && table.at(0, 0).isError())
            return table.at(0, 0);
        double index = 0;
        if (!argNumber(n, 2, index, error))
            return error;
        // Without a fourth argument the search is approximate and expects sorted keys.
        bool approximate = true;
        if (argc == 4 && !omitted(*n.args[3])) {
            bool ok = false;
            approximate = truth(eval(*n.args[3]), ok);
            if (!ok)
                return CellValue::error(errValue);
        }
        const bool vertical = f == u"VLOOKUP";
        // The index is cut to a whole number: 2.9 reads column 2. Past the table it gives errRef,
        // below 1 errValue.
        const WholeNumber position = wholeNumber(index, 1, vertical ? table.columns : table.rows);
        if (position.outcome == WholeNumber::Above)
            return CellValue::error(errRef);
        if (position.outcome != WholeNumber::Ok)
            return CellValue::error(errValue);
        const int offset = position.value - 1;
        // VLOOKUP takes its keys from the first column, HLOOKUP from the first row. The keys start
        // at the table's first cell, so the index found is directly the row or column to read.
        const std::vector<CellValue> keys = line(table, !vertical, 0);
        const int found = lookup(key, keys, approximate ? 1 : 0);
        if (found < 0)
            return CellValue::error(errNA);
        return vertical ? table.at(found, offset) : table.at(offset, found);
    }
    if (f == u"MATCH") {
        if (argc < 2 || argc > 3)
            return CellValue::error(errValue);
        const CellValue key = eval(*n.args[0]);
        if (key.isError())
            return key;
        const Array values = rangeArg(*n.args[1]);
        if (values.rows != 1 && values.columns != 1)
            return CellValue::error(errNA);
        double type = 1;
        if (!argNumber(n, 2, type, error, 1))
            return error;
        // Any positive type means ascending and any negative one descending. The result counts
        // from 1.
        const int found = lookup(key, line(values, values.rows == 1, 0), type > 0 ? 1 : (type < 0 ? -1 : 0));
        return found < 0 ? CellValue::error(errNA) : CellValue::fromNumber(found + 1);
    }
    if (f == u"INDEX") {
        if (argc < 2 || argc > 3)
            return CellValue::error(errValue);
        const Array values = rangeArg(*n.args[0]);
        double row = 0;
        double column = 0;
        if (!argNumber(n, 1, row, error) || !argNumber(n, 2, column, error))
            return error;
        // Zero is let through here because it is a valid "no index"; it is settled below.
        const WholeNumber rowNumber = wholeNumber(row, 0, INT_MAX);
        const WholeNumber columnNumber = wholeNumber(column, 0, INT_MAX);
        if (rowNumber.outcome == WholeNumber::NotFinite || columnNumber.outcome == WholeNumber::NotFinite)
            return CellValue::error(errValue);
        if (rowNumber.outcome != WholeNumber::Ok || columnNumber.outcome != WholeNumber::Ok)
            return CellValue::error(errRef);
        int r = rowNumber.value;
        int c = columnNumber.value;
        // One index into a single row or column counts along it.
        if (argc == 2 && values.rows == 1) {
            // INDEX(A1:E1,3) arrives as row 3 and column 0 and becomes row 1, column 3. For a
            // single column nothing is swapped: the missing column 0 is turned into 1 further
            // down.
            c = r;
            r = 1;
        }
        if (r < 0 || c < 0 || r > values.rows || c > values.columns)
            return CellValue::error(errRef);
        if (r == 0 && values.rows == 1)
            r = 1;
        if (c == 0 && values.columns == 1)
            c = 1;
        // A zero left over would mean a whole row or column, which is no single value.
        if (r == 0 || c == 0)
            return CellValue::error(errValue);
        return values.at(r - 1, c - 1);
    }
    if (f == u"CHOOSE") {
        if (argc < 2)
            return CellValue::error(errValue);
        double index = 0;
        if (!argNumber(n, 0, index, error))
            return error;
        // The index is the argument's own position, since the argument at 0 is the index itself.
        // Only the chosen argument is evaluated here.
        const WholeNumber i = wholeNumber(index, 1, int(argc) - 1);
        if (i.outcome != WholeNumber::Ok)
            return CellValue::error(errValue);
        return eval(*n.args[size_t(i.value)]);
    }
    return CellValue::error(errName);
}

CellValue Evaluator::dateCall(const Node &n, const QString &f)
{
    const size_t argc = n.args.size();
    CellValue error;
    if (f == u"DATE") {
        double y = 0;
        double m = 0;
        double d = 0;
        // A wrong number of arguments ends the condition before anything is read and leaves error
        // empty, which is why the next line falls back to errValue. The other functions use the
        // same form.
        if (argc != 3 || !argNumber(n, 0, y, error) || !argNumber(n, 1, m, error) || !argNumber(n, 2, d, error))
            return error.isError() ? error : CellValue::error(errValue);
        const WholeNumber yearNumber = wholeNumber(y, 0, 9999);
        // These bounds leave room for months and days that carry over, and keep the date
        // arithmetic within what QDate handles. Whether the resulting date is allowed is checked
        // at the end.
        const WholeNumber monthNumber = wholeNumber(m, -120000, 120000);
        const WholeNumber dayNumber = wholeNumber(d, -3000000, 3000000);
        for (const WholeNumber &w : {yearNumber, monthNumber, dayNumber}) {
            if (w.outcome == WholeNumber::NotFinite)
                return CellValue::error(errValue);
            if (w.outcome != WholeNumber::Ok)
                return CellValue::error(errNum);
        }
        int year = yearNumber.value;
        // Small years count from 1900, so 99 is 1999.
        if (year < 1900)
            year += 1900;
        // Starts at 1 January and adds, so months and days outside the calendar carry over:
        // DATE(2024,14,0) goes 13 months on to 1 February 2025 and one day back, to 31 January
        // 2025.
        const QDate date = QDate(year, 1, 1).addMonths(monthNumber.value - 1).addDays(qint64(dayNumber.value) - 1);
        const double serial = serialOf(date);
        return date.isValid() && validSerial(serial) ? CellValue::fromNumber(serial) : CellValue::error(errNum);
    }
    if (f == u"YEAR" || f == u"MONTH" || f == u"DAY") {
        QDate date;
        if (argc != 1 || !argDate(n, 0, date, error))
            return error.isError() ? error : CellValue::error(errValue);
        return CellValue::fromNumber(f == u"YEAR" ? date.year() : (f == u"MONTH" ? date.month() : date.day()));
    }
    if (f == u"EDATE") {
        QDate date;
        double months = 0;
        if (argc != 2 || !argDate(n, 0, date, error) || !argNumber(n, 1, months, error))
            return error.isError() ? error : CellValue::error(errValue);
        const WholeNumber monthNumber = wholeNumber(months, -120000, 120000);
        if (monthNumber.outcome == WholeNumber::NotFinite)
            return CellValue::error(errValue);
        if (monthNumber.outcome != WholeNumber::Ok)
            return CellValue::error(errNum);
        // addMonths keeps to the end of a shorter month: one month after 31 January is the last
        // day of February.
        const double serial = serialOf(date.addMonths(monthNumber.value));
        return validSerial(serial) ? CellValue::fromNumber(serial) : CellValue::error(errNum);
    }
    if (f == u"WEEKDAY") {
        QDate date;
        double type = 1;
        if (argc < 1 || argc > 2 || !argDate(n, 0, date, error) || !argNumber(n, 1, type, error, 1))
            return error.isError() ? error : CellValue::error(errValue);
        const int iso = date.dayOfWeek(); // 1 Monday .. 7 Sunday
        const WholeNumber kind = wholeNumber(type, 1, 17);
        if (kind.outcome == WholeNumber::NotFinite)
            return CellValue::error(errValue);
        if (kind.outcome != WholeNumber::Ok)
            return CellValue::error(errNum);
        const int t = kind.value;
        // The week starts on Sunday: 7 becomes 0 and then 1, Monday becomes 2.
        if (t == 1 || t == 17)
            return CellValue::fromNumber(iso % 7 + 1);
        if (t == 2 || t == 11)
            return CellValue::fromNumber(iso);
        if (t == 3)
            return CellValue::fromNumber(iso - 1);
        // t - 10 is the ISO number of the first day. For 16 that is 6, so a Saturday gives (6 - 6
        // + 7) % 7 + 1 = 1. Adding 7 keeps the remainder from being negative.
        if (t >= 12 && t <= 16) // the week starts on Tuesday (12) ... Saturday (16)
            return CellValue::fromNumber((iso - (t - 10) + 7) % 7 + 1);
        return CellValue::error(errNum);
    }
    if (f == u"DATEDIF") {
        QDate start;
        QDate end;
        QString unit;
        if (argc != 3 || !argDate(n, 0, start, error) || !argDate(n, 1, end, error) || !argText(n, 2, unit, error))
            return error.isError() ? error : CellValue::error(errValue);
        if (start > end)
            return CellValue::error(errNum);
        unit = unit.toUpper();
        // Counts complete months: one whose day has not been reached yet is taken off. From 15
        // January 2023 to 10 March 2024 it is 14, less 1. That gives "Y" 1 and "YM" 1. The result
        // is not negative, since start is not after end.
        int months = (end.year() - start.year()) * 12 + end.month() - start.month();
        if (end.day() < start.day())
            --months;
        if (unit == u"D")
            return CellValue::fromNumber(double(start.daysTo(end)));
        if (unit == u"M")
            return CellValue::fromNumber(months);
        if (unit == u"Y")
            return CellValue::fromNumber(months / 12);
        if (unit == u"YM")
            return CellValue::fromNumber(months % 12);
        if (unit == u"MD") {
            // Days left after the complete months. In the example above from is 15 February 2024,
            // which leaves 24 days.
            QDate from = start.addMonths(months);
            return CellValue::fromNumber(double(from.daysTo(end)));
        }
        if (unit == u"YD") {
            // Days left after the complete years: from 15 January 2024 in the same example, 55
            // days.
            QDate from = start.addYears(months / 12);
            return CellValue::fromNumber(double(from.daysTo(end)));
        }
        return CellValue::error(errNum);
    }
    return CellValue::error(errName);
}

CellValue Evaluator::textCall(const Node &n, const QString &f)
{
    const size_t argc = n.args.size();
    CellValue error;
    QString text;
    // For functions whose text can outgrow a cell. A text that is too long becomes errValue and is
    // not shortened.
    auto result = [](const QString &t) {
        return t.size() > nTestoMassimo ? CellValue::error(errValue) : CellValue::fromText(t);
    };
    if (f == u"CONCATENATE") {
        QString joined;
        for (size_t i = 0; i < argc; ++i) {
            if (!argText(n, i, text, error))
                return error;
            joined += text;
        }
        return result(joined);
    }
    if (f == u"TEXT") {
        if (argc != 2)
            return CellValue::error(errValue);
        const CellValue v = eval(*n.args[0]);
        if (v.isError())
            return v;
        QString code;
        if (!argText(n, 1, code, error))
            return error;
        bool ok = false;
        const double x = toNumberOr(v, ok);
        // A text that reads as a number is formatted like one; other texts and truth values come
        // out as they are, whatever the format code.
        if (!ok || v.kind == Kind::Boolean)
            return CellValue::fromText(FormulaEvaluation::toText(v));
        return CellValue::fromText(formatNumber(x, code));
    }
    if (f == u"VALUE") {
        if (argc != 1)
            return CellValue::error(errValue);
        const CellValue v = eval(*n.args[0]);
        if (v.isError())
            return v;
        if (v.kind == Kind::Number)
            return v;
        if (v.kind == Kind::Empty)
            return CellValue::fromNumber(0);
        double x = 0;
        // Truth values end here as errValue, though arithmetic would take them as numbers.
        return v.kind == Kind::Text && textNumber(v.text, x) ? CellValue::fromNumber(x) : CellValue::error(errValue);
    }
    if (f == u"N") {
        if (argc != 1)
            return CellValue::error(errValue);
        const CellValue v = eval(*n.args[0]);
        if (v.isError())
            return v;
        // A text gives 0 even if it reads as a number, unlike in VALUE.
        return CellValue::fromNumber(v.kind == Kind::Number || v.kind == Kind::Boolean ? v.number : 0);
    }
    if (f == u"EXACT") {
        QString other;
        if (argc != 2 || !argText(n, 0, text, error) || !argText(n, 1, other, error))
            return error.isError() ? error : CellValue::error(errValue);
        // Case counts here, while the operator "=" ignores it.
        return CellValue::fromBoolean(text == other);
    }
    if (f == u"MID") {
        double start = 0;
        double count = 0;
        if (argc != 3 || !argText(n, 0, text, error) || !argNumber(n, 1, start, error)
            || !argNumber(n, 2, count, error))
            return error.isError() ? error : CellValue::error(errValue);
        const WholeNumber from = wholeNumber(start, 1, INT_MAX);
        const WholeNumber length = wholeNumber(count, 0, INT_MAX);
        if (from.outcome == WholeNumber::NotFinite || from.outcome == WholeNumber::Below
            || length.outcome == WholeNumber::NotFinite || length.outcome == WholeNumber::Below)
            return CellValue::error(errValue);
        // Above is tested first because the value is 0 in that case. A start past the end gives an
        // empty text and no error.
        if (from.outcome == WholeNumber::Above || from.value > text.size())
            return CellValue::fromText({});
        // Positions count from 1: MID("abcdef",2,3) reads 3 characters from index 1, "bcd". mid
        // stops at the end of the text, so a huge count simply means the rest.
        return CellValue::fromText(
            text.mid(from.value - 1, length.outcome == WholeNumber::Above ? qsizetype(INT_MAX) : length.value));
    }
    if (f == u"REPT") {
        double count = 0;
        if (argc != 2 || !argText(n, 0, text, error) || !argNumber(n, 1, count, error))
            return error.isError() ? error : CellValue::error(errValue);
        const WholeNumber times = wholeNumber(count, 0, INT_MAX);
        // Multiplied as doubles, where the product cannot overflow, and before the text is built,
        // so that a huge count takes no memory.
        if (times.outcome != WholeNumber::Ok || double(text.size()) * times.value > double(nTestoMassimo))
            return CellValue::error(errValue);
        return CellValue::fromText(text.repeated(times.value));
    }
    if (f == u"SUBSTITUTE") {
        QString from;
        QString to;
        double instance = 0;
        if (argc < 3 || argc > 4 || !argText(n, 0, text, error) || !argText(n, 1, from, error)
            || !argText(n, 2, to, error) || !argNumber(n, 3, instance, error))
            return error.isError() ? error : CellValue::error(errValue);
        // An empty text would be found at each position and the search below would not advance.
        if (from.isEmpty())
            return CellValue::fromText(text);
        if (argc == 4) {
            // Beyond the text's length no instance is found, as beyond any count.
            const WholeNumber instanceNumber = wholeNumber(instance, 1, INT_MAX);
            if (instanceNumber.outcome == WholeNumber::NotFinite || instanceNumber.outcome == WholeNumber::Below)
                return CellValue::error(errValue);
            const qint64 wanted = instanceNumber.outcome == WholeNumber::Ok ? instanceNumber.value : qint64(INT_MAX);
            // Starts one length before the text so that the first search begins at 0. Each further
            // one begins after the last match, so matches do not overlap: in "aaaa" the second
            // "aa" is at 2. The loop ends at the first miss, so a large instance number costs
            // nothing extra.
            qsizetype at = -from.size();
            for (qint64 k = 0; k < wanted; ++k) {
                at = text.indexOf(from, at + from.size());
                if (at < 0)
                    return CellValue::fromText(text);
            }
            return result(text.left(at) + to + text.mid(at + from.size()));
        }
        return result(QString(text).replace(from, to));
    }
    if (f == u"LEN" || f == u"UPPER" || f == u"LOWER" || f == u"TRIM") {
        if (argc != 1 || !argText(n, 0, text, error))
            return error.isError() ? error : CellValue::error(errValue);
        if (f == u"LEN")
            return CellValue::fromNumber(double(text.size()));
        if (f == u"UPPER")
            return CellValue::fromText(text.toUpper());
        if (f == u"LOWER")
            return CellValue::fromText(text.toLower());
        // Spaces only: inner runs become one, leading and trailing ones go.
        static const QRegularExpression spaces(QStringLiteral(" {2,}"));
        // Tabs and non-breaking spaces stay, which is why QString's own trimming is not used.
        QString trimmed = text;
        while (trimmed.startsWith(u' '))
            trimmed.remove(0, 1);
        while (trimmed.endsWith(u' '))
            trimmed.chop(1);
        return CellValue::fromText(trimmed.replace(spaces, QStringLiteral(" ")));
    }
    if (f == u"LEFT" || f == u"RIGHT") {
        double count = 1;
        if (argc < 1 || argc > 2 || !argText(n, 0, text, error) || !argNumber(n, 1, count, error, 1))
            return error.isError() ? error : CellValue::error(errValue);
        const WholeNumber length = wholeNumber(count, 0, INT_MAX);
        if (length.outcome == WholeNumber::NotFinite || length.outcome == WholeNumber::Below)
            return CellValue::error(errValue);
        // left and right give the whole text if asked for more than it has.
        const qsizetype k = length.outcome == WholeNumber::Above ? qsizetype(INT_MAX) : length.value;
        return CellValue::fromText(f == u"LEFT" ? text.left(k) : text.right(k));
    }
    return CellValue::error(errName);
}

CellValue Evaluator::roundingCall(const Node &n, const QString &f)
{
    const size_t argc = n.args.size();
    CellValue error;
    double x = 0;
    if (f == u"ROUND" || f == u"ROUNDUP" || f == u"ROUNDDOWN") {
        double digits = 0;
        if (argc < 1 || argc > 2 || !argNumber(n, 0, x, error) || !argNumber(n, 1, digits, error))
            return error.isError() ? error : CellValue::error(errValue);
        const WholeNumber places = wholeNumber(digits, -maxDigits, maxDigits);
        if (places.outcome == WholeNumber::NotFinite)
            return CellValue::error(errValue);
        if (places.outcome != WholeNumber::Ok)
            return CellValue::error(errNum);
        return finite(roundTo(x, places.value, f == u"ROUND" ? 0 : (f == u"ROUNDUP" ? 1 : -1)));
    }
    if (f == u"CEILING" || f == u"FLOOR" || f == u"MROUND") {
        double step = 1;
        // MROUND needs its step; for CEILING and FLOOR it defaults to 1.
        if (argc < (f == u"MROUND" ? 2u : 1u) || argc > 2 || !argNumber(n, 0, x, error)
            || !argNumber(n, 1, step, error, 1))
            return error.isError() ? error : CellValue::error(errValue);
        // Comes before the sign tests and the division, so a step of 0 gives 0 and not a division
        // error.
        if (x == 0 || step == 0)
            return CellValue::fromNumber(0);
        // A positive number cannot reach multiples of a negative step. A negative number with a
        // positive step is allowed for CEILING and FLOOR, which then round up and down:
        // CEILING(-2.5,2) is -2. With both negative the ratio is positive and CEILING(-2.5,-2)
        // goes to -4.
        if ((x > 0 && step < 0) || (f == u"MROUND" && x < 0 && step > 0))
            return CellValue::error(errNum);
        // 0.3 / 0.1 is 2.9999999999999996 in binary; without this FLOOR(0.3,0.1) would give 0.2.
        // The product is cleaned the same way, as 3 * 0.1 is slightly above 0.3.
        const double ratio = approx15(x / step);
        const double steps = f == u"CEILING" ? std::ceil(ratio) : f == u"FLOOR" ? std::floor(ratio) : std::round(ratio);
        return finite(approx15(steps * step));
    }
    // One check for the functions below, which take one number; TRUNC may also have digits.
    if (argc < 1 || argc > (f == u"TRUNC" ? 2u : 1u) || !argNumber(n, 0, x, error))
        return error.isError() ? error : CellValue::error(errValue);
    if (f == u"TRUNC") {
        double digits = 0;
        if (!argNumber(n, 1, digits, error))
            return error;
        const WholeNumber places = wholeNumber(digits, -maxDigits, maxDigits);
        if (places.outcome == WholeNumber::NotFinite)
            return CellValue::error(errValue);
        if (places.outcome != WholeNumber::Ok)
            return CellValue::error(errNum);
        return finite(roundTo(x, places.value, -1));
    }
    // Rounds down, so INT(-2.5) is -3 where TRUNC gives -2. approx15 keeps 4.35*100, which is
    // 434.99999999999994, from becoming 434.
    if (f == u"INT")
        return CellValue::fromNumber(std::floor(approx15(x)));
    if (f == u"ABS")
        return CellValue::fromNumber(std::abs(x));
    if (f == u"SIGN")
        return CellValue::fromNumber(x > 0 ? 1 : (x < 0 ? -1 : 0));
    if (f == u"SQRT")
        return x < 0 ? CellValue::error(errNum) : CellValue::fromNumber(std::sqrt(x));
    if (f == u"EXP")
        return finite(std::exp(x));
    // LN and LOG10 are what is left by now, and both need a positive number.
    if (x <= 0)
        return CellValue::error(errNum);
    return CellValue::fromNumber(f == u"LN" ? std::log(x) : std::log10(x));
}

CellValue Evaluator::call(const Node &n)
{
    const QString &f = n.name;
    const size_t argc = n.args.size();
    CellValue error;
    const auto funzione = funzioni().find(f);
    // An unknown name joins the last group, matches none of its tests and ends as errName.
    switch (funzione == funzioni().end() ? Gruppo::Other : funzione->gruppo) {
    case Gruppo::Aggregate:
        return aggregate(n, f);
    case Gruppo::Conditional:
        return conditional(n, f);
    case Gruppo::Lookup:
        return lookupCall(n, f);
    case Gruppo::Dates:
        return dateCall(n, f);
    case Gruppo::Texts:
        return textCall(n, f);
    case Gruppo::Rounding:
        return roundingCall(n, f);
    case Gruppo::Other:
        break;
    }
    if (f == u"INDIRECT") {
        Formula::Reference r;
        if (!indirect(n, r, error))
            return error;
        return single(r, true);
    }
    if (f == u"LOG") {
        double x = 0;
        double base = 10;
        if (argc < 1 || argc > 2 || !argNumber(n, 0, x, error) || !argNumber(n, 1, base, error, 10))
            return error.isError() ? error : CellValue::error(errValue);
        // The logarithm of base 1 is 0 and would be divided by below.
        if (x <= 0 || base <= 0 || base == 1)
            return CellValue::error(errNum);
        return CellValue::fromNumber(std::log(x) / std::log(base));
    }
    if (f == u"POWER" || f == u"MOD") {
        double x = 0;
        double y = 0;
        if (argc != 2 || !argNumber(n, 0, x, error) || !argNumber(n, 1, y, error))
            return error.isError() ? error : CellValue::error(errValue);
        // Shares the operator's rules for 0^0, overflow and negative bases.
        if (f == u"POWER")
            return binaryValue(QStringLiteral("^"), CellValue::fromNumber(x), CellValue::fromNumber(y));
        if (y == 0)
            return CellValue::error(errDiv0);
        // The result takes the sign of the divisor, unlike the C remainder: MOD(-7,3) is -7 - 3 *
        // (-3) = 2.
        return CellValue::fromNumber(x - y * std::floor(x / y));
    }
    if (f == u"PI")
        return CellValue::fromNumber(M_PI);
    if (f == u"TRUE" || f == u"FALSE")
        return CellValue::fromBoolean(f == u"TRUE");
    if (f == u"IF") {
        if (argc < 1 || argc > 3)
            return CellValue::error(errValue);
        const CellValue condition = eval(*n.args[0]);
        bool ok = false;
        const bool yes = truth(condition, ok);
        if (!ok)
            return failure(condition);
        // Only the chosen branch is evaluated here, so an error in the other does not show. A
        // branch left empty between separators gives 0; one not written at all gives the truth
        // value itself.
        if (yes)
            return argc > 1 ? (omitted(*n.args[1]) ? CellValue::fromNumber(0) : eval(*n.args[1]))
                            : CellValue::fromBoolean(true);
        return argc > 2 ? (omitted(*n.args[2]) ? CellValue::fromNumber(0) : eval(*n.args[2]))
                        : CellValue::fromBoolean(false);
    }
    if (f == u"IFS") {
        if (argc < 2 || argc % 2)
            return CellValue::error(errValue);
        // Conditions and values alternate, hence the even count. The first true condition ends the
        // search, and errors in later pairs are not reached. If none is true the result is errNA.
        for (size_t i = 0; i < argc; i += 2) {
            const CellValue condition = eval(*n.args[i]);
            bool ok = false;
            const bool yes = truth(condition, ok);
            if (!ok)
                return failure(condition);
            if (yes)
                return eval(*n.args[i + 1]);
        }
        return CellValue::error(errNA);
    }
    if (f == u"IFERROR" || f == u"IFNA") {
        if (argc != 2)
            return CellValue::error(errValue);
        const CellValue v = eval(*n.args[0]);
        const bool caught = f == u"IFERROR" ? v.isError() : isNA(v);
        // The replacement is evaluated only when needed, and an error in it is returned as it is.
        return caught ? eval(*n.args[1]) : v;
    }
    if (f == u"NOT") {
        if (argc != 1)
            return CellValue::error(errValue);
        const CellValue v = eval(*n.args[0]);
        bool ok = false;
        const bool b = truth(v, ok);
        return ok ? CellValue::fromBoolean(!b) : failure(v);
    }
    if (f == u"ISERROR" || f == u"ISBLANK" || f == u"ISNUMBER" || f == u"ISNA" || f == u"ISERR" || f == u"ISTEXT"
        || f == u"ERROR.TYPE") {
        if (argc != 1)
            return CellValue::error(errValue);
        // Unlike most functions, these take an error as a value to be examined and do not pass it
        // on.
        const CellValue v = eval(*n.args[0]);
        if (f == u"ISERROR")
            return CellValue::fromBoolean(v.isError());
        if (f == u"ISNA")
            return CellValue::fromBoolean(isNA(v));
        if (f == u"ISERR")
            return CellValue::fromBoolean(v.isError() && !isNA(v));
        if (f == u"ISTEXT")
            return CellValue::fromBoolean(v.kind == Kind::Text);
        // An omitted argument is an empty constant and not an empty cell, so it gives FALSE.
        if (f == u"ISBLANK")
            return CellValue::fromBoolean(v.kind == Kind::Empty && n.args[0]->kind != Node::Constant);
        if (f == u"ISNUMBER")
            return CellValue::fromBoolean(v.kind == Kind::Number);
        // The order is the result: ERROR.TYPE is the position plus one, from 1 for errNull to 7
        // for errNA. Do not reorder the list. A value that is no error gives errNA.
        static const QStringList codes {errNull, errDiv0, errValue, errRef, errName, errNum, errNA};
        const qsizetype code = v.isError() ? codes.indexOf(v.text) : -1;
        return code < 0 ? CellValue::error(errNA) : CellValue::fromNumber(double(code + 1));
    }
    return CellValue::error(errName);
}

} // namespace

namespace FormulaEvaluation {

// Returns one value if rows or columns is not positive, which means a normal formula. Otherwise
// the formula is an array formula, and the result has rows * columns values, row by row.
std::vector<CellValue> evaluate(const Formula::Node &root, int sheet, Formula::Cells &cells, int rows, int columns)
{
    // A formula that shows an empty cell gives 0, as spreadsheets do.
    auto shown = [](CellValue v) { return v.kind == Kind::Empty ? CellValue::fromNumber(0) : v; };
    if (rows <= 0 || columns <= 0) {
        Evaluator evaluator(sheet, cells, false);
        return {shown(evaluator.eval(root))};
    }
    Evaluator evaluator(sheet, cells, true);
    const Array a = evaluator.arrayOf(root);
    std::vector<CellValue> out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // A single value fills the whole range; a row or a column repeats across it.
            const int rr = a.rows == 1 ? 0 : r;
            const int cc = a.columns == 1 ? 0 : c;
            // A result of 3 rows and 1 column shown in 4 by 2 cells appears in both columns, and
            // the fourth row gets errNA. Results larger than the range are cut off.
            out.push_back(rr < a.rows && cc < a.columns ? shown(a.at(rr, cc)) : CellValue::error(errNA));
        }
    }
    return out;
}

bool isKnownFunction(const QString &name)
{
    // The names are in upper case and the test is case sensitive, so the caller has to convert
    // first.
    return funzioni().contains(name);
}

// The text that "&", the text functions and INDIRECT work on. Numbers always get a decimal point
// here, whatever the locale, and an error gives its own text, so callers test for errors first.
QString toText(const CellValue &v)
{
    switch (v.kind) {
    case Kind::Number: {
        // As the general format writes a number into a text: 15 significant digits, "1E+16".
        QString text = QString::number(v.number, 'g', 15);
        text.replace(u'e', u'E');
        return text;
    }
    case Kind::Boolean:
        return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Text:
    case Kind::Error:
        return v.text;
    case Kind::Empty:
        break;
    }
    return {};
}

} // namespace FormulaEvaluation
