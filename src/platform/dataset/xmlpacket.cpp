/*
 * Writes a TableData as an XML packet and reads one back. writeXml puts out one FIELD per
 * definition, then one ROW per stored record, leaving each value to appendValue. readXml first
 * brings the input to UTF-8. Its Scanner then hands over one tag at a time, with names and values
 * that point into that buffer, so the buffer has to outlive the parse. Row attributes are matched
 * to fields, and a row is held back until the next one shows whether it modifies it; then readInto
 * decodes its values into the table's builder. Malformed input ends in a DataSetError through
 * fail.
 */
#include "dataseterror.h"
#include "decimal.h"
#include "packet.h"

#include <QDate>
#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <charconv>
#include <cstring>
#include <string>

// XML data packet: <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname fieldtype .../></FIELDS>
// <PARAMS AUTOINCVALUE="n"/></METADATA><ROWDATA><ROW F="v" .../></ROWDATA></DATAPACKET>.
// Type names: i4 (integer; SUBTYPE="Autoinc" for the auto-increment), string (WIDTH in characters),
// string.uni (WIDTH in bytes, two per character), fixed (DECIMALS), r8, boolean (TRUE/FALSE),
// date (yyyymmdd), bin.hex with SUBTYPE Text, WideText, Binary or Graphics (values in base64; Text as
// Windows-1252 bytes, WideText as UTF-16LE). A null value is an absent attribute. The writer is strict and
// stable; the reader also takes attributes in any order, hexadecimal or plain-text blob values, rows with
// a RowState, files in Windows-1252 and UTF-16.

namespace Packet {

namespace {

// ---------------------------------------------------------------- writer

void appendEscaped(QByteArray &out, const QString &text, bool ascii)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = p + text.size();
    // Fast path: plain ASCII without characters to escape.
    const char16_t *q = p;
    while (q < end && *q >= 0x20 && *q < 0x80 && *q != '&' && *q != '<' && *q != '>' && *q != '"')
        ++q;
    if (q == end) {
        // Each character is one byte here, so the output grows once by the text's length and is
        // filled in place.
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char *o = out.data() + at;
        for (const char16_t *r = p; r < end; ++r)
            *o++ = char(*r);
        return;
    }
    char buffer[16];
    for (; p < end; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p + 1 < end && p[1] >= 0xDC00 && p[1] < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra step over p[1] keeps the low half from being met again as a lone
            // surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD; // a lone surrogate has no XML form
        }
        switch (c) {
        case '&':
            out.append("&amp;");
            continue;
        case '<':
            out.append("&lt;");
            continue;
        case '>':
            out.append("&gt;");
            continue;
        case '"':
            out.append("&quot;");
            continue;
        default:
            break;
        }
        // Control characters must go out as references: a raw line feed would come back from
        // decodeValue as a space, while "&#10;" comes back as a line feed. In ASCII mode the same
        // form carries everything from 0x80 up, so "é" becomes "&#233;".
        if (c < 0x20 || (ascii && c >= 0x80)) {
            const int n = snprintf(buffer, sizeof buffer, "&#%u;", unsigned(c));
            out.append(buffer, n);
        } else if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            // UTF-8 built by hand, two to four bytes by size. For "é" (0xE9) the bytes are 0xC0 |
            // 3 = C3 and 0x80 | 0x29 = A9.
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }
}

void appendNumber(QByteArray &out, qint64 v)
{
    // The longest value, the most negative qint64, takes 20 characters. to_chars writes no
    // terminator, so the length comes from the returned pointer.
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr - buffer);
}

// Declared ahead of its definition among the reader's helpers, because memoBytes has to ask the
// same question the reader will ask.
bool isValidUtf8(const char *p, size_t n);

QByteArray memoBytes(const QString &text, bool wide)
{
    // UTF-16LE, low byte first whatever the machine's byte order; a character outside the basic
    // plane simply gives its two surrogates.
    if (wide) {
        QByteArray b(text.size() * 2, Qt::Uninitialized);
        char *o = b.data();
        for (QChar c : text) {
            *o++ = char(c.unicode() & 0xFF);
            *o++ = char(c.unicode() >> 8);
        }
        return b;
    }
    // Windows-1252, as the original files hold; but the reader takes valid UTF-8 as UTF-8, so a text whose
    // 8-bit form happens to be valid UTF-8, or that has characters outside the 8-bit set, is written in UTF-8.
    QByteArray b;
    // Example: "é" is the single byte E9, which is not valid UTF-8, so it stays in Windows-1252.
    // "Ã©" would be C3 A9, which the reader would take for "é", so it is written as the UTF-8
    // bytes C3 83 C2 A9. Plain ASCII has the same bytes either way.
    if (!toCp1252(text, b) || isValidUtf8(b.constData(), size_t(b.size())))
        b = text.toUtf8();
    return b;
}

