/*
 * Tests the rules that show, hide, rename or enable the elements of the document window, working
 * on a registry of named elements so that no window is needed. A test writes a field into one of
 * the fixture's tables, calls the rule for that field with the shared context, and reads the
 * outcome back from the registry. SettaPratica applies the rules that depend on the kind of
 * document and stores that kind in the context, so it has to run before a rule that reads it. The
 * closing test checks the table that ties each rule to its fields.
 */
#include "document/alberopratica.h"
#include "document/layoutpratica.h"
#include "document/registroelementi.h"
#include "document/regolecampi.h"
#include "platform/dataset/clientdataset.h"
#include "store/creatabelle.h"
#include "store/operazionipratica.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QGroupBox>
#include <gtest/gtest.h>

namespace {

class LayoutPratica : public ::testing::Test {
protected:
    TempFolder cartella;
    ClientDataSet dati, immobili, catastali, stampa, possesso, formalita, atti, certificazioni, perizia, lotti;
    RegistroElementi elementi;
    ModelloAlberoImmobili albero;
    // Declared after the tables, registry and tree, which must exist before it is built. The
    // tables are still without fields at this point; the constructor body fills them, and the
    // rules see the result through this context.
    ContestoLayout c {elementi, albero, dati, immobili, catastali, stampa, possesso, formalita, atti, certificazioni,
        &perizia, 1080, false, {}, {}};

    LayoutPratica()
    {
        // The pages declare what the rules reach.
        for (const QString &nome : ElementiLayoutPratica())
            elementi.dichiara(nome, QString());
        CreaTabellaDati(&dati, QString());
        CreaTabellaImmobili(&immobili, QString());
        CreaTabellaDatiCatastali(&catastali, QString());
        CreaTabellaStatoPossesso(&possesso, QString());
        CreaTabellaFormalita(&formalita, QString());
        CreaTabellaAtti(&atti, QString());
        CreaTabellaCertificazioni(&certificazioni, QString());
        CreaTabellaLotti(&lotti, QString());
        // The print settings take a detour through the disk: they are created as a file in the
        // temporary folder and then loaded.
        CreaTabellaImpostazioniStampa(cartella.path(), false);
        stampa.loadFromFile(cartella.filePath("IMPOSTAZIONISTAMPA.XML"));
        perizia.addField("IDUNICO", FieldType::ftAutoInc);
        perizia.addField("TIPONODO", FieldType::ftInteger);
        perizia.createDataSet();
        // Four nodes, all above -1, so the filter set below shows them all at first. The one with
        // TIPONODO 1 or 2 is not addressed directly: the oath test just counts what remains
        // visible.
        for (int tipo : {0, 1, 2, 0}) {
            perizia.append();
            perizia.fieldByName("TIPONODO").setAsInteger(tipo);
            perizia.post();
        }
        perizia.setFilter("TIPONODO>-1");
        perizia.setFiltered(true);
        // The rules read the current record and scrivi() edits it, so these tables each need a row
        // before any test starts.
        for (ClientDataSet *t : {&dati, &possesso, &formalita, &atti, &certificazioni, &catastali}) {
            t->append();
            t->post();
        }
        lotti.append();
        lotti.fieldByName("DESCRIZIONE").setAsString("Lotto 1");
        lotti.post();
        // The lot is posted first, because the new property is tied to the lot's IDUNICO.
        ValoriDefaultImmobile(immobili, lotti.fieldByName("IDUNICO").asInteger(), 1);
    }

    // Changes the current row and posts it. The matching rule is still called by the test itself,
    // which keeps writing and reacting apart.
    void scrivi(ClientDataSet &t, const char *campo, const QVariant &valore)
    {
        t.edit();
        t.fieldByName(campo).setValue(valore);
        t.post();
    }

