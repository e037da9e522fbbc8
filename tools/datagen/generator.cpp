/*
 * Turns a manifest into table files: generate makes each folder and hands its tables to
 * writeTable, which declares the fields, fills a ClientDataSet from a report tree or a CSV, and
 * saves it. A tree takes precedence over a CSV, and a table with neither is saved without rows.
 * Text from a CSV reaches the fields through setCell, which converts it by field type and refuses
 * what does not fit. The first DataSourceError ends the run, leaving the tables written so far in
 * place.
 */
#include "generator.h"

#include "modellistimalibera.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void setCell(Field &field, const QString &text, const QString &where)
{
    // An empty cell clears the field whatever its type; without this an empty number or date would
    // be refused.
    if (text.isEmpty()) {
        field.clear();
        return;
    }
    bool ok = true;
    switch (field.dataType()) {
    case ftInteger:
        field.setAsInteger(text.toInt(&ok));
        break;
    case ftBCD:
    case ftFloat:
        field.setAsFloat(QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok));
        break;
    case ftBoolean:
        ok = text == QLatin1String("0") || text == QLatin1String("1");
        field.setAsBoolean(text == QLatin1String("1"));
        break;
    case ftDate: {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        ok = date.isValid();
        field.setAsDate(date);
        break;
    }
    case ftWideString:
    case ftString:
        // The length counts UTF-16 units, and a size of 0 or less sets no limit. RTF columns
        // arrive already converted, so their control words count too.
        ok = field.size() <= 0 || text.size() <= field.size();
        field.setAsString(text);
        break;
    case ftMemo:
    case ftWideMemo:
        field.setAsString(text);
        break;
    default:
        ok = false;
    }
    // The field already holds the converted value at this point, but the exception leaves
    // fillFromCsv before it posts the row.
    if (!ok) {
        throw DataSourceError(
            QStringLiteral("Valore non valido \"%1\" per il campo %2 (%3).").arg(text, field.name(), where));
    }
}

} // namespace

DataGenerator::DataGenerator(const QString &dataDir, const QString &outputDir)
    : m_dataDir(dataDir)
    , m_outputDir(outputDir)
{
}

void DataGenerator::generate(const Manifest &manifest)
{
    for (const FolderSpec &folder : manifest.folders) {
        const QString folderPath = QDir(m_outputDir).filePath(folder.name);
        if (!QDir().mkpath(folderPath))
            throw DataSourceError(QStringLiteral("Impossibile creare la cartella %1.").arg(folderPath));
        for (const TableSpec &table : folder.tables)
            writeTable(table, QDir(folderPath).filePath(table.file));
        if (folder.name == u"Sistema")
            WriteFreeValuationModel(folderPath);
    }
}

void DataGenerator::writeTable(const TableSpec &table, const QString &path)
{
    ClientDataSet ds;
    for (const FieldSpec &f : table.fields)
        ds.addField(f.name, f.type, f.size);
    ds.createDataSet();
    if (!table.tree.isEmpty())
        fillFromTree(ds, table);
    else if (!table.source.isEmpty())
        fillFromCsv(ds, table);

    // The file name may hold subfolders, which generate has not created.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw DataSourceError(QStringLiteral("Impossibile creare la cartella di %1.").arg(path));
    const PacketFormat format = table.tree.isEmpty() ? m_systemFormat : PacketFormat::XmlUtf8;
    // The engine writes under a temporary name and moves it into place: no half file after an interruption.
    ds.saveToFile(path, format);
}

void DataGenerator::fillFromCsv(ClientDataSet &ds, const TableSpec &table)
{
    const CsvTable csv = CsvTable::load(QDir(m_dataDir).filePath(table.source));
    QList<Field *> columns;
    QList<bool> rtf;
    for (const QString &name : csv.header) {
        Field *field = ds.findField(name);
        if (!field)
            throw DataSourceError(QStringLiteral("La colonna %1 di %2 non è un campo della tabella %3.")
                                      .arg(name, table.source, table.file));
        if (field->dataType() == ftAutoInc)
            throw DataSourceError(QStringLiteral("La colonna %1 di %2 è un contatore.").arg(name, table.source));
        columns << field;
        rtf << table.rtfColumns.contains(name);
    }
    for (int r = 0; r < csv.rows.size(); ++r) {
        ds.append();
        // The header is record 1, so the first data row is reported as 2. Blank lines and breaks
        // inside quotes are not counted.
        const QString where = QStringLiteral("%1, riga %2").arg(table.source).arg(r + 2);
        for (int c = 0; c < columns.size(); ++c) {
            const QString &text = csv.rows.at(r).at(c);
            // An empty cell stays empty instead of becoming an RTF document without text;
            // otherwise each line of the cell becomes a justified paragraph.
            if (rtf.at(c) && !text.isEmpty())
                setCell(*columns.at(c), QString::fromLatin1(rtfFromParagraphs(text.split(QLatin1Char('\n')))), where);
            else
                setCell(*columns.at(c), text, where);
        }
        ds.post();
        // ORDINE copies IDUNICO as it stands after the post, so the row is posted, reopened and
        // posted again.
        if (table.orderFromId) {
            ds.edit();
            ds.fieldByName(QStringLiteral("ORDINE"))
                .setAsInteger(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger());
            ds.post();
        }
    }
}

void DataGenerator::fillFromTree(ClientDataSet &ds, const TableSpec &table)
{
    const QList<ReportNode> nodes = loadReportTree(QDir(m_dataDir).filePath(table.tree));
    QList<int> ids;
    for (const ReportNode &node : nodes) {
        ds.append();
        // node.parent is an index into nodes, while PADRE takes the IDUNICO stored for that
        // parent: with the root at index 0 and id 1, its chapters get PADRE 1. A node without a
        // parent gets 0.
        ds.fieldByName(QStringLiteral("PADRE")).setAsInteger(node.parent < 0 ? 0 : ids.at(node.parent));
        ds.fieldByName(QStringLiteral("TIPONODO")).setAsInteger(node.kind);
        ds.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(node.title);
        ds.fieldByName(QStringLiteral("TESTO")).setAsString(QString::fromLatin1(node.rtf));
        ds.fieldByName(QStringLiteral("DASTAMPARE")).setAsBoolean(node.printed);
        if (node.articleCode)
            ds.fieldByName(QStringLiteral("CODARTICOLO")).setAsInteger(*node.articleCode);
        ds.post();
        const int id = ds.fieldByName(QStringLiteral("IDUNICO")).asInteger();
        // The root (or a package's node) must be node 1: the program finds the chapters as its children.
        if (ids.isEmpty() && id != 1)
            throw DataSourceError(QStringLiteral("La radice di %1 ha IDUNICO %2 invece di 1.").arg(table.tree).arg(id));
        ids << id;
        ds.edit();
        ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(id);
        ds.post();
    }
}
