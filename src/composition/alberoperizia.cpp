/*
 * Opens the report tree, replaces it with a template, and turns its rows into the numbered list of
 * entries that the report body prints. ApriAlberoPerizia sets the indexes and the filter that the
 * other functions work under, and ApplicaModelloPerizia ends by calling it on the new file. For
 * reading, OrdineVisualizzazionePerizia first flattens the tree into a list of ids, then
 * LeggiStrutturaPerizia fetches those nodes, sets the lot paragraphs apart and numbers the rest.
 */
#include "alberoperizia.h"

#include "common/testi.h"
#include "common/testirtf.h"
#include "frasicomuni.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace {

// Hides the nodes of type -1, the sworn record that is not in force. Code that has to find such a
// node must lift the filter first.
const QString kFiltroPerizia = QStringLiteral("TIPONODO>-1");

// The links and the sort keys of a row, copied out so that the tree can be sorted and walked
// without moving the dataset.
struct Nodo {
    qint64 nId;
    qint64 nPadre;
    qint64 nOrdine;
};

} // namespace

void ApriAlberoPerizia(ClientDataSet &perizia, const QString &cFile)
{
    perizia.close();
    // Each opening adds the layout's indexes again, so those of an earlier opening are cleared
    // first.
    perizia.clearIndexes();
    perizia.loadFromFile(cFile);
    const TableLayout &layout = layoutOf(DocTable::PERIZIA);
    for (const IndexLayout &indice : layout.indexes) {
        IndexOptions opzioni;
        opzioni.setFlag(IndexOption::Primary, indice.primary);
        opzioni.setFlag(IndexOption::Unique, indice.unique);
        perizia.addIndex(QString::fromLatin1(indice.name), QString::fromLatin1(indice.fields), opzioni);
    }
    perizia.setIndexName(QString::fromLatin1(layout.primaryIndex()->name));
    perizia.setLogChanges(false);
    perizia.setFilter(kFiltroPerizia);
    perizia.setFiltered(true);
}

void ApplicaModelloPerizia(ClientDataSet &perizia, const QString &cFileModello, const QString &cFileRelazione)
{
    // Read the template before anything is overwritten.
    {
        // The template's dataset lives only in this block, so it is gone before the file is
        // copied.
        ClientDataSet modello;
        try {
            modello.loadFromFile(cFileModello);
        } catch (const ValtorError &) {
            throw ValtorError(QStringLiteral("Il modello di relazione \"%1\" non è leggibile.")
                                  .arg(QFileInfo(cFileModello).completeBaseName()));
        }
        // A file can load well and still hold some other table, so the fields are looked up by
        // name. Their types are not checked, and CODARTICOLO is not required.
        for (const char *nome : {"IDUNICO", "PADRE", "ORDINE", "TIPONODO", "DESCRIZIONE", "TESTO", "DASTAMPARE"}) {
            if (!modello.findField(QString::fromLatin1(nome))) {
                throw ValtorError(QStringLiteral("Il file \"%1\" non è un modello di relazione di stima.")
                                      .arg(QFileInfo(cFileModello).fileName()));
            }
        }
    }
    const QString temporaneo = cFileRelazione + QStringLiteral(".nuovo");
    // QFile::copy does not overwrite, so a temporary file left by an interrupted run would make
    // the copy fail. Copying under another name keeps the current report in place until the copy
    // has succeeded.
    QFile::remove(temporaneo);
    if (!QFile::copy(cFileModello, temporaneo))
        throw ValtorError(QStringLiteral("Impossibile copiare il modello di relazione."));
    perizia.close();
    // QFile::rename does not replace an existing file, so the old report has to go before the new
    // one takes its name.
    QFile::remove(cFileRelazione);
    if (!QFile::rename(temporaneo, cFileRelazione)) {
        QFile::remove(temporaneo);
        throw ValtorError(QStringLiteral("Impossibile sostituire la relazione del documento."));
    }
    ApriAlberoPerizia(perizia, cFileRelazione);
}

