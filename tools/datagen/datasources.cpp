/*
 * Reads the data folder's XML and CSV sources into the plain structures that the generator turns
 * into tables. Files are read whole through readFile and parsed by Manifest::load, CsvTable::load
 * or loadReportTree, which throw a DataSourceError at the first thing they cannot accept. Report
 * trees are flattened into a list in which a parent comes before its children. Their paragraphs
 * pass through rtfFromParagraphs, which the generator also calls for CSV columns stored as RTF.
 */
#include "datasources.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataSourceError(QStringLiteral("Impossibile leggere il file %1.").arg(path));
    return file.readAll();
}

QDomDocument loadXml(const QString &path)
{
    QDomDocument doc;
    QString error;
    int line = 0;
    if (!doc.setContent(readFile(path), &error, &line)) {
        throw DataSourceError(QStringLiteral("File XML non valido %1 (riga %2): %3").arg(path).arg(line).arg(error));
    }
    return doc;
}

QList<FieldSpec> readFields(const QDomElement &parent, const QString &where)
{
    QList<FieldSpec> fields;
    for (QDomElement e = parent.firstChildElement(QStringLiteral("campo")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("campo"))) {
        FieldSpec f;
        f.name = e.attribute(QStringLiteral("nome"));
        f.type = fieldTypeFromName(e.attribute(QStringLiteral("tipo")));
        f.size = e.attribute(QStringLiteral("dimensione"), QStringLiteral("0")).toInt();
        if (f.name.isEmpty() || f.type == ftUnknown)
            throw DataSourceError(QStringLiteral("Campo non valido in %1.").arg(where));
        fields << f;
    }
    return fields;
}

} // namespace

FieldType fieldTypeFromName(const QString &name)
{
    // Names must match exactly, case included; any other gives ftUnknown, which readFields
    // rejects. A new type needs an entry here, and a case in setCell as well if CSV files are to
    // fill it: ftBlob and ftGraphic, for instance, are known here, but setCell takes only empty
    // cells for them.
    static const QHash<QString, FieldType> types = {
        {QStringLiteral("ftInteger"), ftInteger},
        {QStringLiteral("ftAutoInc"), ftAutoInc},
        {QStringLiteral("ftWideString"), ftWideString},
        {QStringLiteral("ftString"), ftString},
        {QStringLiteral("ftBCD"), ftBCD},
        {QStringLiteral("ftFloat"), ftFloat},
        {QStringLiteral("ftBoolean"), ftBoolean},
        {QStringLiteral("ftDate"), ftDate},
        {QStringLiteral("ftMemo"), ftMemo},
        {QStringLiteral("ftWideMemo"), ftWideMemo},
        {QStringLiteral("ftBlob"), ftBlob},
        {QStringLiteral("ftGraphic"), ftGraphic},
    };
    return types.value(name, ftUnknown);
}

