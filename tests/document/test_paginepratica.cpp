/*
 * Builds the real document window on a fake main window and compares it with the page declarations
 * it is made from. One test looks up a fixed list of element names that the rules depend on;
 * another walks PagineDocumento group by group and checks captions, field bindings, handlers and
 * placement. Two more cover refusals: a field its table lacks, and an element name that is unknown
 * or already taken. The last fills a small document and draws each page. They share a fixture that
 * points the configuration at a temporary folder before any window is created.
 */
#include "common/automatismicampi.h"
#include "document/costruttorepagina.h"
#include "document/pagine/pagine.h"
#include "document/paginepratica.h"
#include "document/registroelementi.h"
#include "document/tpraticaform.h"
#include "finestraprincipalefinta.h"
#include "platform/dbui/fieldbinding.h"
#include "store/creatabelle.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Elements the focus handler, the row changes, the context menu's group buttons and the valuation reach, with
// the caption each starts with where the rules read or replace one ("" for none). Widgets unless marked.
struct ElementoAtteso {
    const char *nome;
    // An empty caption means the caption is not compared, not that it has to be empty.
    const char *caption = "";
    // False only drops the demand for a widget; the element must still be registered. Grid columns
    // and inner tabs are marked this way.
    bool lWidget = true;
};

// The order of the rows has no effect, as each name is looked up on its own. Captions hold
// characters such as "²" and "à", so the test reads these strings as UTF-8.
const ElementoAtteso elementiAttesi[] = {
    // pages of the main page control
    {"cxTabSheetDATI"},
    {"cxTabSheetSOGGETTI"},
    {"cxTabSheetPROFESSIONISTA"},
    {"cxTabSheetPERIZIA"},
    {"cxTabSheetIMPOSTAZIONISTAMPA"},
    {"cxTabSheetALLEGATI"},
    {"cxTabSheetRIEPILOGO"},
    {"cxTabSheetLOTTO"},
    {"cxTabSheetIMMOBILI"},
    {"cxTabSheetSUPERFICI"},
    {"cxTabSheetVALORIESTIME"},
    {"cxTabSheetALTRO"},
    {"cxTabSheetSOPRALLUOGHI"},
    {"cxTabSheetDOCFOTO"},
    {"cxTabSheetIPOCATASTALE"},
    {"cxTabSheetURBANISTICA"},
    {"cxTabSheetATTI"},
    {"cxTabSheetSERVITU"},
    {"cxTabSheetCERTIFICAZIONI"},
    {"cxTabSheetVINCOLI"},
    {"cxTabSheetSTATOPOSSESSO"},
    {"cxTabSheetFORMALITA"},
    {"cxTabSheetGIUDIZI"},
    {"cxTabSheetSPESE"},
    // layout controls of the pages the focus handler updates
    {"dxLayoutControlIMMOBILI"},
    {"dxLayoutControlSUPERFICI"},
    {"dxLayoutControlVALORIESTIME"},
    {"dxLayoutControlLOTTI"},
    // section grids and their attachment grids
    {"cxGridALTRO"},
    {"cxGridALTALLEGATI"},
    {"cxGridSOPRALLUOGHI"},
    {"cxGridSPLALLEGATI"},
    {"cxGridDOCFOTO"},
    {"cxImageDOCFOTO"},
    {"cxGridIPOCATASTALE"},
    {"cxGridIPOALLEGATI"},
    {"cxGridURBANISTICA"},
    {"cxGridURBALLEGATI"},
    {"cxGridATTI"},
    {"cxGridATTALLEGATI"},
    {"cxGridSERVITU"},
    {"cxGridCERTIFICAZIONI"},
    {"cxGridCERALLEGATI"},
    {"cxGridVINCOLI"},
    {"cxGridSTATOPOSSESSO"},
    {"cxGridSTAALLEGATI"},
    {"cxGridFORMALITA"},
    {"cxGridFORALLEGATI"},
    {"cxGridGIUDIZI"},
    {"cxGridGIUALLEGATI"},
    {"cxGridONERIREGOLARIZZAZIONE"},
    {"cxGridSPESE"},
    {"cxGridSPEALLEGATI"},
    {"cxGridSOGGETTI"},
    {"cxGridDATICATASTALI"},
    {"cxGridSUPERFICI"},
    {"cxGridCOEFFICIENTI"},
    // property page
    {"dxLayoutControlIMMOBILIGroupDATIGENERALI"},
    {"dxLayoutControlIMMOBILIGroupPIANO"},
    {"dxLayoutControlIMMOBILIItemPIANO", "Piano:"},
    {"dxLayoutControlIMMOBILIItemSCALA", "Scala:"},
    {"dxLayoutControlIMMOBILIItemINTERNO", "Interno:"},
    {"dxLayoutControlIMMOBILIItemOMICODICEZONA", "Zona OMI:"},
    {"dxLayoutControlIMMOBILIItemIMPIANTITECNOLOGICI", "Impianti tecnologici:"},
    {"dxLayoutControlIMMOBILIItemFINITURE", "Finiture:"},
    {"dxLayoutControlIMMOBILIItemSTATOCONSERVAZIONE", "Stato di conservazione e manutenzione:"},
    {"cxButtonSTABILE"},
    {"dxLayoutControlIMMOBILIItemVALOREUNISINGOLAPARTICELLA"},
    {"dxLayoutItemVALORESTIMATOUNITERRENO", "Valore stimato a m²:"},
    {"cxGridDATICATASTALIDBTableView1SUPCAT", "Sup. m²", false},
    {"cxGridDATICATASTALIDBTableView1QUALITA", "Qualità", false},
    {"cxGridDATICATASTALIDBTableView1VALORESTIMATOUNITERRENO", "Valore stimato a m²", false},
    {"cxGridDATICATASTALIDBTableView1CATEGORIA", "Categoria", false},
    {"dxLayoutControlIMMOBILIItemTIPOLOGIAIMMOBILE", "Tipologia immobile:"},
    {"dxLayoutControlIMMOBILIItemDESCRIZIONE"},
    {"dxLayoutControlIMMOBILIGroupGRID", "Dati catastali"},
    {"cxDBTextEditVALORECATASTALE"},
    {"cxDBTextEditVALORECATASTALETOT"},
    {"cxDBTextEditVALORESTIMATOUNITERRENO"},
    {"cxDBTextEditRENDITA"},
    {"cxDBComboBoxOMISTATO"},
    // surfaces page
    {"dxLayoutControlSUPERFICIGroupGRID"},
    {"cxGridSUPERFICIDBTableView1DESCRIZIONE", "Descrizione", false},
    {"cxGridSUPERFICIDBTableView1SUPLORDA", "", false},
    {"cxGridSUPERFICIDBTableView1COEFFICIENTE", "", false},
    {"cxGridSUPERFICIDBTableView1SUPCOMM", "", false},
    {"cxGridSUPERFICIDBTableView1PARTICELLA", "", false},
    {"cxGridSUPERFICIDBTableView1SUPCATASTALE", "", false},
    {"cxGridSUPERFICIDBTableView1SUPREALE", "", false},
    {"dxLayoutControlSUPERFICIItemNOTEDESCRIZIONE", "Descrizione modalità seguita per il calcolo della superficie:"},
    {"dxLayoutControlSUPERFICIItemUSASUPREALI"},
    {"cxLabelDESCRIZIONE"},
    {"cxImageLAMPADINA"},
    {"dxLayoutControlSUPERFICIItemLAMPADINA"},
    // values page
    {"dxLayoutControlVALORIESTIMEGroupGRID", "Coefficienti di differenziazione"},
    {"dxLayoutControlVALORIESTIMEGroupCONFRONTO"},
    {"dxLayoutControlVALORIESTIMELabeledItemVALOREMEDIOTOT"},
    {"dxLayoutControlVALORIESTIMEItemCOEFFGLOBALE"},
    {"dxLayoutControlVALORIESTIMEGroupCAPITALIZZAZIONE"},
    {"dxLayoutControlVALORIESTIMEGroupVALORERED"},
    {"dxLayoutControlVALORIESTIMELabeledItemVALORESTIMATORED"},
    {"dxLayoutControlVALORIESTIMEGroupADEGUAMENTI"},
    {"dxLayoutControlVALORIESTIMEGroupMIGLIORAMENTI"},
    {"dxLayoutControlVALORIESTIMEGroupCOSTRUZIONE"},
    {"dxLayoutControlVALORIESTIMEGroupVALORECOS"},
    {"dxLayoutControlVALORIESTIMELabeledItemVALORESTIMATOCOS"},
    {"dxLayoutItemVALORESTIMATOCOS"},
    {"dxLayoutControlVALORIESTIMEGroupMONOPARAMETRICO"},
    {"dxLayoutControlVALORIESTIMEGroupMCA"},
    {"dxLayoutControlVALORIESTIMEGroupARROTONDAMENTO"},
    {"dxLayoutLabeledItemOMI"},
    {"dxLayoutLabeledItemVALOREVAMTOT"},
    {"cxDBVerticalGridMCA"},
    {"dxSpreadSheetSTIMALIBERA"},
    {"dxLayoutControlVALORIESTIMEItemFORMULA"},
    {"cxDBButtonEditSAGGIOCAPITALIZZAZIONE"},
    {"dxLayoutControlVALORIESTIMELabeledItemVALORESTIMATOTOT"},
    {"dxLayoutImageItemVALORESTIMATOTOT"},
    {"dxLayoutItemCA_TIPOVALOREAREA"},
    {"dxLayoutItemCA_PERCVALOREAREA"},
    {"dxLayoutItemCA_PERCUTILE4AREA"},
    {"dxLayoutItemVALOREAREAUNI"},
    {"dxLayoutItemSUPERFICIEAREA"},
    {"dxLayoutItemVALOREAREATOT"},
    {"dxLayoutItemCA_VALORENUOVO"},
    {"dxLayoutGroupCA_DEPREZZAMENTO"},
    {"dxLayoutItemCA_TOTALESAL"},
    {"dxLayoutItemCA_VALORECOMMFINALE"},
    {"dxLayoutItemCA_LAVORIMANCANTI"},
    {"dxLayoutEmptySpaceItemCA_UTILI"},
    {"dxLayoutItemCA_UTILI"},
    {"cxDBTextEditVALOREAREATOT"},
    {"cxButtonTIPOMCA", "Impostazioni MCA e prezzi marginali"},
    {"cxButtonVALORICARATTERISTICHE"},
    {"cxDBButtonEditVALORESTIMATOUNI"},
    {"cxDBButtonEditIMPORTOADEGUAMENTI"},
    {"cxDBButtonEditIMPORTOMIGLIORAMENTI"},
    {"dxLayoutItemVALORESTIMATOUNI"},
    {"cxGridCOEFFICIENTIDBTableView1"},
    {"cxGridSUPERFICIDBTableView1"},
    // lot page and summaries
    {"cxTreeListRIEPILOGOLOTTO"},
    {"cxTreeListRIEPILOGO"},
    {"cxSpinEditONERIREGOLARIZZAZIONE"},
    {"cxSpinEditRIDUZIONESTATOOCCUPAZIONE"},
    {"cxTreeListRIEPILOGOLOTTOColumnVALOREMEDIOTOT", "", false},
    {"cxTreeListRIEPILOGOLOTTOColumnVALORESTIMATORED", "", false},
    {"cxTreeListRIEPILOGOLOTTOColumnVALORESTIMATOCOS", "", false},
    {"cxTreeListRIEPILOGOLOTTOColumnVALOREOMITOT", "", false},
    {"cxTreeListRIEPILOGOColumnVALOREMEDIOTOT", "", false},
    {"cxTreeListRIEPILOGOColumnVALORESTIMATORED", "", false},
    {"cxTreeListRIEPILOGOColumnVALORESTIMATOCOS", "", false},
    {"cxTreeListRIEPILOGOColumnVALOREOMITOT", "", false},
    {"dxLayoutControlRIEPILOGOGroup", "Riepilogo totali"},
    // sections
    {"dxLayoutControlURBANISTICAGroupNOMINATIVI", "Nominativi"},
    {"dxLayoutControlURBANISTICAItemPROGETTISTA", "Progettista:"},
    {"dxLayoutControlURBANISTICAItemESECUTORE", "Esecutore:"},
    {"dxLayoutControlURBANISTICAItemINTESTATARIO", "Intestatario:"},
    {"dxLayoutControlCERTIFICAZIONIItemTIPOLOGIA"},
    {"cxPageControlIPOCATASTALE"},
    {"cxTabSheetESTRATTIMAPPA", "Estratti di mappa", false},
    {"cxTabSheetVISURE", "Visure catastali", false},
    {"cxTabSheetPLANIMETRIE", "Planimetrie", false},
    {"cxTabSheetFRAZIONAMENTI", "Tipi di frazionamento", false},
    {"cxTabSheetISPEZIONIIPOTECARIE", "Ispezioni ipotecarie", false},
    {"cxDBRichEditNOTEIPOCATASTALI"},
    {"dxLayoutControlIPOCATASTALEItemIPOTECAATTIVA", "Attiva"},
    {"dxLayoutControlIMMOBILIItemATTESTAZIONECATASTALE", "Attestazione di conformità catastale:"},
    {"cxPageControlSPESE"},
    {"cxTabSheetSPESESPESE", "Spese", false},
    {"cxTabSheetSPESEINFORMAZIONI", "Informazioni aggiuntive", false},
    {"cxGridSPESEDBTableView1IMPORTOSPESA", "Importo spesa", false},
    {"cxGridSPESEDBTableView1SCADUTA", "Scaduta", false},
    {"cxGridSPESEDBTableView1DESCRIZIONE", "Descrizione spesa", false},
    {"cxGridSPESEDBTableView1VALOREINFORMAZIONE", "", false},
    {"cxGridATTIDBTableView1"},
    // group buttons and the remaining controls of the pages
    {"dxLayoutControlSOGGETTIGroupGRID", "Elenco dei soggetti proprietari"},
    {"dxLayoutControlPROFESSIONISTIGroupDATI", "Dati consulente tecnico"},
    {"dxLayoutControlDATIGroupMETODOLOGIASTIMA", "Descrizione"},
    {"cxDBCheckListBoxMETODOLOGIA"},
    {"cxDBTreeListDOCUMENTO"},
    {"cxDBRichEditTESTO"},
    {"cxButtonEDITOR"},
    {"cxButtonVARIABILI"},
    {"cxShellListViewALLEGATI"},
    {"cxGroupBoxNASCONDIALLEGATI"},
    // navigation bar
    {"dxNavBarItemDATI", "Dati generali"},
    {"dxNavBarItemCONSULENTE", "Consulente tecnico"},
    {"dxNavBarItemSOGGETTI", "Committenti e proprietari"},
    {"dxNavBarItemPERIZIA", "Testo della relazione"},
    {"dxNavBarItemRIEPILOGO", "Riepilogo valori"},
    {"dxNavBarItemREGISTRO", "Registro documenti"},
    {"dxNavBarItemSTAMPA", "Opzioni di stampa e frontespizi"},
};

