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
    QByteArray &out() { return m_out; }

private:
    QByteArray m_out;
};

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
        w.le<quint8>(quint8(d.type));
        w.le<qint32>(d.size);
        w.le<quint16>(quint16(name.size()));
        w.bytes(name.constData(), size_t(name.size()));
    }
    w.le<quint32>(table.liveCount);
    const qsizetype fields = table.defs.size();
    std::vector<unsigned char> bitmap(size_t((fields + 7) / 8));
    const quint32 count = table.stored.count();
    for (quint32 p = 0; p < count; ++p) {
        const std::vector<Cell> &row = table.rows[table.stored.select(p)];
        std::fill(bitmap.begin(), bitmap.end(), 0);
        for (qsizetype i = 0; i < fields; ++i) {
            if (!isNullCell(row[i]))
                bitmap[size_t(i / 8)] |= (1u << (i % 8));
        }
        w.bytes(bitmap.data(), bitmap.size());
        for (qsizetype i = 0; i < fields; ++i) {
            const Cell &c = row[i];
            if (isNullCell(c))
                continue;
            switch (table.defs[i].type) {
            case ftInteger:
            case ftAutoInc:
            case ftDate:
                w.le<qint32>(qint32(std::get<qint64>(c)));
                break;
            case ftBoolean:
                w.le<quint8>(std::get<qint64>(c) ? 1 : 0);
                break;
            case ftBCD:
                w.le<qint64>(std::get<qint64>(c));
                break;
            case ftFloat:
                w.le<double>(std::get<double>(c));
                break;
            case ftBlob:
            case ftGraphic: {
                const QByteArray &b = std::get<QByteArray>(c);
                w.le<quint32>(quint32(b.size()));
                w.bytes(b.constData(), size_t(b.size()));
                break;
            }
            default: {
                const QByteArray u = std::get<QString>(c).toUtf8();
                w.le<quint32>(quint32(u.size()));
                w.bytes(u.constData(), size_t(u.size()));
                break;
            }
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
    if (fieldCount == 0 || fieldCount > 65535 || fieldCount > r.left() / 7)
        throw DataSetError(QStringLiteral("La tabella binaria ha un numero di campi non valido."));
    QList<FieldDef> defs;
    QSet<QString> names;
    for (quint32 i = 0; i < fieldCount; ++i) {
        FieldDef d;
        const quint8 type = r.le<quint8>();
        if (type <= ftUnknown || type > ftGraphic)
            throw DataSetError(QStringLiteral("La tabella binaria ha un campo di tipo sconosciuto (%1).").arg(type));
        d.type = FieldType(type);
        d.size = r.le<qint32>();
        if (d.size < 0 || d.size > 500000)
            throw DataSetError(QStringLiteral("La tabella binaria ha un campo di dimensione non valida."));
        const quint16 len = r.le<quint16>();
        d.name = QString::fromUtf8(r.take(len), len).trimmed();
        if (!isValidFieldName(d.name) || names.contains(d.name.toUpper()))
            throw DataSetError(QStringLiteral("La tabella binaria ha un nome di campo non valido o ripetuto."));
        names.insert(d.name.toUpper());
        defs.append(d);
    }
    auto table = std::make_shared<TableData>(defs);
    if (autoInc < 0 || autoInc > qint64(std::numeric_limits<qint32>::max()) + 1)
        throw DataSetError(QStringLiteral("Il contatore della tabella binaria non è valido."));
    table->autoIncNext = std::max<qint64>(autoInc, 1);
    const quint32 rowCount = r.le<quint32>();
    const size_t bitmapSize = (fieldCount + 7) / 8;
    if (rowCount > r.left() / bitmapSize)
        throw DataSetError(QStringLiteral("La tabella binaria è troncata."));
    table->rows.reserve(rowCount);
    std::vector<FieldType> types;
    std::vector<quint32> autoIncFields;
    for (quint32 i = 0; i < fieldCount; ++i) {
        types.push_back(defs.at(int(i)).type);
        if (types.back() == ftAutoInc)
            autoIncFields.push_back(i);
    }
    for (quint32 n = 0; n < rowCount; ++n) {
        const unsigned char *bitmap = reinterpret_cast<const unsigned char *>(r.take(bitmapSize));
        std::vector<Cell> row;
        row.resize(fieldCount);
        for (quint32 i = 0; i < fieldCount; ++i) {
            if (!(bitmap[i / 8] & (1u << (i % 8))))
                continue;
            switch (types[i]) {
            case ftInteger:
            case ftAutoInc:
                row[i].emplace<qint64>(r.le<qint32>());
                break;
            case ftDate: {
                const qint64 jd = r.le<qint32>();
                const QDate date = QDate::fromJulianDay(jd);
                if (!date.isValid() || date.year() < 1 || date.year() > 9999)
                    throw DataSetError(QStringLiteral("La tabella binaria ha una data non valida."));
                row[i] = jd;
                break;
            }
            case ftBoolean:
                row[i] = qint64(r.le<quint8>() != 0);
                break;
            case ftBCD:
                row[i].emplace<qint64>(r.le<qint64>());
                break;
            case ftFloat: {
                const double d = r.le<double>();
                if (!std::isfinite(d))
                    throw DataSetError(QStringLiteral("La tabella binaria ha un numero non valido."));
                row[i] = d;
                break;
            }
            case ftBlob:
            case ftGraphic: {
                const quint32 len = r.le<quint32>();
                row[i] = QByteArray(r.take(len), qsizetype(len));
                break;
            }
            default: {
                const quint32 len = r.le<quint32>();
                QString text = QString::fromUtf8(r.take(len), qsizetype(len));
                const FieldDef &d = defs.at(int(i));
                if ((d.type == ftString || d.type == ftWideString) && d.size > 0 && text.size() > d.size)
                    text.truncate(d.size);
                row[i] = std::move(text);
                break;
            }
            }
        }
        for (quint32 i : autoIncFields) {
            if (!isNullCell(row[i]))
                table->raiseAutoInc(std::get<qint64>(row[i]));
        }
        table->addRow(std::move(row));
    }
    if (!r.atEnd())
        throw DataSetError(QStringLiteral("La tabella binaria ha dati in più dopo l'ultima riga."));
    return table;
}

} // namespace Packet
