/*
 * Adds, removes and reorders nodes in report trees, which are flat tables whose rows name their
 * parent in PADRE and their place among siblings in ORDINE. An upgrade loads the tree, looks for
 * the sign that its change is already there (a node kind or an article number), edits the rows in
 * memory and saves the whole tree in a single write. Those that bring in new content take it from
 * the first row of a package and stop when there is none. Searches and scans share the dataset's
 * one cursor, so a value or bookmark needed later must be taken before the next search.
 */
#include "aggiornamentiperizia.h"

#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "common/letturecampi.h"
#include "platform/dataset/clientdataset.h"
#include "ricostruzionetabella.h"
#include "tablelayout.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Albero = std::unique_ptr<ClientDataSet>;

const QString cIDUNICO = QStringLiteral("IDUNICO");
const QString cPADRE = QStringLiteral("PADRE");
const QString cORDINE = QStringLiteral("ORDINE");
const QString cTIPONODO = QStringLiteral("TIPONODO");
const QString cDESCRIZIONE = QStringLiteral("DESCRIZIONE");
const QString cTESTO = QStringLiteral("TESTO");
const QString cDASTAMPARE = QStringLiteral("DASTAMPARE");
const QString cCODARTICOLO = QStringLiteral("CODARTICOLO");

const QString cNodoNomina = QStringLiteral("Nomina ed accertamenti richiesti al Consulente");
const QString cNodoQuesito = QStringLiteral("QUESITO PER IL CTU");
const QString cNodoLotti = QStringLiteral("VALUTAZIONE LOTTI");
const QString cNodoStatoPossesso = QStringLiteral("STATO DI POSSESSO DEL BENE");

// The IDUNICO of the root: chapters are the rows whose PADRE is 1.
constexpr qint64 nRadice = 1;
constexpr qint64 nNodoVerbale = 2;
// Counts as a sworn statement when one is looked for, so a tree with a hidden one gets no second
// node.
constexpr qint64 nNodoVerbaleNascosto = -1;
// Written into the assignment node as the mark that the court chapters have been revised.
constexpr qint64 nArticoloNomina = 3011;
constexpr qint64 nArticoloEsecuzione = 3015;

QString file(const QString &cCartella, const QString &cNome)
{
    return QDir(cCartella).filePath(cNome);
}

QString cartellaModelli(const Configurazione &configurazione)
{
    return file(configurazione.cSystemPath, QStringLiteral("PERIZIE"));
}

QString modelloEsecuzione(const Configurazione &configurazione)
{
    return file(cartellaModelli(configurazione), QStringLiteral("RELAZIONE ESECUZIONE.XML"));
}

QString alberoPratica(const QString &cCartella)
{
    return file(cCartella, QString::fromLatin1(FileRelazioneStandard));
}

void scriviAlbero(const ClientDataSet &albero, const QString &cFile)
{
    ScriviTabella(albero, cFile, PacketFormat::Xml);
}

// The package's first row, or none when the package is missing or empty.
Albero primoNodoPacchetto(const QString &cPacchetto)
{
    if (!EsisteFileSicuro(cPacchetto))
        return {};
    Albero pacchetto = CaricaTabella(cPacchetto);
    // The cursor stays on this row, so callers read its fields without positioning first.
    pacchetto->first();
    if (pacchetto->isEmpty())
        return {};
    return pacchetto;
}

// Goes to the first node in stored order that meets the test; false when there is none.
bool trovaNodo(ClientDataSet &albero, const std::function<bool(const ClientDataSet &)> &condizione)
{
    // Drops any index the caller had set, because the scan must follow stored order. On a match
    // the cursor stays on the node, where callers read or edit it; on false it has run past the
    // last row.
    albero.setIndexFieldNames(QString());
    for (albero.first(); !albero.eof(); albero.next()) {
        if (condizione(albero))
            return true;
    }
    return false;
}

bool trovaNodo(ClientDataSet &albero, const QString &cDescrizione)
{
    return trovaNodo(albero, [&](const ClientDataSet &nodo) {
        const Field &campo = nodo.fieldByName(cDESCRIZIONE);
        return !campo.isNull() && campo.asString() == cDescrizione;
    });
}

// A document from before the court tables has no such field: an ordinary one.
bool praticaEsecuzione(const QString &cCartella)
{
    Albero dati = CaricaTabella(file(cCartella, QStringLiteral("DATI.XML")));
    dati->first();
    const Field *campo = dati->findField(QStringLiteral("PRATICAESECUZIONEIMMOBILIARE"));
    // An empty table or a null flag also counts as an ordinary document.
    return !dati->isEmpty() && campo && !campo->isNull() && campo->asBoolean();
}

