/*
 * Brings the system folder's tables, base texts and report templates up to the current layout, in
 * steps made to be repeated. Table steps load a file, describe the wanted change to a rebuild
 * object and write the file back only if the layout differs. The other steps recognise earlier
 * work by what they find, such as a file name still in use or a marker row. Several steps rewrite
 * the same file one after the other, so each must load it afresh.
 */
#include "aggiornamentisistema.h"

#include "aggiornamentiperizia.h"
#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "ricostruzionetabella.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

namespace {

using Tabella = std::unique_ptr<ClientDataSet>;

const QString fPROFESSIONISTI = QStringLiteral("PROFESSIONISTI.CDS");
const QString fINTESTAZIONE = QStringLiteral("INTESTAZIONE.CDS");
const QString fOPZIONI = QStringLiteral("OPZIONI.CDS");
const QString fCOEFFICIENTIFABBRICATI = QStringLiteral("COEFFICIENTIFABBRICATI.CDS");
const QString fCOEFFICIENTITERRENI = QStringLiteral("COEFFICIENTITERRENI.CDS");
const QString fCOMUNI = QStringLiteral("COMUNI.CDS");

const QString cTestoConformita = QStringLiteral("Attestazione di conformità.rtf");
const QString cTestoConformitaCatastale = QStringLiteral("Attestazione di conformità catastale.rtf");
const QString cTestoConformitaPersonale = QStringLiteral("Attestazione di conformità catastale (personale).rtf");

// All of these must be present before the first row of an update is applied.
const QStringList cCampiAggiornamentoComuni = {QStringLiteral("CODICE"), QStringLiteral("COMUNE"),
    QStringLiteral("PROVINCIA"), QStringLiteral("CAP"), QStringLiteral("SOPPRESSO"), QStringLiteral("OPERAZIONE")};

QString file(const QString &cCartella, const QString &cNome)
{
    return QDir(cCartella).filePath(cNome);
}

// Decides what a rebuild does with the auto-increment fields of the table.
enum class Numerazione {
    Mantenuta, // every row keeps its id
    DaCapo, // the rows are numbered 1, 2, 3 ... in stored order
};

// Rebuilds a system table when the definition changes its layout.
void ricostruisci(const QString &cFile, Numerazione numerazione,
    const std::function<void(RicostruzioneTabella &, const ClientDataSet &vecchia)> &definisci)
{
    Tabella tabella = CaricaTabella(cFile);
    RicostruzioneTabella ricostruzione(*tabella);
    definisci(ricostruzione, *tabella);
    // An unchanged layout ends here with the file untouched, which is the usual case once a step
    // has been applied.
    if (!ricostruzione.cambiaLayout())
        return;
    if (numerazione == Numerazione::DaCapo) {
        // The counter is shared because the callback is stored and called later, once per row,
        // while the table is rebuilt. Rows with ids 4, 9 and 12 come out as 1, 2 and 3; a table
        // without auto-increment fields is not affected.
        auto nId = std::make_shared<qint64>(0);
        ricostruzione.perRiga([nId](ClientDataSet &nuova, ClientDataSet &) {
            ++*nId;
            for (int i = 0; i < nuova.fieldCount(); ++i) {
                if (nuova.field(i).dataType() == ftAutoInc)
                    nuova.field(i).setAsInteger(*nId);
            }
        });
    }
    ScriviTabella(*ricostruzione.esegui(), cFile, PacketFormat::Binary);
}

void aggiungiCampo(const QString &cFile, Numerazione numerazione, const QString &cCampo, FieldType tipo,
    int nDimensione = 0, const QVariant &valore = {})
{
    // Capturing by reference is enough, as the definition is called before ricostruisci returns.
    ricostruisci(cFile, numerazione,
        [&](RicostruzioneTabella &r, const ClientDataSet &) { r.aggiungi(cCampo, tipo, nDimensione, valore); });
}

QString testoCampo(const ClientDataSet &tabella, const QString &cCampo)
{
    // Null and empty text become the same, so callers need a single test.
    const Field &campo = tabella.fieldByName(cCampo);
    return campo.isNull() ? QString() : campo.asString();
}

} // namespace

