#include "storedrow.h"

#include "dataseterror.h"

#include <new>

namespace {

constexpr quint32 maxTextUnits = 0x7FFFFFFFu;

bool fitsLatin1(const char16_t *p, qsizetype n)
{
    char16_t all = 0;
    for (qsizetype i = 0; i < n; ++i)
        all |= p[i];
    return all < 0x100;
}

// Decodes UTF-8 into out (resized to the units written); an invalid sequence becomes U+FFFD.
void decodeUtf8(const char *data, qsizetype size, std::vector<char16_t> &out)
{
    out.resize(size_t(size));
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
    char16_t *o = out.data();
    auto put = [&](char16_t u) { *o++ = u; };
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *o++ = b;
            ++p;
            continue;
        }
        int extra = 0;
        char32_t cp = 0, least = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, least = 0x10000;
        } else {
            put(0xFFFD);
            ++p;
            continue;
        }
        if (end - p <= extra) {
            put(0xFFFD);
            ++p;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            put(0xFFFD);
            ++p;
            continue;
        }
        p += extra + 1;
        if (cp >= 0x10000) {
            // A surrogate pair takes two of the units reserved: a 4-byte sequence never outgrows them.
            put(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            put(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            put(char16_t(cp));
        }
    }
    out.resize(size_t(o - out.data()));
}

} // namespace

void RowBuilder::start(int fieldCount)
{
    if (fieldCount > 0xFFFFFF)
        throw DataSetError(QStringLiteral("La tabella ha troppi campi per essere conservata."));
    m_fields = fieldCount;
    m_slots.assign(size_t(fieldCount), 0);
    m_least = m_most = 0;
    m_floats.clear();
    m_doubles = false;
    m_references.clear();
    m_wideTexts = false;
    m_bits.assign(size_t((fieldCount + 7) / 8), 0);
    m_data.clear();
}

size_t RowBuilder::appendLength(quint64 units, bool wide)
{
    const size_t offset = m_data.size();
    quint64 v = units << 1 | (wide ? 1 : 0);
    do {
        m_data.push_back(char((v & 0x7F) | (v > 0x7F ? 0x80 : 0)));
        v >>= 7;
    } while (v);
    // With UTF-16 texts the data start at an even offset in the block (see finish), so they are aligned in it
    // as here.
    if (wide) {
        m_wideTexts = true;
        if (m_data.size() & 1)
            m_data.push_back(0);
    }
    return offset;
}

void RowBuilder::appendText(int f, const void *data, qsizetype units, bool wide)
{
    if (quint64(units) > maxTextUnits)
        throw DataSetError(QStringLiteral("Un testo è troppo lungo per essere conservato nella tabella."));
    const size_t offset = appendLength(quint64(units), wide);
    const size_t start = m_data.size();
    const size_t bytes = size_t(units) * (wide ? 2 : 1);
    if (quint64(start) + bytes > 0xFFFF0000u)
        throw DataSetError(QStringLiteral("La riga è troppo grande per essere conservata nella tabella."));
    m_data.resize(start + bytes);
    if (bytes)
        std::memcpy(m_data.data() + start, data, bytes);
    m_slots[size_t(f)] = offset;
    m_references.push_back(f);
    present(f);
}

void RowBuilder::setText(int f, QStringView text)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    if (!fitsLatin1(p, n)) {
        appendText(f, p, n, true);
        return;
    }
    if (quint64(n) > maxTextUnits)
        throw DataSetError(QStringLiteral("Un testo è troppo lungo per essere conservato nella tabella."));
    m_wide.resize(size_t(n));
    char *narrow = reinterpret_cast<char *>(m_wide.data());
    for (qsizetype i = 0; i < n; ++i)
        narrow[i] = char(p[i]);
    appendText(f, narrow, n, false);
}

