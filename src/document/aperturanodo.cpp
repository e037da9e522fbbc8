/*
 * Reacts to a change of node in the navigation tree and to the entries of the navigation bar by
 * bringing up the matching page. ApriNodoPratica first tidies the property being left, then moves
 * the IMMOBILI and LOTTI cursors to the new node, and hands over to a helper chosen by node kind.
 * The helpers narrow the document's tables to the property, show or hide layout elements and
 * switch page. Cursors, ranges and visibility are shared by all these steps, so each helper sets
 * what it needs instead of trusting what the last node left. Handlers for row scrolling and tab
 * changes then keep ranges and detail groups in step, and the scroll handler acts on a table only
 * while that table's page is the active one.
 */
#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/griglie.h"
#include "common/messaggi.h"
#include "document/alberopratica.h"
#include "document/costruttorepagina.h"
#include "document/editoripagine.h"
#include "document/finestraprincipale.h"
#include "document/fogliostimalibera.h"
#include "document/layoutpratica.h"
#include "document/paginepratica.h"
#include "document/tpraticaform.h"
#include "platform/core/valtorerror.h"
#include "platform/dbui/datasource.h"
#include "platform/dbui/fieldbinding.h"
#include "platform/ui/scopeguard.h"
#include "store/elementipratica.h"
#include "store/metodologia.h"
#include "store/operazionipratica.h"
#include "valuation/finestravalutazione.h"
#include "valuation/mca_modello.h"
#include "valuation/valoreomi.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTabBar>

