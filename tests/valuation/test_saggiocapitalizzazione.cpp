/*
 * Checks how a capitalisation rate is found, first through the calculation functions and then
 * through the wizard that offers them. The current row of IMMOBILI carries the inputs as well as
 * the chosen way, CALCOLOSAGGIO, while the adjustment table is kept in the document folder.
 * RicercaSaggioCapitalizzazione runs the wizard as a modal dialog, so a test installs its handler
 * first, and the handler drives the form and closes it. After OK the function returns true with
 * the rate in its reference argument; after a cancel or a switch to manual input it returns false.
 */
#include "documentovalutazione.h"
#include "valuation/saggiocapitalizzazione.h"
#include "valuation/twizardsaggioform.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QStackedWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Changes the current property and posts it in one go. Values go in as doubles, even for
// whole-number fields such as ANNIMUTUORIF or CALCOLOSAGGIO.
void scrivi(ClientDataSet &immobili, const QList<std::pair<const char *, double>> &valori)
{
    immobili.edit();
    for (const auto &[campo, valore] : valori)
        immobili.fieldByName(campo).setAsFloat(valore);
    immobili.post();
}

// Shared by the two mortgage cases: 9,000 / 200,000 gives the 4.5% they expect, which here is also
// the loan's rate.
const QList<std::pair<const char *, double>> mutuo = {{"PREZZORIF", 200000}, {"IMPORTOMUTUORIF", 120000},
    {"SAGGIOMUTUORIF", 4.5}, {"ANNIMUTUORIF", 20}, {"REDDITORIF", 9000}};

TEST(SaggioCapitalizzazione, TheMortgageConstantAndTheDebtService)
{
    // The constant is the yearly payment on a loan of 1: 0.045 / (1 - 1.045^-20) = 0.0768761. On
    // 120,000 that makes 9,225.14 a year.
    EXPECT_NEAR(CostanteMutuo(4.5, 20), 0.0768761, 1e-7);
    EXPECT_NEAR(120000 * CostanteMutuo(4.5, 20), 9225.14, 0.005);
    // With no years or no rate that formula would divide by zero, so the result is 0 instead.
    EXPECT_EQ(CostanteMutuo(4.5, 0), 0);
    EXPECT_EQ(CostanteMutuo(0, 20), 0);
}

// One way of finding the rate, the fields it reads and the percentage it must give; fields not
// listed stay as the new document has them.
struct CasoSaggio {
    const char *name;
    int modo;
    QList<std::pair<const char *, double>> valori;
    double atteso;
};
VALTOR_PRINT_CASE_NAME(CasoSaggio)

class Modi : public ::testing::TestWithParam<CasoSaggio> { };

// With every term positive the formula ways reduce to the reference income over the reference price.
TEST_P(Modi, EachWayGivesItsRate)
{
    DocumentoValutazione doc;
    scrivi(doc.IMMOBILI, GetParam().valori);
    // 7.7 is the rate held before the calculation. It differs from the other expected values, so a
    // case that returns it has kept the old rate.
    EXPECT_NEAR(SaggioCapitalizzazione(GetParam().modo, doc.IMMOBILI, 7.7), GetParam().atteso, 1e-9);
}