class PaginePratica : public ::testing::Test {
protected:
    // Declared before principale so that it is constructed first and destroyed last: the folder is
    // still there while the main window goes away.
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    // The path has to be in the configuration before a test body creates its TPraticaForm on
    // principale.
    PaginePratica() { principale.config.cTempPath = temp.path(); }
};

// The window is only built: an element created by a rule on first use would not count.
TEST_F(PaginePratica, EveryElementTheRulesReferToIsDeclaredByAPage)
{
    TPraticaForm finestra(principale);
    const RegistroElementi &el = finestra.elementi();
    // Failures are gathered and reported together at the end, so one run names all the missing
    // elements instead of stopping at the first.
    QStringList mancanti, senzaWidget;
    for (const ElementoAtteso &atteso : elementiAttesi) {
        // trova answers null for an unknown name, whereas the index operator throws, which would
        // end the loop at the first gap.
        const ElementoLayout *e = el.trova(QString::fromUtf8(atteso.nome));
        if (!e) {
            mancanti << QString::fromUtf8(atteso.nome);
            continue;
        }
        if (atteso.lWidget && !e->widget())
            senzaWidget << QString::fromUtf8(atteso.nome);
        if (*atteso.caption) {
            EXPECT_EQ(e->caption(), QString::fromUtf8(atteso.caption)) << atteso.nome;
        }
    }
    // These names are checked for presence alone; neither a widget nor a caption is required of
    // them.
    for (const QString &nome : ElementiLayoutPratica())
        if (!el.trova(nome))
            mancanti << nome;
    EXPECT_TRUE(mancanti.isEmpty()) << mancanti.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(senzaWidget.isEmpty()) << senzaWidget.join(QLatin1Char(' ')).toStdString();
}