// The caller has already skipped nulls and writes the quotes around the value. Only the text
// branch needs escaping: the others produce digits, signs, points, letters or base64, none of
// which is special in an attribute.
void appendValue(QByteArray &out, const FieldDef &def, const CellView &c, bool ascii)
{
    switch (def.type) {
    case ftInteger:
    case ftAutoInc:
        appendNumber(out, c.integer());
        break;
    case ftBCD: {
        // Digits of the scaled value with the point put back and the trailing zeros of the fraction dropped.
        const qint64 v = c.integer();
        const int scale = bcdScale(def.size);
        // Negating in unsigned arithmetic also works for the most negative qint64, whose positive
        // counterpart does not fit in a qint64.
        quint64 magnitude = v < 0 ? quint64(0) - quint64(v) : quint64(v);
        char digits[32];
        int n = 0;
        // Digits are collected from the last to the first. Going on while n <= scale guarantees at
        // least one digit before the point: 5 with scale 2 gives the digits 5, 0, 0 and is written
        // "0.05".
        do {
            digits[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude || n <= scale);
        // Counts the zeros at the end of the fraction. For -12050 with scale 4 the collected
        // digits are 0, 5, 0, 2, 1, so skip is 1 and the text becomes "-1.205".
        int skip = 0;
        while (skip < scale && digits[skip] == '0')
            ++skip;
        char text[40];
        int t = 0;
        if (v < 0)
            text[t++] = '-';
        for (int i = n - 1; i >= scale; --i)
            text[t++] = digits[i];
        // When every decimal was a zero, skip has reached scale and the point is left out too: 300
        // with scale 2 gives "3".
        if (skip < scale) {
            text[t++] = '.';
            for (int i = scale - 1; i >= skip; --i)
                text[t++] = digits[i];
        }
        out.append(text, t);
        break;
    }
    case ftFloat: {
        char buffer[40];
        // Without a precision, to_chars gives the shortest text that reads back to the same
        // double, with a "." in every locale.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, c.real());
        out.append(buffer, r.ptr - buffer);
        break;
    }
    case ftBoolean:
        out.append(c.integer() ? "TRUE" : "FALSE");
        break;
    case ftDate: {
        // Dates are held as Julian day numbers; readInto does the opposite with toJulianDay.
        const QDate d = QDate::fromJulianDay(c.integer());
        char buffer[16];
        const int n = snprintf(buffer, sizeof buffer, "%04d%02d%02d", d.year(), d.month(), d.day());
        out.append(buffer, n);
        break;
    }
    case ftMemo:
    case ftWideMemo:
        out.append(memoBytes(c.text(), def.type == ftWideMemo).toBase64());
        break;
    case ftBlob:
    case ftGraphic:
        out.append(c.bytes().toBase64());
        break;
    default:
        appendEscaped(out, c.text(), ascii);
        break;
    }
}

// The text before the switch leaves the fieldtype quote open, so each branch has to close it after
// the type name, and close any further attribute it adds.
void appendFieldDef(QByteArray &out, const FieldDef &d, bool ascii)
{
    out.append("<FIELD attrname=\"");
    appendEscaped(out, d.name, ascii);
    out.append("\" fieldtype=\"");
    switch (d.type) {
    case ftInteger:
        out.append("i4\"");
        break;
    case ftAutoInc:
        out.append("i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"");
        break;
    case ftWideString:
        out.append("string.uni\" WIDTH=\"");
        // The packet counts two bytes for each character here: a size of 20 is written as
        // WIDTH="40", and readFieldDef halves it again.
        appendNumber(out, qint64(d.size) * 2);
        out.append("\"");
        break;
    case ftString:
        out.append("string\" WIDTH=\"");
        appendNumber(out, d.size);
        out.append("\"");
        break;
    case ftBCD:
        out.append("fixed\" DECIMALS=\"");
        appendNumber(out, d.size);
        // A constant that readFieldDef does not use for this type; the scale comes back from
        // DECIMALS alone.
        out.append("\" WIDTH=\"32\"");
        break;
    case ftFloat:
        out.append("r8\"");
        break;
    case ftBoolean:
        out.append("boolean\"");
        break;
    case ftDate:
        out.append("date\"");
        break;
    case ftMemo:
        out.append("bin.hex\" SUBTYPE=\"Text\"");
        break;
    case ftWideMemo:
        out.append("bin.hex\" SUBTYPE=\"WideText\"");
        break;
    case ftBlob:
        out.append("bin.hex\" SUBTYPE=\"Binary\"");
        break;
    case ftGraphic:
        out.append("bin.hex\" SUBTYPE=\"Graphics\"");
        break;
    default:
        out.append("\"");
        break;
    }
    out.append("/>");
}

} // namespace

QByteArray writeXml(const TableData &table, bool utf8)
{
    // Without UTF-8, attribute values, field names in FIELD included, are kept to ASCII by means
    // of character references, and the header names no encoding.
    const bool ascii = !utf8;
    QByteArray out;
    // Only an estimate, from the number of rows and fields, to spare repeated reallocation; longer
    // content still grows the array.
    out.reserve(qsizetype(256 + table.liveCount * (16 + table.defs.size() * 12)));
    out.append(utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                    : "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n");
    out.append("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    for (const FieldDef &d : table.defs)
        appendFieldDef(out, d, ascii);
    out.append("</FIELDS><PARAMS AUTOINCVALUE=\"");
    // This is the next number to be given out, not the last one used; readXml subtracts one from
    // it for that reason.
    appendNumber(out, table.autoIncNext);
    out.append("\"/></METADATA><ROWDATA>");
    // The attribute names are the same in each row, so they are prepared once, in the order of the
    // definitions.
    std::vector<QByteArray> names;
    for (const FieldDef &d : table.defs) {
        // Attribute names cannot hold character references: a name outside ASCII is written in UTF-8.
        QByteArray n;
        appendEscaped(n, d.name, false);
        names.push_back(n);
    }
    const quint32 count = table.stored.count();
    for (quint32 p = 0; p < count; ++p) {
        // select(p) maps the running position p to a stored record, for p from 0 to count - 1, so
        // rows are written in stored order.
        const RecordRef row = table.record(table.stored.select(p));
        out.append("<ROW");
        for (int i = 0; i < table.defs.size(); ++i) {
            const CellView c = row[i];
            // Leaving the attribute out is what makes the value null on reading; an empty text is
            // written as an attribute with an empty value and so stays distinct from null.
            if (c.isNull())
                continue;
            out.append(' ');
            out.append(names[i]);
            out.append("=\"");
            appendValue(out, table.defs[i], c, ascii);
            out.append('"');
        }
        out.append("/>");
    }
    out.append("</ROWDATA></DATAPACKET>\r\n");
    return out;
}

namespace {

// ---------------------------------------------------------------- reader

[[noreturn]] void fail(const QString &why)
{
    throw DataSetError(QStringLiteral("La tabella XML non è valida: %1.").arg(why));
}

struct Attribute {
    // Both pointers go into the packet's bytes and nothing is copied: an Attribute is valid only
    // while the buffer given to the Scanner is.
    const char *name;
    size_t nameSize;
    const char *value; // raw, between the quotes
    size_t valueSize;
    bool plain; // no entity and no white space to normalise
};

// One tag, reused from call to call so that its attribute vector keeps its memory. The attributes
// and selfClosing are set for a Start only; after an End they still hold what an earlier tag left,
// so kind must be looked at first.
struct Tag {
    enum Kind { Start, End, Eof } kind = Eof;
    const char *name = nullptr;
    size_t nameSize = 0;
    bool selfClosing = false;
    std::vector<Attribute> attributes;

    bool is(const char *n) const { return nameSize == strlen(n) && memcmp(name, n, nameSize) == 0; }
};

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Lookup tables for single bytes. Bytes from 0x80 up count as name characters, so field names in
// UTF-8 pass without being decoded. The sets must agree with the character lists given to matchAny
// in findValueSpecial and findNameEnd, or a result would depend on where in the buffer a byte
// falls.
struct CharClasses {
    bool name[256];
    bool valueSpecial[256]; // ends a plain run inside an attribute value
    constexpr CharClasses()
        : name()
        , valueSpecial()
    {
        for (int c = 0; c < 256; ++c) {
            name[c] = !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=' || c == '>' || c == '/' || c == '<'
                || c == '"' || c == '\'' || c == 0);
            valueSpecial[c] = c == '"' || c == '\'' || c == '&' || c == '<' || c == '\t' || c == '\n' || c == '\r';
        }
    }
};
constexpr CharClasses charClasses;

#ifdef __SSE2__
// The bytes of v equal to any of the given characters, as a bit mask.
template <char... C> inline int matchAny(__m128i v)
{
    __m128i hit = _mm_setzero_si128();
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(C)))), ...);
    // Bit i of the result stands for byte i of v, so the lowest set bit is the first match.
    return _mm_movemask_epi8(hit);
}
#endif

// The first byte of an attribute value that needs attention (a quote, "&", "<", tab, line feed or carriage
// return), or end; sixteen bytes at a time.
inline const char *findValueSpecial(const char *p, const char *end)
{
#ifdef __SSE2__
    // Goes on only while sixteen whole bytes remain, so a load never passes end; the loop by table
    // below handles the rest.
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (const int mask = matchAny<'"', '\'', '&', '<', '\t', '\n', '\r'>(v))
            return p + __builtin_ctz(unsigned(mask));
    }