Manifest Manifest::load(const QString &path)
{
    const QDomDocument doc = loadXml(path);
    const QDomElement root = doc.documentElement();
    // Layouts are gathered in a pass of their own before the folders, so a table may name a layout
    // that stands further down in the manifest. Of two with the same name the later one replaces
    // the earlier.
    QHash<QString, QList<FieldSpec>> layouts;
    for (QDomElement e = root.firstChildElement(QStringLiteral("layout")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("layout"))) {
        layouts.insert(e.attribute(QStringLiteral("nome")), readFields(e, e.attribute(QStringLiteral("nome"))));
    }
    Manifest manifest;
    for (QDomElement f = root.firstChildElement(QStringLiteral("cartella")); !f.isNull();
         f = f.nextSiblingElement(QStringLiteral("cartella"))) {
        FolderSpec folder;
        folder.name = f.attribute(QStringLiteral("nome"));
        for (QDomElement t = f.firstChildElement(QStringLiteral("tabella")); !t.isNull();
             t = t.nextSiblingElement(QStringLiteral("tabella"))) {
            TableSpec table;
            table.file = t.attribute(QStringLiteral("file"));
            table.source = t.attribute(QStringLiteral("sorgente"));
            table.tree = t.attribute(QStringLiteral("albero"));
            table.orderFromId = t.attribute(QStringLiteral("ordine")) == QLatin1String("IDUNICO");
            table.rtfColumns = t.attribute(QStringLiteral("rtf")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            const QString layout = t.attribute(QStringLiteral("layout"));
            if (!layout.isEmpty()) {
                // Asked for explicitly because value() would return an empty list for an unknown
                // name, and the error below would then blame missing fields.
                if (!layouts.contains(layout))
                    throw DataSourceError(QStringLiteral("Layout sconosciuto %1 per %2.").arg(layout, table.file));
                table.fields = layouts.value(layout);
                table.orderFromId = table.orderFromId || !table.tree.isEmpty();
            } else {
                table.fields = readFields(t, table.file);
            }
            if (table.file.isEmpty() || table.fields.isEmpty())
                throw DataSourceError(QStringLiteral("Tabella senza nome o senza campi in %1.").arg(path));
            folder.tables << table;
        }
        manifest.folders << folder;
    }
    return manifest;
}

CsvTable CsvTable::parse(const QByteArray &utf8, const QString &sourceName)
{
    // The conversion runs when the result is assigned to the QString, so hasError has an answer
    // only after that assignment.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(utf8);
    if (decoder.hasError())
        throw DataSourceError(QStringLiteral("Il file %1 non è in UTF-8.").arg(sourceName));

    QList<QStringList> records;
    QStringList record;
    QString cell;
    bool quoted = false;
    // True once the record has shown a character, a separator or an opening quote. It tells a
    // blank line, which is skipped, from a line holding just "", which is a record with one empty
    // cell.
    bool any = false;
    int line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one: "a""b" becomes a"b. The second is stepped over
                // so that it does not close the cell.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                cell += c;
            }
            continue;
        }
        // A quote opens a quoted cell only while the cell is still empty; in 5" it is an ordinary
        // character.
        if (c == QLatin1Char('"') && cell.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(';')) {
            record << cell;
            cell.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (any || !cell.isEmpty()) {
                record << cell;
                records << record;
            }
            record.clear();
            cell.clear();
            any = false;
            ++line;
        } else {
            cell += c;
            any = true;
        }
    }
    // The line given is the one reached at the end of the text, since the open cell has swallowed
    // everything after its quote.
    if (quoted)
        throw DataSourceError(QStringLiteral("Virgolette non chiuse nel file %1 (riga %2).").arg(sourceName).arg(line));
    if (any || !cell.isEmpty()) {
        record << cell;
        records << record;
    }
    if (records.isEmpty())
        throw DataSourceError(QStringLiteral("Il file %1 non ha la riga di intestazione.").arg(sourceName));

    CsvTable table;
    table.header = records.takeFirst();
    for (int r = 0; r < records.size(); ++r) {
        // fillFromCsv indexes the rows by header column without a check of its own, so each row
        // must match here. The number reported counts data records from 1, without the header.
        if (records.at(r).size() != table.header.size()) {
            throw DataSourceError(QStringLiteral("Il file %1 ha %2 colonne nella riga di dati %3 invece di %4.")
                                      .arg(sourceName)
                                      .arg(records.at(r).size())
                                      .arg(r + 1)
                                      .arg(table.header.size()));
        }
    }
    table.rows = records;
    return table;
}

CsvTable CsvTable::load(const QString &path)
{
    return parse(readFile(path), path);
}

// The result is plain ASCII, because everything else is escaped, so the generator can turn it into
// a QString with fromLatin1 unchanged. An empty list still gives a complete document with one
// empty paragraph.
QByteArray rtfFromParagraphs(const QStringList &paragraphs, const QList<bool> &centred)
{
    QStringEncoder cp1252("windows-1252");
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Calibri;}}\r\n"
                     "\\viewkind4\\uc1\\pard\\sa120\\qj\\f0\\fs22 ";
    for (int p = 0; p < paragraphs.size(); ++p) {
        const bool lCentrato = centred.value(p);
        // RTF keeps paragraph properties across \par, so a justified paragraph after a justified
        // one needs no control words. For flags no, yes, yes, no, paragraphs two and three each
        // get \pard\qc and paragraph four gets \pard\sa120\qj.
        if (p > 0) {
            rtf += "\\par\r\n";
            // A centred paragraph starts with its text right after the alignment ("\\pard\\qc\\'80 " for an amount
            // in euro, as the composition looks for it); the next one is justified again.
            if (lCentrato)
                rtf += "\\pard\\qc";
            else if (centred.value(p - 1))
                rtf += "\\pard\\sa120\\qj ";
        }
        const QString &text = paragraphs.at(p);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                rtf += '\\';
                rtf += char(u);
            } else if (u >= 0x20 && u < 0x80) {
                rtf += char(u);
            } else if (u == '\t') {
                rtf += "\\tab ";
            } else {
                const QByteArray encoded = cp1252.encode(QString(c));
                // A real question mark is ASCII and was handled above, so a ? here can only be the
                // substitute for a character missing from the code page.
                if (!cp1252.hasError() && encoded.size() == 1 && encoded != "?") {
                    // The euro sign encodes to byte 0x80 and gives \'80. The uchar cast keeps
                    // bytes from 0x80 up from turning negative, and the escape needs two digits.
                    rtf += "\\'" + QByteArray::number(uchar(encoded.at(0)), 16).rightJustified(2, '0');
                } else {
                    cp1252.resetState();
                    rtf += "\\u" + QByteArray::number(qint16(u)) + '?';
                }
            }
        }
    }
    rtf += "\\par\r\n}\r\n";
    return rtf;
}

