/*
 * Ties the document window to the valuation calculations. Lega binds the document's tables to a
 * set of callbacks and must run first: until then the other methods find their helper objects
 * empty and mostly return without acting. After that a field change reaches a callback, which
 * recalculates from the tables and shows the result through the window's named elements. The
 * object also hands itself to the calculation code as its way back to the window, for captions,
 * visibility, layout updates, saving and freezing.
 */
#include "document/valutazionefinestra.h"

#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/selezioneimmobili.h"
#include "document/finestraprincipale.h"
#include "document/grigliacomparabili.h"
#include "document/paginepratica.h"
#include "document/tpraticaform.h"
#include "platform/dbui/datasource.h"
#include "platform/ui/valtorapplication.h"
#include "store/elementipratica.h"
#include "valuation/catenavalutazione.h"
#include "valuation/finestravalutazione.h"
#include "valuation/legamivalutazione.h"
#include "valuation/ricalcoloimmobili.h"
#include "valuation/riepilogovalori.h"
#include "valuation/superficicoefficienti.h"
#include "valuation/superficisecondarie.h"
#include "valuation/tcoefficientiform.h"
#include "valuation/testimca.h"
#include "valuation/tsalform.h"
#include "valuation/ttabellacoeffdiffform.h"
#include "valuation/twizardsaggioform.h"
#include "valuation/twizardsuperficiaccessorieform.h"
#include "valuation/valorecatastale.h"

#include <QDoubleSpinBox>
#include <QLineEdit>

// Only keeps the reference to the window; nothing is bound until Lega is called.
ValutazioneFinestra::ValutazioneFinestra(TPraticaForm &finestra)
    : m_finestra(finestra)
{
}

// The connections have the window as their context object, so Qt would not drop them when this
// object goes, although their handlers capture it.
ValutazioneFinestra::~ValutazioneFinestra()
{
    // The window's data sources outlive this object by a little: they must not reach it any more.
    for (const QMetaObject::Connection &c : std::as_const(m_testi))
        QObject::disconnect(c);
}

