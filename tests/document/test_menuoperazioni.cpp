/*
 * Checks the operations menu as plain data, without opening a window: a context goes into
 * StatoMenuOperazioni and a list of 33 entries comes out. A parameterized test makes that call for
 * a table of page and focus combinations and compares which entries are visible, which are ticked
 * and how some are captioned. A second test ties the entries to the commands they run, by way of
 * the action definitions. The table numbers items from 1, so item n sits at index n - 1 of the
 * returned list.
 */
#include "document/azionipratica.h"
#include "document/menuoperazioni.h"
#include "testsupport.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using F = FuocoMenu;

// One row of the table. The visible and ticked sets are compared whole, so a row has to list every
// item it expects in them, while captions are compared only for the items named.
struct CasoMenu {
    const char *name;
    ContestoMenuOperazioni contesto;
    QSet<int> visibili; // item numbers, from 1
    // An entry may name an item that is hidden in that context, as DeedsWithoutFocusedGrid does
    // for item 13.
    QMap<int, QString> captions = {};
    // Left empty, this still asserts something: no item may be ticked.
    QSet<int> spuntate = {};
};
VALTOR_PRINT_CASE_NAME(CasoMenu)

ContestoMenuOperazioni su(const char *pagina, FuocoMenu fuoco = F::Nessuno)
{
    // Only page and focus are filled in; the print flags, sub-page and methodology keep the
    // struct's own initial values until con changes them.
    ContestoMenuOperazioni c;
    c.cPagina = QString::fromLatin1(pagina);
    c.fuoco = fuoco;
    return c;
}

// The context arrives by value, so modifica works on a copy that is then returned. This lets a
// table row set further fields in the middle of an initializer.
ContestoMenuOperazioni con(ContestoMenuOperazioni c, const std::function<void(ContestoMenuOperazioni &)> &modifica)
{
    modifica(c);
    return c;
}

class MenuPagina : public ::testing::TestWithParam<CasoMenu> { };

TEST_P(MenuPagina, OffersTheItemsOfThePageAndFocus)
{
    const CasoMenu &caso = GetParam();
    const QList<VoceMenuOperazioni> voci = StatoMenuOperazioni(caso.contesto);
    // Has to stop the test, because the caption check below indexes the list by item number and a
    // shorter list could put that index out of range.
    ASSERT_EQ(voci.size(), 33);
    QSet<int> visibili;
    QSet<int> spuntate;
    for (int n = 1; n <= voci.size(); ++n) {
        if (voci.at(n - 1).lVisibile)
            visibili.insert(n);
        if (voci.at(n - 1).lSpuntata)
            spuntate.insert(n);
    }
    // QSet has no fixed order, so the numbers are sorted before joining. A set of 12, 5 and 9
    // becomes "5,9,12", and a failure then prints both lists in readable form.
    auto elenco = [](const QSet<int> &s) {
        QList<int> l(s.begin(), s.end());
        std::sort(l.begin(), l.end());
        QStringList t;
        for (int n : l)
            t << QString::number(n);
        return t.join(',').toStdString();
    };
    EXPECT_EQ(elenco(visibili), elenco(caso.visibili));
    EXPECT_EQ(elenco(spuntate), elenco(caso.spuntate));
    for (auto it = caso.captions.begin(); it != caso.captions.end(); ++it)
        EXPECT_EQ(voci.at(it.key() - 1).cCaption, it.value()) << "item " << it.key();
}

const QString associaPlanimetria = QStringLiteral("Appendi ed associa planimetria di altro immobile");

