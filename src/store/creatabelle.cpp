/*
 * Builds the tables a new document starts with, from the field layouts that layoutOf returns.
 * Creators taking a dataset go through createTable, which either opens the caller's dataset empty
 * or hands over to writeTable; the folder-only ones call writeTable directly. writeTable fills a
 * local dataset with at most one default row and saves it under the layout's file name. Two
 * further functions copy reference files out of the system folder, whose names are matched without
 * regard to case. CreaTabelleDocumento runs the steps in a fixed order, and an exception in one of
 * them leaves the files already written in place.
 */
#include "creatabelle.h"

#include "common/configurazione.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "store/metodologia.h"
#include "tablelayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

using DefaultRow = std::function<void(ClientDataSet &)>;

// An existing file or folder of dir named in any case (system folders may come from another platform);
// the exact path when none exists.
QString existingPath(const QString &dir, const QString &name)
{
    // The exact spelling wins, so the folder is listed just when that name is absent.
    const QString exact = QDir(dir).filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    // A missing folder lists as empty, and the exact path then goes back to the caller, whose own
    // open or file test deals with it. When several entries differ only in case, the first one
    // listed is taken.
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(dir).filePath(entry);
    }
    return exact;
}

// Builds the table in a local dataset, so nothing reaches the disk until the fields and the
// default row are complete; an exception in defaultRow leaves no new file behind.
void writeTable(DocTable table, const QString &folder, const DefaultRow &defaultRow = {})
{
    const TableLayout &layout = layoutOf(table);
    // A QDir made from an empty string means the current directory, so without this test the table
    // would land wherever the program happens to run.
    if (folder.isEmpty())
        throw ValtorError(QStringLiteral("Manca la cartella in cui creare la tabella %1.").arg(layout.name));
    ClientDataSet dataSet;
    // The fields have to be defined first, because createDataSet opens the dataset on those
    // definitions.
    defineFields(dataSet, layout, TableLayout::Form::Created);
    dataSet.createDataSet();
    // Without a callback the file holds the table's structure and no rows.
    if (defaultRow) {
        dataSet.append();
        defaultRow(dataSet);
        dataSet.post();
    }
    dataSet.saveToFile(QDir(folder).filePath(QString::fromLatin1(layout.fileName)), PacketFormat::XmlUtf8);
}

// Chooses between memory and file by the dataset pointer. A given dataset stays without rows,
// since defaultRow is used for the file form alone; a null dataset needs a folder, because
// writeTable throws on an empty one.
void createTable(DocTable table, ClientDataSet *dataSet, const QString &folder, const DefaultRow &defaultRow = {})
{
    if (!dataSet) {
        writeTable(table, folder, defaultRow);
        return;
    }
    // The clipboard form is the one made without a folder.
    dataSet->close();
    // With a dataset the folder is just a switch between the two sets of fields; no file is
    // written to it.
    defineFields(
        *dataSet, layoutOf(table), folder.isEmpty() ? TableLayout::Form::Clipboard : TableLayout::Form::Created);
    dataSet->createDataSet();
}

// Copies a plain file when the target does not exist yet. A source that is missing or is a folder
// is passed over silently, so a system folder without the file does not stop the creation of a
// document.
void copyIfMissing(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target) || !QFileInfo(source).isFile())
        return;
    // QFile::copy also refuses to overwrite, and its result is dropped, so after the call the
    // target may still be absent.
    QFile::copy(source, target);
}

} // namespace