// Can be called again: the earlier helpers and connections are discarded and rebuilt on the
// document's tables.
void ValutazioneFinestra::Lega()
{
    DocumentoPratica &d = m_finestra.documento();
    // The recalculation goes first because it was built on the chain owned by m_legami.
    m_ricalcolo.reset();
    m_legami.reset();
    // Kept as a member because the MCA callback and the accessory-surface wizard use it long after
    // Lega has returned.
    m_tabelleMCA = std::make_unique<TabelleMCA>(TabelleMCA {d.ClientDataSetMCA, d.ClientDataSetIMMOBILI,
        d.ClientDataSetDATI, d.ClientDataSetSUPERFICI, &d.ClientDataSetVALORICARATTERISTICHE});
    const TabelleValutazione tabelle {d.ClientDataSetIMMOBILI, d.ClientDataSetDATI, d.ClientDataSetSUPERFICI,
        d.ClientDataSetCOEFFICIENTI, &d.ClientDataSetLOTTI, &d.ClientDataSetDATICATASTALI, &d.ClientDataSetMCA,
        d.cArchivioPath, &d.nOrdineSuperfici, &d.nOrdineCoefficienti};
    m_legami = std::make_unique<LegamiValutazione>(tabelle, *this);
    // m_stato is shared by the MCA recalculation and the estimated-value text below, so both work
    // on the same state.
    m_legami->Metodi.ClientDataSetMCAOnChange
        = [this](Field *campo) { ClientDataSetMCAOnChange(*m_tabelleMCA, m_stato, *this, campo); };
    // Ignores the field it is given and derives the text and its warning from the tables.
    // AggiornaTestiCalcolo calls this same callback, so both routes show the same result.
    m_legami->Metodi.FieldVALORESTIMATOTOTChange = [this](Field &) {
        DocumentoPratica &doc = m_finestra.documento();
        const TestoValoreStimato testo = TestoValoreStimatoTotale(
            doc.ClientDataSetIMMOBILI, doc.ClientDataSetDATI, &doc.ClientDataSetMCA, m_stato);
        ImpostaDidascalia(ElementiValutazione::TestoValoreStimato, testo.cTesto);
        ImpostaVisibile(ElementiValutazione::AvvisoValoreStimato, testo.lAvviso);
    };
    // Captures the table set by value, since the local variable ends with Lega while the callback
    // lives on.
    m_legami->Metodi.CalcolaSAL = [tabelle](bool lMostra) { return CalcolaSAL(tabelle, lMostra); };
    // The cadastral value: computed (and its editor read-only) while the row's switch is on.
    m_legami->Metodi.FieldCALVALORECATASTALEChange = [this](Field &campo) {
        // A null switch counts as off, which leaves the value to the user and the editor writable.
        const bool lAutomatico = !campo.isNull() && campo.asBoolean();
        if (auto *editor = m_finestra.findChild<QLineEdit *>(Elementi::cxDBTextEditVALORECATASTALE))
            editor->setReadOnly(lAutomatico);
        ClientDataSet &catasto = m_finestra.documento().ClientDataSetDATICATASTALI;
        const QString cSistema = m_finestra.principale().configurazione().cSystemPath;
        // Calculated only while the switch is on, so turning it off keeps the last value as a
        // starting point for typing. The missing-age warning is refreshed in both cases.
        if (lAutomatico)
            CalcolaValoreCatastaleRiga(cSistema, QString::fromLatin1(kCampiValoreCatastale), catasto);
        AggiornaAvvisoEtaMancante(m_finestra);
    };
    // The id passed to the first two routines is ignored: the window's valuation services take no
    // argument.
    RoutineRiferimento routine;
    routine.CalcolaValoriOMIImmobile = [this](qint64) { m_finestra.serviziValutazione().CalcolaValoriOMIImmobile(); };
    routine.CalcolaValoreVAMTotale = [this](qint64) { m_finestra.serviziValutazione().CalcolaValoreVAMTotale(); };
    routine.CalcolaValoreCatastaleTotale = [this] { m_finestra.serviziValutazione().CalcolaValoreCatastaleTotale(); };
    // Needs the chain of m_legami, so it can only be built after it. The two callbacks that follow
    // look up m_ricalcolo when they run.
    m_ricalcolo = std::make_unique<RicalcoloImmobili>(tabelle, *this, m_legami->Catena(), std::move(routine));
    m_legami->Metodi.RicalcolaImmobili
        = [this](bool lSalva, qint64 nIdImmobile) { m_ricalcolo->RicalcolaImmobili(lSalva, nIdImmobile); };
    m_legami->Metodi.CalcolaValoreParticelleTerreno
        = [this](bool lSalva, bool lCatena) { m_ricalcolo->CalcolaValoreParticelleTerreno(lSalva, lCatena); };
    // A changed reduction affects the whole lot, so the lot's values are worked out again.
    m_legami->Metodi.FieldRIDUZIONEVALOREChange = [this](Field &) { valoriLotto(); };
    // Filling this optional is also the sign, tested by RicercaSaggio and ApriLista, that the
    // tables are bound.
    m_tabelle.emplace(tabelle);
    m_legami->Metodi.ApriCoefficienti = [this] {
        DocumentoPratica &doc = m_finestra.documento();
        if (!m_tabelle || !doc.ClientDataSetIMMOBILI.isActive() || doc.ClientDataSetIMMOBILI.isEmpty())
            return;
        // The coefficients form gets its actions as callbacks, so the archive and the global
        // coefficient go through the same methods the window uses.
        TCoefficientiForm::Servizi servizi;
        servizi.ApriArchivio = [this](bool lMultipla) { ApriArchivioCoefficienti(lMultipla); };
        servizi.CalcolaCoeffGlobale = [this] { CalcolaCoeffGlobale(); };
        servizi.SelezionaImmobile = [&doc] {
            return SelezionaImmobile(doc.ClientDataSetIMMOBILI, doc.ClientDataSetLOTTI, false, TestiImmobile {});
        };
        ApriCoefficienti(
            *m_tabelle, doc.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), servizi);
    };
    // Comes after the callbacks are assigned, so that table events find their handlers in place.
    m_legami->LegaTabelle();

    // Without this a second call of Lega would leave the old connections alive and refresh the
    // texts twice for one change.
    for (const QMetaObject::Connection &c : std::as_const(m_testi))
        QObject::disconnect(c);
    m_testi.clear();
    DataSource *immobili = m_finestra.dataSource(QStringLiteral("IMMOBILI"));
    // With no data source the table events stay bound, but the two calculation texts are not
    // followed.
    if (!immobili)
        return;
    // The property fields that trigger a refresh of the texts. A field newly used in those texts
    // has to be added here, or its change will not show until the row changes.
    static const QStringList ingressi {QStringLiteral("VALORESTIMATOTOT"), QStringLiteral("VALORESTIMATOUNI"),
        QStringLiteral("VALOREMEDIOTOT"), QStringLiteral("VALOREMEDIOUNI"), QStringLiteral("COEFFGLOBALE"),
        QStringLiteral("SUPCOMM"), QStringLiteral("IMPORTOADEGUAMENTI"), QStringLiteral("IMPORTOMIGLIORAMENTI"),
        QStringLiteral("QUOTASTIMATADIVENDO"), QStringLiteral("QUOTASTIMATADIVORE"),
        QStringLiteral("VALOREUNISINGOLAPARTICELLA")};
    const auto aggiorna = [this] { runReporting([this] { AggiornaTestiCalcolo(); }); };
    // Filters by name: a change of SUPCOMM refreshes the texts, one of TIPO does not.
    m_testi << QObject::connect(immobili, &DataSource::fieldChanged, &m_finestra, [aggiorna](Field *campo) {
        if (campo && ingressi.contains(campo->name()))
            aggiorna();
    });
    // Moving to another row or resetting the table changes the property shown without a field
    // change, so these refresh with no filter.
    for (auto segnale : {&DataSource::currentChanged, &DataSource::reset})
        m_testi << QObject::connect(immobili, segnale, &m_finestra, aggiorna);
    m_testi << QObject::connect(immobili, &DataSource::rowRemoved, &m_finestra, aggiorna);
    // Fills the texts for the row that is already current, without waiting for a signal.
    AggiornaTestiCalcolo();
}