// Within one page the focus decides much of the result: on cxTabSheetSOGGETTI the main grid offers
// eight items, the attachment grid only 5, 9 and 12. The closing lambda turns each name into a
// test name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Pagine, MenuPagina,
    ::testing::Values(CasoMenu {"SubjectsOrdinary", su("cxTabSheetSOGGETTI", F::GrigliaPrincipale),
                          {5, 7, 8, 9, 10, 11, 15, 19}},
        CasoMenu {"SubjectsCourt",
            con(su("cxTabSheetSOGGETTI", F::GrigliaPrincipale), [](auto &c) { c.lPraticaEsecuzioneImmobiliare = true; }),
            {1, 2, 5, 7, 8, 9, 10, 11, 15, 19},
            {{1, "Appendi da archivio giudici ..."}, {2, "Inserisci in archivio giudici"}}},
        CasoMenu {"SubjectsAttachments", su("cxTabSheetSOGGETTI", F::GrigliaAllegati), {5, 9, 12}, {{12, "Rinomina"}}},
        CasoMenu {"Appraiser", su("cxTabSheetPROFESSIONISTA", F::GrigliaAllegati), {1, 2, 16},
            {{1, "Appendi da archivio ..."}, {2, "Inserisci in archivio"}}},
        CasoMenu {"JudgementsGrid",
            con(su("cxTabSheetGIUDIZI", F::GrigliaPrincipale), [](auto &c) { c.lStampaAllegati = true; }), {28}, {},
            {28}},
        CasoMenu {"RegularisationCosts", su("cxTabSheetGIUDIZI", F::AltraGriglia), {5, 7, 8, 9}},
        CasoMenu {"MortgageAttachments", su("cxTabSheetIPOCATASTALE", F::GrigliaAllegati), {5, 9, 12, 31},
            {{12, "Rinomina"}}},
        CasoMenu {"MortgageFloorPlans",
            con(su("cxTabSheetIPOCATASTALE", F::GrigliaPrincipale),
                [](auto &c) {
                    // The sub-page selects the caption of item 13: 2 gives the floor plan text, 4
                    // in the next case the mortgage inspection text, with the same items visible.
                    c.nSottoPagina = 2;
                    // This flag shows up as the tick on item 27. Item 28 is visible too but stays
                    // unticked, since its tick follows lStampaAllegati, as in JudgementsGrid.
                    c.lStampaSchedaImmobile = true;
                }),
            {5, 7, 8, 9, 10, 11, 13, 14, 27, 28}, {{13, associaPlanimetria}}, {27}},
        CasoMenu {"MortgageInspections",
            con(su("cxTabSheetIPOCATASTALE", F::GrigliaPrincipale), [](auto &c) { c.nSottoPagina = 4; }),
            {5, 7, 8, 9, 10, 11, 13, 14, 27, 28},
            {{13, "Appendi ed associa a ispezioni ipotecarie di altro immobile"}}},
        CasoMenu {"DeedsWithoutFocusedGrid",
            con(su("cxTabSheetATTI"),
                [](auto &c) {
                    // Both print flags are on, yet no tick is expected: without a focused grid
                    // items 27 and 28 are hidden, and a hidden item must not be ticked.
                    c.lStampaSchedaImmobile = true;
                    c.lStampaAllegati = true;
                }),
            {5, 7, 8, 9}, {{13, "Associa"}}},
        CasoMenu {"Formalities", su("cxTabSheetFORMALITA", F::GrigliaPrincipale),
            {5, 7, 8, 9, 10, 11, 13, 14, 27, 28},
            {{13, QString::fromUtf8("Appendi ed associa a formalità, vincoli ed oneri di altro immobile")}}},
        CasoMenu {"Easements", su("cxTabSheetSERVITU", F::GrigliaPrincipale), {1, 5, 7, 8, 9, 10, 11, 27}},
        CasoMenu {"Constraints", su("cxTabSheetVINCOLI", F::GrigliaPrincipale), {1, 5, 7, 8, 9, 10, 11, 27}},
        CasoMenu {"PhotoGrid", su("cxTabSheetDOCFOTO", F::GrigliaPrincipale), {5, 7, 8, 9, 10, 11, 28, 30}},
        CasoMenu {"PhotoView", su("cxTabSheetDOCFOTO", F::VistaFoto), {5, 9, 30}},
        CasoMenu {"Surfaces", su("cxTabSheetSUPERFICI", F::GrigliaPrincipale), {1, 3, 5, 7, 9, 29}},
        CasoMenu {"FreeValuation",
            con(su("cxTabSheetVALORIESTIME"), [](auto &c) { c.lFoglioStimaVisibile = true; }), {26, 33}},
        CasoMenu {"DirectComparison",
            con(su("cxTabSheetVALORIESTIME"),
                [](auto &c) {
                    c.lGrigliaCoefficientiVisibile = true;
                    // Methodology 1 words item 4 for coefficients; methodology 3 in the next case
                    // words it for comparables and characteristics.
                    c.nMetodologia = 1;
                }),
            {1, 4, 5, 7, 9}, {{1, "Appendi da archivio ..."}, {4, "Appendi coefficienti da altro immobile ..."}}},
        CasoMenu {"CoefficientsGrid",
            con(su("cxTabSheetVALORIESTIME", F::GrigliaCoefficienti),
                [](auto &c) {
                    c.lGrigliaCoefficientiVisibile = true;
                    c.nMetodologia = 3;
                }),
            {1, 4, 5, 7, 9, 12},
            {{12, "Modifica"}, {4, "Appendi comparabili e caratteristiche da altro immobile ..."}}},
        CasoMenu {"ComparablesGrid",
            con(su("cxTabSheetVALORIESTIME", F::GrigliaComparabili),
                [](auto &c) {
                    // The same grid flag as in the two cases above, but with focus on the
                    // comparables grid items 1 and 7 disappear.
                    c.lGrigliaCoefficientiVisibile = true;
                    c.nMetodologia = 2;
                }),
            {4, 5, 9}},
        CasoMenu {"Property", su("cxTabSheetIMMOBILI", F::GrigliaPrincipale),
            {5, 7, 8, 9, 17, 18, 19, 20, 21, 22, 23, 24}},
        CasoMenu {"ReportText", su("cxTabSheetPERIZIA"), {6, 7, 8, 9, 25}},
        CasoMenu {"GeneralData", su("cxTabSheetDATI"), {1}, {{1, "Preleva da archivio ..."}}},
        CasoMenu {"Lot", su("cxTabSheetLOTTO", F::GrigliaPrincipale), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MenuOperazioni, ItemsRunTheirCommands)
{
    const QList<VoceMenuOperazioni> voci = StatoMenuOperazioni({});
    // Position i holds the command of item i + 1. An empty string marks an item without a command
    // of its own: 6, 27, 28, 30 and 31.
    const QStringList azioni {"ActionAppendiArchivio", "ActionInserisciInArchivio", "ActionAppendiDaSchema",
        "ActionAPPENDIDAALTRO", "ActionAppendi", "", "ActionInserisci", "ActionDuplica", "ActionElimina", "ActionCopia",
        "ActionIncolla", "ActionRinomina", "ActionASSOCIA", "ActionAGGIORNAVEDIVOCE", "ActionImportaSoggettiLUMA",
        "ActionImportaConsulenteLUMA", "ActionImportaVisuraPDF", "ActionImportaVisuraXML", "ActionImportaRUNO",
        "ActionEDITING", "ActionModificaDatiMultiselezione", "ActionRIORDINAMAPPALI", "ActionSPOSTAMAPPALI",
        "ActionSPOSTAMAPPALINUOVO", "ActionCambiaModelloPerizia", "ActionCambiaModelloStima", "", "",
        "ActionEsportaXLS", "", "", "ActionCOEFFCOSTOCOSTRUZIONE", "ActionImpostaStimaLibera"};
    ASSERT_EQ(voci.size(), azioni.size());
    for (int i = 0; i < voci.size(); ++i) {
        // nAzione counts from 1 into the action definitions, so 1 reads index 0; zero or less
        // means no action and gives the empty name.
        const int n = voci.at(i).nAzione;
        const QString nome = n > 0 ? DefinizioniAzioniPratica().at(n - 1).cNome : QString();
        EXPECT_EQ(nome, azioni.at(i)) << voci.at(i).cNome.toStdString();
    }
    // Indexes 5 and 30 are items 6 and 31, two of those without a command; they carry submenu
    // entries instead.
    EXPECT_EQ(voci.at(5).aSottovoci, (QStringList {"Appendi capitolo", "Appendi paragrafo"}));
    EXPECT_EQ(voci.at(30).aSottovoci.size(), 4);
}

} // namespace
