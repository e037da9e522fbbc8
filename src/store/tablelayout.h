#pragma once

#include "platform/dataset/fieldtype.h"

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

class ClientDataSet;
enum class PacketFormat;

// The layouts of the document tables: one list of fields per table, in stored order, that the creators, the
// clipboard forms and the schema upgrades all read. A table has three forms:
//  - Created: what the creator writes (the Stored fields);
//  - Clipboard: a section table's dataset made without a folder (adds the ClipboardOnly fields in place);
//  - Loaded: what every document holds after the upgrades (adds the AddedByUpgrade fields at the end).
// Fields are addressed by name: files written by older versions hold them in another order.

// The tables of a document, one file each in the working folder: first those its creators write, then the
// report tree, the level table and the attachments index, whose files are copied or rebuilt.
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
    PERIZIA,
    VALORICARATTERISTICHE,
    ALLEGATI,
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

// An index a table's reader defines when it opens the table (index definitions are not stored in the files).
struct IndexLayout {
    const char *name;
    const char *fields; // separated by ";"
    bool primary;
    bool unique;
};

// One document table: its name, its file and its fields in stored order (the clipboard fields where the
// clipboard form puts them, the upgrade fields where an upgraded file holds them), and what its loading needs.
struct TableLayout {
    DocTable table;
    const char *name;
    const char *fileName;
    std::span<const FieldLayout> fields;
    // Place in the document window's loading order, from 1; 0 for the tables it does not load (the side tables,
    // opened and written by their own dialogs, and the attachments index).
    int windowOrder;
    // The indexes its reader defines; none leaves the dataset's index definitions as they are.
    std::span<const IndexLayout> indexes;
    // The form its writer asks for (the window's save, the dialogs of the side tables, the index builder).
    PacketFormat form;

    bool loadedByWindow() const { return windowOrder > 0; }
    // The index named "PrimaryIndex", the current index once loaded; nullptr when the table has none.
    const IndexLayout *primaryIndex() const;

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
// The layouts of the tables a new document's creators write, in the order of DocTable.
std::span<const TableLayout> documentLayouts();
// Every document table's layout, in the order of DocTable: the created ones, the report tree, the level table
// and the attachments index.
std::span<const TableLayout> allDocumentLayouts();
// The document window's tables, in its loading order.
std::vector<const TableLayout *> windowLayouts();
// The layout of a table named in any case; nullptr when the name is not a document table's.
const TableLayout *findLayout(const QString &tableName);

// Files of the document table set whose layout another subsystem owns (the report tree follows the shipped
// templates, the level table the system table it is copied from).
inline constexpr const char *FileRelazioneStandard = "RELAZIONE STANDARD.XML";
inline constexpr const char *FileValoriCaratteristiche = "VALORICARATTERISTICHE.CDS";
inline constexpr const char *FileAllegati = "ALLEGATI.XML";

// Every table file of a document: the created tables, the report tree, the level table and the
// attachments index.
QStringList documentTableFileNames();
bool isDocumentTableFile(const QString &fileName);

// Replaces the field definitions of a closed dataset with the table's fields in the given form.
void defineFields(ClientDataSet &dataSet, const TableLayout &layout, TableLayout::Form form);
