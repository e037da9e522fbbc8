/*
 * Turns a double into the text a cell shows, with a comma before the decimals and a dot between
 * thousands. The format code comes from the caller or, when that is empty, from the built-in
 * number, and a code that resolves to nothing gives the general format. The code is cut into
 * sections, one is chosen by the sign of the value, and that section is split into literal texts
 * and placeholder runs. A section with date letters and no placeholders is then written as a date
 * from its raw text, otherwise the digits are put among the literals. No state is kept between
 * calls.
 */
#include "numberformat.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {

// An id without a case gives an empty code, which formatNumber shows in the general format. The
// codes for 37 to 40 write the minus themselves, because formatNumber drops its own when a second
// section exists.
QString builtInCode(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 14:
        return QStringLiteral("dd/mm/yyyy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
    case 20:
        return QStringLiteral("h:mm");
    case 19:
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("dd/mm/yyyy h:mm");
    case 37:
    case 38:
        return QStringLiteral("#,##0;-#,##0");
    case 39:
    case 40:
        return QStringLiteral("#,##0.00;-#,##0.00");
    case 45:
        return QStringLiteral("mm:ss");
    case 49:
        return QStringLiteral("@");
    default:
        return {};
    }
}

// The sections of a format code, split at the semicolons outside quotes and brackets.
QStringList sections(const QString &code)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // The backslash is kept together with its character, so "\;" does not split the code and
        // pieces() still sees the escape.
        if (c == u'\\' && i + 1 < code.size() && !quoted) {
            current += c;
            current += code[++i];
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            ++bracket;
        else if (!quoted && c == u']')
            bracket = std::max(0, bracket - 1);
        // A separator counts only outside quotes and brackets; elsewhere it falls through and is
        // copied as text.
        if (c == u';' && !quoted && bracket == 0) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last part is added even when empty, so the result has at least one entry. "0;" gives two
    // parts, and its empty second one shows negative numbers as nothing.
    parts << current;
    return parts;
}

// One piece of a section: literal text, or the run of number placeholders.
struct Piece {
    bool number = false;
    QString text;
};

// Literal texts and placeholders of a section, with its brackets resolved ("[$€-410]" is "€", colours go).
std::vector<Piece> pieces(const QString &section, bool &date)
{
    std::vector<Piece> out;
    // Neighbouring texts are joined, and so are neighbouring placeholders, so the pieces alternate
    // between the two kinds.
    auto literal = [&](const QString &t) {
        if (out.empty() || out.back().number)
            out.push_back({false, t});
        else
            out.back().text += t;
    };
    auto placeholder = [&](QChar c) {
        if (out.empty() || !out.back().number)
            out.push_back({true, {}});
        out.back().text += c;
    };
    date = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            // A quote that is never closed takes the rest of the section as literal text.
            const qsizetype end = section.indexOf(u'"', i + 1);
            literal(section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1));
            i = end < 0 ? section.size() : end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            literal(section.mid(++i, 1));
        } else if (c == u'_' && i + 1 < section.size()) {
            // The character after "_" only names a width to leave blank; one space stands for it.
            literal(QStringLiteral(" "));
            ++i;
        } else if (c == u'*' && i + 1 < section.size()) {
            // "*" asks to fill the cell with the next character. A plain string has no cell width,
            // so both are dropped.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = section.indexOf(u']', i);
            const QString inside = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            if (inside.startsWith(u'$'))
                literal(inside.mid(1).section(u'-', 0, 0));
            else if (inside.contains(u'h', Qt::CaseInsensitive) || inside.contains(u's', Qt::CaseInsensitive)
                || inside.contains(u'm', Qt::CaseInsensitive))
                date = true;
            i = end < 0 ? section.size() : end;
        } else if (c == u'0' || c == u'#' || c == u'?' || c == u'.' || c == u',' || c == u'%'
            || ((c == u'E' || c == u'e') && !out.empty() && out.back().number)) {
            // A dot or comma starts a number only when a digit placeholder follows: ".00" is a
            // number, while the dot of "dd.mm" stays text.
            if ((c == u'.' || c == u',') && (out.empty() || !out.back().number)
                && !(i + 1 < section.size() && QStringLiteral("0#?").contains(section[i + 1]))) {
                literal(QString(c));
                continue;
            }
            placeholder(c);
            if ((c == u'E' || c == u'e') && i + 1 < section.size()
                && (section[i + 1] == u'+' || section[i + 1] == u'-'))
                placeholder(section[++i]);
        } else {
            // The letter is also stored as text, because with placeholders in the section it is
            // plain text: "0 m" shows 5 as "5 m".
            if (QStringLiteral("dmyhsDMYHS").contains(c))
                date = true;
            literal(QString(c));
        }
    }
    return out;
}