#endif
    while (p < end && !charClasses.valueSpecial[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// The end of a name (the first byte that is not a name character), or end; sixteen bytes at a time.
inline const char *findNameEnd(const char *p, const char *end)
{
#ifdef __SSE2__
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // The lowest bit in the mask marks the first byte that cannot belong to the name.
        if (const int mask = matchAny<'=', ' ', '>', '/', '<', '"', '\'', '\t', '\n', '\r', '\0'>(v))
            return p + __builtin_ctz(unsigned(mask));
    }
#endif
    while (p < end && charClasses.name[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// The usual attribute, name="value" with a plain value, read in one step from the 32 bytes at p without a
// branch per byte; false (and p unchanged) for any other, which the general loop reads.
inline bool shortAttribute(const char *&p, const char *end, Attribute &a)
{
#ifdef __SSE2__
    // Two loads of sixteen bytes need 32 readable bytes; attributes nearer to the end of the
    // packet are left to the general loop.
    if (end - p < 32)
        return false;
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    auto both = [&]<char... C>()
    {
        return quint32(matchAny<C...>(lo)) | quint32(matchAny<C...>(hi)) << 16;
    };
    const quint32 equals = both.operator()<'='>();
    const quint32 quotes = both.operator()<'"'>();
    const quint32 markup = both.operator()<'<', '&', '\t', '\n', '\r'>(); // ends a plain value
    const quint32 stops = equals | quotes | markup | both.operator()<' ', '>', '/', '\'', '\0'>();
    if (!stops)
        return false;
    // Traced on id="7": the first stop is the "=" at bit 2, the quotes are at bits 3 and 5, the
    // value starts at 4 and ends at 5, and p moves on by 6.
    const int nameEnd = __builtin_ctz(stops);
    // Refuses an empty name, a name ended by something other than "=", and an "=" not followed at
    // once by a double quote. The limit on nameEnd + 2 keeps the later shifts below 32, the width
    // of the masks.
    if (nameEnd == 0 || !(equals >> nameEnd & 1) || nameEnd + 2 >= 32 || !(quotes >> (nameEnd + 1) & 1))
        return false;
    const int valueStart = nameEnd + 2;
    const quint32 closing = quotes >> valueStart;
    // No closing quote within the 32 bytes: the value is too long for this shortcut.
    if (!closing)
        return false;
    const int valueEnd = valueStart + __builtin_ctz(closing);
    // Looks at markup only between the two quotes; what follows the closing quote belongs to the
    // next attribute or tag. The width is at most 29 bits, so the shift cannot overflow.
    if ((markup >> valueStart) & ((1u << (valueEnd - valueStart)) - 1u))
        return false;
    a.name = p;
    a.nameSize = size_t(nameEnd);
    a.value = p + valueStart;
    a.valueSize = size_t(valueEnd - valueStart);
    a.plain = true;
    p += valueEnd + 1;
    return true;
#else
    (void)p;
    (void)end;
    (void)a;
    return false;
#endif
}

inline bool isNameChar(char c)
{
    return charClasses.name[static_cast<unsigned char>(c)];
}

// Cuts the packet into tags without copying it. It checks the form of each tag only; whether start
// and end tags match, and what they mean, is left to readXml, which keeps the stack of open
// elements.
class Scanner {
public:
    Scanner(const char *p, const char *end)
        : m_begin(p)
        , m_p(p)
        , m_end(end)
    {
    }

    // The next start or end tag; text, comments, processing instructions and declarations are skipped.
    void next(Tag &tag)
    {
        for (;;) {
            // Text between tags is jumped over in one search. No further "<" means Eof, which is
            // no error here: readXml decides whether the root had been closed by then.
            const char *lt = static_cast<const char *>(memchr(m_p, '<', size_t(m_end - m_p)));
            if (!lt) {
                m_p = m_end;
                tag.kind = Tag::Eof;
                return;
            }
            m_p = lt + 1;
            if (m_p >= m_end)
                truncated();
            const char c = *m_p;
            if (c == '?') {
                skipPast("?>");
            } else if (c == '!') {
                if (startsWith("!--"))
                    skipPast("-->");
                else if (startsWith("![CDATA["))
                    skipPast("]]>");
                else
                    skipDeclaration();
            } else if (c == '/') {
                ++m_p;
                // An end tag carries no attributes: after the name only white space and ">" are
                // accepted.
                tag.kind = Tag::End;
                readName(tag);
                skipSpace();
                expect('>');
                return;
            } else {
                tag.kind = Tag::Start;
                readName(tag);
                readAttributes(tag);
                return;
            }
        }
    }

    // Counts the line feeds from the beginning on each call, so it suits error messages and not
    // the normal path. The lines are those of the text after its conversion to UTF-8.
    int line() const { return 1 + int(std::count(m_begin, m_p, '\n')); }

private:
    [[noreturn]] void truncated() { fail(QStringLiteral("il testo finisce prima della fine della tabella")); }
    [[noreturn]] void bad(const QString &why) { fail(QStringLiteral("%1 (riga %2)").arg(why).arg(line())); }

    bool startsWith(const char *s) const
    {
        const size_t n = strlen(s);
        return size_t(m_end - m_p) >= n && memcmp(m_p, s, n) == 0;
    }
    void skipPast(const char *s)
    {
        const size_t n = strlen(s);
        // Moves to just after the first occurrence of s; a comment or instruction that is never
        // closed is reported as a truncated packet.
        for (const char *q = m_p; q + n <= m_end; ++q) {
            if (memcmp(q, s, n) == 0) {
                m_p = q + n;
                return;
            }
        }
        truncated();
    }
    // <!DOCTYPE ...> with an optional internal subset; entities declared there are not expanded.
    void skipDeclaration()
    {
        // Depth of square brackets: in <!DOCTYPE a [<!ELEMENT b ANY>]> the first ">" falls inside
        // the brackets and is passed over, the second one ends the declaration.
        int brackets = 0;
        for (; m_p < m_end; ++m_p) {
            if (*m_p == '[')
                ++brackets;
            else if (*m_p == ']')
                --brackets;
            else if (*m_p == '>' && brackets <= 0) {
                ++m_p;
                return;
            }
        }
        truncated();
    }
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }
    void expect(char c)
    {
        if (m_p >= m_end)
            truncated();
        if (*m_p != c)
            bad(QStringLiteral("atteso \"%1\"").arg(QLatin1Char(c)));
        ++m_p;
    }
    void readName(Tag &tag)
    {
        const char *start = m_p;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        // A name can never be the last thing in a packet, since at least a ">" has to follow, so
        // reaching the end here means the text was cut.
        if (m_p >= m_end)
            truncated();
        if (m_p == start)
            bad(QStringLiteral("nome di elemento mancante"));
        tag.name = start;
        tag.nameSize = size_t(m_p - start);
    }
    // On local pointers: the loops over names and values keep them in registers.
    void readAttributes(Tag &tag)
    {
        tag.attributes.clear();
        tag.selfClosing = false;
        const char *p = m_p;
        const char *const end = m_end;
        // Puts the local position back into m_p before reporting, because line() counts up to m_p.
        // Both reports throw, so the code after a failAt relies on it not returning.
        auto failAt = [&](auto &&report) {
            m_p = p;
            report();
        };
        for (;;) {
            while (p < end && isSpace(*p))
                ++p;
            if (p >= end)
                failAt([&] { truncated(); });
            if (*p == '>') {
                m_p = p + 1;
                return;
            }
            if (*p == '/') {
                m_p = p + 1;
                expect('>');
                tag.selfClosing = true;
                return;
            }
            Attribute a;
            // On success p already stands after the closing quote; on failure it has not moved,
            // and the steps below read the same attribute from its start.
            if (shortAttribute(p, end, a)) {
                tag.attributes.push_back(a);
                continue;
            }
            a.name = p;
            p = findNameEnd(p, end);
            a.nameSize = size_t(p - a.name);
            if (a.nameSize == 0 || p >= end)
                failAt([&] { p >= end ? truncated() : bad(QStringLiteral("attributo non valido")); });
            while (p < end && isSpace(*p))
                ++p;
            if (p >= end || *p != '=')
                failAt([&] { p >= end ? truncated() : bad(QStringLiteral("atteso \"=\"")); });
            ++p;
            while (p < end && isSpace(*p))
                ++p;
            if (p >= end)
                failAt([&] { truncated(); });
            const char quote = *p;
            if (quote != '"' && quote != '\'')
                failAt([&] { bad(QStringLiteral("valore di attributo senza virgolette")); });
            ++p;
            a.value = p;
            a.plain = true;
            const char *close = p;
            for (;;) {
                // Goes from one special byte to the next until the quote that opened the value;
                // the other kind of quote is ordinary content.
                close = findValueSpecial(close, end);
                if (close >= end)
                    failAt([&] { truncated(); });
                const char c = *close;
                if (c == quote)
                    break;
                if (c == '<')
                    failAt([&] { bad(QStringLiteral("\"<\" dentro un valore")); });
                // What is left here is "&", tab, line feed or carriage return: the value then has
                // to go through decodeValue's slow path.
                if (c != '"' && c != '\'')
                    a.plain = false;
                ++close;
            }
            a.valueSize = size_t(close - p);
            p = close + 1;
            tag.attributes.push_back(a);
        }
    }

    const char *m_begin;
    const char *m_p;
    const char *m_end;
};

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// The value of an attribute with entities resolved and white space normalised.
struct Value {
    // A view, not a copy: it points into the packet or, when something had to be decoded, into the
    // scratch string, and then lasts only until that scratch is used again.
    const char *data;
    size_t size;
};

Value decodeValue(const Attribute &a, std::string &scratch)
{
    // The common case returns the packet's own bytes and leaves scratch untouched.
    if (a.plain)
        return {a.value, a.valueSize};
    scratch.clear();
    const char *p = a.value;
    const char *end = a.value + a.valueSize;
    while (p < end) {
        const char c = *p;
        // A carriage return with its line feed counts as one line end and gives one space.
        // Characters written as references skip this step, so "&#13;" stays a carriage return.
        if (c == '\r') {
            scratch.push_back(' ');
            p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
        } else if (c == '\t' || c == '\n') {
            scratch.push_back(' ');
            ++p;
        } else if (c == '&') {
            // The search stops at the end of the value, so an "&" cannot pair with a ";" further
            // on in the packet.
            const char *semi = static_cast<const char *>(memchr(p, ';', size_t(end - p)));
            if (!semi)
                fail(QStringLiteral("entità non chiusa in un valore"));
            const std::string_view name(p + 1, size_t(semi - p - 1));
            if (name == "lt")
                scratch.push_back('<');
            else if (name == "gt")
                scratch.push_back('>');
            else if (name == "amp")
                scratch.push_back('&');
            else if (name == "quot")
                scratch.push_back('"');
            else if (name == "apos")
                scratch.push_back('\'');
            else if (name.size() > 1 && name[0] == '#') {
                unsigned long code = 0;
                const bool hex = name[1] == 'x' || name[1] == 'X';
                const char *from = name.data() + (hex ? 2 : 1);
                const auto r = std::from_chars(from, name.data() + name.size(), code, hex ? 16 : 10);
                // The whole text between "#" and ";" must be a number. Surrogates and codes above
                // 0x10FFFF are refused since they are no characters and have no UTF-8 form.
                // "&#233;" and "&#xE9;" both append C3 A9.
                if (r.ec != std::errc() || r.ptr != name.data() + name.size() || code > 0x10FFFF
                    || (code >= 0xD800 && code < 0xE000))
                    fail(QStringLiteral("riferimento a carattere non valido"));
                appendUtf8(scratch, char32_t(code));
            } else {
                fail(QStringLiteral("entità sconosciuta \"&%1;\"").arg(QString::fromUtf8(name.data(), name.size())));
            }
            p = semi + 1;
        } else {
            scratch.push_back(c);
            ++p;
        }
    }
    return {scratch.data(), scratch.size()};
}

QString valueText(const Value &v)
{
    return fromUtf8Whole(v.data, qsizetype(v.size));
}

bool equalsIgnoringCase(const Value &v, const char *s)
{
    const size_t n = strlen(s);
    if (v.size != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(v.data[i])) != std::tolower(static_cast<unsigned char>(s[i])))
            return false;
    }
    return true;
}

Value trimmed(Value v)
{
    while (v.size && isSpace(v.data[0])) {
        ++v.data;
        --v.size;
    }
    while (v.size && isSpace(v.data[v.size - 1]))
        --v.size;
    return v;
}

bool parseInt(Value v, qint64 &out)
{
    // Up to eighteen plain digits, as the writer writes them, cannot overflow.
    if (v.size && v.size <= 18) {
        // Any character other than a digit, after an optional minus, leaves i short of the size,
        // and the general reading below tries again. It is that one which accepts surrounding
        // spaces, a leading "+" and nineteen digits.
        const char *p = v.data;
        const bool negative = *p == '-';
        size_t i = negative ? 1 : 0;
        qint64 n = 0;
        for (; i < v.size && unsigned(p[i] - '0') <= 9; ++i)
            n = n * 10 + (p[i] - '0');
        // The second test refuses a lone "-", which has no digits.
        if (i == v.size && v.size > (negative ? 1u : 0u)) {
            out = negative ? -n : n;
            return true;
        }
    }
    v = trimmed(v);
    if (v.size && v.data[0] == '+') {
        ++v.data;
        --v.size;
    }
    const auto r = std::from_chars(v.data, v.data + v.size, out);
    // The whole text must have been consumed: "12a" is refused, though out may already hold 12, so
    // callers must not use out after false.
    return v.size && r.ec == std::errc() && r.ptr == v.data + v.size;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct Base64Table {
    signed char value[256];
    constexpr Base64Table()
        : value()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = -1;
        const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(digits[i])] = static_cast<signed char>(i);
    }
};
constexpr Base64Table base64Table;