void ApplicaRegolaVerbale(ClientDataSet &perizia, bool lGiurata)
{
    const bool filtrato = perizia.filtered();
    // Under the filter a record of type -1 could not be found, and it could never be put back in
    // force.
    perizia.setFiltered(false);
    const QString tipo = QStringLiteral("TIPONODO");
    // A record in force is looked for first; one of type -1 is taken only when there is none.
    if (perizia.locate(tipo, {int(nodoVerbale)}) || perizia.locate(tipo, {int(nodoVerbaleNonInVigore)})) {
        const int nuovo = lGiurata ? nodoVerbale : nodoVerbaleNonInVigore;
        // A record that already has the right type is not edited or posted.
        if (perizia.fieldByName(tipo).asInteger() != nuovo) {
            perizia.edit();
            perizia.fieldByName(tipo).setAsInteger(nuovo);
            perizia.post();
        }
    }
    perizia.setFiltered(filtrato);
}

std::vector<qint64> OrdineVisualizzazionePerizia(ClientDataSet &perizia)
{
    // Children grouped by their PADRE in a single pass. A node whose parent is hidden by the
    // filter ends up under a key that the walk never reaches, which leaves out the whole branch.
    QHash<qint64, std::vector<Nodo>> figli;
    {
        PosizioneGuard posizione(perizia);
        for (perizia.first(); !perizia.eof(); perizia.next()) {
            const Nodo nodo {perizia.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(),
                perizia.fieldByName(QStringLiteral("PADRE")).asLargeInt(),
                perizia.fieldByName(QStringLiteral("ORDINE")).asLargeInt()};
            figli[nodo.nPadre].push_back(nodo);
        }
    }
    for (auto &fratelli : figli) {
        // IDUNICO settles equal ORDINE values, so the order does not depend on how the rows were
        // read: ids 7 and 5 with the same ORDINE come out as 5, 7.
        std::sort(fratelli.begin(), fratelli.end(),
            [](const Nodo &a, const Nodo &b) { return std::tie(a.nOrdine, a.nId) < std::tie(b.nOrdine, b.nId); });
    }
    std::vector<qint64> ordine;
    QHash<qint64, bool> visti;
    // Depth first without recursion; a node met twice (a loop of PADRE links) is not followed again.
    std::vector<qint64> pila;
    const auto impila = [&](qint64 nPadre) {
        const auto it = figli.constFind(nPadre);
        if (it == figli.constEnd())
            return;
        // Pushed last to first, so that the first sibling is on top of the stack. With children 5
        // and 7, 5 is popped first, and its own children are then stacked above 7 and come out
        // before it.
        for (auto f = it->rbegin(); f != it->rend(); ++f)
            pila.push_back(f->nId);
    };
    impila(0);
    while (!pila.empty()) {
        const qint64 id = pila.back();
        pila.pop_back();
        if (visti.value(id))
            continue;
        visti.insert(id, true);
        ordine.push_back(id);
        impila(id);
    }
    return ordine;
}

// A new chapter restarts the paragraphs: after "1.2 " comes "2. ", then "2.1 ". A paragraph asked
// for before any chapter is numbered "0.1 ".
QString NumerazionePerizia::NuovoCapitolo(const QString &cTitolo)
{
    ++m_nCapitolo;
    m_nParagrafo = 0;
    return QString::number(m_nCapitolo) + QStringLiteral(". ") + cTitolo;
}

QString NumerazionePerizia::NuovoParagrafo(const QString &cTitolo)
{
    ++m_nParagrafo;
    return QString::number(m_nCapitolo) + u'.' + QString::number(m_nParagrafo) + u' ' + cTitolo;
}

