/*
 * Gives the valuation code its access to the document window. Some calls are passed on to the
 * handlers of the bound valuation, others run a calculation on the document's tables and show the
 * outcome in summary trees, tooltips or a combo box. The binding and its handlers may be absent,
 * so they are tested before use and the call then does nothing. Choosing an OMI zone leads on to
 * recalculating the current property's values.
 */
#include "document/servizivalutazionefinestra.h"

#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "composition/frasi.h"
#include "composition/tabellecomposizione.h"
#include "document/finestraprincipale.h"
#include "document/tpraticaform.h"
#include "document/valutazionefinestra.h"
#include "store/elementipratica.h"
#include "store/operazionipratica.h"
#include "valuation/legamivalutazione.h"
#include "valuation/ricalcoloimmobili.h"
#include "valuation/riepilogovalori.h"
#include "valuation/tselezionezonaomiform.h"
#include "valuation/valorecatastale.h"
#include "valuation/valoreomi.h"
#include "valuation/valoriagricolimedi.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <cmath>

namespace {

// Runs a field handler of the bound valuation with the field of the table as its sender.
void campo(TPraticaForm &f, GestoreCampo MetodiCollegati::*gestore, ClientDataSet &tabella, const char *nome)
{
    // The pointer to member selects the handler, so one routine serves all the Field...Change
    // methods below. A missing binding, handler or field, or a closed table, ends the call
    // silently.
    LegamiValutazione *legami = f.valutazione().legami();
    if (!legami || !(legami->Metodi.*gestore) || !tabella.isActive())
        return;
    if (Field *c = tabella.findField(QString::fromLatin1(nome)))
        (legami->Metodi.*gestore)(*c);
}

ServiziZoneOMI serviziZone(TPraticaForm &f)
{
    ServiziZoneOMI s;
    s.cServizio = f.principale().configurazione().cServizioOMI;
    s.ApriPaginaWeb = NavigatorePaginaOMI();
    s.Conferma = [](const QString &cDomanda) { return ConfermaSiNo(cDomanda, MessageButton::Yes); };
    s.Informazione = [](const QString &cTesto) { MessaggioInformazione(cTesto); };
    return s;
}

// The current property's zone choice on the window's tables and services.
ContestoZonaOMI contestoZona(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    const Configurazione &c = f.principale().configurazione();
    return {d.ClientDataSetIMMOBILI, d.ClientDataSetVALORI, d.ambiente().ClientDataSetCOMUNIFORLOOKUP, c.cSystemPath,
        c.cCommonPath, serviziZone(f)};
}

// False also when the table is closed or has no row, so the summaries can be filled before the
// data is there.
bool valoriOMI(DocumentoPratica &d)
{
    ClientDataSet &dati = d.ClientDataSetDATI;
    return dati.isActive() && !dati.isEmpty() && dati.fieldByName(QStringLiteral("CALCOLAVALORIOMI")).asBoolean();
}

// Builds the item and, by recursion, its children, which the parent item then owns.
QTreeWidgetItem *nodo(const RigaRiepilogo &r)
{
    auto *n = new QTreeWidgetItem;
    n->setText(0, r.cDescrizione);
    // The property's id wins over the lot's: property 12 of lot 3 stores 12, while a row with
    // property id 0 stores 3.
    n->setData(0, Qt::UserRole, r.nIdImmobile != 0 ? r.nIdImmobile : r.nIdLotto);
    n->setData(0, Qt::UserRole + 1, r.nImmagine);
    for (int i = 0; i < kColonneRiepilogo; ++i) {
        // Column 0 holds the description, so value i goes to column i + 1.
        n->setText(i + 1, FormattaNumero(r.valori[i], 2));
        n->setTextAlignment(i + 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (const RigaRiepilogo &figlio : r.figli)
        n->addChild(nodo(figlio));
    return n;
}

// The summary rows in the tree, with the column sums as its last row, tall enough to show every row.
void riempiAlbero(QTreeWidget *albero, const QList<RigaRiepilogo> &righe)
{
    if (!albero)
        return;
    albero->clear();
    for (const RigaRiepilogo &r : righe)
        albero->addTopLevelItem(nodo(r));
    // The total is made as an ordinary summary row, so that nodo formats it like the others. It
    // has no ids and no children.
    RigaRiepilogo totale;
    totale.cDescrizione = QStringLiteral("Totale");
    totale.valori = TotaliRiepilogo(righe);
    QTreeWidgetItem *piede = nodo(totale);
    // Enabled but not selectable, so the total cannot be picked as if it were a lot or property.
    piede->setFlags(Qt::ItemIsEnabled);
    QFont grassetto = albero->font();
    grassetto.setBold(true);
    for (int i = 0; i < albero->columnCount(); ++i)
        piede->setFont(i, grassetto);
    albero->addTopLevelItem(piede);
    albero->expandAll();
    int nRighe = 0;
    // The iterator visits children and the total too: two lots with three properties each count 2
    // + 6 + 1 = 9 rows.
    for (QTreeWidgetItemIterator it(albero); *it; ++it)
        ++nRighe;
    // The view may give no usable row height, and then the font height plus 6 pixels stands in.
    const int nAltezzaRiga
        = albero->sizeHintForRow(0) > 0 ? albero->sizeHintForRow(0) : albero->fontMetrics().height() + 6;
    // Header, rows and both frame edges: 9 rows of 20 pixels ask for 180 plus the header and twice
    // the frame width.
    albero->setMinimumHeight(albero->header()->sizeHint().height() + nAltezzaRiga * nRighe + 2 * albero->frameWidth());
}

} // namespace

void ServiziValutazioneDellaFinestra::RicalcolaImmobili(int nIdImmobile, bool lSalva)
{
    // The handler takes its arguments in the opposite order: the save flag first, then the
    // property id.
    if (LegamiValutazione *legami = m_finestra.valutazione().legami(); legami && legami->Metodi.RicalcolaImmobili)
        legami->Metodi.RicalcolaImmobili(lSalva, nIdImmobile);
}

// The table passed in is not used: the switch acts on the events of the valuation as a whole.
void ServiziValutazioneDellaFinestra::SetEventiTabelle(ClientDataSet &, bool lAttiva)
{
    m_finestra.valutazione().SetEventiTabelle(lAttiva);
}

void ServiziValutazioneDellaFinestra::ClientDataSetMCAOnChange(Field *campo)
{
    LegamiValutazione *legami = m_finestra.valutazione().legami();
    if (legami && legami->Metodi.ClientDataSetMCAOnChange)
        legami->Metodi.ClientDataSetMCAOnChange(campo);
}

void ServiziValutazioneDellaFinestra::FieldVALORESTIMATOREDChange()
{
    // Runs the handler on the current property's field as though it had just changed, without
    // writing to the field.
    campo(m_finestra, &MetodiCollegati::FieldVALORESTIMATOREDChange, m_finestra.documento().ClientDataSetIMMOBILI,
        "VALORESTIMATORED");
}

void ServiziValutazioneDellaFinestra::FieldCA_TIPOVALOREAREAChange()
{
    campo(m_finestra, &MetodiCollegati::FieldCA_TIPOVALOREAREAChange, m_finestra.documento().ClientDataSetIMMOBILI,
        "CA_TIPOVALOREAREA");
}

void ServiziValutazioneDellaFinestra::FieldCA_TIPOCALCOLOOnChange()
{
    campo(m_finestra, &MetodiCollegati::FieldCA_TIPOCALCOLOOnChange, m_finestra.documento().ClientDataSetIMMOBILI,
        "CA_TIPOCALCOLO");
}

void ServiziValutazioneDellaFinestra::FieldCALVALORECATASTALEChange()
{
    // Unlike the three calls above, the sender comes from the current cadastral row, not from the
    // property.
    campo(m_finestra, &MetodiCollegati::FieldCALVALORECATASTALEChange,
        m_finestra.documento().ClientDataSetDATICATASTALI, "CALVALORECATASTALE");
}

// The leading "::" is needed: without it the name would find this member and the call would not
// reach the free function.
void ServiziValutazioneDellaFinestra::CalcolaValoreCatastaleTotale()
{
    ::CalcolaValoreCatastaleTotale(
        m_finestra.documento().ClientDataSetDATICATASTALI, m_finestra.documento().ClientDataSetIMMOBILI);
}

void ServiziValutazioneDellaFinestra::CalcolaValoreVAMTotale()
{
    DocumentoPratica &d = m_finestra.documento();
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    if (!immobili.isActive() || immobili.isEmpty() || !d.ClientDataSetSUPERFICI.isActive())
        return;
    QString cErrori;
    const double nTotale = CalcolaValoreVAM(d.ClientDataSetDATICATASTALI, d.ClientDataSetSUPERFICI,
        immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger(),
        immobili.fieldByName(QStringLiteral("USASUPREALI")).asBoolean(),
        immobili.fieldByName(QStringLiteral("VALORIVAMTESTO")).asString(), cErrori);
    // Set on every run, so a calculation that reports no errors also clears the tooltip left by an
    // earlier one.
    if (auto *etichetta = m_finestra.findChild<QWidget *>(Elementi::dxLayoutLabeledItemVALOREVAMTOT))
        etichetta->setToolTip(cErrori);
    // Writes only a real difference, so recalculating an unchanged total does not put the property
    // in edit. A stored 1500.00 against a computed 1500.00 is left alone; against 1500.01 it is
    // replaced.
    if (std::abs(immobili.fieldByName(QStringLiteral("VALOREVAMTOT")).asFloat() - nTotale) > 1e-9) {
        InModifica(immobili);
        immobili.fieldByName(QStringLiteral("VALOREVAMTOT")).setAsFloat(nTotale);
        immobili.post();
    }
}

void ServiziValutazioneDellaFinestra::AllineaSuperficiParticelle(bool lControlli)
{
    // Does nothing while the valuation has no recalculation object.
    if (RicalcoloImmobili *r = m_finestra.valutazione().ricalcolo())
        r->AllineaSuperficiParticelle(lControlli);
}

TotaliDelLotto ServiziValutazioneDellaFinestra::TotaliLotto(int nIdLotto)
{
    DocumentoPratica &d = m_finestra.documento();
    QStringList ordinati;
    // Filled before the tables are assembled, because the list of ordered properties is handed
    // over with them.
    ElencoImmobiliOrdinati(d.cArchivioPath, ordinati);
    TotaliDelLotto totali;
    ::TotaliLotto(TabelleDaDocumento(d, ordinati), nIdLotto, totali.valore, totali.oneri);
    return totali;
}

double ServiziValutazioneDellaFinestra::RiduzioneOccupazioneLotto(int nIdLotto, double nPercentuale)
{
    return ::RiduzioneOccupazioneLotto(m_finestra.documento().cArchivioPath, nIdLotto, nPercentuale);
}

void ServiziValutazioneDellaFinestra::PopolaRiepilogoLotto(int nIdLotto)
{
    DocumentoPratica &d = m_finestra.documento();
    riempiAlbero(m_finestra.findChild<QTreeWidget *>(Elementi::cxTreeListRIEPILOGOLOTTO),
        RiepilogoLotto(d.ClientDataSetIMMOBILI, nIdLotto, valoriOMI(d)));
    // After the tree is filled, the handler of the lot's value reduction is run too. It receives
    // the field of the current row of LOTTI, not of a row looked up by nIdLotto, so the table
    // should already stand on that lot.
    if (LegamiValutazione *legami = m_finestra.valutazione().legami();
        legami && legami->Metodi.FieldRIDUZIONEVALOREChange && d.ClientDataSetLOTTI.isActive())
        legami->Metodi.FieldRIDUZIONEVALOREChange(d.ClientDataSetLOTTI.fieldByName(QStringLiteral("RIDUZIONEVALORE")));
}

void ServiziValutazioneDellaFinestra::PopolaRiepilogoValori()
{
    DocumentoPratica &d = m_finestra.documento();
    riempiAlbero(m_finestra.findChild<QTreeWidget *>(Elementi::cxTreeListRIEPILOGO),
        RiepilogoValori(d.ClientDataSetIMMOBILI, d.ClientDataSetLOTTI, valoriOMI(d)));
}

void ServiziValutazioneDellaFinestra::CalcolaValoriOMIImmobile()
{
    DocumentoPratica &d = m_finestra.documento();
    // Needs a current property and an open cadastral table. On an early return
    // nIdImmobileValoriOMI keeps its former value.
    if (!d.ClientDataSetIMMOBILI.isActive() || d.ClientDataSetIMMOBILI.isEmpty()
        || !d.ClientDataSetDATICATASTALI.isActive())
        return;
    const Configurazione &c = m_finestra.principale().configurazione();
    TabelleOMI tabelle {d.ClientDataSetIMMOBILI, d.ClientDataSetDATICATASTALI, d.ClientDataSetVALORI, c.cSystemPath,
        c.cCommonPath, d.cArchivioPath};
    // The service below captures this by reference, so it must live until the calculation has
    // returned.
    ContestoZonaOMI zona = contestoZona(m_finestra);
    ServiziOMI servizi;
    // The same zone choice as in ApriZonaOMI, which passes false; here the calculation itself asks
    // for it when it needs the values.
    servizi.CaricaValoriSilenzioso = [&zona] { return ApriSelezioneZonaOMI(zona, true); };
    servizi.Conferma = [](const QString &cDomanda) { return ConfermaSiNo(cDomanda, MessageButton::Yes); };
    servizi.Anomalie = [this](const QString &cTesto) {
        if (auto *etichetta = m_finestra.findChild<QWidget *>(Elementi::dxLayoutLabeledItemOMI))
            etichetta->setToolTip(cTesto);
    };
    servizi.Stati = [this](const StatiOMI &stati) {
        if (auto *stato = m_finestra.findChild<QComboBox *>(Elementi::cxDBComboBoxOMISTATO)) {
            // Clearing and refilling the list also changes the text of an editable combo box, so
            // the text is saved first and put back last. A state that is not among the new items
            // is thus kept.
            const QString cTesto = stato->currentText();
            stato->clear();
            stato->addItems(stati.aStati);
            stato->setEditText(cTesto);
        }
    };
    ::CalcolaValoriOMIImmobile(tabelle, servizi);
    // Records which property the OMI values were last calculated for, once the calculation has
    // returned.
    m_finestra.nIdImmobileValoriOMI = int(d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger());
}

void ServiziValutazioneDellaFinestra::ApriZonaOMI()
{
    DocumentoPratica &d = m_finestra.documento();
    if (!d.ClientDataSetIMMOBILI.isActive() || d.ClientDataSetIMMOBILI.isEmpty())
        return;
    // Pending edits are posted first, so the zone choice starts from the stored row.
    PostSeInModifica(d.ClientDataSetIMMOBILI);
    ContestoZonaOMI zona = contestoZona(m_finestra);
    // Recalculates only when the choice reports success. The unqualified name is this class's
    // method, which prepares the tables and services before it calls the free function.
    if (ApriSelezioneZonaOMI(zona, false))
        CalcolaValoriOMIImmobile();
}