    const ElementoLayout &el(const char *nome) { return elementi[QString::fromLatin1(nome)]; }
};

// One document kind on one screen height, with the state expected of the elements that matter for
// it. Elements left out are not checked.
struct CasoLayout {
    const char *name;
    bool esecuzione;
    int altezza;
    // element, visible, caption ("" not checked)
    QList<std::tuple<const char *, bool, const char *>> attesi;
};
VALTOR_PRINT_CASE_NAME(CasoLayout)

class SettaPraticaLayout : public LayoutPratica, public ::testing::WithParamInterface<CasoLayout> { };

TEST_P(SettaPraticaLayout, ItemsFollowTheLayout)
{
    scrivi(dati, "PRATICAESECUZIONEIMMOBILIARE", GetParam().esecuzione);
    c.nAltezzaSchermo = GetParam().altezza;
    // The kind of document is both returned and stored in the context, where the other rules find
    // it.
    EXPECT_EQ(SettaPratica(c), GetParam().esecuzione);
    EXPECT_EQ(c.lPraticaEsecuzioneImmobiliare, GetParam().esecuzione);
    for (const auto &[nome, visibile, caption] : GetParam().attesi) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(el(nome).visibile(), visibile);
        // Tests the first character, so an empty caption in the case table means that just the
        // visibility is compared.
        if (*caption) {
            EXPECT_EQ(el(nome).caption(), QString::fromUtf8(caption));
        }
    }
}