// Walks the declarations of the pages against the window built from them.
class VerificaDichiarazioni {
public:
    explicit VerificaDichiarazioni(TPraticaForm &f)
        : m_f(f)
    {
    }

    // Entry point of the walk, called once per page. A fatal assertion here or in the private
    // methods leaves only the method it is in, so the caller goes on with the next group or page.
    void pagina(const DefinizionePagina &p)
    {
        // Must be set before any group is visited, because elemento measures placement against
        // this widget.
        m_pagina = m_f.pagina(p.nome);
        ASSERT_NE(m_pagina, nullptr) << qPrintable(p.nome);
        // Checks the reverse mapping: every node number the page lists has to lead back to this
        // same page.
        for (int nodo : p.nodi) {
            EXPECT_EQ(PaginaDelNodo(nodo), p.nome) << nodo;
        }
        if (!p.layout.isEmpty()) {
            // The layout name stands for the page widget itself, not for a child of it.
            EXPECT_EQ(elemento(p.layout), m_pagina);
        }
        if (!p.elementoTitolo.isEmpty()) {
            EXPECT_EQ(m_f.elementi()[p.elementoTitolo].caption(), p.titolo);
        }
        // The page's table goes down as the default for groups that name none.
        for (const DefinizioneGruppo &g : p.gruppi)
            gruppo(g, p.tabella);
    }

private:
    // The widget of a declared element, on the page being walked.
    QWidget *elemento(const QString &nome)
    {
        const ElementoLayout *e = m_f.elementi().trova(nome);
        if (!e || !e->widget()) {
            // A non-fatal failure, since gtest's fatal assertions can be used only in functions
            // returning void. Callers need not report the null again.
            ADD_FAILURE() << "non dichiarato o senza widget: " << qPrintable(nome);
            return nullptr;
        }
        EXPECT_TRUE(e->widget() == m_pagina || m_pagina->isAncestorOf(e->widget())) << qPrintable(nome);
        return e->widget();
    }

