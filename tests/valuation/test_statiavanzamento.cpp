/*
 * Checks progress statements of building work, each a header row with its own list of items, first
 * through StatiAvanzamento and then through the dialog built on it. Carica opens the statements of
 * a property from a folder and makes a first one when asked to, with items taken from the
 * construction-cost rows if the question is answered yes. Edits stay in the two client data sets
 * until Conferma writes them, though deleting the last remaining statement writes at once. The
 * amount handed back to the cost approach is the total of the last statement.
 */
#include "documentovalutazione.h"
#include "store/creatabelle.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/componenticostapproach.h"
#include "valuation/costapproach.h"
#include "valuation/statiavanzamento.h"
#include "valuation/tsalform.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A fixed day, so the dates given to new statements can be compared exactly.
const QDate oggi(2026, 12, 26);

// A working folder with the property 7's construction-cost rows and, when asked, statements of another
// property that must stay as they are.
class StatiAvanzamentoTest : public ::testing::Test {
protected:
    TempFolder cartella;

    StatiAvanzamentoTest()
    {
        ClientDataSet costi;
        CreaTabellaCostApproach(&costi, QString());
        // Two rows of TIPO 1 and one of TIPO 2. Statements take just the first kind, so "Progetto"
        // must not turn up among their items.
        for (const auto &[tipo, ordine, descrizione, parziale] : {std::tuple {1, 1, "Strutture", 50000.0},
                 std::tuple {1, 2, "Impianti", 20000.0}, std::tuple {2, 1, "Progetto", 9000.0}}) {
            costi.append();
            costi.fieldByName("IDIMMOBILE").setAsInteger(7);
            costi.fieldByName("TIPO").setAsInteger(tipo);
            costi.fieldByName("ORDINE").setAsInteger(ordine);
            costi.fieldByName("DESCRIZIONE").setAsString(QString::fromUtf8(descrizione));
            costi.fieldByName("PARZIALE").setAsFloat(parziale);
            costi.post();
        }
        // Written to the folder because the tests load the cost rows from there with
        // CaricaCostApproach.
        SalvaCostApproach(costi, cartella.path());
    }

    // Statements of property 7 as read from the folder: "n: importo spese oneri utili" and their items.
    QStringList salvati()
    {
        // A second object on the same folder, so the text shows what was written and not what the
        // tested object still holds. With the first argument false no statement is made when there
        // is none, and the list comes back empty.
        StatiAvanzamento s(cartella.path(), 7);
        s.Carica(false, oggi, {}, nullptr);
        QStringList r;
        ClientDataSet &e = s.ClientDataSetSALELENCO;
        for (e.first(); !e.eof(); e.next()) {
            // arg() prints a double with six significant digits, so 17500 comes out plain but a
            // total of 1,000,000 would read 1e+06.
            r << QStringLiteral("SAL %1: %2").arg(e.fieldByName("NUMEROSAL").asInteger()).arg(TotaleSAL(e));
            // The items follow the current statement. The loop has no first() and relies on the
            // items being at their first row once the statement has changed.
            for (ClientDataSet &v = s.ClientDataSetSALVOCI; !v.eof(); v.next())
                r << QStringLiteral("  %1 %2 %3% %4")
                         .arg(v.fieldByName("DESCRIZIONE").asString())
                         .arg(v.fieldByName("CONTRATTO").asFloat())
                         .arg(v.fieldByName("PERCENTUALE").asFloat())
                         .arg(v.fieldByName("IMPORTO").asFloat());
        }
        return r;
    }

    static void percentuale(StatiAvanzamento &s, const char *descrizione, double valore)
    {
        ClientDataSet &v = s.ClientDataSetSALVOCI;
        // A failed ASSERT leaves just this helper and the test goes on. On success the item stays
        // current, so its IMPORTO can be read right after the call.
        ASSERT_TRUE(v.locate("DESCRIZIONE", {QString::fromUtf8(descrizione)}));
        v.edit();
        v.fieldByName("PERCENTUALE").setAsFloat(valore);
        v.post();
    }
};