// The lambda is the default row of the file form; a caller that passes a dataset gets the table
// empty, without these values.
void CreaTabellaDati(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::DATI, dataSet, folder, [](ClientDataSet &d) {
        d.fieldByName("TIPOSTIMA").setAsInteger(3);
        // METODOLOGIA is tested bit by bit when the document is saved, and METODOLOGIASTIMA below
        // describes in words the method chosen here, so the two must change together.
        d.fieldByName("METODOLOGIA").setAsInteger(MetodoMCA);
        d.fieldByName("METODOLOGIASTIMA")
            .setAsString(QStringLiteral(
                "La valutazione dei cespiti è stata effettuata tramite il Market Comparison Approach (MCA), "
                "procedimento che prevede la comparazione dell'immobile da stimare con altri immobili di cui si "
                "hanno dati certi."));
        d.fieldByName("DIVIETOTRATTAMENTODATI").setAsBoolean(true);
        d.fieldByName("CONFORMEUNI11612").setAsBoolean(true);
        d.fieldByName("CONFORMEUNI11612DESC")
            .setAsString(QStringLiteral("La presente relazione di stima risulta essere conforme alla norma UNI "
                                        "11612:2015 (stima del valore di mercato degli immobili)."));
    });
}

// From here to LOTTI the creators pass no default row, so a new document begins with these tables
// empty.
void CreaTabellaSoggetti(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::SOGGETTI, dataSet, folder);
}

void CreaTabellaImmobili(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::IMMOBILI, dataSet, folder);
}

void CreaTabellaDatiCatastali(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::DATICATASTALI, dataSet, folder);
}

void CreaTabellaIpocatastale(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::IPOCATASTALE, dataSet, folder);
}

void CreaTabellaUrbanistica(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::URBANISTICA, dataSet, folder);
}

void CreaTabellaAtti(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::ATTI, dataSet, folder);
}

void CreaTabellaCertificazioni(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::CERTIFICAZIONI, dataSet, folder);
}

void CreaTabellaAltro(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::ALTRO, dataSet, folder);
}

void CreaTabellaServitu(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::SERVITU, dataSet, folder);
}

void CreaTabellaSopralluoghi(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::SOPRALLUOGHI, dataSet, folder);
}

void CreaTabellaDocFoto(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::DOCFOTO, dataSet, folder);
}

void CreaTabellaVincoli(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::VINCOLI, dataSet, folder);
}

void CreaTabellaCostApproach(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::COSTAPPROACH, dataSet, folder);
}

void CreaTabellaSalElenco(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::SALELENCO, dataSet, folder);
}

void CreaTabellaSalVoci(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::SALVOCI, dataSet, folder);
}

void CreaTabellaStatoPossesso(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::STATOPOSSESSO, dataSet, folder);
}

void CreaTabellaFormalita(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::FORMALITA, dataSet, folder);
}

void CreaTabellaGiudiziConformita(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::GIUDIZICONFORMITA, dataSet, folder);
}

void CreaTabellaSpese(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::SPESE, dataSet, folder);
}

void CreaTabellaLotti(ClientDataSet *dataSet, const QString &folder)
{
    createTable(DocTable::LOTTI, dataSet, folder);
}

// Creators without a dataset parameter have no in-memory form, so an empty folder makes them
// throw.
void CreaTabellaSuperfici(const QString &folder)
{
    writeTable(DocTable::SUPERFICI, folder);
}

void CreaTabellaCoefficienti(const QString &folder)
{
    writeTable(DocTable::COEFFICIENTI, folder);
}

void CreaTabellaValoriMedi(const QString &folder)
{
    writeTable(DocTable::VALORIMEDI, folder);
}

