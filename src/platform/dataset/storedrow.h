#pragma once

#include "cell.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// One stored row in one heap block: a header, an 8-byte slot per field (integers, booleans, dates and fixed
// decimals as qint64, floats as double, texts and blobs as the offset and length of their bytes in the
// block), a bit per field set when the value is present, then the texts (Latin-1 when every character fits
// in it, otherwise UTF-16) and the blobs. A stored row is never changed in place: an update builds a new one.
struct StoredRowDeleter;

class StoredRow {
public:
    StoredRow(const StoredRow &) = delete;
    StoredRow &operator=(const StoredRow &) = delete;

    quint32 fieldCount() const { return m_fields; }
    // A copy in a block of its own.
    std::unique_ptr<StoredRow, StoredRowDeleter> copy() const;
    quint32 byteSize() const { return m_size; }
    bool isNull(int f) const { return !(presentBits()[f >> 3] & (1u << (f & 7))); }
    CellView at(int f, CellKind kind) const
    {
        if (isNull(f))
            return CellView();
        const quint64 s = slotArray()[f];
        switch (kind) {
        case CellKind::Integer:
            return CellView::ofInteger(qint64(s));
        case CellKind::Float:
            return CellView::ofFloat(std::bit_cast<double>(s));
        case CellKind::Text: {
            TextRef t;
            t.data = base() + quint32(s);
            t.size = qsizetype((s >> 32) & 0x7FFFFFFFu);
            t.wide = (s >> 63) != 0;
            return CellView::ofText(t);
        }
        case CellKind::Bytes:
            return CellView::ofBytes(QByteArrayView(base() + quint32(s), qsizetype(s >> 32)));
        }
        return CellView();
    }

private:
    friend class RowBuilder;
    StoredRow() = default;
    const char *base() const { return reinterpret_cast<const char *>(this); }
    const quint64 *slotArray() const { return reinterpret_cast<const quint64 *>(this + 1); }
    const quint8 *presentBits() const { return reinterpret_cast<const quint8 *>(slotArray() + m_fields); }

    quint32 m_fields = 0;
    quint32 m_size = 0;
};

struct StoredRowDeleter {
    void operator()(StoredRow *row) const { ::operator delete(static_cast<void *>(row)); }
};
using RowPtr = std::unique_ptr<StoredRow, StoredRowDeleter>;

inline RowPtr StoredRow::copy() const
{
    void *block = ::operator new(m_size);
    auto *row = new (block) StoredRow();
    std::memcpy(static_cast<void *>(row), static_cast<const void *>(this), m_size);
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
        present(f);
    }
    void setFloat(int f, double v)
    {
        m_slots[size_t(f)] = std::bit_cast<quint64>(v);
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

    int m_fields = 0;
    quint32 m_dataStart = 0;
    std::vector<quint64> m_slots;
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
