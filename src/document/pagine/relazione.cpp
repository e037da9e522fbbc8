/*
 * Defines the report text, document register, value summary and lot pages as DefinizionePagina
 * descriptions. A group either lists its editors and buttons as data or names a factory function,
 * which builds the widget and declares it by name with the form's elements. The paragraph tree,
 * the text editor and the extended editor all work on the PERIZIA data source, so the row that is
 * current there decides which paragraph is edited. The two summary trees come from one builder and
 * differ in the name that prefixes their column elements.
 */
#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/editorrichtext.h"
#include "common/testirtf.h"
#include "composition/editoriperizia.h"
#include "document/alberopratica.h"
#include "document/editoripagine.h"
#include "document/finestraprincipale.h"
#include "document/modelloalberoperizia.h"
#include "document/pagine/pagine.h"
#include "document/registrodocumenti.h"
#include "document/registroelementi.h"
#include "document/tpraticaform.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/datasource.h"
#include "platform/ui/valtorapplication.h"
#include "store/elementipratica.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeView>
#include <QTreeWidget>

namespace {

using T = TipoEditore;

// Serves both as the editor's object name and as its key among the form's elements, so the two
// cannot drift apart.
const QString testoParagrafo = QStringLiteral("cxDBRichEditTESTO");

// The paragraph's text in the paragraph editor, on the report tree's current node.
void ApriEditorEsteso(TPraticaForm &f)
{
    // Without a source, an open data set or at least one row there is no paragraph to edit, and
    // the command ends silently. The checks run in this order because each one relies on the one
    // before it.
    DataSource *perizia = f.dataSource(SorgenteTabella(DocTable::PERIZIA));
    if (!perizia || !perizia->dataSet() || !perizia->dataSet()->isActive() || perizia->dataSet()->isEmpty())
        return;
    // Pending changes of the row are posted before the extended editor opens on the same data
    // source, so this call has to stay ahead of the next one.
    PostSeInModifica(*perizia->dataSet());
    MostraEditorEsteso(perizia, f.principale().configurazione().cSystemPath, &f);
}

// The paragraph's rich text edited in place, with the format bar and the placeholders menu; its context menu
// and the page's button open the extended editor.
QWidget *TestoParagrafo(TPraticaForm &f, CostruttorePagina &)
{
    // The factory hands back several widgets at once: the panel goes to the page, while the editor
    // inside it and the placeholders button are declared as elements under their own names.
    const EditorParagrafo e = CreaEditorParagrafo(
        f.dataSource(SorgenteTabella(DocTable::PERIZIA)), f.principale().configurazione().cSystemPath);
    e.editor->setObjectName(testoParagrafo);
    f.elementi().dichiara(testoParagrafo, QString(), e.editor);
    // The placeholders button may be absent, and then no element is declared for it.
    if (e.variabili)
        f.elementi().dichiara(QStringLiteral("cxButtonVARIABILI"), QString(), e.variabili);
    // The editor is also the context object, so the connection ends with it. The form is captured
    // by reference and has to outlive the editor.
    QObject::connect(e.editor, &EditorRichText::editoreEstesoRichiesto, e.editor,
        [&f] { runReporting([&f] { ApriEditorEsteso(f); }); });
    return e.pannello;
}

// The report tree: chapters with their paragraphs, numbered as they are printed.
QWidget *AlberoRelazione(TPraticaForm &f, CostruttorePagina &c)
{
    // The view is created without a parent and is returned to the page builder, while both models
    // below are its children and are destroyed with it.
    auto *vista = new QTreeView;
    vista->setObjectName(QStringLiteral("cxDBTreeListDOCUMENTO"));
    // The tree is built in two layers: a table model exposes the rows of PERIZIA, and the tree
    // model arranges those rows into chapters and paragraphs.
    auto *righe = new DataSetTableModel(f.dataSource(SorgenteTabella(DocTable::PERIZIA)), vista);
    // The field list comes from the tree model's own class, so that the table model supplies the
    // columns the tree expects. It is set before the tree model is built on top.
    righe->setFieldNames(ModelloAlberoPerizia::campi());
    // The number of lots is passed as a function, not as a number, so each request reads the
    // current count from the document.
    auto *modello = new ModelloAlberoPerizia(
        righe, [&f] { return f.documento().ClientDataSetLOTTI.recordCount(); }, vista);
    vista->setModel(modello);
    vista->setUniformRowHeights(true);
    vista->setAlternatingRowColors(true);
    // A paragraph is renamed with the edit key or with a click on an already selected item; a
    // double click does not start an edit.
    vista->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The last section would otherwise take the spare width; here column 0 takes it and column 1
    // keeps to its contents. The two per-section modes need existing sections, hence they follow
    // setModel.
    vista->header()->setStretchLastSection(false);
    vista->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    vista->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    vista->setMinimumHeight(220);
    // Comes after setModel, because setModel gives the view a new selection model and anything
    // connected to the earlier one would no longer be notified.
    CollegaAlberoPerizia(vista, modello);
    c.elementi().dichiara(vista->objectName(), QString(), vista);
    return vista;
}

// The tree and the text carry the same estensione, and the button row sets none. The button runs
// the same ApriEditorEsteso that the editor's own request reaches.
DefinizionePagina perizia()
{
    return {.nome = Elementi::cxTabSheetPERIZIA,
        .titolo = "Testo della relazione",
        .tabella = DocTable::PERIZIA,
        .gruppi = {{.fabbrica = AlberoRelazione, .riquadro = false, .estensione = 1},
            {.fabbrica = TestoParagrafo, .riquadro = false, .estensione = 1},
            // The placeholders are inserted from the paragraph editor's own menu.
            {.pulsanti = {{.nome = "cxButtonEDITOR", .testo = "Visualizza editor esteso", .esegui = ApriEditorEsteso}},
                .riquadro = false}}};
}

// A stack of two widgets, the register and an empty group box that can cover it. QStackedWidget
// shows the first widget added, so the register is in view until something switches the stack.
QWidget *ElencoRegistro(TPraticaForm &f, CostruttorePagina &c)
{
    auto *pila = new QStackedWidget;
    auto *elenco = new RegistroDocumenti(f);
    elenco->setObjectName(Elementi::cxShellListViewALLEGATI);
    c.elementi().dichiara(elenco->objectName(), QString(), elenco);
    pila->addWidget(elenco);
    auto *copertura = new QGroupBox;
    copertura->setObjectName(QStringLiteral("cxGroupBoxNASCONDIALLEGATI"));
    c.elementi().dichiara(copertura->objectName(), QString()).collegaRiferimento(copertura);
    pila->addWidget(copertura);
    // The form receives both pointers, which lets it choose between list and cover later; nothing
    // here switches them.
    f.setRegistroDocumenti(elenco, copertura);
    return pila;
}

// The page's single group is the stack built above, unframed.
DefinizionePagina registro()
{
    return {.nome = Elementi::cxTabSheetALLEGATI,
        .titolo = "Registro documenti",
        .tabella = DocTable::ALLEGATI,
        .gruppi = {{.fabbrica = ElencoRegistro, .riquadro = false, .estensione = 1}}};
}

// A summary tree with its value columns as elements.
QTreeWidget *alberoRiepilogo(RegistroElementi &el, const QString &nome)
{
    // The position in colonne is also the tree's column number, so the order of this list fixes
    // the headings and the element of each column.
    auto *albero = new QTreeWidget;
    albero->setObjectName(nome);
    const QList<QPair<QString, QString>> colonne {{QString(), QStringLiteral("Immobile")},
        {QStringLiteral("VALORECATASTALETOT"), QStringLiteral("Valore catastale")},
        {QStringLiteral("VALOREOMITOT"), QStringLiteral("Valore OMI")},
        {QStringLiteral("VALORESTIMATORED"), QStringLiteral("Valore per capitalizzazione")},
        {QStringLiteral("VALORESTIMATOCOS"), QStringLiteral("Valore di costruzione")},
        {QStringLiteral("VALOREMEDIOTOT"), QStringLiteral("Valore medio di mercato")},
        {QStringLiteral("VALORESTIMATOTOT"), QStringLiteral("Valore stimato")},
        {QStringLiteral("VALORESTIMATOTOTROUND"), QStringLiteral("Valore arrotondato")}};
    QStringList titoli;
    for (const auto &c : colonne)
        titoli << c.second;
    albero->setHeaderLabels(titoli);
    albero->setColumnWidth(0, 280);
    albero->setSortingEnabled(false);
    albero->setSelectionMode(QAbstractItemView::NoSelection);
    albero->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Starts at 1 because column 0 holds the property's name and has no field. For i = 2 the
    // element is named nome followed by ColumnVALOREOMITOT and is titled "Valore OMI".
    for (int i = 1; i < colonne.size(); ++i) {
        albero->setColumnWidth(i, 165);
        ElementoLayout &e = el.dichiara(nome + QStringLiteral("Column") + colonne.at(i).first, colonne.at(i).second);
        // Hiding the element hides the matching tree column. The callback keeps a plain pointer to
        // the tree and a copy of i, so it must not run once the tree is gone.
        e.setApplicaStato([albero, i](const ElementoLayout &s) { albero->setColumnHidden(i, !s.visibile()); });
    }
    albero->setMinimumHeight(200);
    el.dichiara(nome, QString(), albero);
    return albero;
}

// The document's tree and the lot's tree below need different names, since these also prefix the
// column elements and equal names would clash.
QWidget *RiepilogoDocumento(TPraticaForm &, CostruttorePagina &c)
{
    return alberoRiepilogo(c.elementi(), Elementi::cxTreeListRIEPILOGO);
}

QWidget *RiepilogoLotto(TPraticaForm &, CostruttorePagina &c)
{
    return alberoRiepilogo(c.elementi(), Elementi::cxTreeListRIEPILOGOLOTTO);
}

// The tree is filled elsewhere; this page supplies the empty widget with its headings.
DefinizionePagina riepilogo()
{
    return {.nome = Elementi::cxTabSheetRIEPILOGO,
        .titolo = "Riepilogo valori",
        .tabella = DocTable::IMMOBILI,
        .gruppi = {{.nome = "dxLayoutControlRIEPILOGOGroup",
            .titolo = "Riepilogo totali",
            .fabbrica = RiepilogoDocumento,
            .estensione = 1}}};
}

// Shown for the lot node and bound to LOTTI. Editors with a campo work on that field, while the
// two T::Totale entries have none and are identified by nomeEditore and voce instead.
DefinizionePagina lotto()
{
    return {.nome = Elementi::cxTabSheetLOTTO,
        .titolo = "Lotto",
        .tabella = DocTable::LOTTI,
        .nodi = {NodoLotto},
        .layout = Elementi::dxLayoutControlLOTTI,
        .gruppi
        = {{.nome = "dxLayoutControlLOTTIGroupDATI",
               .titolo = "Lotto",
               .editori = {{.campo = "DESCRIZIONE", .etichetta = "Descrizione:", .colonne = 2},
                   {.campo = "GIUDIZIODIVISIBILITA",
                       .etichetta = "Giudizio di divisibilità della quota:",
                       .tipo = T::Memo,
                       .colonne = 2,
                       .testoLungo = NomeTestoLungo(DocTable::LOTTI, "GIUDIZIODIVISIBILITA")},
                   {.campo = "RIDUZIONEVALORE",
                       .etichetta = "Riduzione per immediatezza della vendita:",
                       .tipo = T::Numero},
                   {.campo = "PERCRIDUZIONEVALORE",
                       .etichetta = "Percentuale di riduzione per immediatezza della vendita:",
                       .tipo = T::Numero},
                   {.campo = "ONERINOTARILI",
                       .etichetta = "Oneri notarili e provvigioni mediatori a carico dell'acquirente:",
                       .tipo = T::Numero},
                   {.campo = "CANCELLAZIONETRASCRIZIONI",
                       .etichetta = "Spese di cancellazione delle trascrizioni ed iscrizioni a carico "
                                    "dell'acquirente:",
                       .tipo = T::Numero},
                   {.campo = "PERCRIDUZIONEOCCUPAZIONE",
                       .etichetta = "Percentuale di riduzione per lo stato di occupazione:",
                       .tipo = T::Numero},
                   {.campo = "APPLICAOFFERTAMINIMA", .etichetta = "Applica l'offerta minima", .tipo = T::Spunta},
                   {.campo = "VALOREOFFERTAMINIMA", .etichetta = "Valore dell'offerta minima:", .tipo = T::Numero},
                   {.campo = "VALORESTIMATO", .etichetta = "Valore stimato del lotto:", .tipo = T::Numero},
                   // Read-only totals the opening of the lot computes.
                   {.etichetta = "Spese di regolarizzazione delle difformità:",
                       .tipo = T::Totale,
                       .colonne = 2,
                       .nomeEditore = Elementi::cxSpinEditONERIREGOLARIZZAZIONE,
                       .voce = "SPESEREGOLARIZZAZIONE"},
                   {.etichetta = "Riduzione per lo stato di occupazione:",
                       .tipo = T::Totale,
                       .colonne = 2,
                       .nomeEditore = Elementi::cxSpinEditRIDUZIONESTATOOCCUPAZIONE,
                       .voce = "RIDUZIONEOCCUPAZIONE"}}},
            {.nome = "dxLayoutControlLOTTIGroupRIEPILOGO",
                .titolo = "Immobili del lotto",
                .fabbrica = RiepilogoLotto,
                .estensione = 1}}};
}

} // namespace

// The definitions are built afresh on each call and returned in this order.
QList<DefinizionePagina> PagineRelazione()
{
    return {perizia(), registro(), riepilogo(), lotto()};
}