// The archive is loaded before writeTable starts, so a failed load leaves no PROFESSIONISTA file.
void CreaTabellaProfessionista(const QString &folder, const Configurazione &configurazione)
{
    ClientDataSet archivio;
    archivio.loadFromFile(existingPath(configurazione.cSystemPath, QStringLiteral("PROFESSIONISTI.CDS")));
    archivio.addIndex(QStringLiteral("COGNOMENOME"), QStringLiteral("COGNOME-RAGSOC;NOME;IDUNICO"));
    archivio.setIndexName(QStringLiteral("COGNOMENOME"));
    archivio.first();
    // Capturing archivio by reference works because writeTable calls the lambda before it returns.
    // The values are read from the archive's current record, the one first() moved to.
    writeTable(DocTable::PROFESSIONISTA, folder, [&archivio](ClientDataSet &d) {
        // Only an archive of exactly one record settles who the professional is; with 0 or with 2
        // and more the row gets the two defaults below.
        if (archivio.recordCount() == 1) {
            // The loop goes over the document's fields and looks each up by name in the archive: a
            // field the archive lacks stays unset, and an extra archive field is ignored.
            for (int i = 0; i < d.fieldCount(); ++i) {
                Field &target = d.field(i);
                // The archive's id is not carried over into the document's row.
                if (target.name().compare(u"IDUNICO", Qt::CaseInsensitive) == 0)
                    continue;
                if (const Field *source = archivio.findField(target.name()))
                    target.setValue(source->value());
            }
        } else {
            d.fieldByName("CALCCODICE").setAsBoolean(true);
            d.fieldByName("SESSO").setAsString(QStringLiteral("MASCHILE"));
        }
    });
}

void CreaTabellaAggiustamentiSaggi(const QString &folder)
{
    writeTable(DocTable::AGGIUSTAMENTISAGGI, folder);
}

void CreaTabellaSpeseSaggi(const QString &folder)
{
    writeTable(DocTable::SPESESAGGI, folder);
}

void CreaTabellaStabili(const QString &folder)
{
    writeTable(DocTable::STABILI, folder);
}

void CreaTabellaImpostazioniStampa(const QString &folder, bool lCalibriInstallato)
{
    // The lambda has a capture and so cannot turn into a function pointer and then into bool,
    // which is what leads this call to the other overload. A plain function name passed here would
    // convert to bool and pick this one, so wrap it in FontInstallato first.
    CreaTabellaImpostazioniStampa(folder, [lCalibriInstallato](const QString &) { return lCalibriInstallato; });
}

void CreaTabellaImpostazioniStampa(const QString &folder, const FontInstallato &fontInstallato)
{
    // An empty std::function counts as not installed; calling it would throw
    // std::bad_function_call.
    const bool lCalibriInstallato = fontInstallato && fontInstallato(QStringLiteral("Calibri"));
    writeTable(DocTable::IMPOSTAZIONISTAMPA, folder, [lCalibriInstallato](ClientDataSet &d) {
        d.fieldByName("VALORESTIMATOROUNDED").setAsBoolean(true);
        d.fieldByName("ROUNDMETODO").setAsString(QStringLiteral("100"));
        d.fieldByName("SCHEDEALLBORDERS").setAsBoolean(false);
        d.fieldByName("RELAZIONEALLBORDERS").setAsBoolean(false);
        d.fieldByName("STAMPAFIRMAVALUTAZIONE").setAsBoolean(false);
        d.fieldByName("SHADECAPITOLI").setAsBoolean(true);
        d.fieldByName("STAMPANUMEROPAGINE").setAsBoolean(true);
        d.fieldByName("FONTNAME").setAsString(lCalibriInstallato ? QStringLiteral("Calibri") : QStringLiteral("Arial"));
        // The words between dollar signs are stored as they stand; nothing here replaces them.
        d.fieldByName("TITOLO1").setAsString(QStringLiteral("$TIPOSTIMA$"));
        d.fieldByName("SOTTOTITOLO1")
            .setAsString(QStringLiteral("del più probabile valore di mercato $IMMOBILEUBICATO$$TESTOACAPO$"
                                        "$COMUNIIMMOBILI$"));
        d.fieldByName("TITOLO2").setAsString(QStringLiteral("$COMMITTENTI$"));
        d.fieldByName("TITOLO3").setAsString(QStringLiteral("$NOMICOMMITTENTI$"));
        d.fieldByName("DETTAGLIODOCFOTO").setAsBoolean(true);
        d.fieldByName("STAMPAFIRMAALLEGATI").setAsBoolean(true);
        d.fieldByName("STAMPADIVERGENZA").setAsBoolean(true);
        d.fieldByName("STAMPADATICONPRIVACY").setAsBoolean(false);
    });
}

