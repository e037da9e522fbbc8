/*
 * Turns a table into one block of bytes and back. writeBinary appends header, fields and rows
 * through a Writer; readBinary walks the same bytes in the same order with a Reader that checks
 * the length before each step, so a change to one side needs the same change on the other. Counts
 * from the packet are checked against the bytes left before memory is reserved by them. The table
 * is handed over after the last byte is accounted for, so a caller gets a whole table or an
 * exception.
 */
#include "dataseterror.h"
#include "packet.h"

#include <QDate>
#include <QSet>
#include <cmath>
#include <cstring>

// Binary packet, version 1, little-endian:
//   magic (8 bytes), u16 version, u16 flags (0), i64 next auto-increment value, u32 field count,
//   per field: u8 type, i32 size, u16 name length, name (UTF-8),
//   u32 row count, per row in stored order: a bitmap of the non-null fields (bit i of byte i/8), then each
//   non-null value: i32 (integer, auto-increment, date as Julian day), u8 (boolean), i64 (fixed decimal,
//   scaled), f64 (float), u32 length + UTF-8 bytes (texts), u32 length + bytes (blobs).

namespace Packet {

namespace {

class Writer {
public:
    void bytes(const void *p, size_t n) { m_out.append(static_cast<const char *>(p), qsizetype(n)); }
    template <typename T> void le(T v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T)); // the targets we build for are little-endian
        bytes(b, sizeof(T));
    }
    // u32 length and the UTF-8 bytes of a text.
    void utf8(const TextRef &t)
    {
        // The UTF-8 length can't be told from the number of UTF-16 units, so the text is converted
        // first and its length written from the result.
        if (t.wide) {
            const QByteArray u = QStringView(t.utf16(), t.size).toUtf8();
            le<quint32>(quint32(u.size()));
            bytes(u.constData(), size_t(u.size()));
            return;
        }
        const auto *p = reinterpret_cast<const unsigned char *>(t.latin1());
        // A Latin-1 byte from 0x80 up takes two bytes in UTF-8, so the length is the size plus the
        // number of such bytes, known before anything is written: "perché" has 6 characters and 7
        // bytes.
        qsizetype high = 0;
        for (qsizetype i = 0; i < t.size; ++i)
            high += p[i] >> 7;
        le<quint32>(quint32(t.size + high));
        if (!high) {
            bytes(p, size_t(t.size));
            return;
        }
        // The pointer is taken after the resize, which may move the buffer. Each high byte is
        // split in two: è, 0xE8, becomes 0xC3 0xA8.
        const qsizetype at = m_out.size();
        m_out.resize(at + t.size + high);
        char *o = m_out.data() + at;
        for (qsizetype i = 0; i < t.size; ++i) {
            if (p[i] < 0x80) {
                *o++ = char(p[i]);
            } else {
                *o++ = char(0xC0 | (p[i] >> 6));
                *o++ = char(0x80 | (p[i] & 0x3F));
            }
        }
    }
    QByteArray &out() { return m_out; }

private:
    QByteArray m_out;
};

// Keeps bare pointers into the packet and owns nothing: the byte array must outlive the reader and
// whatever take() returned.
class Reader {
public:
    explicit Reader(const QByteArray &data)
        : m_p(data.constData())
        , m_end(data.constData() + data.size())
    {
    }
    template <typename T> T le()
    {
        need(sizeof(T));
        T v;
        // Values are packed without padding, so m_p may be unaligned for T; memcpy reads it
        // properly where a cast pointer would not.
        std::memcpy(&v, m_p, sizeof(T));
        m_p += sizeof(T);
        return v;
    }
    const char *take(size_t n)
    {
        need(n);
        const char *p = m_p;
        m_p += n;
        return p;
    }
    bool atEnd() const { return m_p == m_end; }
    size_t left() const { return size_t(m_end - m_p); }

private:
    void need(size_t n)
    {
        // Compares with the bytes left instead of computing m_p + n, which could pass the end of
        // the buffer for a large length read from the packet.
        if (size_t(m_end - m_p) < n)
            throw DataSetError(QStringLiteral("La tabella binaria è troncata."));
    }
    const char *m_p;
    const char *m_end;
};

} // namespace