// False means there was no property to work on. Leaving the search without a new rate still
// returns true.
bool ValutazioneFinestra::RicercaSaggio()
{
    ClientDataSet &immobili = m_finestra.documento().ClientDataSetIMMOBILI;
    if (!m_tabelle || !immobili.isActive() || immobili.isEmpty())
        return false;
    // Stores pending edits first, so that the search works on what the user sees.
    PostSeInModifica(immobili);
    Field &saggio = immobili.fieldByName(QStringLiteral("SAGGIOCAPITALIZZAZIONE"));
    double nSaggio = saggio.asFloat();
    const qint64 nIdImmobile = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    // The order of the conditions matters: locate returns to the starting property before saggio,
    // which reads the current row, is compared. An unchanged rate opens no edit, so the row is not
    // modified for nothing.
    if (RicercaSaggioCapitalizzazione(*m_tabelle, nIdImmobile, nSaggio)
        && immobili.locate(QStringLiteral("IDUNICO"), {nIdImmobile}) && nSaggio != saggio.asFloat()) {
        InModifica(immobili);
        saggio.setAsFloat(nSaggio);
        immobili.post();
    }
    return true;
}

// The three lists share the same preparation: pending edits are posted and the property is then
// passed on by its id.
void ValutazioneFinestra::ApriLista(TipoListaImmobile tipo)
{
    ClientDataSet &immobili = m_finestra.documento().ClientDataSetIMMOBILI;
    if (!m_tabelle || !immobili.isActive() || immobili.isEmpty())
        return;
    PostSeInModifica(immobili);
    const qint64 nIdImmobile = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    switch (tipo) {
    case TipoListaImmobile::ValoriMedi:
        CalcolaValoriMedi(*m_tabelle, nIdImmobile);
        break;
    case TipoListaImmobile::Adeguamenti:
        ApriAdeguamenti(*m_tabelle, nIdImmobile);
        break;
    case TipoListaImmobile::Miglioramenti:
        ApriMiglioramenti(*m_tabelle, nIdImmobile);
        break;
    }
}

// Does nothing until Lega has created the bindings.
void ValutazioneFinestra::CalcolaCoeffGlobale()
{
    if (m_legami)
        m_legami->Superfici().CalcolaCoeffGlobale();
}

void ValutazioneFinestra::ApriArchivioCoefficienti(bool lMultipla)
{
    DocumentoPratica &doc = m_finestra.documento();
    ClientDataSet &immobili = doc.ClientDataSetIMMOBILI;
    if (!m_legami || !immobili.isActive() || immobili.isEmpty())
        return;
    // TIPO 1 opens the buildings archive; any other value opens the land one.
    const bool lFabbricato = immobili.fieldByName(QStringLiteral("TIPO")).asInteger() == 1;
    // The callback recalculates the global coefficient, since picking from the archive can alter
    // the coefficients table handed over here.
    ApriTabellaCoeffDiff(m_finestra.principale().configurazione().cSystemPath,
        lFabbricato ? QStringLiteral("COEFFICIENTIFABBRICATI.CDS") : QStringLiteral("COEFFICIENTITERRENI.CDS"),
        &doc.ClientDataSetCOEFFICIENTI, lMultipla, [this] { m_legami->Superfici().CalcolaCoeffGlobale(); });
}