// The value of a digit already shifted to its place in a group of four; a byte that is no digit sets a bit
// above the 24 of the group.
struct Base64Shifted {
    static constexpr quint32 invalid = 1u << 24;
    quint32 value[4][256];
    constexpr Base64Shifted()
        : value()
    {
        for (int place = 0; place < 4; ++place) {
            for (int c = 0; c < 256; ++c) {
                const int v = base64Table.value[c];
                // Places 0 to 3 shift by 18, 12, 6 and 0 bits, so four lookups joined with "or"
                // give the 24 bits of a group directly.
                value[place][c] = v < 0 ? invalid : quint32(v) << (18 - 6 * place);
            }
        }
    }
};
constexpr Base64Shifted base64Shifted;

// Strict base64 (length a multiple of four, padding only at the end) into a buffer of the right size.
bool decodeBase64(const char *p, qsizetype n, QByteArray &out)
{
    // An empty value passes this test and decodes to no bytes, with true as the result.
    if (n % 4 != 0)
        return false;
    qsizetype padding = 0;
    if (n >= 1 && p[n - 1] == '=')
        ++padding;
    if (n >= 2 && p[n - 2] == '=')
        ++padding;
    // Four digits give three bytes, less one for each "=": "TWE=" gives 4 / 4 * 3 - 1 = 2 bytes.
    // When decoding fails later on, out is left resized and partly filled.
    out.resize(n / 4 * 3 - padding);
    unsigned char *o = reinterpret_cast<unsigned char *>(out.data());
    // A last group with padding is kept out of the main loop, where "=" counts as an invalid
    // digit; that is also how padding in an earlier group is refused.
    const qsizetype full = padding ? n - 4 : n;
    const auto *in = reinterpret_cast<const unsigned char *>(p);
    for (qsizetype i = 0; i < full; i += 4) {
        // "TWFu" has the digits 19, 22, 5 and 46, which join to 0x4D616E, the bytes 4D 61 6E. One
        // test of the marker bit covers all four characters.
        const quint32 v = base64Shifted.value[0][in[i]] | base64Shifted.value[1][in[i + 1]]
            | base64Shifted.value[2][in[i + 2]] | base64Shifted.value[3][in[i + 3]];
        if (v & base64Shifted.invalid)
            return false;
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
        o += 3;
    }
    if (padding) {
        const int a = base64Table.value[static_cast<unsigned char>(p[n - 4])];
        const int b = base64Table.value[static_cast<unsigned char>(p[n - 3])];
        // With one "=" the third character has to be a digit. If the "=" stood third with
        // something else after it, the lookup gives -1 and the value is refused.
        const int c = padding == 1 ? base64Table.value[static_cast<unsigned char>(p[n - 2])] : 0;
        // A character that is no digit is -1, and the "or" of the three is negative as soon as one
        // of them is.
        if ((a | b | c) < 0)
            return false;
        const unsigned v = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6;
        *o++ = static_cast<unsigned char>(v >> 16);
        if (padding == 1)
            *o++ = static_cast<unsigned char>(v >> 8);
    }
    return true;
}