namespace {

// Prefixes of element names: the code below appends a suffix, so lcValori followed by "GroupGRID"
// names one group of the values page.
const QString lcImmobili = Elementi::dxLayoutControlIMMOBILI;
const QString lcSuperfici = Elementi::dxLayoutControlSUPERFICI;
const QString lcValori = Elementi::dxLayoutControlVALORIESTIME;
const QString lcLotti = Elementi::dxLayoutControlLOTTI;

// Sets a range on the table's current index: from and to the same partial key.
void restringi(ClientDataSet &t, const QVariantList &chiave)
{
    // The values must follow the field order of the current index. A key of {id} keeps the rows of
    // one property, while {id, 3} also fixes the second index field. A closed table is left alone.
    if (t.isActive())
        t.setRange(chiave, chiave);
}

ElementoLayout &E(TPraticaForm &f, const QString &nome)
{
    return f.elementi()[nome];
}

void mostra(TPraticaForm &f, const QString &nome, bool lVisibile)
{
    E(f, nome).setVisibile(lVisibile);
}

QAbstractItemView *vista(TPraticaForm &f, const QString &nome)
{
    // Null when the element has no widget or its widget is not an item view, because qobject_cast
    // passes null through.
    return qobject_cast<QAbstractItemView *>(E(f, nome).widget());
}

QTabBar *schede(TPraticaForm &f, const QString &nome)
{
    return qobject_cast<QTabBar *>(E(f, nome).widget());
}

// Column 1 of the focused tree node: the property (or lot) id; 0 with no focused node.
int idNodoFocalizzato(TPraticaForm &f)
{
    const QModelIndex nodo = f.nodoFocalizzato();
    return nodo.isValid() ? f.albero().id(nodo) : 0;
}

// A bit mask of the chosen methods. Comparing apriValori with apriMetodo gives the bits: 1 goes
// with NodoConfrontoDiretto, 2 with NodoMCA, 4 with NodoCapitalizzazione and 8 with
// NodoCostApproach. A closed or empty DATI gives 0, so no method counts as chosen.
int metodologia(const DocumentoPratica &d)
{
    const ClientDataSet &dati = d.ClientDataSetDATI;
    return dati.isActive() && !dati.isEmpty() ? int(dati.fieldByName(QStringLiteral("METODOLOGIA")).asInteger()) : 0;
}

bool flagDati(const DocumentoPratica &d, const char *campo)
{
    const ClientDataSet &dati = d.ClientDataSetDATI;
    // The tests run left to right, so the field is read only from an open table that has a row;
    // otherwise the flag counts as false.
    return dati.isActive() && !dati.isEmpty() && dati.fieldByName(QString::fromLatin1(campo)).asBoolean();
}

// Kind of the property on the current row: 1 selects the building layout and 2 the land layout.
// With 0, for a closed or empty table, code that tests for both values shows neither.
int tipoImmobile(const DocumentoPratica &d)
{
    const ClientDataSet &t = d.ClientDataSetIMMOBILI;
    return t.isActive() && !t.isEmpty() ? int(t.fieldByName(QStringLiteral("TIPO")).asInteger()) : 0;
}

// TIPO of the property with the id, read without moving the properties' cursor; 0 when there is none.
int tipoDellImmobile(ClientDataSet &immobili, int nIdImmobile)
{
    if (!immobili.isActive())
        return 0;
    ClientDataSet c;
    // The clone has a position of its own. Range and filter are lifted from it so that the
    // property is found even when the window's table currently excludes it.
    c.cloneCursor(immobili);
    c.cancelRange();
    c.setFiltered(false);
    return c.locate(QStringLiteral("IDUNICO"), {nIdImmobile}) ? int(c.fieldByName(QStringLiteral("TIPO")).asInteger())
                                                              : 0;
}

// A section of a property: its page, table, grids and attachment prefix.
struct SezioneNodo {
    int tipo;
    // A pointer to member, not to a table: the list is static and serves every open document, and
    // the table is obtained with d.*s.tabella.
    ClientDataSet DocumentoPratica::*tabella;
    // Used by DopoScorrimentoTabella to find the name of the section's detail group.
    DocTable doc;
    // Also compared with the active page, to ignore scrolling of a table whose page is not shown.
    QString pagina;
    QString griglia;
    QString allegati; // empty: the section takes no dropped files
};

// Returns a reference to a list built at the first call. The two lookups below hand out pointers
// into it, which would dangle if the list were returned by value.
const QList<SezioneNodo> &sezioniNodo()
{
    using D = DocumentoPratica;
    static const QList<SezioneNodo> s {
        {NodoAltraDocumentazione, &D::ClientDataSetALTRO, DocTable::ALTRO, Elementi::cxTabSheetALTRO,
            Elementi::cxGridALTRO, Elementi::cxGridALTALLEGATI},
        {NodoSopralluoghi, &D::ClientDataSetSOPRALLUOGHI, DocTable::SOPRALLUOGHI, Elementi::cxTabSheetSOPRALLUOGHI,
            Elementi::cxGridSOPRALLUOGHI, Elementi::cxGridSPLALLEGATI},
        {NodoFotografie, &D::ClientDataSetDOCFOTO, DocTable::DOCFOTO, Elementi::cxTabSheetDOCFOTO,
            Elementi::cxGridDOCFOTO, Elementi::cxImageDOCFOTO},
        {NodoIpocatastale, &D::ClientDataSetIPOCATASTALE, DocTable::IPOCATASTALE, Elementi::cxTabSheetIPOCATASTALE,
            Elementi::cxGridIPOCATASTALE, Elementi::cxGridIPOALLEGATI},
        {NodoUrbanistica, &D::ClientDataSetURBANISTICA, DocTable::URBANISTICA, Elementi::cxTabSheetURBANISTICA,
            Elementi::cxGridURBANISTICA, Elementi::cxGridURBALLEGATI},
        {NodoAtti, &D::ClientDataSetATTI, DocTable::ATTI, Elementi::cxTabSheetATTI, Elementi::cxGridATTI,
            Elementi::cxGridATTALLEGATI},
        {NodoServitu, &D::ClientDataSetSERVITU, DocTable::SERVITU, Elementi::cxTabSheetSERVITU, Elementi::cxGridSERVITU,
            ""},
        {NodoCertificazioni, &D::ClientDataSetCERTIFICAZIONI, DocTable::CERTIFICAZIONI,
            Elementi::cxTabSheetCERTIFICAZIONI, Elementi::cxGridCERTIFICAZIONI, Elementi::cxGridCERALLEGATI},
        {NodoVincoli, &D::ClientDataSetVINCOLI, DocTable::VINCOLI, Elementi::cxTabSheetVINCOLI, Elementi::cxGridVINCOLI,
            ""},
        {NodoStatoPossesso, &D::ClientDataSetSTATOPOSSESSO, DocTable::STATOPOSSESSO, Elementi::cxTabSheetSTATOPOSSESSO,
            Elementi::cxGridSTATOPOSSESSO, Elementi::cxGridSTAALLEGATI},
        {NodoFormalita, &D::ClientDataSetFORMALITA, DocTable::FORMALITA, Elementi::cxTabSheetFORMALITA,
            Elementi::cxGridFORMALITA, Elementi::cxGridFORALLEGATI},
        {NodoGiudizi, &D::ClientDataSetGIUDIZI, DocTable::GIUDIZICONFORMITA, Elementi::cxTabSheetGIUDIZI,
            Elementi::cxGridGIUDIZI, Elementi::cxGridGIUALLEGATI},
        {NodoSpese, &D::ClientDataSetSPESE, DocTable::SPESE, Elementi::cxTabSheetSPESE, Elementi::cxGridSPESE,
            Elementi::cxGridSPEALLEGATI},
    };
    return s;
}

// Null for kinds without an entry in the list, such as NodoLotto or NodoSuperfici, which have
// their own opening helpers.
const SezioneNodo *sezioneDelNodo(int tipo)
{
    for (const SezioneNodo &s : sezioniNodo())
        if (s.tipo == tipo)
            return &s;
    return nullptr;
}

const SezioneNodo *sezioneDellaTabella(DocumentoPratica &d, const ClientDataSet &t)
{
    // Tables are told apart by address, so t must be the document's own table: a clone of it would
    // match nothing.
    for (const SezioneNodo &s : sezioniNodo())
        if (&(d.*s.tabella) == &t)
            return &s;
    return nullptr;
}

// Appends a row, lets riempi fill it, posts it and gives ORDINE its IDUNICO.
template <typename F> void appendiConOrdine(ClientDataSet &t, F riempi)
{
    // ORDINE needs a second edit because IDUNICO is read from the row once it has been posted. The
    // riempi callback must only fill fields and leave the posting to this function.
    t.append();
    riempi();
    t.post();
    t.edit();
    t.fieldByName(QStringLiteral("ORDINE")).setAsInteger(t.fieldByName(QStringLiteral("IDUNICO")).asInteger());
    t.post();
}

// The trailing empty rows are trimmed among the rows of the property being left, whatever range the window's
// table stands on meanwhile.
void lasciaNodo(TPraticaForm &f, const QModelIndex &nodo)
{
    DocumentoPratica &d = f.documento();
    const int tipo = f.albero().tipo(nodo);
    // A property's section nodes carry the property's id.
    const int idImmobile = f.albero().id(nodo);
    // Zero or less is no usable id, so there is nothing to trim. A lot node carries the lot's id
    // instead, but the checks on tipo below keep it from being taken for a property.
    if (idImmobile <= 0)
        return;
    // Both kinds are covered because coefficients belong to direct comparison and to the values
    // node above it. The guard detaches the controls until the end of the block, so the grid does
    // not follow each deletion.
    if ((tipo == NodoValori || tipo == NodoConfrontoDiretto) && d.ClientDataSetCOEFFICIENTI.isActive()) {
        DisableControlsGuard staccati(d.ClientDataSetCOEFFICIENTI);
        EliminaRigheVuoteFinali(
            d.ClientDataSetCOEFFICIENTI, QStringLiteral("DESCRIZIONE"), QStringLiteral("COEFFICIENTE"), idImmobile);
    }
    // Restricted to buildings: land rows stand for parcels, and apriSuperfici hides DESCRIZIONE
    // and SUPCOMM for them, so blanks in those columns do not mark a row as unused. The kind is
    // looked up by id because the current row of IMMOBILI need not be the property being left.
    if (tipo == NodoSuperfici && d.ClientDataSetSUPERFICI.isActive()
        && tipoDellImmobile(d.ClientDataSetIMMOBILI, idImmobile) == 1) {
        DisableControlsGuard staccati(d.ClientDataSetSUPERFICI);
        EliminaRigheVuoteFinali(
            d.ClientDataSetSUPERFICI, QStringLiteral("DESCRIZIONE"), QStringLiteral("SUPCOMM"), idImmobile);
    }
}

void applicaLayout(TPraticaForm &f, void (*regola)(ContestoLayout &))
{
    // A named object is needed because the rule takes its context by non-const reference.
    ContestoLayout c = f.contestoLayout();
    regola(c);
}

void applicaCatasto(TPraticaForm &f)
{
    ContestoLayout c = f.contestoLayout();
    FieldCATASTOChange(c, QStringLiteral("CATASTO"));
    FieldCATASTOChange(c, QStringLiteral("CATEGORIADIVERSAPEROMI"));
}

// The summary columns of a lot or of the whole document follow the methods chosen.
void colonneRiepilogo(TPraticaForm &f, const QString &albero)
{
    // Each bit switches one column. With a mask of 5 the first two are shown, as 5 & 1 and 5 & 4
    // are nonzero, and ColumnVALORESTIMATOCOS is hidden, as 5 & 8 is 0. The OMI column depends on
    // its own flag, not on the mask.
    const int m = metodologia(f.documento());
    mostra(f, albero + QStringLiteral("ColumnVALOREMEDIOTOT"), m & 1);
    mostra(f, albero + QStringLiteral("ColumnVALORESTIMATORED"), m & 4);
    mostra(f, albero + QStringLiteral("ColumnVALORESTIMATOCOS"), m & 8);
    mostra(f, albero + QStringLiteral("ColumnVALOREOMITOT"), flagDati(f.documento(), "CALCOLAVALORIOMI"));
}

void apriLotto(TPraticaForm &f, int id)
{
    DocumentoPratica &d = f.documento();
    ServiziValutazioneFinestra &v = f.serviziValutazione();
    AggiornamentoLayoutPagina aggiornamento(f.elementi(), lcLotti);
    // The order matters: pending edits are saved before the lot is located, and SalvaTutto runs
    // again after RicalcolaImmobili so that the summary is filled from recalculated and saved
    // data.
    f.SalvaTutto();
    CongelamentoGuard congelamento(d, true);
    // When the lot is missing the function stops here, before the spin boxes and the page are
    // touched, so the page shown so far stays.
    if (!d.ClientDataSetLOTTI.locate(QStringLiteral("IDUNICO"), {id})) {
        MessaggioErrore(QStringLiteral("Identificativo lotto non trovato"));
        return;
    }
    // Computed for property executions only. For other documents these initial values still go to
    // the two spin boxes below, replacing figures left by a lot opened earlier.
    TotaliDelLotto totali;
    double riduzione = 0;
    if (d.lPraticaEsecuzioneImmobiliare) {
        totali = v.TotaliLotto(id);
        riduzione = v.RiduzioneOccupazioneLotto(
            id, d.ClientDataSetLOTTI.fieldByName(QStringLiteral("PERCRIDUZIONEOCCUPAZIONE")).asFloat());
    }
    if (auto *s = qobject_cast<QDoubleSpinBox *>(E(f, Elementi::cxSpinEditONERIREGOLARIZZAZIONE).widget()))
        s->setValue(totali.oneri);
    if (auto *s = qobject_cast<QDoubleSpinBox *>(E(f, Elementi::cxSpinEditRIDUZIONESTATOOCCUPAZIONE).widget()))
        s->setValue(riduzione);
    v.RicalcolaImmobili(0, false);
    f.SalvaTutto();
    v.PopolaRiepilogoLotto(id);
    colonneRiepilogo(f, Elementi::cxTreeListRIEPILOGOLOTTO);
    f.mostraPagina(Elementi::cxTabSheetLOTTO);
}

void apriImmobile(TPraticaForm &f, int id, int tipo)
{
    DocumentoPratica &d = f.documento();
    AggiornamentoLayoutPagina aggiornamento(f.elementi(), lcValori);
    restringi(d.ClientDataSetDATICATASTALI, {id});
    // The kind is taken from the tree node, not from TIPO of the current row as the other helpers
    // do.
    const bool b = tipo == NodoFabbricato;
    const bool l = tipo == NodoTerreno;
    for (const char *nome : {"GroupPIANO", "ItemIMPIANTITECNOLOGICI", "ItemFINITURE", "ItemSTATOCONSERVAZIONE"})
        mostra(f, lcImmobili + QLatin1String(nome), b);
    mostra(f, lcImmobili + QStringLiteral("ItemOMICODICEZONA"), b && flagDati(d, "CALCOLAVALORIOMI"));
    mostra(f, Elementi::cxButtonSTABILE, b);
    // Needs both land and the direct comparison method, whereas the editor two lines below depends
    // on land alone.
    mostra(f, lcImmobili + QStringLiteral("ItemVALOREUNISINGOLAPARTICELLA"),
        l && UsaMetodo(metodologia(d), MetodoConfrontoDiretto));
    mostra(f, ElementiValutazione::ValoreUnitarioParticella, l);
    for (const char *colonna : {"SUPCAT", "QUALITA", "VALORESTIMATOUNITERRENO"})
        mostra(f, QStringLiteral("cxGridDATICATASTALIDBTableView1") + QLatin1String(colonna), l);
    mostra(f, QStringLiteral("cxGridDATICATASTALIDBTableView1CATEGORIA"), b);
    mostra(f, lcImmobili + QStringLiteral("ItemTIPOLOGIAIMMOBILE"), b && d.lPraticaEsecuzioneImmobiliare);
    // The description is given more width for land, 619 against 475 for a building.
    E(f, lcImmobili + QStringLiteral("ItemDESCRIZIONE")).setLarghezza(b ? 475 : 619);
    f.mostraPagina(Elementi::cxTabSheetIMMOBILI);
    d.ClientDataSetAfterPost(d.ClientDataSetDATICATASTALI);
    // Applied directly because DopoScorrimentoTabella ignores the cadastral table while its page
    // is not active, and the page may have become active only just above.
    applicaCatasto(f);
    f.serviziValutazione().FieldVALOREUNISINGOLAPARTICELLAChange();
    applicaLayout(f, FieldQUOTEUNIVOCHEChange);
    SelezionaRigaCorrente(vista(f, Elementi::cxGridDATICATASTALI));
}

void apriSuperfici(TPraticaForm &f, int id)
{
    DocumentoPratica &d = f.documento();
    restringi(d.ClientDataSetSUPERFICI, {id});
    // Two separate flags rather than one and its negation: with a TIPO that is neither 1 nor 2,
    // both sets of columns are hidden.
    const bool b = tipoImmobile(d) == 1;
    const bool l = tipoImmobile(d) == 2;
    const QString c = QStringLiteral("cxGridSUPERFICIDBTableView1");
    for (const char *colonna : {"DESCRIZIONE", "SUPLORDA", "COEFFICIENTE", "SUPCOMM"})
        mostra(f, c + QLatin1String(colonna), b);
    mostra(f, lcSuperfici + QStringLiteral("ItemNOTEDESCRIZIONE"), b);
    for (const char *colonna : {"PARTICELLA", "SUPCATASTALE"})
        mostra(f, c + QLatin1String(colonna), l);
    mostra(f, lcSuperfici + QStringLiteral("ItemUSASUPREALI"), l);
    applicaLayout(f, FieldUSASUPREALIChange);
    QAbstractItemView *griglia = vista(f, Elementi::cxGridSUPERFICI);
    if (l) {
        // The cadastral table is put on the same property before the parcels are aligned;
        // otherwise it could still stand on the range of the node opened before.
        restringi(d.ClientDataSetDATICATASTALI, {id});
        f.serviziValutazione().AllineaSuperficiParticelle(true);
    }
    // Land keeps one row per parcel: no menu, no appending, Enter stays in the cell.
    if (griglia) {
        griglia->setContextMenuPolicy(l ? Qt::NoContextMenu : Qt::CustomContextMenu);
        // One grid serves buildings and land, so these properties are set both ways at each
        // opening. If they were set for land only, the next building would inherit them.
        griglia->setProperty("appendi", !l);
        griglia->setProperty("invioCellaSuccessiva", !l);
        griglia->setProperty("tastoPremutoCampo", l);
    }
    f.mostraPagina(Elementi::cxTabSheetSUPERFICI);
    d.ClientDataSetAfterPost(d.ClientDataSetSUPERFICI);
    SelezionaRigaCorrente(griglia);
}

// The rate editor is read-only, in its own colour, when the rate is computed.
void editoreSaggio(TPraticaForm &f)
{
    QWidget *saggio = E(f, Elementi::cxDBButtonEditSAGGIOCAPITALIZZAZIONE).widget();
    if (!saggio)
        return;
    // Any CALCOLOSAGGIO above 0 means a computed rate. Clearing the style sheet in the other case
    // gives the editor its normal look back.
    const bool calcolato
        = f.documento().ClientDataSetIMMOBILI.fieldByName(QStringLiteral("CALCOLOSAGGIO")).asInteger() > 0;
    saggio->setProperty("readOnly", calcolato);
    saggio->setStyleSheet(calcolato ? QStringLiteral("background-color: rgb(240, 202, 166);") : QString());
}

double saggio(const DocumentoPratica &d)
{
    // Reads the current row without testing for an empty table, so callers must first have
    // IMMOBILI on the property concerned.
    return d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("SAGGIOCAPITALIZZAZIONE")).asFloat();
}