// Refreshes the estimated-value and average-value texts for the current property.
void ValutazioneFinestra::AggiornaTestiCalcolo()
{
    DocumentoPratica &doc = m_finestra.documento();
    ClientDataSet &immobili = doc.ClientDataSetIMMOBILI;
    if (!m_legami || !immobili.isActive() || immobili.isEmpty() || !doc.ClientDataSetDATI.isActive()) {
        // With no property to describe both captions are emptied, so the text of an earlier row
        // does not linger.
        ImpostaDidascalia(ElementiValutazione::TestoValoreStimato, QString());
        ImpostaDidascalia(ElementiValutazione::TestoValoreMedio, QString());
        return;
    }
    // Calls the handler directly, as if the field had changed, without writing to the table.
    m_legami->Metodi.FieldVALORESTIMATOTOTChange(immobili.fieldByName(QStringLiteral("VALORESTIMATOTOT")));
    ImpostaDidascalia(ElementiValutazione::TestoValoreMedio, TestoCalcoloValoreMedio(immobili));
}

void ValutazioneFinestra::ImpostaDidascalia(const QString &cElemento, const QString &cTesto)
{
    m_finestra.elementi()[cElemento].setCaption(cTesto);
}

void ValutazioneFinestra::ImpostaVisibile(const QString &cElemento, bool lVisibile)
{
    m_finestra.elementi()[cElemento].setVisibile(lVisibile);
}

// Opens a layout update on the estimate values panel; it must be matched by
// FineAggiornamentoLayout, which names the same panel.
void ValutazioneFinestra::InizioAggiornamentoLayout()
{
    m_finestra.elementi().iniziaAggiornamento(Elementi::dxLayoutControlVALORIESTIME);
}

void ValutazioneFinestra::FineAggiornamentoLayout()
{
    m_finestra.elementi().terminaAggiornamento(Elementi::dxLayoutControlVALORIESTIME);
}

// An element with no widget in the window is skipped silently.
void ValutazioneFinestra::ImpostaSolaLettura(const QString &cElemento, bool lSolaLettura)
{
    QWidget *editor = m_finestra.findChild<QWidget *>(cElemento);
    if (editor == nullptr)
        return;
    // A line edit stays legible when read-only and also leaves the tab order. Other editors have
    // no common read-only switch, so they are disabled.
    if (auto *riga = qobject_cast<QLineEdit *>(editor)) {
        riga->setReadOnly(lSolaLettura);
        riga->setFocusPolicy(lSolaLettura ? Qt::NoFocus : Qt::StrongFocus);
    } else {
        editor->setEnabled(!lSolaLettura);
    }
}

// An empty optional means that no node has the focus, which keeps that case apart from any real
// id.
std::optional<qint64> ValutazioneFinestra::IdImmobileNodoFocalizzato() const
{
    const QModelIndex nodo = m_finestra.nodoFocalizzato();
    if (!nodo.isValid())
        return std::nullopt;
    return m_finestra.albero().id(nodo);
}

void ValutazioneFinestra::SalvaTutto()
{
    m_finestra.SalvaTutto();
}

// Passes the same argument as ScongelaTutto; the two calls form a pair and should change together.
void ValutazioneFinestra::CongelaTutto()
{
    m_finestra.CongelaTutto(false);
}

void ValutazioneFinestra::ScongelaTutto()
{
    m_finestra.ScongelaTutto(false);
}

void ValutazioneFinestra::RiattivaNodoFocalizzato()
{
    m_finestra.RiattivaNodoFocalizzato();
}

