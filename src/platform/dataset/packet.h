#pragma once

#include "tabledata.h"

#include <QByteArray>
#include <memory>

enum class PacketFormat;

// Readers and writers of the three packet forms. Readers detect the form from the first bytes, check
// everything they read and raise DataSetError with a readable text; they never return a partial table.
namespace Packet {

enum class Kind { Binary, Xml, Unknown };

Kind detect(const QByteArray &data);
std::shared_ptr<TableData> read(const QByteArray &data);
QByteArray write(const TableData &table, PacketFormat format);

// The forms themselves.
std::shared_ptr<TableData> readBinary(const QByteArray &data);
QByteArray writeBinary(const TableData &table);
std::shared_ptr<TableData> readXml(const QByteArray &data);
QByteArray writeXml(const TableData &table, bool utf8);

// Magic header of the binary form.
inline constexpr char binaryMagic[8] = {'V', 'T', 'R', 'C', 'D', 'S', '\r', '\x1A'};
inline constexpr quint16 binaryVersion = 1;

// UTF-8 text whole: QString::fromUtf8 would drop a leading U+FEFF, which is part of a stored name or value.
QString fromUtf8Whole(const char *data, qsizetype size);

// Windows-1252, the 8-bit text of the original files.
QString fromCp1252(const char *data, qsizetype size);
// Encodes text as Windows-1252; false when a character has no 8-bit form.
bool toCp1252(const QString &text, QByteArray &out);

} // namespace Packet
