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
    m_fields = fieldCount;
    m_slots.assign(size_t(fieldCount), 0);
    m_bits.assign(size_t((fieldCount + 7) / 8), 0);
    m_data.clear();
    const quint32 bitBytes = quint32((fieldCount + 7) / 8 + 7) & ~7u;
    m_dataStart = quint32(sizeof(StoredRow)) + quint32(fieldCount) * 8 + bitBytes;
}

void RowBuilder::appendText(int f, const void *data, qsizetype units, bool wide)
{
    if (quint64(units) > maxTextUnits)
        throw DataSetError(QStringLiteral("Un testo è troppo lungo per essere conservato nella tabella."));
    if (wide && (m_data.size() & 1))
        m_data.push_back(0);
    const size_t offset = m_data.size();
    const size_t bytes = size_t(units) * (wide ? 2 : 1);
    if (quint64(m_dataStart) + offset + bytes > 0xFFFFFFFFu)
        throw DataSetError(QStringLiteral("La riga è troppo grande per essere conservata nella tabella."));
    m_data.resize(offset + bytes);
    if (bytes)
        std::memcpy(m_data.data() + offset, data, bytes);
    m_slots[size_t(f)] = (quint64(m_dataStart) + offset) | (quint64(units) << 32) | (wide ? (1ull << 63) : 0);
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
    // Most texts are Latin-1: ASCII and the two-byte sequences of U+0080..U+00FF, decoded in place.
    const size_t offset = m_data.size();
    m_data.resize(offset + size_t(size));
    char *const start = m_data.data() + offset;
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
        m_data.resize(offset + size_t(n));
        if (quint64(m_dataStart) + m_data.size() > 0xFFFFFFFFu)
            throw DataSetError(QStringLiteral("La riga è troppo grande per essere conservata nella tabella."));
        m_slots[size_t(f)] = (quint64(m_dataStart) + offset) | (quint64(n) << 32);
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
    m_slots[size_t(f)] &= ~(1ull << 63);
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

RowPtr RowBuilder::finish()
{
    const size_t total = size_t(m_dataStart) + m_data.size();
    void *block = ::operator new(total);
    auto *row = new (block) StoredRow();
    row->m_fields = quint32(m_fields);
    row->m_size = quint32(total);
    char *p = static_cast<char *>(block) + sizeof(StoredRow);
    std::memcpy(p, m_slots.data(), m_slots.size() * 8);
    p += m_slots.size() * 8;
    const size_t bitBytes = m_dataStart - sizeof(StoredRow) - m_slots.size() * 8;
    std::memset(p, 0, bitBytes);
    std::memcpy(p, m_bits.data(), m_bits.size());
    p += bitBytes;
    if (!m_data.empty())
        std::memcpy(p, m_data.data(), m_data.size());
    return RowPtr(row);
}

RowPtr RowBuilder::build(const std::vector<CellKind> &kinds, const std::vector<Cell> &cells)
{
    start(int(kinds.size()));
    for (size_t i = 0; i < kinds.size() && i < cells.size(); ++i)
        setCell(int(i), kinds[i], cells[i]);
    return finish();
}
