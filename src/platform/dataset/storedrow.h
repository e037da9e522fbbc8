#pragma once

#include "cell.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// One stored row in one heap block: a header, a bit per field set when the value is present, a slot per field
// of one width for the whole row (1, 2, 4 or 8 bytes, the narrowest that holds every value of the row), then the
// texts and blobs. Integers, booleans, dates and fixed decimals are signed integers; floats are doubles in 8-byte
// slots, floats in 4-byte ones (a row takes 4 bytes only when each of its floats is one); a text or a blob slot
// holds the offset in the block of its length and kind (a varint: units * 2 + 1 when UTF-16), followed by its
// bytes (Latin-1 when every character fits in it, otherwise UTF-16, at an even offset). A stored row is never changed
// in place: an update builds a new one.
struct StoredRowDeleter;

class StoredRow {
public:
    StoredRow(const StoredRow &) = delete;
    StoredRow &operator=(const StoredRow &) = delete;

    quint32 fieldCount() const { return m_fields; }
    // A copy in a block of its own (kinds: of each field).
    std::unique_ptr<StoredRow, StoredRowDeleter> copy(const std::vector<CellKind> &kinds) const;
    bool isNull(int f) const { return !(presentBits()[f >> 3] & (1u << (f & 7))); }
    CellView at(int f, CellKind kind) const
    {
        if (isNull(f))
            return CellView();
        switch (kind) {
        case CellKind::Integer:
            return CellView::ofInteger(signedSlot(f));
        case CellKind::Float:
            return CellView::ofFloat(floatSlot(f));
        case CellKind::Text: {
            TextRef t;
            t.data = reference(f, t.size, t.wide);
            return CellView::ofText(t);
        }
        case CellKind::Bytes: {
            qsizetype size = 0;
            bool wide = false;
            const char *data = reference(f, size, wide);
            return CellView::ofBytes(QByteArrayView(data, size));
        }
        }
        return CellView();
    }

private:
    friend class RowBuilder;
    StoredRow() = default;
    // The bytes of the block (kinds: of each field).
    size_t byteSize(const std::vector<CellKind> &kinds) const;
    const char *base() const { return reinterpret_cast<const char *>(this); }
    const quint8 *presentBits() const { return reinterpret_cast<const quint8 *>(this + 1); }
    const char *slot(int f) const { return base() + sizeof(StoredRow) + ((m_fields + 7) >> 3) + size_t(f) * m_width; }
    template <typename T> T load(const char *p) const
    {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    quint64 unsignedSlot(int f) const
    {
        const char *p = slot(f);
        switch (m_width) {
        case 1:
            return load<quint8>(p);
        case 2:
            return load<quint16>(p);
        case 4:
            return load<quint32>(p);
        default:
            return load<quint64>(p);
        }
    }
    // Integers are stored in two's complement at the row's width.
    qint64 signedSlot(int f) const
    {
        const int shift = 64 - 8 * int(m_width);
        return qint64(unsignedSlot(f) << shift) >> shift;
    }
    double floatSlot(int f) const { return m_width == 8 ? load<double>(slot(f)) : double(load<float>(slot(f))); }
    // The bytes of a text or a blob, with its length in units and whether they are UTF-16.
    const char *reference(int f, qsizetype &units, bool &wide) const
    {
        quint64 offset = unsignedSlot(f);
        const auto *p = reinterpret_cast<const quint8 *>(base() + offset);
        quint64 v = *p & 0x7F;
        for (int shift = 7; *p++ & 0x80; shift += 7)
            v |= quint64(*p & 0x7F) << shift;
        wide = v & 1;
        units = qsizetype(v >> 1);
        offset = quint64(reinterpret_cast<const char *>(p) - base());
        return base() + offset + (wide ? (offset & 1) : 0);
    }

    quint32 m_fields : 24 = 0;
    quint32 m_width : 8 = 8;
};

struct StoredRowDeleter {
    void operator()(StoredRow *row) const { ::operator delete(static_cast<void *>(row)); }
};
using RowPtr = std::unique_ptr<StoredRow, StoredRowDeleter>;

inline size_t StoredRow::byteSize(const std::vector<CellKind> &kinds) const
{
    // The texts and blobs are the end of the block, the last one written at its very end.
    size_t end = size_t(slot(int(m_fields)) - base());
    for (size_t f = 0; f < m_fields && f < kinds.size(); ++f) {
        if ((kinds[f] != CellKind::Text && kinds[f] != CellKind::Bytes) || isNull(int(f)))
            continue;
        qsizetype units = 0;
        bool wide = false;
        const char *data = reference(int(f), units, wide);
        end = std::max(end, size_t(data - base()) + size_t(units) * (wide ? 2 : 1));
    }
    return end;
}

inline RowPtr StoredRow::copy(const std::vector<CellKind> &kinds) const
{
    const size_t size = byteSize(kinds);
    void *block = ::operator new(size);
    auto *row = new (block) StoredRow();
    std::memcpy(static_cast<void *>(row), static_cast<const void *>(this), size);
    return RowPtr(row);
}

// Builds stored rows one value at a time; its buffers are reused from row to row.
class RowBuilder {
    // Bytes that grow without being cleared first.
    class Bytes {
    public:
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        char *data() { return m_data.get(); }
        const char *data() const { return m_data.get(); }
        void clear() { m_size = 0; }
        void resize(size_t n)
        {
            if (n > m_capacity) {
                const size_t capacity = std::max(n, m_capacity * 2 + 256);
                auto grown = std::make_unique_for_overwrite<char[]>(capacity);
                if (m_size)
                    std::memcpy(grown.get(), m_data.get(), m_size);
                m_data = std::move(grown);
                m_capacity = capacity;
            }
            m_size = n;
        }
        void push_back(char c)
        {
            resize(m_size + 1);
            m_data[m_size - 1] = c;
        }