void apriValori(TPraticaForm &f, int id)
{
    DocumentoPratica &d = f.documento();
    ServiziValutazioneFinestra &v = f.serviziValutazione();
    AggiornamentoLayoutPagina aggiornamento(f.elementi(), lcValori);
    // The range comes first because the cadastral total is worked out for this property, and the
    // recalculation follows it. Only then are the results shown.
    restringi(d.ClientDataSetDATICATASTALI, {id});
    v.CalcolaValoreCatastaleTotale();
    v.RicalcolaImmobili(id, true);
    const int m = metodologia(d);
    const bool b = tipoImmobile(d) == 1;
    // The values node and the method nodes share one page, so whatever group apriMetodo left
    // visible is hidden here before the totals of the chosen methods are shown.
    for (const char *g : {"GroupGRID", "GroupCONFRONTO", "GroupCAPITALIZZAZIONE", "GroupCOSTRUZIONE",
             "GroupADEGUAMENTI", "GroupMIGLIORAMENTI", "GroupMCA"})
        mostra(f, lcValori + QLatin1String(g), false);
    mostra(f, lcValori + QStringLiteral("LabeledItemVALOREMEDIOTOT"), m & 1);
    mostra(f, lcValori + QStringLiteral("GroupVALORERED"), m & 4);
    // The income value needs a positive rate besides the method: with a mask of 4 and a rate of 0
    // the group is visible, but this item is not.
    mostra(f, lcValori + QStringLiteral("LabeledItemVALORESTIMATORED"), (m & 4) && saggio(d) > 0);
    mostra(f, lcValori + QStringLiteral("GroupVALORECOS"), m & 8);
    mostra(f, lcValori + QStringLiteral("GroupMONOPARAMETRICO"), m & 2);
    mostra(f, Elementi::dxLayoutLabeledItemOMI, b && flagDati(d, "CALCOLAVALORIOMI"));
    mostra(f, Elementi::dxLayoutControlVALORIESTIMEGroupPULSANTIOMI, b && flagDati(d, "CALCOLAVALORIOMI"));
    mostra(f, Elementi::dxLayoutLabeledItemVALOREVAMTOT, tipoImmobile(d) == 2);
    mostra(f, Elementi::cxButtonVAM, tipoImmobile(d) == 2);
    mostra(f, lcValori + QStringLiteral("GroupARROTONDAMENTO"), true);
    v.FieldVALOREUNISINGOLAPARTICELLAChange();
    v.FieldVALOREMEDIOTOTChange();
    f.mostraPagina(Elementi::cxTabSheetVALORIESTIME);
}