QByteArray writeBinary(const TableData &table)
{
    Writer w;
    w.bytes(binaryMagic, 8);
    w.le<quint16>(binaryVersion);
    w.le<quint16>(0);
    w.le<qint64>(table.autoIncNext);
    w.le<quint32>(quint32(table.defs.size()));
    for (const FieldDef &d : table.defs) {
        const QByteArray name = d.name.toUtf8();
        // The number of the enum value goes into the packet, so renumbering FieldType would change
        // the meaning of packets already written.
        w.le<quint8>(quint8(d.type));
        w.le<qint32>(d.size);
        w.le<quint16>(quint16(name.size()));
        w.bytes(name.constData(), size_t(name.size()));
    }
    // readBinary takes exactly this many rows and then demands the end of the data, so liveCount
    // must equal the number of rows the loop below writes.
    w.le<quint32>(table.liveCount);
    const qsizetype fields = table.defs.size();
    // One bit per field, rounded up to whole bytes: 10 fields take 2 bytes, and field 9 is bit 1
    // of byte 1.
    std::vector<unsigned char> bitmap(size_t((fields + 7) / 8));
    const quint32 count = table.stored.count();
    for (quint32 p = 0; p < count; ++p) {
        const RecordRef row = table.record(table.stored.select(p));
        // The bitmap is reused and bits are only ever set below, so without this the fields of
        // earlier rows would still count as present.
        std::fill(bitmap.begin(), bitmap.end(), 0);
        for (qsizetype i = 0; i < fields; ++i) {
            if (!row[int(i)].isNull())
                bitmap[size_t(i / 8)] |= (1u << (i % 8));
        }
        // Goes before the values because the reader needs it to know which of them follow.
        w.bytes(bitmap.data(), bitmap.size());
        for (qsizetype i = 0; i < fields; ++i) {
            const CellView c = row[int(i)];
            if (c.isNull())
                continue;
            switch (table.defs[i].type) {
            case ftInteger:
            case ftAutoInc:
            case ftDate:
                w.le<qint32>(qint32(c.integer()));
                break;
            case ftBoolean:
                w.le<quint8>(c.integer() ? 1 : 0);
                break;
            case ftBCD:
                // The scaled integer is written as it is; its scale is not repeated here but
                // follows from the field size in the header. With 2 decimals, 12.34 is 1234.
                w.le<qint64>(c.integer());
                break;
            case ftFloat:
                w.le<double>(c.real());
                break;
            case ftBlob:
            case ftGraphic: {
                const QByteArrayView b = c.byteView();
                w.le<quint32>(quint32(b.size()));
                w.bytes(b.data(), size_t(b.size()));
                break;
            }
            // Types not named above are written as text, and readBinary has the same default: a
            // type stored in another way needs a case in both switches.
            default:
                w.utf8(c.textRef());
                break;
            }
        }
    }
    return w.out();
}