void AggiornaTabelleSistema(const Configurazione &configurazione)
{
    // No error is caught here: a step that throws ends the run, and those after it wait for the
    // next call.
    AggiornaProfessionistiFirma(configurazione);
    AggiornaIntestazioneAltro(configurazione);
    AggiornaOpzioniTipoWP(configurazione);
    AggiornaCoefficientiSelezione(configurazione);
    AggiornaPECeTestiBase(configurazione);
    AggiornaModelliVerbale(configurazione);
    AggiornaComuni(configurazione);
    AggiornaModelloEsecuzione301A(configurazione);
    // Passing the system folder as the document folder selects the template. It is loaded after
    // the step above has saved it, so both changes end up in the file.
    AggiornaModelloEsecuzione(configurazione.cSystemPath, configurazione);
}

void AggiornaProfessionistiFirma(const Configurazione &configurazione)
{
    aggiungiCampo(
        file(configurazione.cSystemPath, fPROFESSIONISTI), Numerazione::DaCapo, QStringLiteral("FIRMA"), ftGraphic);
}

void AggiornaIntestazioneAltro(const Configurazione &configurazione)
{
    ricostruisci(file(configurazione.cSystemPath, fINTESTAZIONE), Numerazione::DaCapo,
        [](RicostruzioneTabella &r, const ClientDataSet &vecchia) {
            const QString cAltro = QStringLiteral("ALTRO");
            // Only a width of exactly 50 is widened. After the rebuild the field measures 100, so
            // the next run finds nothing to do, and a table without the field is left alone.
            if (const Field *altro = vecchia.findField(cAltro); altro && altro->size() == 50)
                r.allarga(cAltro, 100);
        });
}

void AggiornaOpzioniTipoWP(const Configurazione &configurazione)
{
    // The field is one character wide, just enough for the value "2" given with it.
    aggiungiCampo(file(configurazione.cSystemPath, fOPZIONI), Numerazione::Mantenuta, QStringLiteral("TIPOWP"),
        ftWideString, 1, QStringLiteral("2"));
}

void AggiornaCoefficientiSelezione(const Configurazione &configurazione)
{
    for (const QString &cArchivio : {fCOEFFICIENTIFABBRICATI, fCOEFFICIENTITERRENI}) {
        aggiungiCampo(file(configurazione.cSystemPath, cArchivio), Numerazione::Mantenuta, QStringLiteral("SELEZIONE"),
            ftInteger);
    }
}

void AggiornaPECeTestiBase(const Configurazione &configurazione)
{
    // PROFESSIONISTI also gets FIRMA in an earlier step; each step adds its own field, so a table
    // that has just one of them still receives the other.
    for (const QString &cTabella : {fPROFESSIONISTI, fINTESTAZIONE}) {
        aggiungiCampo(
            file(configurazione.cSystemPath, cTabella), Numerazione::DaCapo, QStringLiteral("PEC"), ftWideString, 100);
    }

    const QDir testi(configurazione.cTestiPath);
    // The general text under its old name is the sign that the renaming is still due; once it has
    // been renamed, later runs stop here. The empty path is tested as well, because QDir would
    // take it for the current directory.
    if (configurazione.cTestiPath.isEmpty() || !EsisteFileSicuro(testi.filePath(cTestoConformita)))
        return;
    // The old cadastral text becomes the personal one, the old general text the cadastral one; a name already
    // taken leaves the file as it is.
    if (EsisteFileSicuro(testi.filePath(cTestoConformitaCatastale)))
        QFile::rename(testi.filePath(cTestoConformitaCatastale), testi.filePath(cTestoConformitaPersonale));
    // Must come second: the cadastral name is free only after the rename above, and QFile::rename
    // does not overwrite an existing file.
    QFile::rename(testi.filePath(cTestoConformita), testi.filePath(cTestoConformitaCatastale));
}

