/*
 * Builds the tree of lots, properties and sections from the LOTTI and IMMOBILI datasets, and edits
 * those datasets when a lot is appended or a property is moved or transformed. The tree is rebuilt
 * whole: rows that are needed are created first, then nodes are added lot by lot, and the result
 * tells the caller what to expand and focus. Lot nodes carry the lot's id, the nodes below them
 * the property's id. Several functions work on the current row of a dataset, so cursor positions
 * matter between calls.
 */
#include "document/alberopratica.h"

#include "common/messaggi.h"
#include "platform/dataset/clientdataset.h"
#include "store/metodologia.h"
#include "store/operazionipratica.h"
#include "store/righepratica.h"

namespace {

// The lot node above a node of any level.
QModelIndex lottoDi(const ModelloAlberoImmobili &albero, QModelIndex nodo)
{
    // Climbs parent by parent, so a property and a method node deep below it reach the same lot;
    // an invalid index comes back invalid.
    while (nodo.isValid() && albero.livello(nodo) > 0)
        nodo = nodo.parent();
    return nodo;
}

// Restores a dataset's filter settings on every exit path.
class FiltroTemporaneo {
public:
    FiltroTemporaneo(ClientDataSet &dataSet, const QString &filtro)
        : m_dataSet(dataSet)
        , m_filtro(dataSet.filter())
        , m_attivo(dataSet.filtered())
    {
        m_dataSet.setFilter(filtro);
        m_dataSet.setFiltered(true);
    }
    ~FiltroTemporaneo()
    {
        // Filtering is off while the old text is put back and the old state is set last, so a
        // dataset that held an inactive filter gets it back inactive.
        m_dataSet.setFiltered(false);
        m_dataSet.setFilter(m_filtro);
        m_dataSet.setFiltered(m_attivo);
    }
    FiltroTemporaneo(const FiltroTemporaneo &) = delete;
    FiltroTemporaneo &operator=(const FiltroTemporaneo &) = delete;

private:
    ClientDataSet &m_dataSet;
    QString m_filtro;
    bool m_attivo;
};

} // namespace

// The pairs are in the order of the nodes under a property. The two lists share kinds under
// different captions, as with NodoIpocatastale, so tell nodes apart by kind and not by text.
QList<QPair<int, QString>> SezioniImmobile(bool lEsecuzione)
{
    if (lEsecuzione) {
        return {
            {NodoSopralluoghi, QStringLiteral("Sopralluoghi e rilievi")},
            {NodoStatoPossesso, QStringLiteral("Stato di possesso")},
            {NodoFormalita, QStringLiteral("Formalità, vincoli ed oneri")},
            {NodoUrbanistica, QStringLiteral("Situazione edilizia ed urbanistica")},
            {NodoIpocatastale, QStringLiteral("Situazione catastale")},
            {NodoGiudizi, QStringLiteral("Giudizi di conformità")},
            {NodoSpese, QStringLiteral("Spese")},
            {NodoAtti, QStringLiteral("Atti di provenienza")},
            {NodoCertificazioni, QStringLiteral("Certificazioni esistenti")},
            {NodoAltraDocumentazione, QStringLiteral("Altra documentazione")},
            {NodoFotografie, QStringLiteral("Documentazione fotografica")},
        };
    }
    return {
        {NodoAtti, QStringLiteral("Atti di provenienza")},
        {NodoIpocatastale, QStringLiteral("Situazione ipo-catastale")},
        {NodoUrbanistica, QStringLiteral("Situazione urbanistica")},
        {NodoVincoli, QStringLiteral("Vincoli")},
        {NodoServitu, QStringLiteral("Servitù")},
        {NodoCertificazioni, QStringLiteral("Certificazioni")},
        {NodoSopralluoghi, QStringLiteral("Sopralluoghi e rilievi")},
        {NodoFotografie, QStringLiteral("Documentazione fotografica")},
        {NodoAltraDocumentazione, QStringLiteral("Altra documentazione")},
    };
}

QList<QPair<int, QString>> MetodiValutazione()
{
    return {
        {NodoConfrontoDiretto, QStringLiteral("Confronto diretto")},
        {NodoMCA, QStringLiteral("Market comparison approach")},
        {NodoCapitalizzazione, QStringLiteral("Capitalizzazione del reddito")},
        {NodoCostApproach, QStringLiteral("Cost approach")},
        {NodoStimaLibera, QStringLiteral("Stima libera")},
    };
}