// The highest ORDINE among the children of a node; 0 when it has none.
qint64 ultimoOrdineFigli(ClientDataSet &albero, qint64 nPadre)
{
    // Starting from 0 lets callers add 1 in every case: children at 1, 2 and 5 give 5, so a new
    // one goes to 6, and the first child of a childless node goes to 1. The scan moves the cursor.
    qint64 nOrdine = 0;
    for (albero.first(); !albero.eof(); albero.next()) {
        if (InteroOZero(albero, cPADRE) == nPadre)
            nOrdine = std::max(nOrdine, InteroOZero(albero, cORDINE));
    }
    return nOrdine;
}

// ---------------------------------------------------------------- sworn statement

void aggiungiVerbale(const QString &cAlbero, ClientDataSet &pacchetto)
{
    Albero albero = CaricaTabella(cAlbero);
    // A statement of either kind anywhere in the tree ends the upgrade before anything is changed
    // or written, so repeated runs add no second one.
    for (albero->first(); !albero->eof(); albero->next()) {
        const qint64 nTipo = InteroOZero(*albero, cTIPONODO);
        if (nTipo == nNodoVerbale || nTipo == nNodoVerbaleNascosto)
            return;
    }
    // Last among the chapters, whatever order the chapters were given since.
    const qint64 nOrdine = ultimoOrdineFigli(*albero, nRadice) + 1;
    // IDUNICO is not set here; it is left to the auto-increment counter.
    albero->append();
    albero->fieldByName(cPADRE).setAsInteger(nRadice);
    albero->fieldByName(cORDINE).setAsInteger(nOrdine);
    albero->fieldByName(cTIPONODO).setAsInteger(nNodoVerbale);
    albero->fieldByName(cDESCRIZIONE).setValue(pacchetto.fieldByName(cDESCRIZIONE).value());
    albero->fieldByName(cTESTO).setValue(pacchetto.fieldByName(cTESTO).value());
    albero->fieldByName(cDASTAMPARE).setAsBoolean(true);
    albero->post();
    scriviAlbero(*albero, cAlbero);
}

// ---------------------------------------------------------------- court chapters

// Removes the nodes of the given kinds together with the nodes below them.
void eliminaNodi(ClientDataSet &albero, const QSet<qint64> &tipi)
{
    // Collects ids until a whole pass adds none, because a child may be stored before its parent.
    // With node 7 of a wanted kind, 9 under 7 and 8 under 9, stored as 8, 9, 7, the first pass
    // adds 9, the second 8, and the third ends the loop.
    QSet<qint64> eliminati;
    for (albero.first(); !albero.eof(); albero.next()) {
        if (tipi.contains(InteroOZero(albero, cTIPONODO)))
            eliminati.insert(InteroOZero(albero, cIDUNICO));
    }
    for (bool lAggiunti = !eliminati.isEmpty(); lAggiunti;) {
        lAggiunti = false;
        for (albero.first(); !albero.eof(); albero.next()) {
            const qint64 nId = InteroOZero(albero, cIDUNICO);
            if (!eliminati.contains(nId) && eliminati.contains(InteroOZero(albero, cPADRE))) {
                eliminati.insert(nId);
                lAggiunti = true;
            }
        }
    }
    // Rows are bookmarked first and removed afterwards, since removing during the scan would shift
    // the cursor under the loop.
    QList<Bookmark> righe;
    for (albero.first(); !albero.eof(); albero.next()) {
        if (eliminati.contains(InteroOZero(albero, cIDUNICO)))
            righe << albero.bookmark();
    }
    for (const Bookmark &riga : std::as_const(righe)) {
        albero.gotoBookmark(riga);
        albero.remove();
    }
}