    private:
        std::unique_ptr<char[]> m_data;
        size_t m_size = 0;
        size_t m_capacity = 0;
    };

public:
    void start(int fieldCount);
    void setInteger(int f, qint64 v)
    {
        m_slots[size_t(f)] = quint64(v);
        m_least = std::min(m_least, v);
        m_most = std::max(m_most, v);
        present(f);
    }
    void setFloat(int f, double v)
    {
        const quint64 bits = std::bit_cast<quint64>(v);
        m_slots[size_t(f)] = bits;
        m_floats.push_back(f);
        if (std::bit_cast<quint64>(double(float(v))) != bits)
            m_doubles = true;
        present(f);
    }
    void setText(int f, QStringView text);
    // UTF-8 bytes, decoded in place (an invalid sequence becomes U+FFFD), cut to maxChars units when above 0.
    void setTextUtf8(int f, const char *data, qsizetype size, qsizetype maxChars);
    void setBytes(int f, QByteArrayView bytes);
    void setCell(int f, CellKind kind, const Cell &c);
    RowPtr finish();
    // A whole row of cells, null where the cell is null.
    RowPtr build(const std::vector<CellKind> &kinds, const std::vector<Cell> &cells);

private:
    void present(int f) { m_bits[size_t(f >> 3)] |= quint8(1u << (f & 7)); }
    void appendText(int f, const void *data, qsizetype units, bool wide);
    // Writes a text's length and kind at the end of the data; returns its offset there.
    size_t appendLength(quint64 units, bool wide);

    int m_fields = 0;
    // Until the row is finished a slot holds its value, or its text's offset in the data; what the width
    // of the row depends on is kept as the values come.
    std::vector<quint64> m_slots;
    qint64 m_least = 0;
    qint64 m_most = 0;
    std::vector<int> m_floats; // fields holding floats
    bool m_doubles = false; // a float that a 4-byte float does not hold
    std::vector<int> m_references; // fields holding texts and blobs, in the order of their data
    bool m_wideTexts = false;
    std::vector<quint8> m_bits;
    Bytes m_data;
    std::vector<char16_t> m_wide;
};

// The values of the current record: a stored row or an edit buffer.
class RecordRef {
public:
    RecordRef() = default;
    explicit RecordRef(const std::vector<Cell> &buffer)
        : m_buffer(&buffer)
    {
    }
    RecordRef(const StoredRow &row, const std::vector<CellKind> &kinds)
        : m_row(&row)
        , m_kinds(kinds.data())
    {
    }
    explicit operator bool() const { return m_row || m_buffer; }
    CellView operator[](int f) const { return m_row ? m_row->at(f, m_kinds[f]) : CellView((*m_buffer)[size_t(f)]); }

private:
    const StoredRow *m_row = nullptr;
    const CellKind *m_kinds = nullptr;
    const std::vector<Cell> *m_buffer = nullptr;
};