// Gives 0 when no node is focused and the lots are closed or empty. Otherwise a lot's id comes
// back and the lots' cursor stays where the caller had it.
int IdLottoNodoFocalizzato(const ModelloAlberoImmobili &albero, const QModelIndex &focalizzato, ClientDataSet &lotti)
{
    // The focus may sit in another column, so column 0 is taken first. The climb is needed because
    // nodes below a lot carry a property's id.
    if (focalizzato.isValid())
        return albero.id(lottoDi(albero, focalizzato.siblingAtColumn(0)));
    // No focused node: the first lot in the lots' order, whatever its id.
    if (!lotti.isActive() || lotti.isEmpty())
        return 0;
    const Bookmark posizione = lotti.bookmark();
    lotti.first();
    const int id = lotti.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    lotti.gotoBookmark(posizione);
    return id;
}

QString CaptionNodoImmobile(int nPosizione, const ClientDataSet &immobili)
{
    return QString::number(nPosizione) + QStringLiteral(") ") + TestoUbicazione(immobili);
}

EsitoAlbero PopolaAlberoImmobili(ModelloAlberoImmobili &albero, TabelleAlbero tabelle, bool lEsecuzione,
    const QModelIndex &focalizzato, int nIDToExpand, bool lAppendiImmobile, int nTipo, bool lChiamanteAppendiLotto)
{
    ClientDataSet &lotti = tabelle.LOTTI;
    ClientDataSet &immobili = tabelle.IMMOBILI;
    int nLotto = 0;
    // A property is created on request or when the table is empty, but not when the caller has
    // just appended a lot.
    if ((lAppendiImmobile || immobili.isEmpty()) && !lChiamanteAppendiLotto) {
        if (lotti.isEmpty())
            AppendiLotto(lotti); // "Lotto 1"
        // Must come before pulisci(), since focalizzato points into the tree that is about to be
        // emptied.
        nLotto = IdLottoNodoFocalizzato(albero, focalizzato, lotti);
        ValoriDefaultImmobile(immobili, nLotto, nTipo == 0 ? 1 : nTipo);
        // The new property is the current row; if it was asked for and the caller named no other,
        // it is the one to expand and focus.
        if (lAppendiImmobile && nIDToExpand == 0)
            nIDToExpand = immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    }

    EsitoAlbero esito;
    albero.pulisci();
    // A lot just appended is the current one: its node is focused, so its page shows its own data.
    const int nLottoAppeso = lChiamanteAppendiLotto && !lotti.isEmpty()
        ? int(lotti.fieldByName(QStringLiteral("IDUNICO")).asInteger())
        : 0;
    {
        const Bookmark posizioneLotti = lotti.bookmark();
        for (lotti.first(); !lotti.eof(); lotti.next()) {
            const int idLotto = lotti.fieldByName(QStringLiteral("IDUNICO")).asInteger();
            // The guard lives for one turn of the loop, so the next lot and the last() at the end
            // find the dataset's own filter again.
            FiltroTemporaneo filtro(immobili, QStringLiteral("IDLOTTO=%1").arg(idLotto));
            immobili.first();
            const QModelIndex nodoLotto
                = albero.aggiungi({}, NodoLotto, lotti.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), idLotto);
            // With no property created, nLotto is 0 and each lot overwrites the one before: of
            // lots 3 and 7, in that order, 7 is expanded. Otherwise it is the lot that received
            // the property.
            if (nLotto == 0 || nLotto == idLotto)
                esito.espandiLotto = nodoLotto;
            if (idLotto == nLottoAppeso)
                esito.focalizza = nodoLotto;
            const int quanti = immobili.recordCount();
            for (int posizione = 1; !immobili.eof(); immobili.next(), ++posizione) {
                const int idImmobile = immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger();
                const int tipo
                    = immobili.fieldByName(QStringLiteral("TIPO")).asInteger() == 1 ? NodoFabbricato : NodoTerreno;
                const QModelIndex nodoImmobile = albero.aggiungi(
                    nodoLotto, tipo, CaptionNodoImmobile(posizione, immobili), idImmobile, idImmobile);
                albero.aggiungi(nodoImmobile, NodoSuperfici, QStringLiteral("Calcolo delle superfici"), idImmobile);
                const QModelIndex valori = albero.aggiungi(
                    nodoImmobile, NodoValori, QStringLiteral("Valori, coefficienti e stime"), idImmobile);
                for (const auto &[kind, caption] : MetodiValutazione())
                    albero.aggiungi(valori, kind, caption, idImmobile);
                for (const auto &[kind, caption] : SezioniImmobile(lEsecuzione))
                    albero.aggiungi(nodoImmobile, kind, caption, idImmobile);
                if (quanti == 1 || idImmobile == nIDToExpand)
                    esito.espandiTutto.append(nodoImmobile);
                if (idImmobile == nIDToExpand)
                    esito.focalizza = nodoImmobile;
            }
        }
        lotti.gotoBookmark(posizioneLotti);
    }
    // The properties are left on their last row, not on the one they had on entry.
    immobili.last();
    return esito;
}