std::shared_ptr<TableData> readBinary(const QByteArray &data)
{
    Reader r(data);
    r.take(8);
    const quint16 version = r.le<quint16>();
    if (version != binaryVersion)
        throw DataSetError(
            QStringLiteral("La tabella binaria è della versione %1, che questo programma non conosce.").arg(version));
    r.le<quint16>();
    const qint64 autoInc = r.le<qint64>();
    const quint32 fieldCount = r.le<quint32>();
    // A field takes at least 7 bytes (type 1, size 4, name length 2), which bounds the count by
    // the data. Refusing zero also keeps bitmapSize, a divisor further down, from being 0.
    if (fieldCount == 0 || fieldCount > 65535 || fieldCount > r.left() / 7)
        throw DataSetError(QStringLiteral("La tabella binaria ha un numero di campi non valido."));
    QList<FieldDef> defs;
    QSet<QString> names;
    for (quint32 i = 0; i < fieldCount; ++i) {
        FieldDef d;
        const quint8 type = r.le<quint8>();
        // The test by range relies on the valid types lying together between ftUnknown and
        // ftGraphic in the enum.
        if (type <= ftUnknown || type > ftGraphic)
            throw DataSetError(QStringLiteral("La tabella binaria ha un campo di tipo sconosciuto (%1).").arg(type));
        d.type = FieldType(type);
        d.size = r.le<qint32>();
        if (d.size < 0 || d.size > 500000)
            throw DataSetError(QStringLiteral("La tabella binaria ha un campo di dimensione non valida."));
        const quint16 len = r.le<quint16>();
        d.name = fromUtf8Whole(r.take(len), len).trimmed();
        // Names are compared trimmed and in upper case, so "Nome" and " NOME" count as repeated.
        if (!isValidFieldName(d.name) || names.contains(d.name.toUpper()))
            throw DataSetError(QStringLiteral("La tabella binaria ha un nome di campo non valido o ripetuto."));
        names.insert(d.name.toUpper());
        defs.append(d);
    }
    auto table = std::make_shared<TableData>(defs);
    // One past the largest qint32 is accepted, because this is the next value: it stands at
    // 2147483648 once id 2147483647 is used. A 0 is raised to 1 below.
    if (autoInc < 0 || autoInc > qint64(std::numeric_limits<qint32>::max()) + 1)
        throw DataSetError(QStringLiteral("Il contatore della tabella binaria non è valido."));
    table->autoIncNext = std::max<qint64>(autoInc, 1);
    const quint32 rowCount = r.le<quint32>();
    const size_t bitmapSize = (fieldCount + 7) / 8;
    // Each row has at least its bitmap, so a false count is refused before reserve() asks for
    // memory. Dividing avoids the overflow a multiplication could have.
    if (rowCount > r.left() / bitmapSize)
        throw DataSetError(QStringLiteral("La tabella binaria è troncata."));
    table->rows.reserve(rowCount);
    std::vector<FieldType> types;
    for (quint32 i = 0; i < fieldCount; ++i)
        types.push_back(defs.at(int(i)).type);
    RowBuilder &b = table->builder;
    for (quint32 n = 0; n < rowCount; ++n) {
        const unsigned char *bitmap = reinterpret_cast<const unsigned char *>(r.take(bitmapSize));
        b.start(int(fieldCount));
        for (quint32 i = 0; i < fieldCount; ++i) {
            // A null has no bytes in the packet; reading anything for it would shift all the
            // values after it.
            if (!(bitmap[i / 8] & (1u << (i % 8))))
                continue;
            switch (types[i]) {
            case ftInteger:
                b.setInteger(int(i), r.le<qint32>());
                break;
            case ftAutoInc: {
                const qint64 id = r.le<qint32>();
                b.setInteger(int(i), id);
                // The ids found in the rows are passed on too, so the counter does not rest on the
                // header alone.
                table->raiseAutoInc(id);
                break;
            }
            case ftDate: {
                const qint64 jd = r.le<qint32>();
                // Julian days of 1 January 1 and 31 December 9999.
                if (jd < 1721426 || jd > 5373484)
                    throw DataSetError(QStringLiteral("La tabella binaria ha una data non valida."));
                b.setInteger(int(i), jd);
                break;
            }
            case ftBoolean:
                b.setInteger(int(i), r.le<quint8>() != 0);
                break;
            case ftBCD:
                b.setInteger(int(i), r.le<qint64>());
                break;
            case ftFloat: {
                const double d = r.le<double>();
                // A NaN is neither less nor greater than another number, so compareCells would
                // call it equal to all floats and sorting would lose its order.
                if (!std::isfinite(d))
                    throw DataSetError(QStringLiteral("La tabella binaria ha un numero non valido."));
                b.setFloat(int(i), d);
                break;
            }
            case ftBlob:
            case ftGraphic: {
                const quint32 len = r.le<quint32>();
                b.setBytes(int(i), QByteArrayView(r.take(len), qsizetype(len)));
                break;
            }
            default: {
                const quint32 len = r.le<quint32>();
                const FieldDef &d = defs.at(int(i));
                // Only ftString and ftWideString with a positive size pass that size on; memos and
                // texts without a size pass 0.
                const bool sized = (d.type == ftString || d.type == ftWideString) && d.size > 0;
                b.setTextUtf8(int(i), r.take(len), qsizetype(len), sized ? d.size : 0);
                break;
            }
            }
        }
        table->addRow(b.finish());
    }
    // Leftover bytes mean that counts and contents disagree, so the rows already read are
    // discarded with the table.
    if (!r.atEnd())
        throw DataSetError(QStringLiteral("La tabella binaria ha dati in più dopo l'ultima riga."));
    return table;
}

} // namespace Packet