TEST_F(StatiAvanzamentoTest, AStatementTotalsItsItemsWithFeesChargesAndRevenues)
{
    StatiAvanzamento s(cartella.path(), 7);
    ClientDataSet costi;
    CaricaCostApproach(costi, cartella.path());
    bool chiesto = false;
    // The assignment in the callback both records that the question was put and answers yes. The
    // result is 0 because the new items have no percentage yet.
    EXPECT_EQ(s.Carica(
                  true, oggi, [&] { return chiesto = true; }, &costi),
        0);
    EXPECT_TRUE(chiesto);
    ASSERT_EQ(s.NumeroSAL(), 1);
    EXPECT_EQ(s.ClientDataSetSALELENCO.fieldByName("DATASAL").asDate(), oggi);
    // The construction-cost rows, not the other lists.
    ASSERT_EQ(s.ClientDataSetSALVOCI.recordCount(), 2);
    percentuale(s, "Strutture", 30);
    // 30% of 50,000, worked out from the percentage without a further call.
    EXPECT_EQ(s.ClientDataSetSALVOCI.fieldByName("IMPORTO").asFloat(), 15000.0);
    percentuale(s, "Impianti", 0);
    ClientDataSet &e = s.ClientDataSetSALELENCO;
    e.edit();
    e.fieldByName("SPESETECNICHE").setAsFloat(2000);
    e.fieldByName("ONERICOMUNALI").setAsFloat(1000);
    e.fieldByName("UTILI").setAsFloat(500);
    e.post();
    // Called once the charges are posted and before the total is read.
    s.AllineaImporto();
    // Fees and charges are added while revenues are taken off: 15,000 + 2,000 + 1,000 - 500 =
    // 17,500.
    EXPECT_EQ(s.TotaleCorrente(), 17500.0);
    EXPECT_EQ(s.Conferma(), 17500.0);

    EXPECT_EQ(salvati(), (QStringList {"SAL 1: 17500", "  Strutture 50000 30% 15000", "  Impianti 20000 0% 0"}));
    StatiAvanzamento riaperto(cartella.path(), 7);
    // Here the statement is already there, so the stored total comes back even with a negative
    // answer and no cost rows.
    EXPECT_EQ(riaperto.Carica(
                  true, oggi, [] { return false; }, nullptr),
        17500.0);
}

TEST_F(StatiAvanzamentoTest, ANewStatementCarriesTheItemsAndOnlyTheLastGoes)
{
    StatiAvanzamento s(cartella.path(), 7);
    ClientDataSet costi;
    CaricaCostApproach(costi, cartella.path());
    s.Carica(
        true, oggi, [] { return true; }, &costi);
    percentuale(s, "Strutture", 30);
    // The new statement gets its own copy of the items, so the change to 60% below leaves
    // statement 1 at 30% and 15,000.
    s.NuovoSAL(oggi.addDays(30));
    ASSERT_EQ(s.NumeroSAL(), 2);
    EXPECT_EQ(s.NumeroCorrente(), 2);
    EXPECT_EQ(s.ClientDataSetSALELENCO.fieldByName("DATASAL").asDate(), oggi.addDays(30));
    ASSERT_EQ(s.ClientDataSetSALVOCI.recordCount(), 2);
    percentuale(s, "Strutture", 60);

    s.VaiAlSAL(1);
    // Deletion is refused unless the last statement is the current one; nothing changes and the
    // result is false.
    EXPECT_FALSE(s.EliminaUltimo()) << "statement 1 of 2";
    EXPECT_EQ(s.NumeroSAL(), 2);
    // Whichever statement is shown, OK gives the last one's total.
    EXPECT_EQ(s.Conferma(), 30000.0);
    EXPECT_EQ(salvati(),
        (QStringList {"SAL 1: 15000", "  Strutture 50000 30% 15000", "  Impianti 20000 0% 0", "SAL 2: 30000",
            "  Strutture 50000 60% 30000", "  Impianti 20000 0% 0"}));

    StatiAvanzamento t(cartella.path(), 7);
    t.Carica(true, oggi, {}, nullptr);
    // Opening goes to the last statement, so it can be deleted straight away, after which the one
    // before becomes current.
    EXPECT_EQ(t.NumeroCorrente(), 2);
    EXPECT_TRUE(t.EliminaUltimo());
    EXPECT_EQ(t.NumeroCorrente(), 1);
    EXPECT_TRUE(t.EliminaUltimo());
    EXPECT_EQ(t.NumeroSAL(), 0);
    // With none left the tables are written at once.
    EXPECT_TRUE(salvati().isEmpty());
}

TEST_F(StatiAvanzamentoTest, BlankItemsGoAndAmountsFollowTheCostRows)
{
    StatiAvanzamento s(cartella.path(), 7);
    ClientDataSet costi;
    CaricaCostApproach(costi, cartella.path());
    s.Carica(
        true, oggi, [] { return true; }, &costi);
    percentuale(s, "Impianti", 50);
    // Two items left empty bring the count from two to four. Conferma drops them, as the saved
    // list below shows.
    s.Appendi();
    s.Appendi();
    EXPECT_EQ(s.ClientDataSetSALVOCI.recordCount(), 4);
    // A construction-cost row changed after the items were taken.
    costi.cancelRange();
    ASSERT_TRUE(costi.locate("DESCRIZIONE", {QStringLiteral("Impianti")}));
    costi.edit();
    costi.fieldByName("PARZIALE").setAsFloat(30000);
    costi.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Impianti elettrici"));
    costi.post();
    // The item is found again although its description has changed too. It takes the new text and
    // amount and keeps its 50%, so 30,000 x 50% = 15,000.
    s.AggiornaImporti(costi);
    EXPECT_EQ(s.Conferma(), 15000.0);
    EXPECT_EQ(
        salvati(), (QStringList {"SAL 1: 15000", "  Strutture 50000 0% 0", "  Impianti elettrici 30000 50% 15000"}));
}