// Expects digits alone, without sign or decimals. A dot goes in where the digits left are a
// multiple of three: for "1234567" that is before index 1 (six left) and index 4 (three left),
// giving "1.234.567".
QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u'.';
        out += digits[i];
    }
    return out;
}

QString formatPlaceholders(double v, const QString &pattern)
{
    QString p = pattern;
    if (p.contains(u'%'))
        p.remove(u'%');
    const qsizetype e = p.indexOf(u'E', 0, Qt::CaseInsensitive);
    if (e >= 0) {
        const QString mantissa = p.left(e);
        // The decimals are those of the mantissa: "0.00E+00" has two, so 12345 becomes "1,23E+04".
        const int decimals = int(mantissa.section(u'.', 1).size());
        QString text = QString::number(v, 'E', decimals);
        text.replace(u'.', u',');
        return text;
    }
    const qsizetype point = p.indexOf(u'.');
    const QString integerPart = point >= 0 ? p.left(point) : p;
    const QString decimalPart = point >= 0 ? p.mid(point + 1) : QString();
    const bool thousands = integerPart.contains(u',');
    const int decimals = int(decimalPart.size() - decimalPart.count(u','));
    const int mandatory = int(decimalPart.count(u'0'));
    const int minInteger = int(integerPart.count(u'0'));
    // The sign is left out here, since formatNumber puts the minus before the whole text.
    QString fixed = QString::number(std::abs(v), 'f', decimals);
    QString whole = fixed.section(u'.', 0, 0);
    QString fraction = decimals > 0 ? fixed.section(u'.', 1) : QString();
    // Only the zeros of the pattern are mandatory decimals. With "0.0#" the value 1.5 is first
    // "1.50" and loses one zero, while 1.25 keeps both digits.
    while (fraction.size() > mandatory && fraction.endsWith(u'0'))
        fraction.chop(1);
    // Without a "0" before the point a lone zero is not shown: 0.5 in "#.00" is ",50".
    if (whole == u"0" && minInteger == 0)
        whole.clear();
    while (whole.size() < minInteger)
        whole.prepend(u'0');
    // Grouping comes after the padding, so the added zeros are grouped too: 12 in "0,000" is
    // padded to "0012" and shown as "0.012".
    if (thousands)
        whole = groupThousands(whole);
    QString text = whole;
    if (!fraction.isEmpty() || (point >= 0 && mandatory > 0))
        text += u',' + fraction;
    return text;
}

QString formatDate(double serial, const QString &section)
{
    // Day 0 of the serial dates. Serial 46387 in "dd/mm/yyyy" gives "31/12/2026".
    const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
    // The fraction of the serial is the time of day, 0.5 being noon. It is rounded to the
    // millisecond because cutting it off could turn 12:30:00 into 12:29:59.
    const qint64 ms = qint64(std::llround(serial * 86400000.0));
    const QDateTime when = origin.addMSecs(ms);
    const QLocale italian(QLocale::Italian);
    QString out;
    bool hourSeen = false;
    // The loop has no step of its own: quoted, bracketed and escaped parts jump by their own
    // length, the others by the run of equal letters.
    for (qsizetype i = 0; i < section.size();) {
        const QChar c = section[i].toLower();
        qsizetype run = 1;
        while (i + run < section.size() && section[i + run].toLower() == c)
            ++run;
        const QString next = section.mid(i + run).trimmed();
        if (c == u'y') {
            out += run <= 2 ? when.toString(QStringLiteral("yy")) : when.toString(QStringLiteral("yyyy"));
        } else if (c == u'd') {
            out += run == 1 ? QString::number(when.date().day())
                : run == 2  ? when.toString(QStringLiteral("dd"))
                : run == 3  ? italian.dayName(when.date().dayOfWeek(), QLocale::ShortFormat)
                            : italian.dayName(when.date().dayOfWeek());
        } else if (c == u'm') {
            // "m" stands for both month and minute. One or two letters are minutes after an hour
            // or before ":" or "s"; so in "dd/mm/yyyy h:mm" the first pair is the month and the
            // second the minutes. Three or more are a month name.
            const bool minutes = run <= 2 && (hourSeen || next.startsWith(u':') || next.startsWith(u's'));
            if (minutes)
                out += run == 1 ? QString::number(when.time().minute()) : when.toString(QStringLiteral("mm"));
            else
                out += run == 1 ? QString::number(when.date().month())
                    : run == 2  ? when.toString(QStringLiteral("MM"))
                    : run == 3  ? italian.monthName(when.date().month(), QLocale::ShortFormat)
                                : italian.monthName(when.date().month());
        } else if (c == u'h') {
            hourSeen = true;
            out += run == 1 ? QString::number(when.time().hour()) : when.toString(QStringLiteral("HH"));
        } else if (c == u's') {
            out += run == 1 ? QString::number(when.time().second()) : when.toString(QStringLiteral("ss"));
        } else if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            out += section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            i = end < 0 ? section.size() : end + 1;
            continue;
        } else if (c == u'[') {
            const qsizetype end = section.indexOf(u']', i);
            i = end < 0 ? section.size() : end + 1;
            continue;
        } else if (c == u'\\' && i + 1 < section.size()) {
            out += section[i + 1];
            i += 2;
            continue;
        } else {
            out += section.mid(i, run);
        }
        i += run;
    }
    return out;
}

} // namespace