// Sets up the shared values page for a single method; k is the node kind. For NodoMCA, for
// example, the grid group is shown with the comparables caption, the coefficients grid is hidden,
// and the adjustment and improvement groups stay visible. Unlike apriValori, it goes by the node
// and not by the METODOLOGIA mask.
void apriMetodo(TPraticaForm &f, int id, int k)
{
    DocumentoPratica &d = f.documento();
    ServiziValutazioneFinestra &v = f.serviziValutazione();
    AggiornamentoLayoutPagina aggiornamento(f.elementi(), lcValori);
    restringi(d.ClientDataSetDATICATASTALI, {id});
    v.CalcolaValoreCatastaleTotale();
    const bool b = tipoImmobile(d) == 1;
    // Buildings get their OMI values and any other kind its VAM total, in both cases before
    // RicalcolaImmobili runs.
    if (b)
        v.CalcolaValoriOMIImmobile();
    else
        v.CalcolaValoreVAMTotale();
    v.RicalcolaImmobili(id, true);

    // Three methods take turns in one group, so both its caption and its inner grid must match the
    // node. For the other methods the group is hidden and its old caption does no harm.
    const bool griglia = k == NodoConfrontoDiretto || k == NodoMCA || k == NodoStimaLibera;
    ElementoLayout &gruppo = E(f, lcValori + QStringLiteral("GroupGRID"));
    gruppo.setVisibile(griglia);
    if (k == NodoConfrontoDiretto)
        gruppo.setCaption(QStringLiteral("Coefficienti di differenziazione"));
    else if (k == NodoMCA)
        gruppo.setCaption(QStringLiteral("Tabella dei comparabili"));
    else if (k == NodoStimaLibera)
        gruppo.setCaption(QStringLiteral("Foglio di calcolo per stima libera"));
    const bool diretto = k == NodoConfrontoDiretto;
    for (const QString &nome :
        {lcValori + QStringLiteral("GroupCONFRONTO"), lcValori + QStringLiteral("LabeledItemVALOREMEDIOTOT"),
            Elementi::cxGridCOEFFICIENTI, lcValori + QStringLiteral("ItemCOEFFGLOBALE")})
        mostra(f, nome, diretto);
    const bool capitalizzazione = k == NodoCapitalizzazione;
    mostra(f, lcValori + QStringLiteral("GroupCAPITALIZZAZIONE"), capitalizzazione);
    mostra(f, lcValori + QStringLiteral("GroupVALORERED"), capitalizzazione);
    mostra(f, lcValori + QStringLiteral("LabeledItemVALORESTIMATORED"), capitalizzazione && saggio(d) > 0);
    // Adjustments and improvements are left out for the cost approach and the free estimate, and
    // shown for the other three methods.
    mostra(f, lcValori + QStringLiteral("GroupADEGUAMENTI"), k != NodoCostApproach && k != NodoStimaLibera);
    mostra(f, lcValori + QStringLiteral("GroupMIGLIORAMENTI"), k != NodoCostApproach && k != NodoStimaLibera);
    mostra(f, lcValori + QStringLiteral("GroupCOSTRUZIONE"), k == NodoCostApproach);
    mostra(f, lcValori + QStringLiteral("GroupVALORECOS"), k == NodoCostApproach);
    mostra(f, Elementi::dxLayoutLabeledItemOMI, b && flagDati(d, "CALCOLAVALORIOMI"));
    mostra(f, Elementi::dxLayoutControlVALORIESTIMEGroupPULSANTIOMI, b && flagDati(d, "CALCOLAVALORIOMI"));
    mostra(f, Elementi::dxLayoutLabeledItemVALOREVAMTOT, tipoImmobile(d) == 2);
    mostra(f, Elementi::cxButtonVAM, tipoImmobile(d) == 2);
    for (const QString &nome : {lcValori + QStringLiteral("GroupMONOPARAMETRICO"), Elementi::cxDBVerticalGridMCA,
             lcValori + QStringLiteral("GroupMCA")})
        mostra(f, nome, k == NodoMCA);
    mostra(f, Elementi::dxSpreadSheetSTIMALIBERA, k == NodoStimaLibera);
    mostra(f, lcValori + QStringLiteral("ItemFORMULA"), k == NodoStimaLibera);
    // Rounding belongs to the values node, where apriValori shows it again.
    mostra(f, lcValori + QStringLiteral("GroupARROTONDAMENTO"), false);
    if (capitalizzazione)
        editoreSaggio(f);

    if (k == NodoConfrontoDiretto) {
        restringi(d.ClientDataSetCOEFFICIENTI, {id});
        SelezionaRigaCorrente(vista(f, Elementi::cxGridCOEFFICIENTI));
    } else if (k == NodoMCA) {
        restringi(d.ClientDataSetMCA, {id});
        // The table's events are off while the comparables are set up, so the rows do not set off
        // a recalculation one by one. They must be on again before the single change call that
        // follows. The range above comes first, so that the setup sees this property's rows.
        v.SetEventiTabelle(d.ClientDataSetMCA, false);
        InizializzaComparabiliMCA(d.ClientDataSetMCA, id);
        v.SetEventiTabelle(d.ClientDataSetMCA, true);
        v.ClientDataSetMCAOnChange(nullptr);
    } else if (k == NodoCapitalizzazione) {
        // Opening a page changes no field, so the change handlers of this method and of the cost
        // approach are called by hand to bring the page up to date.
        v.FieldVALORESTIMATOREDChange();
    } else if (k == NodoCostApproach) {
        v.FieldCA_TIPOVALOREAREAChange();
        v.FieldCA_TIPOCALCOLOOnChange();
    } else if (k == NodoStimaLibera) {
        // The sheet is looked up by the property's id, read from the current row of IMMOBILI,
        // which ApriNodoPratica has already positioned.
        CaricaStimaLibera(f.foglioStimaLibera(), d.cArchivioPath, f.principale().configurazione().cSystemPath,
            d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asString());
    }
    v.FieldVALOREUNISINGOLAPARTICELLAChange();
    v.FieldVALOREMEDIOTOTChange();
    f.mostraPagina(Elementi::cxTabSheetVALORIESTIME);
}

