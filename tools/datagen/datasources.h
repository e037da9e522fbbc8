#pragma once

#include "platform/core/valtorerror.h"
#include "platform/dataset/fieldtype.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A shipped source that cannot be read: malformed CSV, unknown field, bad tree.
class DataSourceError : public ValtorError {
public:
    using ValtorError::ValtorError;
};

struct FieldSpec {
    QString name;
    FieldType type = ftUnknown;
    int size = 0;
};

// One table file of a shipped folder.
struct TableSpec {
    QString file; // path inside the folder, with the name the program expects
    QList<FieldSpec> fields; // in stored order
    QString source; // CSV of the rows, relative to the data folder; empty: shipped empty
    QString tree; // report tree source instead of a CSV
    bool orderFromId = false; // ORDINE takes the row's IDUNICO, as for a row appended by the program
    QStringList rtfColumns; // columns written in the CSV as plain text and stored as RTF (lines: paragraphs)
};

struct FolderSpec {
    QString name;
    QList<TableSpec> tables;
};

// The list of shipped folders and tables (data/tabelle.xml).
struct Manifest {
    QList<FolderSpec> folders;

    static Manifest load(const QString &path);
};

FieldType fieldTypeFromName(const QString &name);

// A semicolon-separated table with a header row; quoted cells may hold ';', '"' (doubled) and line breaks.
struct CsvTable {
    QStringList header;
    QList<QStringList> rows;

    static CsvTable parse(const QByteArray &utf8, const QString &sourceName);
    static CsvTable load(const QString &path);
};

// A node of a report tree in depth-first order; parent is the index of the parent node, -1 for the root.
struct ReportNode {
    int parent = -1;
    int kind = 0; // TIPONODO
    QString title;
    QByteArray rtf;
    bool printed = true;
    std::optional<int> articleCode;
};

// A report tree (<perizia>: the root node, then its chapters) or a node package (<pacchetto>: nodes only).
QList<ReportNode> loadReportTree(const QString &path);

// Simple RTF text of paragraphs: characters outside ASCII as code-page 1252 escapes, others as \u.
// Justified paragraphs, the ones flagged in centred centred.
QByteArray rtfFromParagraphs(const QStringList &paragraphs, const QList<bool> &centred = {});