// The two court cases differ in height: at 800 the ART groups are visible, at 768 they are hidden
// to save room, while the court group itself stays. The ordinary case reverses the court settings
// and brings back the plain captions.
INSTANTIATE_TEST_SUITE_P(Layout, SettaPraticaLayout,
    ::testing::Values(
        CasoLayout {"CourtTallScreen", true, 800,
            {{"dxLayoutControlDATIGroupTIPOLOGIA", false, ""}, {"dxLayoutControlDATIGroupINCARICO", false, ""},
                {"cxTabSheetISPEZIONIIPOTECARIE", false, ""},
                {"dxLayoutAutoCreatedGroupATTESTAZIONEURBANISTICA", false, ""},
                {"dxLayoutControlSOGGETTIItemCOMMITTENTE", false, ""},
                {"dxLayoutControlDATIGroupPERIZIATRIBUNALE", true, ""},
                {"dxLayoutControlSOGGETTIItemTIPOSOGGETTO", true, ""}, {"cxDBCheckBoxSTAMPADATICONPRIVACY", true, ""},
                {"dxLayoutControlLOTTIItemVALOREOFFERTAMINIMA", true, ""}, {"dxLayoutGroupART_IPOCASTALE", true, ""},
                {"dxLayoutGroupART_SPESE", true, ""}, {"dxNavBarItemCONSULENTE", true, "Tecnico incaricato"},
                {"dxNavBarItemSOGGETTI", true, "Soggetti"},
                {"dxLayoutControlSOGGETTIGroupELENCO", true, "Elenco dei soggetti"},
                {"dxLayoutControlIMMOBILIGroupDATIGENERALI", true,
                    "Identificazione del bene (art. 173-bis, comma 1 e 2 disp. att. c.p.c.)"},
                {"dxLayoutControlIPOCATASTALEGroupMAIN", true,
                    "Situazione catastale (art. 173-bis, comma 6, 7 e 8, disp. att. c.p.c.)"},
                {"dxLayoutControlURBANISTICAGroupMAIN", true,
                    "Situazione urbanistica (art. 173-bis, comma 6, 7 e 8, disp. att. c.p.c.)"},
                {"dxLayoutControlATTIGroupMAIN", true, "Atti di provenienza - Titoli nel ventennio"},
                {"cxGridGIUDIZIDBTableView1STAMPASCHEDAIMMOBILE", false, ""},
                {"dxLayoutControlURBANISTICAGroupNOMINATIVI", true, ""}}},
        CasoLayout {"CourtSmallScreen", true, 768,
            {{"dxLayoutGroupART_IPOCASTALE", false, ""}, {"dxLayoutGroupART_FORMALITA", false, ""},
                {"dxLayoutControlDATIGroupPERIZIATRIBUNALE", true, ""}}},
        CasoLayout {"Ordinary", false, 1080,
            {{"dxLayoutControlDATIGroupTIPOLOGIA", true, ""}, {"cxTabSheetISPEZIONIIPOTECARIE", true, ""},
                {"dxLayoutControlSOGGETTIItemCOMMITTENTE", true, ""},
                {"dxLayoutControlDATIGroupPERIZIATRIBUNALE", false, ""},
                {"dxLayoutControlSOGGETTIItemTIPOSOGGETTO", false, ""}, {"cxDBCheckBoxSTAMPADATICONPRIVACY", false, ""},
                {"dxLayoutControlLOTTIItemGIUDIZIODIVISIBILITA", false, ""},
                {"dxLayoutControlLOTTIItemAPPLICAOFFERTAMINIMA", false, ""},
                {"dxLayoutGroupART_URBANISTICA", false, ""}, {"dxLayoutGroupART_GIUDIZI", false, ""},
                {"dxNavBarItemCONSULENTE", true, "Consulente tecnico"},
                {"dxNavBarItemSOGGETTI", true, "Committenti e proprietari"},
                {"dxLayoutControlATTIGroupMAIN", true, "Atti di provenienza"},
                {"cxGridGIUDIZIDBTableView1STAMPASCHEDAIMMOBILE", true, ""},
                {"dxLayoutControlURBANISTICAGroupNOMINATIVI", false, ""}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LayoutPratica, AttachmentGroupsFollowTheScreenHeight)
{
    scrivi(dati, "PRATICAESECUZIONEIMMOBILIARE", true);
    for (int altezza : {768, 800}) {
        SCOPED_TRACE(altezza);
        c.nAltezzaSchermo = altezza;
        SettaPratica(c);
        // 768 still counts as a low screen. There the attachment groups are collapsed but get an
        // expand button, so their content stays within reach; from 800 they are open and need
        // none.
        const bool alto = altezza > 768;
        EXPECT_EQ(el("dxLayoutGroupFILE_FORMALITA").espanso(), alto);
        EXPECT_EQ(el("dxLayoutGroupFILE_FORMALITA").pulsanteEspandi(), !alto);
        EXPECT_EQ(el("dxLayoutGroupFILE_URBALLEGATI").espanso(), alto);
    }
}

TEST_F(LayoutPratica, ACourtDocumentWithoutQuestionGetsTheDefaultOne)
{
    scrivi(dati, "PRATICAESECUZIONEIMMOBILIARE", true);
    // Supplied as a callback, so the rules can ask for the default text without knowing the
    // archive it comes from.
    c.quesitoPredefinito = [] { return QStringLiteral("Descriva il C.T.U. i beni pignorati"); };
    SettaPratica(c);
    EXPECT_EQ(dati.fieldByName("QUESITOCTU").asString(), "Descriva il C.T.U. i beni pignorati");

    // A question already in the document must survive another SettaPratica, so the default goes in
    // just where the field is empty.
    scrivi(dati, "QUESITOCTU", "Quesito del giudice");
    SettaPratica(c);
    EXPECT_EQ(dati.fieldByName("QUESITOCTU").asString(), "Quesito del giudice");
}

TEST_F(LayoutPratica, CourtNotesBecomeRichText)
{
    scrivi(dati, "PRATICAESECUZIONEIMMOBILIARE", true);
    SettaPratica(c);
    EXPECT_TRUE(el("cxDBMemoATTINOTE2").testoRicco());
    EXPECT_TRUE(el("cxGridALTRODBTableView1NOTE").testoRicco());
    // Back to an ordinary document, to show that the rule also switches rich text off and does not
    // merely turn it on.
    scrivi(dati, "PRATICAESECUZIONEIMMOBILIARE", false);
    SettaPratica(c);
    EXPECT_FALSE(el("cxDBMemoATTINOTE2").testoRicco());
}

// The two methodology values are bit masks, before and after the rule: 3 stands for the bits 1 and
// 2 together.
struct CasoTipoStima {
    const char *name;
    int tipoStima, metodologia, metodologiaAttesa;
    bool sezioniVisibili, metodiAbilitati;
};
VALTOR_PRINT_CASE_NAME(CasoTipoStima)

class TipoStima : public LayoutPratica, public ::testing::WithParamInterface<CasoTipoStima> { };

TEST_P(TipoStima, RewritesTheMethodsAndShowsTheSections)
{
    const CasoTipoStima &caso = GetParam();
    TabelleAlbero t {lotti, immobili, dati};
    // The tree is filled before the rule runs, since the rule shows or hides nodes that already
    // exist.
    PopolaAlberoImmobili(albero, t, false, {}, 0, false, 0, false);
    scrivi(dati, "METODOLOGIA", caso.metodologia);
    scrivi(dati, "TIPOSTIMA", caso.tipoStima);

    FieldTIPOSTIMAChange(c);

    EXPECT_EQ(dati.fieldByName("METODOLOGIA").asInteger(), caso.metodologiaAttesa);
    // The first root node is the lot and its first child the property, whose children are the
    // sections examined below.
    const QModelIndex proprieta = albero.index(0, 0, albero.index(0, 0));
    for (int r = 0; r < albero.rowCount(proprieta); ++r) {
        const QModelIndex sezione = albero.index(r, 0, proprieta);
        const int k = albero.tipo(sezione);
        // Surfaces and values stay visible for every type of estimate; the other sections depend
        // on the case.
        const bool attesa = k == NodoSuperfici || k == NodoValori || caso.sezioniVisibili;
        EXPECT_EQ(albero.visibile(sezione), attesa) << albero.caption(sezione).toStdString();
    }
    EXPECT_TRUE(albero.visibile(albero.index(0, 0, albero.index(1, 0, proprieta)))); // method nodes untouched
    EXPECT_EQ(el("cxDBCheckListBoxMETODOLOGIA2").abilitato(), caso.metodiAbilitati);
}

// With type 1 a mask of 3 is cut to 1, while 2 is kept as it is. Type 2 turns 8 into 1. Type 3
// leaves 13, that is 1 + 4 + 8, untouched and is the one that lets the user tick methods.
INSTANTIATE_TEST_SUITE_P(Tipi, TipoStima,
    ::testing::Values(CasoTipoStima {"JudgementWithDirectAndMarket", 1, 3, 1, false, false},
        CasoTipoStima {"JudgementKeepsMarket", 1, 2, 2, false, false},
        CasoTipoStima {"SummaryShowsSections", 2, 8, 1, true, false},
        CasoTipoStima {"AnalyticalLeavesMethods", 3, 13, 13, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LayoutPratica, TheOathFlipsTheSwornNodeInOrdinaryDocumentsOnly)
{
    // Sets the document kind in the context first; without a court flag the oath is free to act on
    // the tree.
    SettaPratica(c);
    scrivi(dati, "GIURATA", false);
    FieldGIURATAChange(c);
    EXPECT_EQ(perizia.recordCount(), 3); // the sworn node is now hidden by the filter
    // The filter text is unchanged, so the node vanished because its own TIPONODO no longer
    // exceeds -1. The count goes from 4 to 3 and, once the oath is back, to 4 again.
    EXPECT_EQ(perizia.filter(), "TIPONODO>-1");
    EXPECT_FALSE(el("cxDBDateEditDATAGIURAMENTO").abilitato());

    scrivi(dati, "GIURATA", true);
    FieldGIURATAChange(c);
    EXPECT_EQ(perizia.recordCount(), 4);
    EXPECT_TRUE(el("cxDBTextEditTRIBUNALE").abilitato());

    scrivi(dati, "PRATICAESECUZIONEIMMOBILIARE", true);
    SettaPratica(c);
    scrivi(dati, "GIURATA", false);
    FieldGIURATAChange(c);
    EXPECT_EQ(perizia.recordCount(), 4); // court: nothing changes
}

// The flags follow the order in which the test reads the groups. The two captions are compared
// even when the element they belong to is hidden.
struct CasoPossesso {
    const char *name;
    int stato, qualita;
    bool occupante, rogito, registrazione, locazione, trascrizione, codice;
    const char *captionRegistrazione;
    const char *captionVolume;
};
VALTOR_PRINT_CASE_NAME(CasoPossesso)

class Possesso : public LayoutPratica, public ::testing::WithParamInterface<CasoPossesso> { };

TEST_P(Possesso, GroupsFollowStateAndTitle)
{
    const CasoPossesso &p = GetParam();
    possesso.edit();
    possesso.fieldByName("STATO").setAsInteger(p.stato);
    possesso.fieldByName("QUALITA").setAsInteger(p.qualita);
    possesso.post();
    // Called once after both fields are posted, because the outcome depends on the pair and not on
    // STATO alone.
    FieldSTATOChange(c);
    EXPECT_EQ(el("dxLayoutControlSTATOPOSSESSOGroupOCCUPANTE").visibile(), p.occupante);
    EXPECT_EQ(el("dxLayoutControlSTATOPOSSESSOGroupROGITO").visibile(), p.rogito);
    EXPECT_EQ(el("dxLayoutControlSTATOPOSSESSOGroupREGISTRAZIONE").visibile(), p.registrazione);
    EXPECT_EQ(el("dxLayoutControlSTATOPOSSESSOGroupREGISTRAZIONE").caption(), p.captionRegistrazione);
    EXPECT_EQ(el("dxLayoutControlSTATOPOSSESSOGroupLOCAZIONE").visibile(), p.locazione);
    EXPECT_EQ(el("dxLayoutControlSTATOPOSSESSOGroupTRASCRIZIONE").visibile(), p.trascrizione);
    EXPECT_EQ(el("dxLayoutControlSTATOPOSSESSOItemCODICEIDENTIFICATIVO").visibile(), p.codice);
    EXPECT_EQ(el("dxLayoutControlSTATOPOSSESSOItemVOLUME").caption(), p.captionVolume);
}

// Free and LeasedByATenant share QUALITA 2, so their difference comes from STATO: with 0 the
// groups are hidden whatever the title. The caption cannot be worked out from the visible groups:
// FreeLoan hides TRASCRIZIONE and still has the longer text.
INSTANTIATE_TEST_SUITE_P(Stati, Possesso,
    ::testing::Values(CasoPossesso {"Free", 0, 2, false, false, false, false, false, false,
                          "Dati registrazione e trascrizione", "Volume:"},
        CasoPossesso {
            "LeasedByATenant", 1, 2, true, false, true, true, false, true, "Dati registrazione", "Sottonumero:"},
        CasoPossesso {"Usufructuary", 1, 3, true, true, true, false, true, false, "Dati registrazione", "Volume:"},
        CasoPossesso {"FreeLoan", 1, 5, true, false, true, false, false, false, "Dati registrazione e trascrizione",
            "Sottonumero:"},
        CasoPossesso {"OccupiedWithoutTitle", 1, 7, true, false, false, false, true, false,
            "Dati registrazione e trascrizione", "Volume:"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LayoutPratica, LandParcelsShowSurfaceIncomeAndQuality)
{
    scrivi(catastali, "CATASTO", "CT");
    // The second argument names the field that changed, since one rule serves more than one field
    // of the table.
    FieldCATASTOChange(c, "CATASTO");
    EXPECT_EQ(el("dxLayoutControlIMMOBILIItemRENDITA").caption(), "Reddito dominicale:");
    EXPECT_TRUE(el("dxLayoutControlIMMOBILIItemQUALITA").visibile());
    EXPECT_FALSE(el("dxLayoutControlIMMOBILIItemCATEGORIA").visibile());
    EXPECT_EQ(el("cxDBLookupComboBoxZONAURBANISTICA").larghezza(), 500);

    // Switching the same row back must undo the land settings: caption, visibility and the width,
    // from 500 to 280.
    scrivi(catastali, "CATASTO", "CF");
    FieldCATASTOChange(c, "CATASTO");
    EXPECT_EQ(el("dxLayoutControlIMMOBILIItemRENDITA").caption(), "Rendita catastale:");
    EXPECT_FALSE(el("dxLayoutControlIMMOBILIItemSUPERFICIE").visibile());
    EXPECT_EQ(el("cxDBLookupComboBoxZONAURBANISTICA").larghezza(), 280);
}

TEST_F(LayoutPratica, AnAttachedWidgetFollowsItsElement)
{
    QGroupBox gruppo(QStringLiteral("Dati occupante"));
    // The fixture has already declared this name without a widget; declaring it again attaches
    // one, which the rule then drives through the element.
    elementi.dichiara("dxLayoutControlSTATOPOSSESSOGroupOCCUPANTE", QString(), &gruppo);
    possesso.edit();
    possesso.fieldByName("STATO").setAsInteger(0);
    possesso.post();
    FieldSTATOChange(c);
    EXPECT_TRUE(gruppo.isHidden());
}

TEST_F(LayoutPratica, EveryElementTheRulesAddressIsListed)
{
    // Both kinds of document are run, because a branch may address elements that the other leaves
    // alone.
    for (bool esecuzione : {true, false}) {
        scrivi(dati, "PRATICAESECUZIONEIMMOBILIARE", esecuzione);
        SettaPratica(c);
    }
    scrivi(dati, "TIPOSTIMA", 3);
    FieldTIPOSTIMAChange(c);
    FieldCATASTOChange(c, "CATASTO");
    FieldCATASTOChange(c, "CATEGORIADIVERSAPEROMI");
    FieldGIURATAChange(c);
    FieldSTAMPAIDALLEGATOChange(c);
    FieldSTATOChange(c);
    FieldTIPOFORMALITAChange(c);
    FieldQUOTEUNIVOCHEChange(c);
    FieldTIPOLOGIAChange(c);
    FieldUSASUPREALIChange(c);
    FieldTIPOLOGIACERTIFICAZIONIChange(c);
    FieldATTESTAZIONEURBANISTICAChange(c, "ATTESTAZIONEURBANISTICA");
    FieldATTESTAZIONEURBANISTICAChange(c, "ATTESTAZIONECATASTALE");
    const QStringList elencati = ElementiLayoutPratica();
    // The fixture declares the listed names and no others, so an extra name in the registry must
    // have been brought in by a rule. When a rule starts using a new element, its name has to be
    // added to ElementiLayoutPratica().
    for (const QString &nome : elementi.nomi())
        EXPECT_TRUE(elencati.contains(nome)) << nome.toStdString();
}

} // namespace

// The window's field rules: one row each, on fields of its table.
TEST(RegoleCampi, EachRuleIsOneRowOnFieldsOfItsTable)
{
    QStringList righe;
    for (const RegolaCampo &r : RegoleCampiFinestra()) {
        // Table, fields and handler are joined with bars, so a whole row can be compared as one
        // text.
        righe << QString("%1|%2|%3").arg(layoutOf(r.tabella).name, r.campi, r.gestore);
        // One rule may watch several fields, separated by semicolons: "TIPO;FORMALITAPRESSO" is
        // split in two and each name is looked up in the table's layout. A misspelt field fails
        // here.
        for (const QString &cCampo : QString::fromLatin1(r.campi).split(u';'))
            EXPECT_NE(layoutOf(r.tabella).findField(cCampo), nullptr) << r.gestore << " " << cCampo.toStdString();
        EXPECT_NE(r.regola, nullptr) << r.gestore;
    }
    // Adding or removing a rule means updating this count; the first and last rows also pin the
    // order of the list.
    EXPECT_EQ(righe.size(), 13);
    EXPECT_EQ(righe.first(), "DATI|TIPOSTIMA|TPraticaForm.FieldTIPOSTIMAChange");
    EXPECT_TRUE(righe.contains("CERTIFICAZIONI|TIPOLOGIA|FieldTIPOLOGIACERTIFICAZIONIChange"));
    EXPECT_EQ(righe.last(), "FORMALITA|TIPO;FORMALITAPRESSO|FieldTIPOFORMALITAChange");
}