    // The handler's address is kept as an integer in a dynamic property, which makes it comparable
    // with the function pointer in the declaration. An object without the property reads as 0 and
    // so matches a null handler.
    static quintptr gestore(const QObject *o) { return o->property("gestore").value<quintptr>(); }

    // Checks one group and then its subgroups. Names are optional in several places, and an empty
    // one skips its check.
    void gruppo(const DefinizioneGruppo &g, DocTable tabellaPagina)
    {
        // A group's own table wins over the inherited one, and the result decides the data source
        // and the names of its editors.
        const DocTable tabella = g.tabella.value_or(tabellaPagina);
        const QString sorgente = SorgenteTabella(tabella);
        // Calling elemento inside the condition records the failure and also keeps the index
        // operator, which throws on unknown names, from being reached.
        if (!g.nome.isEmpty() && elemento(g.nome)) {
            EXPECT_EQ(m_f.elementi()[g.nome].caption(), g.titolo) << qPrintable(g.nome);
        }
        // Inner tabs are compared by caption alone, with no demand for a widget.
        for (const auto &[nome, titolo] : g.schede) {
            EXPECT_EQ(m_f.elementi()[nome].caption(), titolo);
        }
        if (!g.griglia.isEmpty()) {
            auto *vista = qobject_cast<QTableView *>(elemento(g.griglia));
            ASSERT_NE(vista, nullptr) << qPrintable(g.griglia);
            for (const ColonnaGriglia &c : g.colonneGriglia) {
                // A column is registered under its grid's name, then "DBTableView1", then its own
                // name or, failing that, its field. Grid cxGridDATICATASTALI with QUALITA gives
                // cxGridDATICATASTALIDBTableView1QUALITA.
                const QString nome = g.griglia + QStringLiteral("DBTableView1") + (c.nome.isEmpty() ? c.campo : c.nome);
                EXPECT_EQ(m_f.elementi()[nome].caption(), c.titolo);
            }
        }
        for (const DefinizioneEditore &d : g.editori)
            editore(d, sorgente);
        // Unnamed labels cannot be looked up, so only the named ones are checked.
        for (const DefinizioneEtichetta &e : g.etichette)
            if (!e.nome.isEmpty())
                elemento(e.nome);
        for (const DefinizionePulsante &p : g.pulsanti) {
            auto *b = qobject_cast<QPushButton *>(elemento(p.nome));
            ASSERT_NE(b, nullptr) << qPrintable(p.nome);
            EXPECT_EQ(b->text(), p.testo);
            EXPECT_EQ(b->isEnabled(), p.abilitato) << qPrintable(p.nome);
            EXPECT_EQ(gestore(b), quintptr(p.esegui)) << qPrintable(p.nome);
            // Works in both directions: a declared menu must be attached, and a button without one
            // must not have any.
            EXPECT_EQ(b->menu() != nullptr, p.menu != nullptr) << qPrintable(p.nome);
        }
        if (!g.allegati.isEmpty())
            elemento(g.allegati);
        for (const DefinizioneGruppo &figlio : g.gruppi)
            gruppo(figlio, tabella);
    }

