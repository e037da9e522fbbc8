/*
 * Converts decimal numbers from text or double to a scaled 64-bit integer and back. 8-bit text
 * tries the short route in parseSimple first and falls back to the general parse; wide text is
 * narrowed to 8 bits and goes straight to parse. A double is written out as text and then read
 * like 8-bit text. Both parsers build an unsigned magnitude in ten-thousandths, round it to the
 * scale and apply the sign last. They write the output only on success, and no state is kept
 * between calls.
 */
#include "decimal.h"

#include "cell.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Decimal {

namespace {

// Parses [sign] digits [sep digits] [e [sign] digits] from 8-bit characters.
bool parse(const char *p, const char *end, char separator, int scale, qint64 &scaled)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    std::string digits;
    // Counts the digits before the point, so the point itself is never stored: "12.345" gives
    // digits "12345" and pointAt 2.
    int pointAt = -1;
    bool any = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits.push_back(*p);
            any = true;
        } else if (*p == separator && pointAt < 0) {
            pointAt = int(digits.size());
        } else {
            break;
        }
    }
    if (!any)
        return false;
    if (pointAt < 0)
        pointAt = int(digits.size());
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool expNegative = false;
        if (p < end && (*p == '-' || *p == '+'))
            expNegative = *p++ == '-';
        int exponent = 0;
        bool expDigits = false;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            // The cap keeps a long exponent from overflowing int.
            exponent = std::min(exponent * 10 + (*p - '0'), 10000);
            expDigits = true;
        }
        if (!expDigits)
            return false;
        // An exponent just moves the point: "1.5e3" has digits "15" and pointAt 1 + 3 = 4; digitAt
        // supplies the missing zeros.
        pointAt += expNegative ? -exponent : exponent;
    }
    if (p != end)
        return false;
    // Integer part and fraction as digit strings around the point.
    auto digitAt = [&](int i) -> int { return i >= 0 && i < int(digits.size()) ? digits[i] - '0' : 0; };
    __int128 v4 = 0;
    // Starts below zero when the point lies left of the digits: "5e-3" has pointAt -2, reads 0, 0,
    // 5, 0 and gives 50 ten-thousandths.
    for (int i = std::min(0, pointAt); i < pointAt + 4; ++i) {
        v4 = v4 * 10 + digitAt(i);
        // Checked after each digit, so the next multiplication by ten still fits in 128 bits.
        if (v4 > (__int128(1) << 100))
            return false;
    }
    // The rest after four decimals decides the first rounding: ties to even.
    const int restStart = pointAt + 4;
    int first = digitAt(restStart);
    bool beyond = false;
    for (int i = std::max(restStart + 1, 0); i < int(digits.size()); ++i) {
        if (digits[i] != '0') {
            beyond = true;
            break;
        }
    }
    // "0.00015" leaves v4 = 1 with a rest of exactly 5 and goes up to 2; "0.00025" stays at 2.
    if (first > 5 || (first == 5 && beyond) || (first == 5 && !beyond && (v4 & 1)))
        ++v4;
    __int128 result;
    if (scale >= 4) {
        result = v4;
        for (int i = 4; i < scale; ++i)
            result *= 10;
    } else {
        // The second rounding works on the result of the first: "1.00495" at scale 2 becomes
        // 10050, then 101, although one direct rounding would give 100.
        const qint64 div = powerOfTen(4 - scale);
        result = v4 / div;
        if ((v4 % div) * 2 >= div)
            ++result; // half away from zero (on the magnitude)
    }
    // The negative range reaches one further than the positive one, so the smallest qint64 is
    // accepted.
    const __int128 limit = __int128(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (result > limit)
        return false;
    scaled = negative ? qint64(-result) : qint64(result);
    return true;
}

} // namespace