bool decodeHex(const QByteArray &compact, QByteArray &out)
{
    if (compact.size() % 2 != 0)
        return false;
    out.resize(compact.size() / 2);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int hi = hexDigit(compact[2 * i]), lo = hexDigit(compact[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = char(hi * 16 + lo);
    }
    return true;
}

bool startsWithKnownSignature(const QByteArray &b)
{
    return b.startsWith("\xFF\xD8\xFF") || b.startsWith("\x89PNG") || b.startsWith("BM") || b.startsWith("%PDF")
        || b.startsWith("PK\x03\x04") || b.startsWith("GIF8") || b.startsWith("{\\rtf");
}

bool allHex(const char *p, qsizetype n)
{
    return std::all_of(p, p + n, [](char c) { return hexDigit(c) >= 0; });
}

// Blob values: base64, as the original engine and we write them, or hexadecimal digits. A text made only
// of hexadecimal digits can be both: it is read as base64 unless, for a blob, the hexadecimal reading gives
// a known file signature (a picture, a PDF) and base64 does not. Memos are always base64 then. White space
// inside the value is ignored.
bool decodeBlob(const Value &v, QByteArray &out, QByteArray &compacted, bool text)
{
    const char *p = v.data;
    qsizetype n = qsizetype(v.size);
    // Tried first on the value as it stands, so that the usual packet needs no copy; only a
    // failure with white space present leads to the compacted copy.
    bool base64 = decodeBase64(p, n, out);
    if (!base64 && std::any_of(p, p + n, isSpace)) {
        compacted.clear();
        for (qsizetype i = 0; i < n; ++i) {
            if (!isSpace(p[i]))
                compacted.append(p[i]);
        }
        p = compacted.constData();
        n = compacted.size();
        base64 = decodeBase64(p, n, out);
    }
    // Base64 is settled for a memo, for an empty value and for a text with some character that is
    // no hexadecimal digit. What goes on is a blob readable both ways, or a value that is not
    // base64.
    if (base64 && (text || n == 0 || !allHex(p, n)))
        return true;
    QByteArray fromHex;
    // Wraps the digits without copying them; they stay in the packet, in the scratch text or in
    // compacted for as long as digits is used.
    const QByteArray digits = QByteArray::fromRawData(p, n);
    if (!allHex(p, n) || !decodeHex(digits, fromHex))
        return base64;
    // Example: "424D" is base64 for E3 6E 03 and hexadecimal for 42 4D, which is "BM", a known
    // signature, so the hexadecimal bytes win. "48656C" has six characters, cannot be base64, and
    // is read as hexadecimal straight away.
    if (!base64 || (startsWithKnownSignature(fromHex) && !startsWithKnownSignature(out)))
        out = std::move(fromHex);
    return true;
}

bool isValidUtf8(const char *p, size_t n)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(p);
    size_t i = 0;
#ifdef __SSE2__
    while (n - i >= 16 && !_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i))))
        i += 16; // ASCII, sixteen bytes at a time
#endif
    for (; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The first byte gives the length. Continuation bytes, C0 and C1 give 0; those from F5 up
        // are caught by the next test, along with a sequence running past the end. memoBytes and
        // readInto both rely on this function, so the two sides change together when it does.
        size_t len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        if (len == 0 || (c >= 0xF5) || i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += len;
    }
    return true;
}

// Short names compared inline, eight bytes at a time.
inline bool sameBytes(const char *a, const char *b, size_t n)
{
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        // Copied through memcpy because neither address need be aligned to eight bytes.
        quint64 x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; n; ++a, ++b, --n) {
        if (*a != *b)
            return false;
    }
    return true;
}

struct FieldSlot {
    FieldDef def;
    QByteArray name; // UTF-8, as in the ROW attributes
};

[[noreturn]] void badValue(const FieldSlot &f, const Value &v)
{
    QString shown = valueText(v);
    // Keeps a long value, such as a memo or a picture, from filling the message: only the first 40
    // characters are shown.
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("...");
    fail(QStringLiteral("il valore \"%1\" non è adatto al campo %2").arg(shown, f.def.name));
}

// Buffers reused from value to value.
struct ValueBuffers {
    // The three have separate uses: the value with its entities resolved, the decoded bytes, and
    // the value without white space. decodeBlob reads from one while it writes another, so they
    // cannot be merged.
    std::string entities;
    QByteArray bytes;
    QByteArray compacted;
};