// The dialog as the cost approach's button opens it on a property without statements: the first statement
// is made, the user asks for a second, and OK gives its total back.
TEST(TSALForm, TheDialogMakesTheStatementsAndGivesTheLastTotal)
{
    DocumentoValutazione doc;
    TempFolder cartella;
    ScriptedPrompter prompter;
    const TabelleValutazione tabelle = doc.tabelle(cartella.path());
    // Answers are used up in the order they are queued, so these two lines must follow the order
    // of the questions.
    prompter.answerMessage(ModalResult::No); // no items from the construction cost
    prompter.answerMessage(ModalResult::Yes); // "Inserire il SAL n. 2?"
    ScopedModalHandler handler([&](QDialog &d) {
        auto &f = dynamic_cast<TSALForm &>(d);
        f.show();
        // The first statement is made even though the items were declined; it is just empty, hence
        // the Appendi() below.
        EXPECT_EQ(f.dxNavBarSAL->count(), 1);
        f.Stati.Appendi();
        ClientDataSet &v = f.Stati.ClientDataSetSALVOCI;
        v.edit();
        v.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Strutture"));
        v.fieldByName("CONTRATTO").setAsFloat(50000);
        v.fieldByName("PERCENTUALE").setAsFloat(30);
        v.post();
        // The row was edited directly in the data set, so the label is refreshed before its text
        // is read: 50,000 x 30% = 15,000.
        f.aggiornaTotale();
        EXPECT_EQ(f.cxLabelTOTALE->text(), QStringLiteral("15.000,00"));
        // The click asks the second question, and the queued yes adds the statement.
        f.dxNavBarSALLinkClick(QStringLiteral("Nuovo SAL"));
        EXPECT_EQ(f.dxNavBarSAL->count(), 2);
        EXPECT_EQ(f.dxNavBarSAL->item(1)->text(), QStringLiteral("SAL n. 2"));
        f.cxButtonOK->click();
    });
    // This total belongs to statement 2, which nobody edited, so the copied items must have kept
    // their 30%.
    EXPECT_EQ(CalcolaSAL(tabelle, true), 15000.0);
    EXPECT_EQ(handler.handled(), 1);
    EXPECT_EQ(prompter.messageTexts(),
        (QStringList {"Prelevare le lavorazioni dal costo di costruzione?", "Inserire il SAL n. 2?"}));
    // With false the total comes from the saved statements and no dialog is opened.
    EXPECT_EQ(CalcolaSAL(tabelle, false), 15000.0);
}

// The cost approach's button takes the last statement's total into CA_TOTALESAL; deleting the only statement
// in the dialog gives 0.
TEST(TSALForm, TheCostChainTakesTheLastTotalAndNoStatementGivesZero)
{
    DocumentoValutazione doc(8);
    TempFolder cartella;
    ScriptedPrompter prompter;
    doc.cartella = cartella.path();
    doc.lega();
    const TabelleValutazione tabelle = doc.tabelle(cartella.path());
    // The lambda holds its own copy of tabelle, and its flag decides whether the dialog is shown.
    doc.valutazione->Metodi.CalcolaSAL = [tabelle](bool lMostra) { return CalcolaSAL(tabelle, lMostra); };
    prompter.answerMessage(ModalResult::No);
    {
        // The inner block ends this handler before the second one is installed, so each opening of
        // the dialog meets its own script.
        ScopedModalHandler handler([&](QDialog &d) {
            auto &f = dynamic_cast<TSALForm &>(d);
            f.Stati.Appendi();
            ClientDataSet &v = f.Stati.ClientDataSetSALVOCI;
            v.edit();
            v.fieldByName("CONTRATTO").setAsFloat(50000);
            v.fieldByName("PERCENTUALE").setAsFloat(30);
            v.post();
            f.cxButtonOK->click();
        });
        doc.valutazione->Costi().cxDBButtonEditCA_TOTALESALPropertiesButtonClick();
    }
    EXPECT_EQ(doc.IMMOBILI.fieldByName("CA_TOTALESAL").asFloat(), 15000.0);

    prompter.answerMessage(ModalResult::Yes); // "Eliminare il SAL selezionato?"
    ScopedModalHandler handler([&](QDialog &d) {
        auto &f = dynamic_cast<TSALForm &>(d);
        // Shown first, so that the visibility check after the deletion has something to tell.
        f.show();
        f.dxNavBarSALLinkClick(QStringLiteral("Elimina SAL"));
        EXPECT_FALSE(f.isVisible()) << "the dialog closes with no statement left";
    });
    // The 0 must replace the 15,000 stored by the first run, though OK was not pressed this time.
    doc.valutazione->Costi().cxDBButtonEditCA_TOTALESALPropertiesButtonClick();
    EXPECT_EQ(doc.IMMOBILI.fieldByName("CA_TOTALESAL").asFloat(), 0.0);
}

} // namespace
