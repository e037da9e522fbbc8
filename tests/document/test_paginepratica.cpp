#include "document/paginepratica.h"
#include "document/tpraticaform.h"
#include "finestraprincipalefinta.h"
#include "testsupport.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Elements the focus handler, the row changes, the context menu's group buttons and the valuation reach, with
// the caption each starts with where the rules read or replace one ("" for none). Widgets unless marked.
struct ElementoAtteso {
    const char *nome;
    const char *caption = "";
    bool lWidget = true;
};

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
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    PaginePratica() { principale.config.cTempPath = temp.path(); }
};

// The window is only built: an element created by a rule on first use would not count.
TEST_F(PaginePratica, EveryElementTheRulesReferToIsDeclaredByAPage)
{
    TPraticaForm finestra(principale);
    const RegistroElementi &el = finestra.elementi();
    QStringList mancanti, senzaWidget;
    for (const ElementoAtteso &atteso : elementiAttesi) {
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
    for (const QString &nome : ElementiLayoutPratica())
        if (!el.trova(nome))
            mancanti << nome;
    EXPECT_TRUE(mancanti.isEmpty()) << mancanti.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(senzaWidget.isEmpty()) << senzaWidget.join(QLatin1Char(' ')).toStdString();
}

} // namespace