namespace {

// The paragraphs of a node, and which of them are centred (allinea="centro").
QStringList paragraphsOf(const QDomElement &node, QList<bool> &centred)
{
    QStringList paragraphs;
    for (QDomElement p = node.firstChildElement(QStringLiteral("p")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("p"))) {
        // simplified() folds the line breaks and indentation of the XML source into single blanks.
        paragraphs << p.text().simplified();
        centred << (p.attribute(QStringLiteral("allinea")) == QLatin1String("centro"));
    }
    return paragraphs;
}

// Appends the nodes in depth-first order, each before its own children. fillFromTree depends on
// this: it looks up the parent's stored id by index, which must already be there.
void addNodes(const QDomElement &parentElement, int parentIndex, QList<ReportNode> &nodes, const QString &path)
{
    for (QDomElement e = parentElement.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("p"))
            continue;
        ReportNode node;
        node.parent = parentIndex;
        if (tag == QLatin1String("capitolo"))
            node.kind = 0;
        else if (tag == QLatin1String("paragrafo"))
            node.kind = 1;
        else if (tag == QLatin1String("verbale"))
            node.kind = 2;
        else
            throw DataSourceError(QStringLiteral("Elemento sconosciuto <%1> nel file %2.").arg(tag, path));
        node.title = e.attribute(QStringLiteral("titolo"));
        if (node.title.isEmpty())
            throw DataSourceError(QStringLiteral("Nodo senza titolo nel file %1.").arg(path));
        node.printed = e.attribute(QStringLiteral("stampa"), QStringLiteral("si")) != QLatin1String("no");
        // Without the attribute articleCode stays unset rather than 0, and fillFromTree then
        // leaves CODARTICOLO alone.
        if (e.hasAttribute(QStringLiteral("codarticolo")))
            node.articleCode = e.attribute(QStringLiteral("codarticolo")).toInt();
        QList<bool> centred;
        const QStringList paragraphs = paragraphsOf(e, centred);
        node.rtf = rtfFromParagraphs(paragraphs, centred);
        nodes << node;
        // The parent is passed as an index, since appending to the list may move the nodes in
        // memory.
        addNodes(e, int(nodes.size()) - 1, nodes, path);
    }
}

} // namespace

QList<ReportNode> loadReportTree(const QString &path)
{
    const QDomDocument doc = loadXml(path);
    const QDomElement root = doc.documentElement();
    QList<ReportNode> nodes;
    // A node package: its nodes without a root, the first one being the node the upgrades merge.
    if (root.tagName() == QLatin1String("pacchetto")) {
        addNodes(root, -1, nodes, path);
        if (nodes.isEmpty())
            throw DataSourceError(QStringLiteral("Il pacchetto %1 non contiene nodi.").arg(path));
        return nodes;
    }
    if (root.tagName() != QLatin1String("perizia"))
        throw DataSourceError(QStringLiteral("Il file %1 non è un albero di relazione.").arg(path));
    ReportNode top;
    top.title = root.attribute(QStringLiteral("titolo"));
    top.printed = false;
    top.rtf = rtfFromParagraphs({});
    // The root takes index 0, which is the parent index handed to addNodes for the chapters.
    nodes << top;
    addNodes(root, 0, nodes, path);
    return nodes;
}
