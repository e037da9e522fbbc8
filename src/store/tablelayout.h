#pragma once

#include "platform/dataset/fieldtype.h"

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

class ClientDataSet;

// The layouts of the document tables: one list of fields per table, in stored order, that the creators, the
// clipboard forms and the schema upgrades all read. A table has three forms:
//  - Created: what the creator writes (the Stored fields);
//  - Clipboard: a section table's dataset made without a folder (adds the ClipboardOnly fields in place);
//  - Loaded: what every document holds after the upgrades (adds the AddedByUpgrade fields at the end).
// Fields are addressed by name: files written by older versions hold them in another order.

// The tables a document's creators write, one file each in the working folder.
enum class DocTable {
    DATI,
    LOTTI,
    PROFESSIONISTA,
    IMPOSTAZIONISTAMPA,
    IMMOBILI,
    DATICATASTALI,
    SOGGETTI,
    STABILI,
    IPOCATASTALE,
    URBANISTICA,
    ATTI,
    CERTIFICAZIONI,
    ALTRO,
    SERVITU,
    SOPRALLUOGHI,
    DOCFOTO,
    VINCOLI,
    STATOPOSSESSO,
    FORMALITA,
    GIUDIZICONFORMITA,
    ONERIREGOLARIZZAZIONE,
    SPESE,
    SUPERFICI,
    COEFFICIENTI,
    VALORIMEDI,
    AGGIUSTAMENTISAGGI,
    SPESESAGGI,
    ADEGUAMENTI,
    MIGLIORAMENTI,
    COSTAPPROACH,
    SALELENCO,
    SALVOCI,
    MCA,
};

// Where a field of a layout lives.
enum class FieldPlace {
    Stored, // written by the creator, in every file
    ClipboardOnly, // only in the clipboard form of a section table (a dataset made without a folder)
    AddedByUpgrade, // not written by the creator: appended by the schema upgrades at the first load
};

struct FieldLayout {
    const char *name;
    FieldType type;
    int size; // text length, or digits after the point of a fixed decimal; 0 otherwise
    FieldPlace place;
};

// One document table: its name, its file and its fields in stored order (the clipboard fields where the
// clipboard form puts them, the upgrade fields where an upgraded file holds them).
struct TableLayout {
    DocTable table;
    const char *name;
    const char *fileName;
    std::span<const FieldLayout> fields;

    bool hasClipboardForm() const;
    // Fields as a form of the table holds them.
    enum class Form {
        Created, // a file just written by the creator
        Clipboard, // a dataset made without a folder
        Loaded, // a document's file after the upgrades
    };
    std::vector<FieldLayout> fieldsOf(Form form) const;
    const FieldLayout *findField(const QString &fieldName) const;
};

const TableLayout &layoutOf(DocTable table);
// Every layout, in the order of DocTable.
std::span<const TableLayout> documentLayouts();
// The layout of a table named in any case; nullptr when the name is not a document table's.
const TableLayout *findLayout(const QString &tableName);

// Files of the document table set whose layout another subsystem owns.
inline constexpr const char *FileRelazioneStandard = "RELAZIONE STANDARD.XML";
inline constexpr const char *FileValoriCaratteristiche = "VALORICARATTERISTICHE.CDS";
inline constexpr const char *FileAllegati = "ALLEGATI.XML";

// Every table file of a document: the created tables, the report tree, the level table and the
// attachments index.
QStringList documentTableFileNames();
bool isDocumentTableFile(const QString &fileName);

// Replaces the field definitions of a closed dataset with the table's fields in the given form.
void defineFields(ClientDataSet &dataSet, const TableLayout &layout, TableLayout::Form form);