// Works on the current lot row: adds up its properties, applies costs and reductions, and writes
// the outcome back to the same row.
void ValutazioneFinestra::valoriLotto()
{
    DocumentoPratica &doc = m_finestra.documento();
    ClientDataSet &lotti = doc.ClientDataSetLOTTI;
    if (!m_legami || !lotti.isActive() || lotti.isEmpty())
        return;
    auto numero = [&lotti](const char *nome) { return lotti.fieldByName(QLatin1String(nome)).asFloat(); };
    const qint64 nIdLotto = lotti.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    // The lot total is the sum of its properties' rounded totals.
    const double nTotale = TotaliRiepilogo(RiepilogoLotto(doc.ClientDataSetIMMOBILI, nIdLotto, false))[6];
    // Either editor may be absent. A missing regularisation editor counts as 0, and a missing
    // occupation editor just is not updated.
    auto *regolarizzazione = m_finestra.findChild<QDoubleSpinBox *>(Elementi::cxSpinEditONERIREGOLARIZZAZIONE);
    auto *occupazione = m_finestra.findChild<QDoubleSpinBox *>(Elementi::cxSpinEditRIDUZIONESTATOOCCUPAZIONE);
    double nOccupazione = 0;
    // With a total of 0 the occupation reduction stays 0 and its editor keeps what it shows.
    if (nTotale > 0) {
        nOccupazione = m_finestra.serviziValutazione().RiduzioneOccupazioneLotto(
            int(nIdLotto), numero("PERCRIDUZIONEOCCUPAZIONE"));
        if (occupazione)
            occupazione->setValue(nOccupazione);
    }
    // The regularisation costs come from the editor on screen, while the percentages and the other
    // costs come from the lot row.
    const ValoriLotto valori = CalcolaValoriLotto(nTotale, regolarizzazione ? regolarizzazione->value() : 0,
        nOccupazione, numero("PERCRIDUZIONEVALORE"), numero("ONERINOTARILI"), numero("CANCELLAZIONETRASCRIZIONI"),
        lotti.fieldByName(QStringLiteral("APPLICAOFFERTAMINIMA")).asBoolean());
    ScriviValoriLotto(lotti, m_legami->Legami(), valori);
}

// Switches the events of the MCA table only, and does nothing before Lega.
void ValutazioneFinestra::SetEventiTabelle(bool lAttiva)
{
    if (m_legami)
        m_legami->SetEventiTabelle(m_finestra.documento().ClientDataSetMCA, lAttiva);
}

// The layout passed in is not used: the rows are rebuilt from the tables every time.
void ValutazioneFinestra::AggiornaGrigliaMCA(const LayoutGrigliaMCA &)
{
    auto *griglia = m_finestra.findChild<GrigliaComparabili *>(Elementi::cxDBVerticalGridMCA);
    DocumentoPratica &d = m_finestra.documento();
    if (!griglia || !d.ClientDataSetIMMOBILI.isActive())
        return;
    // The levels table is optional; when it is closed the rows are built without it.
    ClientDataSet *livelli
        = d.ClientDataSetVALORICARATTERISTICHE.isActive() ? &d.ClientDataSetVALORICARATTERISTICHE : nullptr;
    griglia->modello()->setRighe(RigheGrigliaMCA(d.ClientDataSetIMMOBILI, livelli));
}

// The property is the current row of the table, so the caller must be positioned on the right one;
// only the comparable is chosen by argument.
double ValutazioneFinestra::GetSuperficiSecondarie(const QString &cGruppoSupSec, int nIdComparabile)
{
    DocumentoPratica &doc = m_finestra.documento();
    return SuperficieGruppo(cGruppoSupSec, nIdComparabile, doc.ClientDataSetSUPERFICI,
        doc.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), doc.ClientDataSetMCA);
}

// The wizard receives callbacks to switch the MCA events, recalculate and read a group's surface,
// so it needs no knowledge of the window. The final call is written with :: because the plain name
// would find this method instead of the free function.
void ValutazioneFinestra::ApriWizardSuperficiAccessorie()
{
    DocumentoPratica &doc = m_finestra.documento();
    if (!m_tabelleMCA || !doc.ClientDataSetIMMOBILI.isActive() || doc.ClientDataSetIMMOBILI.isEmpty())
        return;
    TWizardSuperficiAccessorieForm::Servizi servizi;
    servizi.SetEventiTabelle = [this](bool lAttiva) { SetEventiTabelle(lAttiva); };
    servizi.Ricalcola = [this](Field *campo) { ClientDataSetMCAOnChange(*m_tabelleMCA, m_stato, *this, campo); };
    servizi.Superficie
        = [this](const QString &cGruppo, qint64 nId) { return GetSuperficiSecondarie(cGruppo, int(nId)); };
    ::ApriWizardSuperficiAccessorie(
        {doc.ClientDataSetIMMOBILI, doc.ClientDataSetSUPERFICI, doc.ClientDataSetMCA}, std::move(servizi));
}

// Hands the change over to the calculation chain; before Lega there is no chain and the change is
// ignored.
void ValutazioneFinestra::FieldVALOREUNICOEFFChange(Field &campo)
{
    if (m_legami)
        m_legami->Catena().FieldVALOREUNICOEFFChange(campo);
}