// Sets visibility both ways, so it can run again when the methodology changes; nodes of other
// kinds keep theirs. It acts on nodes already in the tree, so it must follow a rebuild.
void HideNodesByTipologia(ModelloAlberoImmobili &albero, int nMetodologia)
{
    for (const QModelIndex &nodo : albero.tuttiINodi()) {
        switch (albero.tipo(nodo)) {
        case NodoConfrontoDiretto:
            albero.impostaVisibile(nodo, UsaMetodo(nMetodologia, MetodoConfrontoDiretto));
            break;
        case NodoMCA:
            albero.impostaVisibile(nodo, UsaMetodo(nMetodologia, MetodoMCA));
            break;
        case NodoCapitalizzazione:
            albero.impostaVisibile(nodo, UsaMetodo(nMetodologia, MetodoCapitalizzazione));
            break;
        case NodoCostApproach:
            albero.impostaVisibile(nodo, UsaMetodo(nMetodologia, MetodoCostApproach));
            break;
        case NodoStimaLibera:
            albero.impostaVisibile(nodo, UsaMetodo(nMetodologia, MetodoStimaLibera));
            break;
        default:
            break;
        }
    }
}

int AppendiLotto(ClientDataSet &lotti)
{
    const int numero = NumeroNuovoLotto(lotti);
    lotti.append();
    lotti.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Lotto %1").arg(numero));
    lotti.post();
    // The id is read once the row is posted, and a second edit copies it into ORDINE: lot 7 gets
    // ORDINE 7.
    const int id = lotti.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    lotti.edit();
    lotti.fieldByName(QStringLiteral("ORDINE")).setAsInteger(id);
    lotti.post();
    return id;
}

bool DropImmobileAccettato(
    const ModelloAlberoImmobili &albero, const QModelIndex &trascinato, const QModelIndex &bersaglio, int nSelezionati)
{
    if (nSelezionati != 1 || !trascinato.isValid() || !bersaglio.isValid())
        return false;
    if (albero.livello(trascinato) != 1 || albero.livello(bersaglio) != 0)
        return false;
    // A drop onto the lot that already holds the property is refused: from lot 3 onto 3 no, onto 7
    // yes.
    return albero.id(trascinato.parent()) != albero.id(bersaglio);
}

bool SpostaImmobileInLotto(ClientDataSet &immobili, int nIdImmobile, int nIdLotto)
{
    // The search is skipped when the row is already current. An id that is not found returns
    // before any edit.
    if (immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger() != nIdImmobile
        && !immobili.locate(QStringLiteral("IDUNICO"), {nIdImmobile}))
        return false;
    immobili.edit();
    immobili.fieldByName(QStringLiteral("IDLOTTO")).setAsInteger(nIdLotto);
    immobili.post();
    return true;
}

bool TrasformaImmobile(ClientDataSet &immobili, const QString &cArchivioPath)
{
    // TIPO 1 is a building and becomes 2; another value is taken as land and becomes 1. Read now,
    // because TIPO is overwritten before the later branches need the old type.
    const bool lFabbricato = immobili.fieldByName(QStringLiteral("TIPO")).asInteger() == 1;
    const QString domanda = lFabbricato
        ? QStringLiteral("Attenzione! Trasformando il fabbricato selezionato in un terreno verranno eliminati i "
                         "dati generali dell'immobile. Continuare?")
        : QStringLiteral("Attenzione! Trasformando il terreno selezionato in un fabbricato verranno eliminati i "
                         "dati generali dell'immobile. Continuare?");
    if (!ConfermaSiNo(domanda, MessageButton::No))
        return false;
    immobili.edit();
    immobili.fieldByName(QStringLiteral("TIPO")).setAsInteger(lFabbricato ? 2 : 1);
    if (!lFabbricato) {
        for (const char *campo : {"VALOREUNISINGOLAPARTICELLA", "NORMEPRGPUC"})
            immobili.fieldByName(QString::fromLatin1(campo)).clear();
    } else {
        for (const char *campo : {"PIANO", "SCALA", "INTERNO", "OMISEMESTRE", "OMICODICEZONA", "OMICODICEZONADESC",
                 "IMPIANTITECNOLOGICI", "FINITURE", "STATOCONSERVAZIONE"})
            immobili.fieldByName(QString::fromLatin1(campo)).clear();
        Field &stabile = immobili.fieldByName(QStringLiteral("IDSTABILE"));
        // The property is taken out of its IDSTABILE record first, because the call needs the
        // number that clear() erases. With 0 or less the call is skipped.
        if (stabile.asInteger() > 0) {
            RimuoviImmobileDaStabile(
                cArchivioPath, stabile.asInteger(), immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger());
        }
        stabile.clear();
    }
    immobili.post();
    return true;
}