void revisionaCapitoliEsecuzione(
    const QString &cAlbero, const ClientDataSet *pacchetto, const QSet<qint64> &tipiVerbale)
{
    Albero albero = CaricaTabella(cAlbero);
    // The search leaves the cursor on the assignment node, so the second test reads that node's
    // article. A tree without the node, or with the mark already on it, is left unwritten.
    if (!trovaNodo(*albero, cNodoNomina) || InteroOZero(*albero, cCODARTICOLO) == nArticoloNomina)
        return;
    albero->edit();
    // Without a package the node keeps its present text and only receives the mark.
    if (pacchetto)
        albero->fieldByName(cTESTO).setValue(pacchetto->fieldByName(cTESTO).value());
    // The mark reaches the file in the same write as the removal and the swap below, so a marked
    // tree has been through all of them.
    albero->fieldByName(cCODARTICOLO).setAsInteger(nArticoloNomina);
    albero->post();

    eliminaNodi(*albero, tipiVerbale);

    if (trovaNodo(*albero, cNodoQuesito)) {
        // The next search moves the cursor away from the question, so its bookmark and order are
        // taken now.
        const Bookmark quesito = albero->bookmark();
        const qint64 nOrdineQuesito = InteroOZero(*albero, cORDINE);
        if (trovaNodo(*albero, cNodoLotti) && InteroOZero(*albero, cORDINE) < nOrdineQuesito) {
            // The two chapters exchange places and the others keep theirs: lots at 3 and question
            // at 5 become question at 3 and lots at 5. A question already ahead of the lots is not
            // touched.
            const qint64 nOrdineLotti = InteroOZero(*albero, cORDINE);
            albero->edit();
            albero->fieldByName(cORDINE).setAsInteger(nOrdineQuesito);
            albero->post();
            albero->gotoBookmark(quesito);
            albero->edit();
            albero->fieldByName(cORDINE).setAsInteger(nOrdineLotti);
            albero->post();
        }
    }
    scriviAlbero(*albero, cAlbero);
}

// ---------------------------------------------------------------- court-execution package

// Makes the ids unique: the auto-increment counter is moved past every id in use, and each node that repeats
// the id of a node before it, or has none, gets a new one. True when a node was given a new id.
bool rendiIdUnivoci(ClientDataSet &albero)
{
    // Probe nodes move a counter that lags behind the ids in use past the highest one.
    qint64 nIdMassimo = 0;
    for (albero.first(); !albero.eof(); albero.next())
        nIdMassimo = std::max(nIdMassimo, InteroOZero(albero, cIDUNICO));
    // With the counter at 5 and 8 as the highest id, probes are added until the counter reads 9.
    // Each is removed at once, so none stays in the tree.
    while (albero.autoIncValue() <= nIdMassimo) {
        albero.append();
        albero.fieldByName(cPADRE).setAsInteger(1000);
        albero.post();
        albero.remove();
    }

    bool lCambiati = false;
    // Sorting by id puts equal ids next to each other, so comparing with the previous row finds
    // every repeat.
    albero.setIndexFieldNames(cIDUNICO);
    for (bool lRipeti = true; lRipeti;) {
        lRipeti = false;
        bool lPrimo = true;
        qint64 nPrecedente = 0;
        for (albero.first(); !albero.eof(); albero.next()) {
            const qint64 nId = InteroOZero(albero, cIDUNICO);
            if (nId <= 0 || (!lPrimo && nId == nPrecedente)) {
                albero.edit();
                // PADRE is not changed in any row, so children stay attached to the node that
                // keeps the old id.
                albero.fieldByName(cIDUNICO).setAsInteger(albero.autoIncValue());
                albero.post();
                lCambiati = lRipeti = true;
                // Posting a new id moves the row within the index being scanned, so the scan
                // starts again from the first row.
                break;
            }
            lPrimo = false;
            nPrecedente = nId;
        }
    }
    // Back to stored order, which the index had replaced.
    albero.setIndexFieldNames(QString());
    return lCambiati;
}

// Appends the package's node in front of the possession chapter of the lots, or last under the lots chapter
// when the tree has no such node. False when the tree has neither.
bool inserisciNodoEsecuzione(ClientDataSet &albero, ClientDataSet &pacchetto)
{
    qint64 nPadre = 0;
    qint64 nOrdine = 0;
    if (trovaNodo(albero, cNodoStatoPossesso)) {
        nPadre = InteroOZero(albero, cPADRE);
        nOrdine = InteroOZero(albero, cORDINE);
        // Room among the anchor's siblings: the anchor and those after it move one place on.
        QList<Bookmark> spostati;
        for (albero.first(); !albero.eof(); albero.next()) {
            // The anchor is included, so its old place becomes free: siblings at 1, 2, 3 with the
            // anchor at 2 become 1, 3, 4, and the new node takes 2.
            if (InteroOZero(albero, cPADRE) == nPadre && InteroOZero(albero, cORDINE) >= nOrdine)
                spostati << albero.bookmark();
        }
        for (const Bookmark &b : std::as_const(spostati)) {
            albero.gotoBookmark(b);
            albero.edit();
            albero.fieldByName(cORDINE).setAsInteger(InteroOZero(albero, cORDINE) + 1);
            albero.post();
        }
    } else if (trovaNodo(albero, cNodoLotti)) {
        nPadre = InteroOZero(albero, cIDUNICO);
        nOrdine = ultimoOrdineFigli(albero, nPadre) + 1;
    } else {
        return false;
    }
    // The copied row is still open here, so the package's own PADRE and ORDINE are replaced by the
    // place found in this tree before the post.
    CopiaCampiRecord(pacchetto, albero, true, false);
    albero.fieldByName(cPADRE).setAsInteger(nPadre);
    albero.fieldByName(cORDINE).setAsInteger(nOrdine);
    albero.post();
    return true;
}

} // namespace