    // An editor is found in two steps: the layout item that carries the label is looked up in the
    // registry, then the input widget is searched by object name inside that item.
    void editore(const DefinizioneEditore &d, const QString &sorgente)
    {
        // An explicit element name is taken as it is; otherwise the name is derived. With source
        // IMMOBILI, field PIANO and no voce, it is dxLayoutControlIMMOBILIItemPIANO.
        const QString voce = !d.elemento.isEmpty() ? d.elemento
                                                   : QStringLiteral("dxLayoutControl") + sorgente
                + QStringLiteral("Item") + (d.voce.isEmpty() ? d.campo : d.voce);
        QWidget *item = elemento(voce);
        if (!item)
            return;
        EXPECT_EQ(m_f.elementi()[voce].caption(), d.etichetta) << qPrintable(voce);
        // The default object name joins "cxDB", source and field, so IMMOBILI and PIANO give
        // cxDBIMMOBILIPIANO.
        const QString nome = d.nomeEditore.isEmpty() ? QStringLiteral("cxDB") + sorgente + d.campo : d.nomeEditore;
        auto *e = item->findChild<QWidget *>(nome);
        ASSERT_NE(e, nullptr) << qPrintable(nome);
        if (!d.alias.isEmpty()) {
            // The alias must lead to this very widget, not to another editor of the same field.
            EXPECT_EQ(m_f.elementi()[d.alias].widget(), e);
        }
        if (!d.testoLungo.isEmpty()) {
            EXPECT_NE(item->findChild<QToolButton *>(d.testoLungo), nullptr) << qPrintable(d.testoLungo);
        }
        // A total must have no field binding. Returning here also skips the checks on command,
        // read-only state and buttons, which follow the binding.
        if (d.tipo == TipoEditore::Totale) {
            EXPECT_EQ(FieldBinding::of(e), nullptr) << qPrintable(nome);
            return;
        }
        const FieldBinding *legame = FieldBinding::of(e);
        ASSERT_NE(legame, nullptr) << qPrintable(nome);
        EXPECT_EQ(legame->fieldName(), d.campo) << qPrintable(nome);
        // The field name alone would not be enough, since two tables can share one; the editor
        // must also use the window's data source for the group's table.
        EXPECT_EQ(legame->dataSource(), m_f.dataSource(sorgente)) << qPrintable(nome);
        EXPECT_EQ(HintControllo(*e), d.comando) << qPrintable(nome);
        auto *linea = qobject_cast<QLineEdit *>(e);
        // The cast gives null for anything but a line edit, so declaring another kind of editor
        // read-only fails here. Editors not declared read-only are not tested for the opposite.
        if (d.solaLettura) {
            EXPECT_TRUE(linea && linea->isReadOnly()) << qPrintable(nome);
        }
        for (int i = 0; i < d.pulsanti.size(); ++i) {
            // Button actions are children of the editor, named from the editor's name and their
            // position, so the order of the declared buttons matters.
            auto *azione = e->findChild<QAction *>(NomePulsanteEditore(nome, i));
            ASSERT_NE(azione, nullptr) << qPrintable(nome) << i;
            EXPECT_EQ(gestore(azione), quintptr(d.pulsanti.at(i).esegui)) << qPrintable(nome);
            EXPECT_EQ(azione->toolTip(), d.pulsanti.at(i).suggerimento);
        }
    }