StrutturaPerizia LeggiStrutturaPerizia(ClientDataSet &perizia, int nLotti)
{
    const std::vector<qint64> ordine = OrdineVisualizzazionePerizia(perizia);
    StrutturaPerizia struttura;
    struct Letto {
        qint64 nId;
        int nTipo;
        QString cTitolo;
        QString cTesto;
        QString cSemplice;
    };
    std::vector<Letto> nodi;
    {
        PosizioneGuard posizione(perizia);
        // Located by IDUNICO, as the tree view gives the ids.
        ClientDataSet cursore;
        cursore.cloneCursor(perizia);
        // The index by IDUNICO that findKey needs is set on the clone, so perizia keeps its own
        // current index.
        cursore.setIndexFieldNames(QStringLiteral("IDUNICO"));
        for (const qint64 id : ordine) {
            if (!cursore.findKey({id}))
                continue;
            if (cursore.fieldByName(QStringLiteral("PADRE")).asLargeInt() == 0
                || !cursore.fieldByName(QStringLiteral("DASTAMPARE")).asBoolean())
                continue;
            const QString testo = cursore.fieldByName(QStringLiteral("TESTO")).asString();
            nodi.push_back({id, cursore.fieldByName(QStringLiteral("TIPONODO")).asInteger(),
                cursore.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), testo,
                TogliACapoFinali(TestoDaRTF(testo))});
        }
    }

    // The lot paragraphs are gathered in a pass of their own, because the numbering below needs
    // their full number as soon as it meets the lots chapter, wherever they stand in the tree.
    for (const Letto &n : nodi) {
        if (n.nTipo == nodoParagrafo && n.cTesto.contains(u'~')) {
            struttura.aParagrafiLotto.push_back(
                {n.nId, n.cTitolo, n.cTesto, n.cTitolo == QLatin1String(kTitoloSchedeValutazioneLotto)});
        }
    }

    NumerazionePerizia numerazione;
    for (const Letto &n : nodi) {
        if (n.nTipo == nodoVerbale || n.nTipo == nodoVerbaleNonInVigore) {
            // The first sworn record in force gives the id and later ones are ignored. No sworn
            // record becomes an entry or takes a number.
            if (n.nTipo == nodoVerbale && struttura.nIdVerbale == 0)
                struttura.nIdVerbale = n.nId;
            continue;
        }
        // A node whose plain text holds "~" gets no entry and no number here, so the body
        // paragraphs around it are numbered as if it were absent.
        if (n.cSemplice.contains(u'~'))
            continue;
        VocePerizia voce;
        voce.nId = n.nId;
        voce.lCapitolo = n.nTipo == nodoCapitolo;
        voce.cTitolo = n.cTitolo;
        voce.cTesto = n.cTesto;
        voce.cTestoSemplice = n.cSemplice;
        // This call advances the counters, so it has to come before they are read into the entry.
        voce.cTitoloNumerato
            = voce.lCapitolo ? numerazione.NuovoCapitolo(n.cTitolo) : numerazione.NuovoParagrafo(n.cTitolo);
        voce.nCapitolo = numerazione.nCapitolo();
        voce.nParagrafo = voce.lCapitolo ? 0 : numerazione.nParagrafo();
        // A node has one sheet kind at most: when its text holds both markers, the descriptions
        // win.
        if (n.cSemplice.contains(QLatin1String("$SCHEDEDESCRIZIONIIMMOBILI$")))
            voce.scheda = SchedaPerizia::Descrizioni;
        else if (n.cSemplice.contains(QLatin1String("$SCHEDEVALUTAZIONIIMMOBILI$")))
            voce.scheda = SchedaPerizia::Valutazioni;
        voce.lDataEFirma = n.cSemplice.contains(QLatin1String("$DATAEFIRMA$"));
        if (voce.lCapitolo) {
            voce.lCapitoloLotti = TogliParagrafoFinaleRTF(n.cTesto).contains(u'^');
            voce.lCapitoloAllegati = n.cTesto.contains(QLatin1String("$ELENCOALLEGATI$"));
        }
        struttura.aVoci.push_back(voce);
        // The lots chapter goes on numbering with the lot paragraphs of every lot.
        if (voce.lCapitoloLotti) {
            // Keeps the counter in step with the lots chapter, which raises it once per lot and
            // lot paragraph. With 3 lots and 2 lot paragraphs, chapter 4 uses up 4.1 to 4.6 and
            // its next body paragraph is 4.7. The titles made here are thrown away.
            for (int i = 0; i < nLotti * int(struttura.aParagrafiLotto.size()); ++i)
                numerazione.NuovoParagrafo(QString());
        }
    }
    return struttura;
}