void apriSezione(TPraticaForm &f, const SezioneNodo &s, int id)
{
    DocumentoPratica &d = f.documento();
    ClientDataSet &t = d.*s.tabella;
    const bool b = tipoImmobile(d) == 1;
    if (s.tipo == NodoIpocatastale) {
        QTabBar *barra = schede(f, Elementi::cxPageControlIPOCATASTALE);
        // Floor plans are for buildings and subdivisions for the rest, so the tab left current by
        // the previous property may have just been hidden. In that case the first tab is taken.
        mostra(f, Elementi::cxTabSheetPLANIMETRIE, b);
        mostra(f, Elementi::cxTabSheetFRAZIONAMENTI, !b);
        int scheda = barra ? barra->currentIndex() : 0;
        if (barra && !barra->isTabVisible(scheda)) {
            // The signal is blocked because the tab handler is called explicitly once the page is
            // shown; without this it would also run here, too early.
            const QSignalBlocker blocco(barra);
            barra->setCurrentIndex(0);
            scheda = 0;
        }
        // The second key value is the tab index plus 1: the third tab, index 2, selects the rows
        // with 3.
        restringi(t, {id, qMax(0, scheda) + 1});
    } else if (s.tipo == NodoSpese || s.tipo == NodoGiudizi) {
        // The range deliberately leaves out the tab number. The initializers below test for an
        // empty range, and on {id, 1} a property with rows of TIPO 2 only would look empty and get
        // the standard rows a second time. For expenses, cxPageControlSPESEChange narrows the
        // range afterwards.
        restringi(t, {id});
    } else {
        restringi(t, {id});
    }
    if (!s.allegati.isEmpty()) {
        f.DMTextTargetALLEGATIMASTER = s.griglia;
        f.DMTextTargetALLEGATIDETAIL = s.allegati;
    }
    if (s.tipo == NodoUrbanistica)
        mostra(f, Elementi::dxLayoutControlURBANISTICAGroupNOMINATIVI, d.lPraticaEsecuzioneImmobiliare);
    if (s.tipo == NodoCertificazioni)
        if (QWidget *voce = E(f, QStringLiteral("dxLayoutControlCERTIFICAZIONIItemTIPOLOGIA")).widget())
            if (auto *tipologia = voce->findChild<QComboBox *>())
                tipologia->setEditable(!b);
    // Appending leaves the cursor on the last new row, so it returns to the first one. Rows that
    // already existed are not disturbed.
    if (s.tipo == NodoGiudizi && InizializzaGiudizi(t, id))
        t.first();
    if (s.tipo == NodoSpese) {
        InizializzaSpese(t, id);
        if (QTabBar *barra = schede(f, Elementi::cxPageControlSPESE)) {
            // Expenses open on the first tab; its handler is run explicitly after the page is
            // shown, so the signal is held back here.
            const QSignalBlocker blocco(barra);
            barra->setCurrentIndex(0);
        }
    }
    // Must come before the calls below, since DopoScorrimentoTabella returns at once when the
    // section's page is not the active one.
    f.mostraPagina(s.pagina);
    if (s.tipo == NodoIpocatastale)
        cxPageControlIPOCATASTALEChange(f, qMax(0, schede(f, Elementi::cxPageControlIPOCATASTALE)->currentIndex()));
    if (s.tipo == NodoSpese)
        cxPageControlSPESEChange(f, 0);
    if (s.tipo == NodoStatoPossesso)
        applicaLayout(f, FieldSTATOChange);
    if (s.tipo == NodoFormalita)
        applicaLayout(f, FieldTIPOFORMALITAChange);
    if (s.tipo != NodoServitu && s.tipo != NodoVincoli)
        DopoScorrimentoTabella(f, t);
    d.ClientDataSetAfterPost(t);
    if (s.tipo != NodoServitu)
        SelezionaRigaCorrente(vista(f, s.griglia));
}

} // namespace