// In the debt coverage case 9,000 / 9,225.14 x 0.6 x 0.0768761 = 0.045, so the loan terms cancel
// out. The comparables give (8,000 / 100) / (240,000 / 120) = 80 / 2,000 = 4%. Missing inputs are
// treated in two ways: a mortgage without years gives 0, whereas comparables without surfaces
// leave the rate as it was.
INSTANTIATE_TEST_SUITE_P(SaggioCapitalizzazione, Modi,
    ::testing::Values(CasoSaggio {"MortgageAndEquity", SaggioMortgageEquity, mutuo, 4.5},
        CasoSaggio {"DebtCoverage", SaggioDebtCoverage, mutuo, 4.5},
        CasoSaggio {"LandAndBuilding", SaggioTerrenoFabbricato,
            {{"PREZZORIF", 200000}, {"REDDITORIF", 9000}, {"RAPPORTOTERRENORIF", 0.25}, {"PERCAMMRIF", 1.5}}, 4.5},
        CasoSaggio {"MortgageWithoutYears", SaggioMortgageEquity,
            {{"PREZZORIF", 200000}, {"IMPORTOMUTUORIF", 120000}, {"SAGGIOMUTUORIF", 4.5}, {"REDDITORIF", 9000}}, 0},
        CasoSaggio {"DebtCoverageWithoutYears", SaggioDebtCoverage,
            {{"PREZZORIF", 200000}, {"IMPORTOMUTUORIF", 120000}, {"SAGGIOMUTUORIF", 4.5}, {"REDDITORIF", 9000}}, 0},
        CasoSaggio {"Comparables", SaggioComparabili,
            {{"REDDITIANNUICOMPG", 8000}, {"SUPCOMMCOMPG", 100}, {"PREZZIMERCATOCOMPH", 240000}, {"SUPCOMMCOMPH", 120}},
            4},
        CasoSaggio {"ComparablesWithoutSurfaceKeepTheRate", SaggioComparabili, {{"REDDITIANNUICOMPG", 8000}}, 7.7}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SaggioCapitalizzazione, TheAdjustmentTableStartsAt35AndTakesValuesStrictlyInsideTheirBounds)
{
    DocumentoValutazione doc;
    ClientDataSet t;
    CaricaAggiustamentiSaggi(t, QString(), 1);
    // The fifteen default rows are added in a separate step after loading, and together they give
    // the starting 3.5.
    AggiungiAggiustamentiSaggiPredefiniti(t, 1);
    ASSERT_EQ(t.recordCount(), 15);
    EXPECT_DOUBLE_EQ(SaggioDaAggiustamenti(t), 3.5);
    EXPECT_FALSE(AggiustamentoAmmesso(-0.22, 0.22, 0.22));
    EXPECT_FALSE(AggiustamentoAmmesso(-0.22, 0.22, -0.22));
    EXPECT_TRUE(AggiustamentoAmmesso(-0.22, 0.22, 0.21));
    // A negative rate is shown as zero, with the Italian decimal comma.
    EXPECT_EQ(TestoSaggioAggiustamenti(-1), QStringLiteral("0,00 %"));
}

// The wizard as the rate editor's button opens it, on a document folder of its own.
class Wizard : public ::testing::Test {
protected:
    DocumentoValutazione doc;
    TempFolder cartella;
    ScriptedPrompter prompter;
    // Its initialiser uses doc and cartella, so both must stay declared above it.
    TabelleValutazione tabelle = doc.tabelle(cartella.path());
    qint64 id() { return doc.IMMOBILI.fieldByName("IDUNICO").asLargeInt(); }
};

TEST_F(Wizard, TheCentralityAdjustmentRefusesItsBoundAndOkSavesTheTable)
{
    double nSaggio = 3.5;
    // Installed before the search is started, because that call does not return until the dialog
    // is closed from in here.
    ScopedModalHandler handler([&](QDialog &d) {
        auto &w = dynamic_cast<TWizardSaggioForm &>(d);
        w.show();
        w.dxNavBar1LinkClick(SaggioAggiustamenti);
        EXPECT_EQ(w.cxPageControl->currentIndex(), 1);
        QAbstractItemModel *m = w.cxGridAGGIUSTAMENTISAGGIModel;
        // The bound itself is refused and the row keeps its old value. 0,21 is accepted and takes
        // the total from 3.50 to 3.71.
        EXPECT_FALSE(m->setData(m->index(1, 1), QStringLiteral("0,22"), Qt::EditRole));
        EXPECT_TRUE(m->setData(m->index(1, 1), QStringLiteral("0,21"), Qt::EditRole));
        EXPECT_EQ(w.cxGridAGGIUSTAMENTISAGGIFooter->text(), QStringLiteral("3,71 %"));
        w.cxButtonOK->click();
    });
    EXPECT_TRUE(RicercaSaggioCapitalizzazione(tabelle, id(), nSaggio));
    EXPECT_NEAR(nSaggio, 3.71, 1e-9);
    EXPECT_EQ(doc.IMMOBILI.fieldByName("CALCOLOSAGGIO").asInteger(), SaggioAggiustamenti);
    ClientDataSet salvata;
    // Loaded again from the folder into a fresh table, so the check sees what OK wrote to disk and
    // not the wizard's own rows.
    CaricaAggiustamentiSaggi(salvata, cartella.path(), id());
    EXPECT_EQ(salvata.recordCount(), 15);
    EXPECT_NEAR(SaggioDaAggiustamenti(salvata), 3.71, 1e-9);
}

TEST_F(Wizard, ReopeningLandsOnTheStoredWayWithTheRateRecomputed)
{
    // The stored way decides the page on which the wizard opens.
    scrivi(doc.IMMOBILI,
        {{"PREZZORIF", 200000}, {"REDDITORIF", 9000.0}, {"RAPPORTOTERRENORIF", 0.25}, {"PERCAMMRIF", 1.5},
            {"CALCOLOSAGGIO", SaggioTerrenoFabbricato}});
    double nSaggio = 3;
    ScopedModalHandler handler([&](QDialog &d) {
        auto &w = dynamic_cast<TWizardSaggioForm &>(d);
        w.show();
        EXPECT_EQ(w.cxPageControl->currentIndex(), 2);
        EXPECT_TRUE(w.dxLayoutGroupTERRENO->isVisibleTo(&w));
        EXPECT_FALSE(w.dxLayoutGroupMUTUO->isVisibleTo(&w));
        // 9,000 / 200,000 = 4.5%, worked out from the inputs on opening; the 3 passed in is not
        // shown.
        EXPECT_EQ(w.cxLabelSAGGIO->text(), QStringLiteral("4,50 %"));
        w.cxButtonOK->click();
    });
    EXPECT_TRUE(RicercaSaggioCapitalizzazione(tabelle, id(), nSaggio));
    // OK without touching anything still replaces the caller's 3 with the recomputed rate.
    EXPECT_NEAR(nSaggio, 4.5, 1e-9);
}

// The inputs show as the wizard formats them: euro amounts, rates as percentages, ratios as plain numbers.
TEST_F(Wizard, TheInputsShowAmountsInEuroAndRatesAsPercentages)
{
    scrivi(doc.IMMOBILI,
        {{"PREZZORIF", 200000.0}, {"IMPORTOMUTUORIF", 120000.0}, {"SAGGIOMUTUORIF", 4.5}, {"ANNIMUTUORIF", 20.0},
            {"REDDITORIF", 9000.0}, {"RAPPORTOTERRENORIF", 0.25}, {"PERCAMMRIF", 1.5},
            {"CALCOLOSAGGIO", double(SaggioMortgageEquity)}});
    double nSaggio = 3;
    QMap<QString, QString> testi;
    ScopedModalHandler handler([&](QDialog &d) {
        auto &w = dynamic_cast<TWizardSaggioForm &>(d);
        w.show();
        // findChildren also returns inputs in hidden groups, so the land fields can be read
        // although the mortgage way is the stored one. The texts are copied while the wizard is
        // open and compared afterwards.
        for (QLineEdit *e : w.findChildren<QLineEdit *>())
            testi[e->objectName()] = e->text();
        w.reject();
    });
    RicercaSaggioCapitalizzazione(tabelle, id(), nSaggio);
    // The mortgage rate has four decimals, the amortisation percentage below just two.
    EXPECT_EQ(testi.value("cxDBdxLayoutGroupMUTUOSAGGIOMUTUORIF"), QStringLiteral("4,5000%"));
    EXPECT_EQ(testi.value("cxDBdxLayoutGroupMUTUOPREZZORIF"), QStringLiteral("€ 200.000,00"));
    EXPECT_EQ(testi.value("cxDBdxLayoutGroupTERRENOPERCAMMRIF"), QStringLiteral("1,50%"));
    EXPECT_EQ(testi.value("cxDBdxLayoutGroupTERRENORAPPORTOTERRENORIF"), QStringLiteral("0,25"));
}

// One way of leaving the wizard without OK, and the CALCOLOSAGGIO it must leave behind.
struct CasoChiusura {
    const char *name;
    bool lManuale;
    int calcolo; // CALCOLOSAGGIO after the close
};
VALTOR_PRINT_CASE_NAME(CasoChiusura)

class ChiusuraWizard : public Wizard, public ::testing::WithParamInterface<CasoChiusura> { };

// "Annulla" restores the stored way, "Input manuale" clears it; neither returns a rate.
TEST_P(ChiusuraWizard, WithoutOkTheRateStays)
{
    scrivi(doc.IMMOBILI, {{"CALCOLOSAGGIO", SaggioComparabili}});
    double nSaggio = 3;
    ScopedModalHandler handler([&](QDialog &d) {
        auto &w = dynamic_cast<TWizardSaggioForm &>(d);
        w.show();
        // Changes both things that the close has to undo: the chosen way, and a field that was
        // empty before.
        w.dxNavBar1LinkClick(SaggioMortgageEquity);
        w.ClientDataSetIMMOBILI.fieldByName("PREZZORIF").setAsFloat(999);
        (GetParam().lManuale ? w.cxButtonMANUALE : w.cxButtonANNULLA)->click();
    });
    EXPECT_FALSE(RicercaSaggioCapitalizzazione(tabelle, id(), nSaggio));
    EXPECT_EQ(doc.IMMOBILI.fieldByName("CALCOLOSAGGIO").asInteger(), GetParam().calcolo);
    // PREZZORIF returns to null, not to 0, and no edit is left pending on the property.
    EXPECT_TRUE(doc.IMMOBILI.fieldByName("PREZZORIF").isNull()) << "what was typed goes";
    EXPECT_EQ(doc.IMMOBILI.state(), DataSetState::Browse);
}

INSTANTIATE_TEST_SUITE_P(Wizard, ChiusuraWizard,
    ::testing::Values(
        CasoChiusura {"Cancel", false, SaggioComparabili}, CasoChiusura {"ManualInput", true, SaggioManuale}),
    [](const auto &info) { return std::string(info.param.name); });

// The introduction calculates nothing, so OK hands back the caller's own number, which is why the
// comparison below is exact.
TEST_F(Wizard, OkOnTheIntroductionReturnsTheStartingRate)
{
    double nSaggio = 3.25;
    ScopedModalHandler handler([&](QDialog &d) {
        auto &w = dynamic_cast<TWizardSaggioForm &>(d);
        w.show();
        EXPECT_EQ(w.cxPageControl->currentIndex(), 0);
        w.cxButtonOK->click();
    });
    EXPECT_TRUE(RicercaSaggioCapitalizzazione(tabelle, id(), nSaggio));
    EXPECT_EQ(nSaggio, 3.25);
}

} // namespace
