#include "packet.h"

#include "clientdataset.h"
#include "dataseterror.h"

namespace Packet {

namespace {

const char16_t cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
    0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString fromCp1252(const char *data, qsizetype size)
{
    QString s(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(s.data());
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        out[i] = c >= 0x80 && c < 0xA0 ? cp1252High[c - 0x80] : char16_t(c);
    }
    return s;
}

bool toCp1252(const QString &text, QByteArray &out)
{
    out.resize(text.size());
    char *p = out.data();
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            *p++ = char(c);
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i) {
            if (cp1252High[i] == c) {
                found = i;
                break;
            }
        }
        if (found < 0)
            return false;
        *p++ = char(0x80 + found);
    }
    return true;
}

Kind detect(const QByteArray &data)
{
    if (data.size() >= 8 && memcmp(data.constData(), binaryMagic, 8) == 0)
        return Kind::Binary;
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        return Kind::Xml;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    if (i < data.size() && data[i] == '<')
        return Kind::Xml;
    return Kind::Unknown;
}

std::shared_ptr<TableData> read(const QByteArray &data)
{
    switch (detect(data)) {
    case Kind::Binary:
        return readBinary(data);
    case Kind::Xml:
        return readXml(data);
    default:
        if (data.isEmpty())
            throw DataSetError(QStringLiteral("Il file è vuoto."));
        throw DataSetError(QStringLiteral("Il contenuto non è una tabella (né XML né binaria)."));
    }
}

QByteArray write(const TableData &table, PacketFormat format)
{
    switch (format) {
    case PacketFormat::Xml:
        return writeXml(table, false);
    case PacketFormat::XmlUtf8:
        return writeXml(table, true);
    default:
        return writeBinary(table);
    }
}

} // namespace Packet