// Reads the value of field i into the row being built.
void readInto(TableData &table, int i, const FieldSlot &f, const Attribute &a, ValueBuffers &buffers)
{
    RowBuilder &b = table.builder;
    const Value raw = decodeValue(a, buffers.entities);
    switch (f.def.type) {
    case ftInteger:
    case ftAutoInc: {
        qint64 v = 0;
        // parseInt works in 64 bits, but these fields hold 32, so the range is checked separately;
        // 2147483648 is refused.
        if (!parseInt(raw, v) || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            badValue(f, raw);
        b.setInteger(i, v);
        // The counter follows the numbers found in the rows, so a packet whose AUTOINCVALUE is
        // missing or too low still moves it past them.
        if (f.def.type == ftAutoInc)
            table.raiseAutoInc(v);
        return;
    }
    case ftBCD: {
        qint64 v = 0;
        if (!Decimal::fromText(raw.data, qsizetype(raw.size), bcdScale(f.def.size), v))
            badValue(f, raw);
        b.setInteger(i, v);
        return;
    }
    case ftFloat: {
        Value t = trimmed(raw);
        // from_chars does not accept a leading "+", so it is taken off first.
        if (t.size && t.data[0] == '+') {
            ++t.data;
            --t.size;
        }
        double d = 0;
        const auto r = std::from_chars(t.data, t.data + t.size, d);
        // from_chars also reads "inf" and "nan"; isfinite refuses them.
        if (!t.size || r.ec != std::errc() || r.ptr != t.data + t.size || !std::isfinite(d))
            badValue(f, raw);
        b.setFloat(i, d);
        return;
    }
    case ftBoolean: {
        const Value t = trimmed(raw);
        // The two forms the writer produces are compared first and exactly; other capitals, "1"
        // and "0" are tried afterwards.
        if (t.size == 4 && memcmp(t.data, "TRUE", 4) == 0)
            b.setInteger(i, 1);
        else if (t.size == 5 && memcmp(t.data, "FALSE", 5) == 0)
            b.setInteger(i, 0);
        else if (equalsIgnoringCase(t, "TRUE") || equalsIgnoringCase(t, "1"))
            b.setInteger(i, 1);
        else if (equalsIgnoringCase(t, "FALSE") || equalsIgnoringCase(t, "0"))
            b.setInteger(i, 0);
        else
            badValue(f, raw);
        return;
    }
    case ftDate: {
        const Value t = trimmed(raw);
        int y = 0, m = 0, d = 0;
        // Reads n digits from a position, and refuses a text too short for them before touching
        // it.
        auto digits = [&](size_t from, size_t n, int &out) {
            if (from + n > t.size)
                return false;
            out = 0;
            for (size_t i = from; i < from + n; ++i) {
                if (t.data[i] < '0' || t.data[i] > '9')
                    return false;
                out = out * 10 + (t.data[i] - '0');
            }
            return true;
        };
        bool ok = false;
        size_t used = 0;
        // Accepts "2024-02-29" beside the packet's own "20240229". The size is tested first, so
        // that positions 4 and 7 exist.
        if (t.size >= 10 && t.data[4] == '-' && t.data[7] == '-') {
            ok = digits(0, 4, y) && digits(5, 2, m) && digits(8, 2, d);
            used = 10;
        } else {
            ok = digits(0, 4, y) && digits(4, 2, m) && digits(6, 2, d);
            used = 8;
        }
        // A time part after "T" (date-time values of other writers) is ignored.
        if (ok && t.size > used && t.data[used] != 'T')
            ok = false;
        // QDate refuses impossible days such as 20230229. When the digits were not read, y, m and
        // d may be incomplete, which is why ok is tested first.
        const QDate date(y, m, d);
        if (!ok || !date.isValid())
            badValue(f, raw);
        b.setInteger(i, date.toJulianDay());
        return;
    }
    case ftString:
    case ftWideString: {
        b.setTextUtf8(i, raw.data, qsizetype(raw.size), f.def.size > 0 ? f.def.size : 0);
        return;
    }
    case ftMemo:
    case ftWideMemo: {
        const bool wide = f.def.type == ftWideMemo;
        QByteArray &bytes = buffers.bytes;
        // An odd number of bytes cannot be UTF-16, so such a wide memo is taken as plain text as
        // well. A memo therefore never ends in badValue here.
        if (!decodeBlob(raw, bytes, buffers.compacted, true) || (wide && bytes.size() % 2 != 0))
            b.setTextUtf8(i, raw.data, qsizetype(raw.size), 0); // a memo written as plain text
        else if (wide)
            b.setText(i, QStringView(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2));
        else if (isValidUtf8(bytes.constData(), size_t(bytes.size())))
            b.setTextUtf8(i, bytes.constData(), bytes.size(), 0);
        else
            b.setText(i, fromCp1252(bytes.constData(), bytes.size()));
        return;
    }
    default: {
        if (!decodeBlob(raw, buffers.bytes, buffers.compacted, false))
            badValue(f, raw);
        b.setBytes(i, buffers.bytes);
        return;
    }
    }
}

FieldSlot readFieldDef(const Tag &tag, std::string &scratch)
{
    FieldSlot slot;
    QString type, subtype;
    qint64 width = 0, decimals = 0;
    bool hasWidth = false;
    // Attributes may come in any order, so the loop only collects them; the type is decided
    // afterwards, when the subtype and the sizes are known. Names outside these few, such as
    // readonly, are ignored.
    for (const Attribute &a : tag.attributes) {
        const std::string_view name(a.name, a.nameSize);
        const Value v = decodeValue(a, scratch);
        auto number = [&](qint64 &out) {
            // The limits also make sure that the later conversions to int cannot overflow.
            if (!parseInt(v, out) || out < 0 || out > 1000000)
                fail(QStringLiteral("la dimensione \"%1\" di un campo non è valida").arg(valueText(v)));
        };
        if (name == "attrname")
            slot.def.name = valueText(v).trimmed();
        else if (name == "fieldtype")
            type = valueText(v).trimmed().toLower();
        else if (name == "SUBTYPE" || name == "subtype")
            subtype = valueText(v).trimmed().toLower();
        else if (name == "WIDTH" || name == "width") {
            number(width);
            hasWidth = true;
        } else if (name == "DECIMALS" || name == "decimals")
            number(decimals);
    }
    if (slot.def.name.isEmpty())
        fail(QStringLiteral("un campo non ha nome"));
    if (!isValidFieldName(slot.def.name))
        fail(QStringLiteral("\"%1\" non è un nome di campo valido").arg(slot.def.name));
    FieldDef &d = slot.def;
    // Narrower integer types are all widened to one type; the auto-increment field differs from
    // the others by its SUBTYPE alone.
    if (type == u"i4" || type == u"i2" || type == u"i1" || type == u"ui1" || type == u"ui2") {
        d.type = subtype == u"autoinc" ? ftAutoInc : ftInteger;
    } else if (type == u"string") {
        d.type = ftString;
        d.size = int(width);
    } else if (type == u"string.uni") {
        d.type = ftWideString;
        // The width counts bytes: WIDTH="40" gives 20 characters.
        d.size = int(width / 2);
    } else if (type == u"fixed" || type == u"fixedfmt") {
        d.type = ftBCD;
        d.size = int(decimals);
    } else if (type == u"r8") {
        d.type = ftFloat;
    } else if (type == u"boolean") {
        d.type = ftBoolean;
    } else if (type == u"date") {
        d.type = ftDate;
    } else if (type == u"bin.hex") {
        if (subtype == u"text" || subtype == u"formatted")
            d.type = ftMemo;
        else if (subtype == u"widetext")
            d.type = ftWideMemo;
        else if (subtype == u"graphics")
            d.type = ftGraphic;
        else
            d.type = ftBlob;
    } else {
        fail(QStringLiteral("il campo %1 ha il tipo sconosciuto \"%2\"").arg(d.name, type));
    }
    Q_UNUSED(hasWidth);
    slot.name = d.name.toUtf8();
    return slot;
}

// The packet as UTF-8: files in UTF-16 or in an 8-bit encoding are converted first.
QByteArray toUtf8Input(const QByteArray &data)
{
    // The byte order mark is looked at before the declaration: in UTF-16 the declaration could not
    // be found by comparing bytes, and the encoding it names no longer holds after the conversion.
    if (data.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + 2), (data.size() - 2) / 2)
            .toUtf8();
    if (data.startsWith("\xFE\xFF")) {
        QByteArray swapped(data.size() - 2, Qt::Uninitialized);
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2) {
            // Swaps each pair, skipping the two bytes of the mark. An odd last byte is dropped,
            // since the length is halved below.
            swapped[i] = data[i + 3];
            swapped[i + 1] = data[i + 2];
        }
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(swapped.constData()), swapped.size() / 2).toUtf8();
    }
    // The encoding named in the declaration, if any.
    QByteArray encoding;
    // The declaration counts only at the very start, after an optional UTF-8 mark; otherwise the
    // encoding stays empty and the bytes decide.
    const qsizetype declEnd
        = data.startsWith("<?xml") || data.startsWith("\xEF\xBB\xBF<?xml") ? data.indexOf("?>") : -1;
    if (declEnd > 0) {
        const QByteArray decl = data.left(declEnd);
        const qsizetype at = decl.indexOf("encoding");
        if (at >= 0) {
            const qsizetype q1 = decl.indexOf('"', at) >= 0 ? decl.indexOf('"', at) : decl.indexOf('\'', at);
            const qsizetype q2 = q1 >= 0 ? decl.indexOf(decl[q1], q1 + 1) : -1;
            if (q1 >= 0 && q2 > q1)
                encoding = decl.mid(q1 + 1, q2 - q1 - 1);
        }
    }
    const QByteArray named = encoding;
    encoding = encoding.toLower();
    if (encoding == "utf-8" || encoding == "utf8")
        return data;
    if (encoding.isEmpty()) {
        // With no encoding named, bytes that are valid UTF-8 are taken as such and anything else
        // as Windows-1252. Packets from writeXml without UTF-8 take the first way, field names
        // outside ASCII included.
        if (isValidUtf8(data.constData(), size_t(data.size())))
            return data;
        return fromCp1252(data.constData(), data.size()).toUtf8();
    }
    if (encoding == "windows-1252" || encoding == "cp1252" || encoding == "iso-8859-1" || encoding == "latin1"
        || encoding == "iso-8859-15" || encoding == "us-ascii")
        return fromCp1252(data.constData(), data.size()).toUtf8();
    fail(QStringLiteral("la codifica \"%1\" non è supportata").arg(QString::fromLatin1(named)));
}

} // namespace