void RowBuilder::setTextUtf8(int f, const char *data, qsizetype size, qsizetype maxChars)
{
    if (quint64(size) > maxTextUnits)
        throw DataSetError(QStringLiteral("Un testo è troppo lungo per essere conservato nella tabella."));
    // Most texts are Latin-1: ASCII and the two-byte sequences of U+0080..U+00FF, decoded in place after
    // room for the longest length the text can have, moved back when its length is shorter.
    const size_t offset = m_data.size();
    int room = 1;
    for (quint64 v = quint64(size) << 1; v > 0x7F; v >>= 7)
        ++room;
    m_data.resize(offset + size_t(room) + size_t(size));
    char *const start = m_data.data() + offset + room;
    char *o = start;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
    bool latin1 = true;
    while (p < end) {
        if (end - p >= 8) {
            quint64 x;
            std::memcpy(&x, p, sizeof x);
            if (!(x & 0x8080808080808080ull)) {
                std::memcpy(o, p, sizeof x);
                o += 8;
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            *o++ = char(b);
            ++p;
        } else if ((b == 0xC2 || b == 0xC3) && end - p > 1 && (p[1] & 0xC0) == 0x80) {
            *o++ = char(((b & 0x03) << 6) | (p[1] & 0x3F));
            p += 2;
        } else {
            latin1 = false;
            break;
        }
    }
    if (latin1) {
        qsizetype n = o - start;
        if (maxChars > 0 && n > maxChars)
            n = maxChars;
        m_data.resize(offset);
        appendLength(quint64(n), false);
        const size_t at = m_data.size();
        if (quint64(at) + quint64(n) > 0xFFFF0000u)
            throw DataSetError(QStringLiteral("La riga è troppo grande per essere conservata nella tabella."));
        // The data are still in place after the room left for the length.
        if (at != offset + size_t(room))
            std::memmove(m_data.data() + at, m_data.data() + offset + room, size_t(n));
        m_data.resize(at + size_t(n));
        m_slots[size_t(f)] = offset;
        m_references.push_back(f);
        present(f);
        return;
    }
    m_data.resize(offset);
    decodeUtf8(data, size, m_wide);
    qsizetype n = qsizetype(m_wide.size());
    if (maxChars > 0 && n > maxChars)
        n = maxChars;
    appendText(f, m_wide.data(), n, true);
}

void RowBuilder::setBytes(int f, QByteArrayView bytes)
{
    if (quint64(bytes.size()) > maxTextUnits)
        throw DataSetError(QStringLiteral("Un dato binario è troppo grande per essere conservato nella tabella."));
    appendText(f, bytes.data(), bytes.size(), false);
}

void RowBuilder::setCell(int f, CellKind kind, const Cell &c)
{
    switch (c.index()) {
    case 0:
        return;
    case 1:
        if (kind == CellKind::Float)
            setFloat(f, double(std::get<1>(c)));
        else
            setInteger(f, std::get<1>(c));
        return;
    case 2:
        setFloat(f, std::get<2>(c));
        return;
    case 3:
        if (kind == CellKind::Bytes)
            setBytes(f, std::get<3>(c).toUtf8());
        else
            setText(f, std::get<3>(c));
        return;
    default:
        setBytes(f, std::get<4>(c));
        return;
    }
}

namespace {

int widthOfIntegers(qint64 least, qint64 most)
{
    if (least >= -0x80 && most < 0x80)
        return 1;
    if (least >= -0x8000 && most < 0x8000)
        return 2;
    if (least >= -0x80000000ll && most < 0x80000000ll)
        return 4;
    return 8;
}

template <typename T> void storeSlots(char *p, const std::vector<quint64> &values)
{
    for (const quint64 v : values) {
        const T narrow = T(v);
        std::memcpy(p, &narrow, sizeof narrow);
        p += sizeof narrow;
    }
}

} // namespace

RowPtr RowBuilder::finish()
{
    int width = std::max(widthOfIntegers(m_least, m_most), m_floats.empty() ? 1 : m_doubles ? 8 : 4);
    const size_t bitBytes = m_bits.size();
    auto dataStartOf = [&](int w) {
        const size_t slotsEnd = sizeof(StoredRow) + bitBytes + m_slots.size() * size_t(w);
        return m_wideTexts ? (slotsEnd + 1) & ~size_t(1) : slotsEnd;
    };
    // Offsets of texts are unsigned and must fit the width too: the last one is the largest.
    if (!m_references.empty()) {
        const quint64 lastReference = m_slots[size_t(m_references.back())];
        while (width < 8 && dataStartOf(width) + lastReference >= (1ull << (8 * width)))
            width *= 2;
    }
    const size_t dataStart = dataStartOf(width);
    const size_t total = dataStart + m_data.size();
    if (total > 0xFFFFFFFFu)
        throw DataSetError(QStringLiteral("La riga è troppo grande per essere conservata nella tabella."));
    for (const int f : m_references)
        m_slots[size_t(f)] += dataStart;
    if (width == 4) {
        for (const int f : m_floats)
            m_slots[size_t(f)] = std::bit_cast<quint32>(float(std::bit_cast<double>(m_slots[size_t(f)])));
    }
    void *block = ::operator new(total);
    auto *row = new (block) StoredRow();
    row->m_fields = quint32(m_fields);
    row->m_width = quint32(width);
    char *p = static_cast<char *>(block) + sizeof(StoredRow);
    if (bitBytes)
        std::memcpy(p, m_bits.data(), bitBytes);
    p += bitBytes;
    switch (width) {
    case 1:
        storeSlots<quint8>(p, m_slots);
        break;
    case 2:
        storeSlots<quint16>(p, m_slots);
        break;
    case 4:
        storeSlots<quint32>(p, m_slots);
        break;
    default:
        std::memcpy(p, m_slots.data(), m_slots.size() * 8);
        break;
    }
    p += m_slots.size() * size_t(width);
    char *const data = static_cast<char *>(block) + dataStart;
    if (p != data)
        *p = 0;
    if (!m_data.empty())
        std::memcpy(data, m_data.data(), m_data.size());
    return RowPtr(row);
}

RowPtr RowBuilder::build(const std::vector<CellKind> &kinds, const std::vector<Cell> &cells)
{
    start(int(kinds.size()));
    for (size_t i = 0; i < kinds.size() && i < cells.size(); ++i)
        setCell(int(i), kinds[i], cells[i]);
    return finish();
}