// Gives a property its four judgement rows, TIPO 0 to 3, each with GIUDIZIO 0. Emptiness is the
// only test, so the table must already be ranged on nIdImmobile: without the range, rows of other
// properties would prevent the setup. Returns true only when rows were added.
bool InizializzaGiudizi(ClientDataSet &G, int nIdImmobile)
{
    if (!G.isActive() || !G.isEmpty())
        return false;
    for (int tipo = 0; tipo <= 3; ++tipo)
        appendiConOrdine(G, [&] {
            G.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
            G.fieldByName(QStringLiteral("TIPO")).setAsInteger(tipo);
            G.fieldByName(QStringLiteral("GIUDIZIO")).setAsInteger(0);
            G.fieldByName(QStringLiteral("STAMPASCHEDAIMMOBILE")).setAsBoolean(true);
            G.fieldByName(QStringLiteral("STAMPAALLEGATI")).setAsBoolean(true);
        });
    return true;
}

// Gives a property its eleven standard expense and information rows. As with the judgements, the
// table must be ranged on the whole property beforehand, and existing rows make it return false
// without changes.
bool InizializzaSpese(ClientDataSet &S, int nIdImmobile)
{
    static const char *const descrizioni[] = {"Spese ordinarie annue di gestione dell'immobile",
        "Spese straordinarie di gestione già deliberate ma non ancora scadute",
        "Spese condominiali scadute ed insolute alla data della perizia",
        "Spese da detrarre ai sensi dell'art. 568 cpc", "Vincoli e/o particolari dotazioni condominiali",
        "Millesimi condominiali", "Ulteriori avvertenze per il potenziale acquirente", "Cause in corso",
        "Presenza di atti ablativi da parte della PA", "Vincoli storici", "Vincoli paesaggistici"};
    if (!S.isActive() || !S.isEmpty())
        return false;
    int riga = 0;
    for (const char *descrizione : descrizioni) {
        // The position in the list decides the tab. The fourth description gets riga 4 and TIPO 1,
        // the expenses tab; the fifth gets 5 and TIPO 2, the information tab. Inserting or
        // reordering descriptions moves this boundary.
        const int tipo = ++riga <= 4 ? 1 : 2;
        appendiConOrdine(S, [&] {
            S.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
            S.fieldByName(QStringLiteral("TIPO")).setAsInteger(tipo);
            // The source text holds accented letters, so it is decoded as UTF-8.
            S.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QString::fromUtf8(descrizione));
            S.fieldByName(QStringLiteral("STAMPASCHEDAIMMOBILE")).setAsBoolean(true);
            S.fieldByName(QStringLiteral("STAMPAALLEGATI")).setAsBoolean(true);
        });
    }
    return true;
}

void CaricaValoriOMI(ClientDataSet &VALORI, const ClientDataSet &IMMOBILI, const QString &cSystemPath)
{
    // Closed before anything else, so that quotations of the previous property cannot remain when
    // there is no current property or the load fails.
    VALORI.close();
    if (!IMMOBILI.isActive() || IMMOBILI.isEmpty())
        return;
    try {
        // Semester and zone come from the current row of IMMOBILI, so the caller must position
        // that table first.
        CaricaCacheValoriOMI(VALORI, cSystemPath, IMMOBILI.fieldByName(QStringLiteral("OMISEMESTRE")).asString(),
            IMMOBILI.fieldByName(QStringLiteral("OMICODICEZONA")).asString());
    } catch (const ValtorError &e) {
        // A damaged quotations file leaves the quotations empty; the page opens all the same.
        VALORI.close();
        MessaggioErrore(e.message());
    }
}