    // Held by reference, so the window has to outlive the walker; the test declares it first.
    TPraticaForm &m_f;
    // The page being walked; null until pagina runs.
    QWidget *m_pagina = nullptr;
};

// Every row of every page is on its page: groups and texts, editors bound to their field and table with their
// exit command, grids with their columns, buttons with the handler their row names.
TEST_F(PaginePratica, EveryDeclaredElementIsOnItsPageBoundAndWired)
{
    TPraticaForm finestra(principale);
    VerificaDichiarazioni verifica(finestra);
    // Counts the pages visited, because an empty or shortened list would otherwise pass without
    // checking anything. The 24 agrees with the page names that open elementiAttesi.
    int pagine = 0;
    for (const DefinizionePagina &p : PagineDocumento()) {
        verifica.pagina(p);
        ++pagine;
    }
    EXPECT_EQ(pagine, 24);
}

// A row or grid column naming a field its table lacks would bind to nothing: the page is not built, and the
// message names the page, the group and the field.
TEST_F(PaginePratica, AFieldItsTableLacksStopsThePageNamingIt)
{
    TPraticaForm finestra(principale);
    struct Caso {
        const char *nome;
        DefinizioneGruppo gruppo;
    };
    // Both groups are built against SOGGETTI with a misspelt field, one in an editor row and one
    // in a grid column, so each of the two paths has to notice it.
    const Caso casi[] = {
        {"editor",
            DefinizioneGruppo {.nome = QStringLiteral("dxLayoutControlProvaGroupEDITORI"),
                .editori = {{.campo = QStringLiteral("COGNOMEE"), .etichetta = QStringLiteral("Cognome:")}}}},
        {"grid column",
            DefinizioneGruppo {.nome = QStringLiteral("dxLayoutControlProvaGroupGRIGLIA"),
                .griglia = QStringLiteral("cxGridPROVA"),
                .colonneGriglia = {{QStringLiteral("CODFISS"), QStringLiteral("Codice fiscale")}}}},
    };
    for (const Caso &c : casi) {
        CostruttorePagina costruttore(finestra);
        try {
            costruttore.gruppo(c.gruppo, DocTable::SOGGETTI);
            // Reached only if gruppo returns normally, which means the wrong field was accepted.
            ADD_FAILURE() << c.nome << ": built";
        } catch (const ValtorError &e) {
            EXPECT_TRUE(e.message().contains(c.gruppo.nome)) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("SOGGETTI"))) << e.what();
            // Picks the field expected in the message: a group without editor rows is the grid
            // case and must name CODFISS, the other COGNOMEE.
            EXPECT_TRUE(e.message().contains(
                c.gruppo.editori.isEmpty() ? QStringLiteral("CODFISS") : QStringLiteral("COGNOMEE")))
                << e.what();
        }
    }
    // Spelt right, the same rows build.
    CostruttorePagina costruttore(finestra);
    // The row gives its own voce and nomeEditore because the names derived from table and field
    // could already be registered by a page, and a name can be declared only once.
    EXPECT_NE(costruttore.gruppo(DefinizioneGruppo {.nome = QStringLiteral("dxLayoutControlProvaGroupBUONO"),
                                     .editori = {{.campo = QStringLiteral("COGNOME-RAGSOC"),
                                         .nomeEditore = QStringLiteral("cxDBPROVACOGNOME"),
                                         .voce = QStringLiteral("PROVACOGNOME")}}},
                  DocTable::SOGGETTI),
        nullptr);
}