std::shared_ptr<TableData> readXml(const QByteArray &input)
{
    // Held until the function returns: the names and values of the current tag, of the pending row
    // and of its changes all point into it.
    const QByteArray data = toUtf8Input(input);
    const char *begin = data.constData();
    const char *end = begin + data.size();
    if (data.startsWith("\xEF\xBB\xBF"))
        begin += 3;
    Scanner scanner(begin, end);
    Tag tag;
    std::string scratch;
    // Names of the open elements, outermost first. Its size tells the level: 1 inside DATAPACKET,
    // 2 inside METADATA or ROWDATA.
    std::vector<std::string> stack;
    std::vector<FieldSlot> fields;
    // Each field is entered twice, under its name as written and under its upper-case form, so
    // attributes with different capitals still find it.
    QHash<QByteArray, int> byName;
    std::shared_ptr<TableData> table;
    qint64 autoIncParam = 0;
    bool rootSeen = false;
    bool rootClosed = false;
    bool inRowData = false;
    bool inFields = false;
    // A row is built when the next one shows that no change-log row modifies it.
    struct PendingRow {
        Tag tag;
        std::vector<int> index; // field of each attribute, -1 for none
        bool ordered = true; // each field once, in increasing order
    };
    PendingRow pending;
    bool hasPending = false;
    std::vector<PendingRow> changes;
    std::vector<const Attribute *> chosen;
    ValueBuffers buffers;
    std::string namePool;
    std::vector<quint32> nameOffsets;

    auto makeTable = [&]() {
        // Runs once. It is called at ROWDATA and again at the end, so a packet with fields and no
        // ROWDATA still gives an empty table.
        if (table)
            return;
        if (fields.empty())
            fail(QStringLiteral("la tabella non ha campi"));
        QList<FieldDef> defs;
        for (const FieldSlot &f : fields) {
            defs.append(f.def);
            // One more offset than fields: for ID and NOME the pool is "IDNOME" and the offsets
            // are 0, 2 and 6, so field i lies between offsets i and i + 1.
            nameOffsets.push_back(quint32(namePool.size()));
            namePool.append(f.name.constData(), size_t(f.name.size()));
        }
        nameOffsets.push_back(quint32(namePool.size()));
        table = std::make_shared<TableData>(defs);
    };
    // The names of the fields side by side, for the comparison with each attribute of a row.
    auto isFieldName = [&](size_t field, const Attribute &a) {
        return nameOffsets[field + 1] - nameOffsets[field] == a.nameSize
            && sameBytes(namePool.data() + nameOffsets[field], a.name, a.nameSize);
    };
    // Resolves the attributes of a row to fields and returns its RowState.
    auto resolve = [&](PendingRow &r) {
        const std::vector<Attribute> &attributes = r.tag.attributes;
        r.index.resize(attributes.size());
        r.ordered = true;
        int rowState = 0;
        size_t expected = 0;
        int last = -1;
        for (size_t k = 0; k < attributes.size(); ++k) {
            const Attribute &a = attributes[k];
            int index = -1;
            // The writer puts attributes in field order, so the field after the last one found is
            // tried first. With fields A, B, C and a row holding A and C, the guess B fails, the
            // lookup gives 2, and the row still counts as ordered.
            if (expected < fields.size() && isFieldName(expected, a)) {
                index = int(expected);
            } else {
                index = byName.value(QByteArray::fromRawData(a.name, qsizetype(a.nameSize)), -1);
                if (index < 0)
                    index = byName.value(QByteArray(a.name, qsizetype(a.nameSize)).toUpper(), -1);
            }
            r.index[k] = index;
            if (index < 0) {
                // RowState is recognised only when no field has that name; a state that is not a
                // number leaves 0, an ordinary row.
                if (std::string_view(a.name, a.nameSize) == "RowState") {
                    qint64 s = 0;
                    if (parseInt(decodeValue(a, scratch), s))
                        rowState = int(s);
                }
                continue; // attributes of no field are ignored
            }
            // An index equal to the last one is a repeated attribute, a lower one is out of order;
            // both send the row to the slower path of flushPending.
            if (index <= last)
                r.ordered = false;
            last = index;
            expected = size_t(index) + 1;
        }
        return rowState;
    };
    auto flushPending = [&]() {
        if (!hasPending)
            return;
        RowBuilder &b = table->builder;
        b.start(int(fields.size()));
        // Both paths give the builder each field at most once and in increasing order. A field
        // without an attribute is not set at all.
        if (changes.empty() && pending.ordered) {
            for (size_t k = 0; k < pending.index.size(); ++k) {
                if (const int i = pending.index[k]; i >= 0)
                    readInto(*table, i, fields[size_t(i)], pending.tag.attributes[k], buffers);
            }
        } else {
            // The last value of each field wins: a repeated attribute, then each modification in turn.
            chosen.assign(fields.size(), nullptr);
            auto take = [&](const PendingRow &r) {
                for (size_t k = 0; k < r.index.size(); ++k) {
                    if (r.index[k] >= 0)
                        chosen[size_t(r.index[k])] = &r.tag.attributes[k];
                }
            };
            take(pending);
            for (const PendingRow &c : changes)
                take(c);
            for (size_t i = 0; i < fields.size(); ++i) {
                if (chosen[i])
                    readInto(*table, int(i), fields[i], *chosen[i], buffers);
            }
            // Only now, since chosen points into these rows as well as into the pending one.
            changes.clear();
        }
        table->addRow(b.finish());
        hasPending = false;
    };

    for (;;) {
        scanner.next(tag);
        if (tag.kind == Tag::Eof)
            break;
        if (tag.kind == Tag::End) {
            // Compares the bytes, so capitals matter: each end tag must close the element opened
            // last.
            if (stack.empty() || stack.back().size() != tag.nameSize
                || memcmp(stack.back().data(), tag.name, tag.nameSize) != 0)
                fail(QStringLiteral("elementi annidati male (riga %1)").arg(scanner.line()));
            if (tag.is("ROWDATA"))
                inRowData = false;
            else if (tag.is("FIELDS"))
                inFields = false;
            stack.pop_back();
            if (stack.empty())
                rootClosed = true;
            continue;
        }
        // Only tags count: comments and text after the root are skipped by the scanner and do not
        // arrive here.
        if (rootClosed)
            fail(QStringLiteral("contenuto dopo la fine della tabella"));
        if (!rootSeen) {
            if (!tag.is("DATAPACKET"))
                fail(QStringLiteral("manca l'elemento DATAPACKET"));
            rootSeen = true;
            if (tag.selfClosing)
                rootClosed = true;
        } else if (inRowData && tag.is("ROW") && stack.size() == 2) {
            makeTable();
            // Done before the swap below takes the name out of tag, and because the continue
            // passes over the common push at the end of the loop.
            if (!tag.selfClosing)
                stack.emplace_back(tag.name, tag.nameSize);
            PendingRow row;
            std::swap(row.tag, tag);
            const int rowState = resolve(row);
            // Change-log rows: a deleted row is dropped, a modification updates the row before it.
            if (rowState & 2) {
                std::swap(row.tag, tag);
            } else if ((rowState & 8) && hasPending) {
                // Several modifications in a row pile up here and are applied in the order they
                // came. With no row before it, a modification is taken as a row of its own.
                changes.push_back(std::move(row));
            } else {
                // The row held so far can no longer change, so it is built before this one takes
                // its place.
                flushPending();
                std::swap(pending.tag, row.tag);
                std::swap(pending.index, row.index);
                pending.ordered = row.ordered;
                std::swap(row.tag, tag); // the buffers of the row just built serve the next tag
                hasPending = true;
            }
            continue;
        } else if (inFields && tag.is("FIELD")) {
            FieldSlot slot = readFieldDef(tag, scratch);
            // The comparison ignores capitals: after "Id", a field called "ID" is refused, because
            // both have the same upper-case form.
            const QByteArray upper = slot.def.name.toUpper().toUtf8();
            if (byName.contains(upper) && byName.value(upper) != int(fields.size()))
                fail(QStringLiteral("il campo %1 è definito due volte").arg(slot.def.name));
            byName.insert(slot.name, int(fields.size()));
            byName.insert(upper, int(fields.size()));
            fields.push_back(std::move(slot));
            if (fields.size() > 65535)
                fail(QStringLiteral("troppi campi"));
            if (!tag.selfClosing)
                fail(QStringLiteral("il campo %1 ha un contenuto (tabelle annidate non supportate)")
                         .arg(fields.back().def.name));
        } else if (tag.is("FIELDS") && stack.size() == 2 && stack.back() == "METADATA") {
            // The table has taken its definitions and name offsets by then, so further fields
            // would not reach it.
            if (table)
                fail(QStringLiteral("i campi sono definiti dopo le righe"));
            inFields = !tag.selfClosing;
        } else if (tag.is("PARAMS") && stack.size() == 2 && stack.back() == "METADATA") {
            for (const Attribute &a : tag.attributes) {
                if (std::string_view(a.name, a.nameSize) == "AUTOINCVALUE") {
                    qint64 v = 0;
                    // The counter is the next number, so it may be one above the largest 32-bit
                    // value, 2147483648, once that value is in use.
                    if (!parseInt(decodeValue(a, scratch), v) || v < 0
                        || v > qint64(std::numeric_limits<qint32>::max()) + 1)
                        fail(QStringLiteral("il contatore della tabella non è valido"));
                    autoIncParam = v;
                }
            }
        } else if (tag.is("ROWDATA") && stack.size() == 1) {
            makeTable();
            inRowData = !tag.selfClosing;
        }
        if (!tag.selfClosing)
            stack.emplace_back(tag.name, tag.nameSize);
    }
    if (!rootSeen)
        fail(QStringLiteral("manca l'elemento DATAPACKET"));
    // Catches a packet cut between two tags, which the scanner sees only as an ordinary Eof.
    if (!rootClosed)
        fail(QStringLiteral("il testo finisce prima della fine della tabella"));
    makeTable();
    // The last row has no successor to push it out, so it is built here; without this call it
    // would be lost.
    flushPending();
    // raiseAutoInc takes a number in use, as readInto passes it, and the packet holds the next
    // one: AUTOINCVALUE="51" is passed as 50. Without the attribute this passes -1.
    table->raiseAutoInc(autoIncParam - 1);
    return table;
}

QString fromUtf8Whole(const char *data, qsizetype size)
{
    // QString::fromUtf8 drops a byte order mark at the start. Here the bytes are a value, so the
    // mark is one of its characters and ConvertInitialBom keeps it.
    if (size >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(data, size));
    }
    return QString::fromUtf8(data, size);
}

} // namespace Packet