// Entry point for a change of node. An invalid precedente means that there is nothing to leave; an
// invalid nuovo still lets the old node be tidied, but opens nothing.
void ApriNodoPratica(TPraticaForm &f, const QModelIndex &precedente, const QModelIndex &nuovo)
{
    if (precedente.isValid())
        lasciaNodo(f, precedente);
    if (!nuovo.isValid())
        return;
    DocumentoPratica &d = f.documento();
    ModelloAlberoImmobili &albero = f.albero();
    RegistroElementi &el = f.elementi();
    // These three objects live until the function returns, so they enclose everything the opening
    // helper does to the layouts.
    AggiornamentoLayoutPagina immobili(el, lcImmobili), superfici(el, lcSuperfici), valori(el, lcValori);
    const int tipo = albero.tipo(nuovo);
    const int id = albero.id(nuovo);
    // A lot node stands on the lot's first property.
    if (tipo == NodoLotto)
        d.ClientDataSetIMMOBILI.locate(QStringLiteral("IDLOTTO"), {id});
    else
        d.ClientDataSetIMMOBILI.locate(QStringLiteral("IDUNICO"), {id});
    const int idImmobile = d.ClientDataSetIMMOBILI.isActive() && !d.ClientDataSetIMMOBILI.isEmpty()
        ? int(d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger())
        : 0;
    // Quotations are reloaded only when the property changes. Going from the surfaces node to the
    // values node of property 7 finds 7 already stored and skips the file; with no previous node
    // they are loaded in any case.
    if (!precedente.isValid() || f.nIdImmobileValoriOMI != idImmobile) {
        CaricaValoriOMI(d.ClientDataSetVALORI, d.ClientDataSetIMMOBILI, f.principale().configurazione().cSystemPath);
        f.nIdImmobileValoriOMI = idImmobile;
    }
    // Keeps LOTTI on the lot that owns the property. For a lot node apriLotto does its own lookup,
    // after saving.
    if (tipo != NodoLotto)
        d.ClientDataSetLOTTI.locate(
            QStringLiteral("IDUNICO"), {d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDLOTTO")).asInteger()});
    switch (tipo) {
    case NodoLotto:
        apriLotto(f, id);
        return;
    case NodoFabbricato:
    case NodoTerreno:
        apriImmobile(f, id, tipo);
        return;
    case NodoSuperfici:
        apriSuperfici(f, id);
        return;
    case NodoValori:
        apriValori(f, id);
        return;
    case NodoConfrontoDiretto:
    case NodoMCA:
    case NodoCapitalizzazione:
    case NodoCostApproach:
    case NodoStimaLibera:
        apriMetodo(f, id, tipo);
        return;
    default:
        // The remaining kinds are looked up in the section list; one that is not there leaves the
        // current page as it is.
        if (const SezioneNodo *s = sezioneDelNodo(tipo))
            apriSezione(f, *s, id);
    }
}

// Enables a detail group only when there is a row to edit and its VEDIVOCE, if the table has that
// field, is 0. A row with VEDIVOCE 12 therefore disables the group, while a table without the
// field needs only a row. A hidden group is skipped.
void AbilitaGruppoDettaglio(ElementoLayout &gruppo, ClientDataSet &t)
{
    if (!gruppo.visibile())
        return;
    bool abilitato = t.isActive() && !t.isEmpty();
    if (abilitato)
        if (const Field *vedi = t.findField(QStringLiteral("VEDIVOCE")))
            abilitato = vedi->asInteger() == 0;
    gruppo.setAbilitato(abilitato);
}

// Refreshes what depends on the current row after a table has scrolled. The table is recognised by
// its address, and nothing happens unless its page is active, so the helpers can move cursors
// while preparing a page without disturbing the one on screen.
void DopoScorrimentoTabella(TPraticaForm &f, ClientDataSet &t)
{
    DocumentoPratica &d = f.documento();
    const QString attiva = f.paginaAttiva();
    if (&t == &d.ClientDataSetSOGGETTI) {
        if (!t.isActive() || attiva != Elementi::cxTabSheetSOGGETTI)
            return;
        // A legal person has no birth data and no sex.
        const bool giuridica = t.fieldByName(QStringLiteral("NATURA")).asString() == QLatin1String("PERSONA GIURIDICA");
        for (const char *campo : {"SESSO", "LDINAS", "PDINAS", "DDINAS", "CALCCODICE", "NOME"})
            mostra(f, NomeVoce(DocTable::SOGGETTI, QLatin1String(campo)), !giuridica);
        return;
    }
    if (&t == &d.ClientDataSetDATICATASTALI) {
        if (attiva != Elementi::cxTabSheetIMMOBILI)
            return;
        ContestoLayout c = f.contestoLayout();
        FieldCATASTOChange(c, QStringLiteral("CATASTO"));
        f.serviziValutazione().FieldCALVALORECATASTALEChange();
        FieldCATASTOChange(c, QStringLiteral("CATEGORIADIVERSAPEROMI"));
        return;
    }
    // Tables that belong to no section have no detail group to maintain, so scrolling them has no
    // effect here.
    const SezioneNodo *s = sezioneDellaTabella(d, t);
    if (!s || attiva != s->pagina)
        return;
    ElementoLayout &dettaglio = E(f, NomeGruppoDettaglio(s->doc));
    switch (s->tipo) {
    case NodoAtti:
        applicaLayout(f, FieldTIPOLOGIAChange);
        break;
    case NodoCertificazioni:
        applicaLayout(f, FieldTIPOLOGIACERTIFICAZIONIChange);
        break;
    case NodoStatoPossesso:
        // The group is set first and the field rule runs after it, so the rule has the last word
        // on the layout. For NodoAtti and NodoCertificazioni the order is the reverse, as the
        // group is set after the switch.
        AbilitaGruppoDettaglio(dettaglio, t);
        applicaLayout(f, FieldSTATOChange);
        return;
    case NodoFormalita:
        AbilitaGruppoDettaglio(dettaglio, t);
        applicaLayout(f, FieldTIPOFORMALITAChange);
        return;
    case NodoGiudizi: {
        const int id = idNodoFocalizzato(f);
        // With no judgement the second key is 0, which moves the range off the costs of the
        // judgement shown before instead of leaving them in view.
        const qint64 giudizio = t.isEmpty() ? 0 : t.fieldByName(QStringLiteral("IDUNICO")).asInteger();
        restringi(d.ClientDataSetONERIREGOLARIZZAZIONE, {id, giudizio});
        return;
    }
    case NodoFotografie: {
        // The picture itself is shown by the photographs' own handling; here its caption.
        ElementoLayout &foto = E(f, Elementi::cxImageDOCFOTO);
        foto.setCaption(
            t.isEmpty() ? QStringLiteral("Nessuna fotografia") : t.fieldByName(QStringLiteral("NOTE")).asString());
        return;
    }
    default:
        break;
    }
    AbilitaGruppoDettaglio(dettaglio, t);
}

void ImpostaGruppoDettaglioPagina(TPraticaForm &f, DocTable tabella, bool lVisibile)
{
    const QString nome = NomeGruppoDettaglio(tabella);
    // Checks that the group is registered first, so a table without a detail group is passed over.
    if (f.elementi().contiene(nome))
        f.elementi()[nome].setVisibile(lVisibile);
}

void cxPageControlIPOCATASTALEChange(TPraticaForm &f, int nScheda)
{
    DocumentoPratica &d = f.documento();
    QWidget *note = E(f, Elementi::cxDBRichEditNOTEIPOCATASTALI).widget();
    if (FieldBinding *legame = note ? FieldBinding::of(note) : nullptr) {
        // The text is committed while the editor is still bound to the old tab's field. Renaming
        // first would write the pending notes into the field of the new tab. For nScheda 2 the new
        // field is NOTEIPOCATASTALI3.
        legame->commit();
        legame->setFieldName(QStringLiteral("NOTEIPOCATASTALI%1").arg(nScheda + 1));
    }
    if (QWidget *griglia = E(f, Elementi::cxGridIPOCATASTALE).widget())
        griglia->setProperty("tag", nScheda);
    const int id = idNodoFocalizzato(f);
    // The range precedes the test for rows, so that the detail group reflects the chosen tab and
    // not the previous one.
    restringi(d.ClientDataSetIPOCATASTALE, {id, nScheda + 1});
    const bool righe = d.ClientDataSetIPOCATASTALE.isActive() && !d.ClientDataSetIPOCATASTALE.isEmpty();
    mostra(f, QStringLiteral("dxLayoutControlIPOCATASTALEGroupDETTAGLIO"), righe);
    mostra(f, Elementi::dxLayoutControlIPOCATASTALEItemIPOTECAATTIVA, nScheda == 4);
    mostra(f, Elementi::dxLayoutControlIPOCATASTALEGroupATTESTAZIONE, nScheda == 2);
}

// One table and one grid serve both tabs. Tab 0 selects key 1, the expenses with amount and due
// columns; tab 1 selects key 2, the information rows with a value column. These keys match the
// TIPO values assigned in InizializzaSpese.
void cxPageControlSPESEChange(TPraticaForm &f, int nScheda)
{
    DocumentoPratica &d = f.documento();
    const int id = idNodoFocalizzato(f);
    restringi(d.ClientDataSetSPESE, {id, nScheda + 1});
    const bool spese = nScheda == 0;
    const QString c = QStringLiteral("cxGridSPESEDBTableView1");
    mostra(f, c + QStringLiteral("IMPORTOSPESA"), spese);
    mostra(f, c + QStringLiteral("SCADUTA"), spese);
    mostra(f, c + QStringLiteral("VALOREINFORMAZIONE"), !spese);
    E(f, c + QStringLiteral("DESCRIZIONE"))
        .setCaption(spese ? QStringLiteral("Descrizione spesa") : QStringLiteral("Informazione"));
    mostra(f, QStringLiteral("dxLayoutControlSPESEGroupDETTAGLIO"),
        d.ClientDataSetSPESE.isActive() && !d.ClientDataSetSPESE.isEmpty());
}

void ApriVoceNavigazione(TPraticaForm &f, const QString &cVoce)
{
    DocumentoPratica &d = f.documento();
    if (cVoce == Elementi::dxNavBarItemSOGGETTI) {
        f.mostraPagina(Elementi::cxTabSheetSOGGETTI);
        mostra(f, Elementi::dxLayoutControlSOGGETTIGroupDETTAGLIO,
            d.ClientDataSetSOGGETTI.isActive() && !d.ClientDataSetSOGGETTI.isEmpty());
        SelezionaRigaCorrente(vista(f, Elementi::cxGridSOGGETTI));
        f.DMTextTargetALLEGATIDETAIL = Elementi::cxGridSOGALLEGATI;
        // Called after the page is shown, because the handler ignores the subjects table while
        // another page is active.
        DopoScorrimentoTabella(f, d.ClientDataSetSOGGETTI);
        return;
    }
    if (cVoce == Elementi::dxNavBarItemREGISTRO) {
        QWidget *elenco = E(f, Elementi::cxShellListViewALLEGATI).widget();
        if (elenco)
            elenco->setEnabled(false);
        // The list is disabled while the register is rebuilt, and the guard enables it again on
        // every way out, including an exception.
        const ScopeGuard riabilita([elenco] {
            if (elenco)
                elenco->setEnabled(true);
        });
        f.AggiornaRegistroDocumenti();
        f.mostraPagina(Elementi::cxTabSheetALLEGATI);
        return;
    }
    if (cVoce == Elementi::dxNavBarItemSTAMPA) {
        AggiornaTitoloStampa(d);
        f.mostraPagina(Elementi::cxTabSheetIMPOSTAZIONISTAMPA);
        return;
    }
    if (cVoce == Elementi::dxNavBarItemRIEPILOGO) {
        // The summary page is shown and the window unfrozen also when a step fails.
        const ScopeGuard mostraRiepilogo([&f] { f.mostraPagina(Elementi::cxTabSheetRIEPILOGO); });
        f.SalvaTutto();
        // Declared after the page guard and therefore destroyed before it: the freeze ends first,
        // then the summary page is shown.
        CongelamentoGuard congelamento(d, true);
        ServiziValutazioneFinestra &v = f.serviziValutazione();
        // Same sequence as in apriLotto: save, recalculate, save again, and only then fill the
        // summary.
        v.RicalcolaImmobili(0, false);
        f.SalvaTutto();
        v.PopolaRiepilogoValori();
        colonneRiepilogo(f, Elementi::cxTreeListRIEPILOGO);
        return;
    }
    // Entries that need no preparation and only switch page.
    static const QHash<QString, QString> pagine {
        {Elementi::dxNavBarItemDATI, Elementi::cxTabSheetDATI},
        {Elementi::dxNavBarItemCONSULENTE, Elementi::cxTabSheetPROFESSIONISTA},
        {Elementi::dxNavBarItemPERIZIA, Elementi::cxTabSheetPERIZIA},
    };
    f.mostraPagina(pagine.value(cVoce));
}