// The common form of packets, "-123.45" with at most four decimals and fourteen integer digits, without
// the general parse.
bool parseSimple(const char *p, const char *end, int scale, qint64 &scaled)
{
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        // Fourteen digits times 10000 stay below 10^18, so v4 cannot overflow qint64.
        if (++wholeDigits > 14)
            return false;
        whole = whole * 10 + (*p - '0');
    }
    if (wholeDigits == 0)
        return false;
    qint64 fraction = 0;
    int fractionDigits = 0;
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (++fractionDigits > 4)
                return false;
            fraction = fraction * 10 + (*p - '0');
        }
    }
    if (p != end)
        return false;
    static constexpr qint64 tens[] = {10000, 1000, 100, 10, 1};
    // Pads the fraction to four digits: "12.5" gives 120000 + 5 * 1000 = 125000.
    const qint64 v4 = whole * 10000 + fraction * tens[fractionDigits];
    // Divisions by constants: this runs for every fixed decimal of a table that loads.
    auto rounded = [v4]<qint64 div>() { return v4 / div + ((v4 % div) * 2 >= div ? 1 : 0); };
    qint64 result = v4;
    switch (scale) {
    case 0:
        result = rounded.operator()<10000>();
        break;
    case 1:
        result = rounded.operator()<1000>();
        break;
    case 2:
        result = rounded.operator()<100>();
        break;
    case 3:
        result = rounded.operator()<10>();
        break;
    default:
        break;
    }
    scaled = negative ? -result : result;
    return true;
}

bool fromText(const char *text, qsizetype length, int scale, qint64 &scaled)
{
    // A refusal by parseSimple does not mean a bad number: "+5", ".5" and "1e3" are left to parse.
    return parseSimple(text, text + length, scale, scaled) || parse(text, text + length, '.', scale, scaled);
}

bool fromText(QStringView text, QChar separator, int scale, qint64 &scaled)
{
    std::string s;
    s.reserve(text.size());
    for (QChar c : text) {
        // The separator becomes a marker character, so with a comma as separator the point in
        // "1.234,5" matches nothing and the text is refused.
        if (c == separator)
            s.push_back('\x01');
        else if (c.unicode() < 128)
            s.push_back(char(c.unicode()));
        else
            return false;
    }
    return parse(s.data(), s.data() + s.size(), '\x01', scale, scaled);
}

bool fromDouble(double value, int scale, qint64 &scaled)
{
    if (!std::isfinite(value))
        return false;
    char buffer[400];
    // Without a precision this writes the fewest digits that read back as the same double, so
    // 1.005 is rounded as "1.005" and not as the slightly smaller binary value.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return false;
    return fromText(buffer, r.ptr - buffer, scale, scaled);
}

QString toText(qint64 scaled, int scale, QChar separator, bool trim)
{
    const bool negative = scaled < 0;
    // Negating as unsigned also works for the smallest qint64, whose magnitude has no signed form.
    quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        // Leaves at least one digit before the separator: 5 at scale 2 becomes "005" and then
        // "0.05".
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, u'0') + digits;
        QString fraction = digits.right(scale);
        digits.chop(scale);
        if (trim) {
            while (!fraction.isEmpty() && fraction.back() == u'0')
                fraction.chop(1);
        }
        if (!fraction.isEmpty())
            digits += separator + fraction;
    }
    return negative ? u'-' + digits : digits;
}

double toDouble(qint64 scaled, int scale)
{
    return double(scaled) / double(powerOfTen(scale));
}

qint64 toInteger(qint64 scaled, int scale)
{
    if (scale == 0)
        return scaled;
    const qint64 div = powerOfTen(scale);
    qint64 q = scaled / div;
    qint64 r = scaled % div;
    // Turns truncation into rounding down, so one tie test serves both signs: -25 at scale 1 gives
    // q = -3 and r = 5, a tie with q odd, and ends at -2.
    if (r < 0) {
        r += div;
        --q;
    }
    // q + r/div with 0 <= r < div.
    if (r * 2 > div || (r * 2 == div && (q & 1)))
        ++q;
    return q;
}

} // namespace Decimal