void AggiornaPraticaVerbale(const QString &cCartella, const Configurazione &configurazione)
{
    Albero pacchetto
        = primoNodoPacchetto(file(configurazione.cSystemPath, QString::fromLatin1(FileAggiornamentoVerbale)));
    // A court-execution report has no sworn statement, as its templates have none.
    if (pacchetto && !praticaEsecuzione(cCartella))
        aggiungiVerbale(alberoPratica(cCartella), *pacchetto);
}

void AggiornaModelliVerbale(const Configurazione &configurazione)
{
    Albero pacchetto
        = primoNodoPacchetto(file(configurazione.cSystemPath, QString::fromLatin1(FileAggiornamentoVerbale)));
    if (!pacchetto)
        return;
    QStringList modelli;
    // The pattern lets through files of every kind and possibly directory entries, which the loop
    // filters out.
    CercaFile(cartellaModelli(configurazione), QStringLiteral("*.*"), modelli, false);
    modelli.sort();
    for (const QString &cModello : std::as_const(modelli)) {
        const QString cNome = QFileInfo(cModello).fileName();
        if (cNome == u"." || cNome == u".." || !EsisteFileSicuro(cModello)
            || cModello.toUpper().contains(u"ESECUZIONE"))
            continue;
        aggiungiVerbale(cModello, *pacchetto);
    }
}

void AggiornaPraticaEsecuzione301A(const QString &cCartella)
{
    // No package is passed, so the text in the document is kept; hidden statements are removed
    // along with the shown ones.
    if (praticaEsecuzione(cCartella))
        revisionaCapitoliEsecuzione(alberoPratica(cCartella), nullptr, {nNodoVerbale, nNodoVerbaleNascosto});
}

void AggiornaModelloEsecuzione301A(const Configurazione &configurazione)
{
    Albero pacchetto
        = primoNodoPacchetto(file(configurazione.cSystemPath, QString::fromLatin1(FileAggiornamentoNomina)));
    // Only shown statements are removed from the template; a hidden one stays.
    if (pacchetto)
        revisionaCapitoliEsecuzione(modelloEsecuzione(configurazione), pacchetto.get(), {nNodoVerbale});
}

void AggiornaModelloEsecuzione(const QString &cCartella, const Configurazione &configurazione)
{
    Albero pacchetto
        = primoNodoPacchetto(file(configurazione.cSystemPath, QString::fromLatin1(FileAggiornamentoEsecuzione)));
    if (!pacchetto)
        return;
    QString cAlbero;
    // The system folder stands for the template. Both paths are made absolute and cleaned, so a
    // trailing slash or a "." part does not make the same folder look different.
    if (QDir::cleanPath(QFileInfo(cCartella).absoluteFilePath())
        == QDir::cleanPath(QFileInfo(configurazione.cSystemPath).absoluteFilePath())) {
        cAlbero = modelloEsecuzione(configurazione);
    } else {
        if (!praticaEsecuzione(cCartella))
            return;
        cAlbero = alberoPratica(cCartella);
    }
    Albero albero = CaricaTabella(cAlbero);
    // An execution node anywhere in the tree means the merge was done; the function then leaves
    // before ids are checked.
    if (trovaNodo(
            *albero, [](const ClientDataSet &nodo) { return InteroOZero(nodo, cCODARTICOLO) == nArticoloEsecuzione; }))
        return;
    // Runs before the insertion, which uses the lots chapter's id as parent and needs a counter
    // beyond the ids in use. In the condition below the insertion must stay on the left of the
    // "or": on the right, a tree with mended ids would skip it.
    const bool lIdCambiati = rendiIdUnivoci(*albero);
    // A tree without the lots chapter gets no node; it is written only when its ids were mended.
    if (inserisciNodoEsecuzione(*albero, *pacchetto) || lIdCambiati)
        scriviAlbero(*albero, cAlbero);
}