QString formatGeneral(double v)
{
    // Zero leaves here, so the logarithm below is not taken of it.
    if (v == std::trunc(v) && std::abs(v) < 1e11)
        return QString::number(v, 'f', 0);
    const double magnitude = std::abs(v);
    QString text;
    if (magnitude >= 1e11 || magnitude < 1e-9)
        text = QString::number(v, 'E', 5);
    else {
        // About ten significant digits, as a spreadsheet's general format shows.
        const int integerDigits = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 1;
        // 1234.5678 has four integer digits, so six decimals are asked for and the padding zeros
        // then go, leaving "1234,5678". With eleven integer digits the difference would be -1,
        // hence the lower bound of 0.
        text = QString::number(v, 'f', std::max(0, 10 - integerDigits));
        // Zeros may go only after a decimal point; 10000000000.4 is rounded to "10000000000" and
        // must keep its own.
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
    }
    text.replace(u'.', u',');
    return text;
}

QString formatNumber(double v, const QString &formatCode, int builtInFormat)
{
    const QString code = formatCode.isEmpty() ? builtInCode(builtInFormat) : formatCode;
    if (code.isEmpty() || code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return formatGeneral(v);
    const QStringList parts = sections(code);
    QString section = parts.value(0);
    bool minus = v < 0;
    // A second section is meant for negative numbers and brings its own sign: -1234 in
    // "#,##0;-#,##0" is formatted as 1234 after the literal "-", giving "-1.234".
    if (parts.size() >= 2 && v < 0) {
        section = parts[1];
        minus = false;
        v = std::abs(v);
    } else if (parts.size() >= 3 && v == 0) {
        section = parts[2];
    }
    if (section.trimmed() == u"@" || section.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return formatGeneral(v);
    bool date = false;
    const std::vector<Piece> list = pieces(section, date);
    bool hasNumber = false;
    for (const Piece &p : list)
        hasNumber = hasNumber || p.number;
    // Date letters beside number placeholders do not make a date, so a unit written without quotes
    // keeps the value a number.
    if (date && !hasNumber)
        return formatDate(v, section);
    double shown = v;
    if (section.contains(u'%'))
        shown *= 100;
    QString out;
    bool placed = false;
    for (const Piece &p : list) {
        // The first run of placeholders takes the whole value; later ones add no digits.
        if (p.number && !placed) {
            placed = true;
            const QString digits = formatPlaceholders(shown, p.text);
            out += digits;
            if (p.text.contains(u'%'))
                out += u'%';
            // The rounded value may be zero: no minus before it.
            bool nonZero = false;
            for (QChar c : digits)
                nonZero = nonZero || (c >= u'1' && c <= u'9');
            if (!nonZero)
                minus = false;
        } else if (p.number) {
            // In "0.00 %" the space cuts the sign off into a run of its own, so it is added here:
            // 0.075 gives "7,50 %".
            if (p.text.contains(u'%'))
                out += u'%';
        } else {
            out += p.text;
        }
    }
    // The minus goes before the literal texts as well: -5 in "€ 0.00" is "-€ 5,00".
    if (minus)
        out.prepend(u'-');
    return out;
}