void AggiornaComuni(const Configurazione &configurazione)
{
    const QString cAggiornamento = file(configurazione.cSystemPath, QString::fromLatin1(FileAggiornamentoComuni));
    if (!EsisteFileSicuro(cAggiornamento))
        return;
    const QString cComuni = file(configurazione.cSystemPath, fCOMUNI);
    Tabella comuni = CaricaTabella(cComuni);
    comuni->setIndexFieldNames(QStringLiteral("COMUNE"));
    // The marker is a row of the table itself. No code here writes it separately, so it has to
    // arrive among the rows of the update.
    if (!comuni->locate(QStringLiteral("COMUNE"), {QString::fromLatin1(cComuneAggiornamento)})) {
        // If the merge throws, neither the write nor the deletion below is reached: the table on
        // disk stays as it was and the update file remains.
        UnisciAggiornamentoComuni(*comuni, cAggiornamento);
        // Folds the logged changes into the data, so the saved table carries no change log.
        comuni->mergeChangeLog();
        ScriviTabella(*comuni, cComuni, PacketFormat::Binary);
    }
    // Applied now or at an earlier start whose deletion failed: the marker keeps it from a second run.
    QFile::remove(cAggiornamento);
}

void UnisciAggiornamentoComuni(ClientDataSet &comuni, const QString &cFile)
{
    if (!EsisteFileSicuro(cFile))
        return;
    try {
        Tabella aggiornamento = CaricaTabella(cFile);
        for (const QString &cCampo : cCampiAggiornamentoComuni) {
            // Checked before the loop, so a file lacking a field is refused with no row applied.
            if (!aggiornamento->findField(cCampo))
                throw ValtorError(QStringLiteral("manca il campo %1").arg(cCampo));
        }
        const QString cCodice = QStringLiteral("CODICE");
        for (aggiornamento->first(); !aggiornamento->eof(); aggiornamento->next()) {
            // Only "A" adds a row; any other value, null included, is treated as a change to an
            // existing one. Rows are applied in stored order, so a later row can change one added
            // earlier.
            if (testoCampo(*aggiornamento, QStringLiteral("OPERAZIONE")) == u"A") {
                CopiaCampiRecord(*aggiornamento, comuni, true, true);
                continue;
            }
            // A change for a code the table does not have is skipped without an error.
            if (!comuni.locate(cCodice, {aggiornamento->fieldByName(cCodice).value()}))
                continue;
            comuni.edit();
            for (const QString &cCampo :
                {QStringLiteral("COMUNE"), QStringLiteral("PROVINCIA"), QStringLiteral("CAP")}) {
                // An empty value means no change: a row that fills only CAP replaces CAP and
                // leaves COMUNE and PROVINCIA as they are.
                const QString cValore = testoCampo(*aggiornamento, cCampo);
                if (!cValore.isEmpty())
                    comuni.fieldByName(cCampo).setAsString(cValore);
            }
            // Copied even when null, unlike the three fields above, so an update can also clear
            // it.
            comuni.fieldByName(QStringLiteral("SOPPRESSO"))
                .setValue(aggiornamento->fieldByName(QStringLiteral("SOPPRESSO")).value());
            comuni.post();
        }
    } catch (const ValtorError &errore) {
        // A row left half edited by the failure is dropped. Rows already posted stay in the
        // caller's dataset, so after this error the caller must not save it.
        if (comuni.state() == DataSetState::Edit || comuni.state() == DataSetState::Insert)
            comuni.cancel();
        throw ValtorError(QStringLiteral("Il file di aggiornamento dei comuni \"%1\" è danneggiato e non è stato "
                                         "applicato: %2")
                              .arg(QDir::toNativeSeparators(cFile), errore.message()));
    }
}