void CreaTabellaMCA(const QString &folder)
{
    writeTable(DocTable::MCA, folder);
}

void CreaTabellaAdeguamenti(const QString &folder)
{
    writeTable(DocTable::ADEGUAMENTI, folder);
}

void CreaTabellaMiglioramenti(const QString &folder)
{
    writeTable(DocTable::MIGLIORAMENTI, folder);
}

void CreaTabellaOneriRegolarizzazione(const QString &folder)
{
    writeTable(DocTable::ONERIREGOLARIZZAZIONE, folder);
}

void CopiaRelazioneStandard(const QString &folder, int nRelazione, const Configurazione &configurazione)
{
    if (nRelazione != 1)
        return;
    // existingPath ignores case in the last part of a path only, so the folder is resolved first
    // and then the file inside it.
    const QString perizie = existingPath(configurazione.cSystemPath, QStringLiteral("PERIZIE"));
    copyIfMissing(existingPath(perizie, QString::fromLatin1(FileRelazioneStandard)),
        QDir(folder).filePath(QString::fromLatin1(FileRelazioneStandard)));
}

void CopiaValoriCaratteristiche(const QString &folder, const Configurazione &configurazione)
{
    copyIfMissing(existingPath(configurazione.cSystemPath, QString::fromLatin1(FileValoriCaratteristiche)),
        QDir(folder).filePath(QString::fromLatin1(FileValoriCaratteristiche)));
}

// The null dataset passed to the two-form creators selects their file form, so the folder must not
// be empty.
void CreaTabelleDocumento(
    const QString &folder, int nRelazione, const Configurazione &configurazione, const FontInstallato &fontInstallato)
{
    CreaTabellaDati(nullptr, folder);
    CreaTabellaSoggetti(nullptr, folder);
    CreaTabellaImmobili(nullptr, folder);
    CreaTabellaDatiCatastali(nullptr, folder);
    CreaTabellaIpocatastale(nullptr, folder);
    CreaTabellaUrbanistica(nullptr, folder);
    CreaTabellaAtti(nullptr, folder);
    CreaTabellaCertificazioni(nullptr, folder);
    CreaTabellaServitu(nullptr, folder);
    CreaTabellaAltro(nullptr, folder);
    CreaTabellaSopralluoghi(nullptr, folder);
    CreaTabellaSuperfici(folder);
    CreaTabellaCoefficienti(folder);
    CreaTabellaDocFoto(nullptr, folder);
    CreaTabellaVincoli(nullptr, folder);
    CreaTabellaValoriMedi(folder);
    // When this step throws, the folder holds the tables from DATI to VALORIMEDI and none of the
    // later ones, so it cannot be used as a complete document.
    CreaTabellaProfessionista(folder, configurazione);
    CreaTabellaAggiustamentiSaggi(folder);
    CreaTabellaStabili(folder);
    CreaTabellaImpostazioniStampa(folder, fontInstallato);
    CopiaRelazioneStandard(folder, nRelazione, configurazione);
    CreaTabellaMCA(folder);
    CreaTabellaAdeguamenti(folder);
    CreaTabellaMiglioramenti(folder);
    CopiaValoriCaratteristiche(folder, configurazione);
    CreaTabellaSpeseSaggi(folder);
    CreaTabellaCostApproach(nullptr, folder);
    CreaTabellaSalElenco(nullptr, folder);
    CreaTabellaSalVoci(nullptr, folder);
    CreaTabellaStatoPossesso(nullptr, folder);
    CreaTabellaFormalita(nullptr, folder);
    CreaTabellaGiudiziConformita(nullptr, folder);
    CreaTabellaOneriRegolarizzazione(folder);
    CreaTabellaSpese(nullptr, folder);
    CreaTabellaLotti(nullptr, folder);
}