// A name no page declared is refused, never made up; a name is declared once.
TEST_F(PaginePratica, ANameNoPageDeclaredIsAnError)
{
    TPraticaForm finestra(principale);
    EXPECT_THROW(finestra.elementi()[QStringLiteral("dxLayoutControlIMMOBILIItemCOMUNEE")], std::logic_error);
    // Follows the failed lookup on purpose: asking for an unknown name must not have registered
    // it.
    EXPECT_FALSE(finestra.elementi().contiene(QStringLiteral("dxLayoutControlIMMOBILIItemCOMUNEE")));
    // A second widget under a taken name would leave the first out of the rules' reach.
    QWidget altro;
    // cxButtonSTABILE already belongs to a page of the window just built, so declaring it again
    // has to throw.
    EXPECT_THROW(finestra.elementi().dichiara(QStringLiteral("cxButtonSTABILE"), QString(), &altro), std::logic_error);
}

} // namespace

namespace {

// Every page drawn offscreen on a document with a parcel; VALTOR_SHOTS names a folder to keep their pictures in,
// whole (the scrolled body), to look at them.
TEST_F(PaginePratica, AspettoDellePagine)
{
    // Empty when the variable is unset; the pages are then still drawn and measured, but no
    // picture is written.
    const QString cartella = qEnvironmentVariable("VALTOR_SHOTS");
    principale.caricaTabelleRicerca();
    TPraticaForm f(principale);
    // The working folder must be set before the tables are created, as the call below takes its
    // path from here, and the document is initialized only once those tables exist.
    f.documento().cArchivioPath = CreaCartellaLavoro(temp.path());
    f.documento().cNomeFilePraticaQV = QStringLiteral("/documenti/Prova.RI3");
    CreaTabelleDocumento(f.documento().cArchivioPath, 1, principale.config);
    f.InizializzaDocumento();
    ClientDataSet &catasto = f.documento().ClientDataSetDATICATASTALI;
    catasto.append();
    // Ties the parcel to the property on which the IMMOBILI table is positioned after
    // initialization, by storing that row's IDUNICO. The fields are set between append and post,
    // which completes the new row.
    catasto.fieldByName("IDIMMOBILE")
        .setAsInteger(f.documento().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger());
    catasto.fieldByName("CATASTO").setAsString(QStringLiteral("CF"));
    catasto.post();
    // A fixed size, set before showing, keeps the page width from depending on a default window
    // size.
    f.resize(1200, 900);
    f.show();
    for (const DefinizionePagina &p : PagineDocumento()) {
        f.mostraPagina(p.nome);
        // Lets pending layout and paint events run after the page change, so the picture shows the
        // page in its settled state.
        QApplication::processEvents();
        auto *area = f.pagina(p.nome)->findChild<QScrollArea *>();
        ASSERT_NE(area, nullptr) << qPrintable(p.nome);
        // Grabs the widget inside the scroll area rather than the area itself, so a body taller
        // than the 900-pixel window is captured whole.
        const QPixmap immagine = area->widget()->grab();
        EXPECT_FALSE(immagine.isNull()) << qPrintable(p.nome);
        // A picture can be valid and still show a collapsed body; requiring more than 100 pixels
        // of height catches a page with next to nothing laid out.
        EXPECT_GT(immagine.height(), 100) << qPrintable(p.nome);
        // Each page is saved under its own name with ".png". The folder must already exist,
        // because saving a pixmap does not create it.
        if (!cartella.isEmpty())
            immagine.save(cartella + u'/' + p.nome + QStringLiteral(".png"));
    }
}

} // namespace
