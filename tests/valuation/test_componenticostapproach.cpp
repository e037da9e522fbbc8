/*
 * Checks how the rows of the cost lists are built, stored and edited, first through plain
 * functions and then through the modal dialog. The pure formulas and titles come first, then the
 * row builders, which run on in-memory tables and must give the same result when run again. The
 * dialog tests bind a document to a temporary folder, register a handler that plays the user, and
 * open a list by its button number. Confirming sends the list's total into the property record,
 * from which the cost value is recomputed. Rows are compared as text, through one helper that
 * flattens a table.
 */
#include "common/numeri_date.h"
#include "documentovalutazione.h"
#include "valuation/componenticostapproach.h"
#include "valuation/costapproach.h"
#include "valuation/modellogrigliavalutazione.h"
#include "valuation/tcostapproachform.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The rows of a cost table, property by property and list by list, as "TIPO ORDINE DESCRIZIONE PARZIALE IDSYNC".
QStringList righe(ClientDataSet &costApproach)
{
    // Drops any range so that rows of other properties show up too. The range is not put back, so
    // a caller that needs it must set it again.
    costApproach.cancelRange();
    QStringList r;
    for (costApproach.first(); !costApproach.eof(); costApproach.next()) {
        // A blank field gives an empty string, which is why expected rows contain double spaces
        // ("1/5 1  300 ") or end with a space when IDSYNC is blank.
        auto t = [&](const char *nome) { return costApproach.fieldByName(nome).asString(); };
        r << QStringLiteral("%1/%2 %3 %4 %5 %6")
                 .arg(t("IDIMMOBILE"), t("TIPO"), t("ORDINE"), t("DESCRIZIONE"), t("PARZIALE"), t("IDSYNC"));
    }
    return r;
}

// The side tables of one document folder, written as the document holds them.
void scriviTabella(const QString &cartella, DocTable tabella, const std::function<void(ClientDataSet &)> &righe)
{
    // The fields have to be defined before the dataset is created, and the dataset created before
    // the callback can add rows. In here "righe" is the callback parameter, which hides the
    // function of the same name.
    ClientDataSet d;
    defineFields(d, layoutOf(tabella), TableLayout::Form::Loaded);
    d.createDataSet();
    righe(d);
    d.saveToFile(QDir(cartella).filePath(layoutOf(tabella).fileName), PacketFormat::XmlUtf8);
}

// The first argument is a percentage share, followed by age, useful life and the base amount.
// Linear: 10 / 50 = 20 % of 200,000 = 40,000.
TEST(Deprezzamento, Formule)
{
    EXPECT_DOUBLE_EQ(DeprezzamentoLineare(100, 10, 50, 200000), 40000);
    // (20 + 20)² / 140 - 2.86 = 8.568571... % of 300,000.
    EXPECT_DOUBLE_EQ(Arrotonda(DeprezzamentoUEC(100, 10, 50, 300000), 2), 25705.71);
    // A very young building: a slightly negative depreciation, the formula unchanged.
    EXPECT_NEAR(DeprezzamentoUEC(100, 1e-9, 50, 100), 400.0 / 140 - 2.86, 1e-9);
    // 400 / 140 is 2.857..., just under 2.86, so at an age near zero the result is about -0.003 %
    // of the base and is not clamped to zero.
    EXPECT_LT(DeprezzamentoUEC(100, 1e-9, 50, 100), 0);
    // The useful life is a divisor and the base a factor, so a zero in either one makes the row
    // not calculable. The row then keeps its own amount, as the list test further down shows.
    EXPECT_FALSE(DeprezzamentoCalcolabile(100, 10, 0, 200000));
    EXPECT_FALSE(DeprezzamentoCalcolabile(100, 10, 50, 0));
    EXPECT_TRUE(DeprezzamentoCalcolabile(100, 10, 50, 200000));
}

// List numbers start at 1 while the array starts at 0. Titles 5, 6 and 7 are three views of the
// same stored rows: all three depreciation kinds map to row type 5, so changing the kind does not
// lose the rows.
TEST(ListeCostApproach, TitoliETipiDelleRighe)
{
    const QStringList attesi = {" - Costo di costruzione", " - Spese tecniche", " - Oneri comunali",
        " - Utile promotore", " - Deprezzamento lineare", " - Deprezzamento UEC", " - Deprezzamento per coefficienti",
        " - Eventuali ricavi (locazioni ecc)"};
    for (int nTipo = 1; nTipo <= 8; ++nTipo) {
        EXPECT_EQ(SuffissoTitoloCostApproach(nTipo), attesi[nTipo - 1]);
        EXPECT_EQ(TipoRigheCostApproach(nTipo), nTipo >= 5 && nTipo <= 7 ? 5 : nTipo);
    }
}

// ---------------------------------------------------------------- row builders

class CostruttoriTest : public ::testing::Test {
protected:
    void SetUp() override { CaricaCostApproach(costApproach, QString()); }

    // Comma for decimals and dot for thousands, restored when the fixture is destroyed. Texts
    // built with amounts, such as "€ 100.000,00", depend on it.
    ScopedFormatSettings formato {u',', u'.'};
    ClientDataSet costApproach;
};

// One coefficient case. An nImporto of 0 means that no generated row is expected, so cDescrizione
// is then not looked at.
struct CasoCoefficiente {
    const char *name;
    double nCoefficiente;
    bool lSoloCosto;
    double nImporto;
    const char *cDescrizione;
};
VALTOR_PRINT_CASE_NAME(CasoCoefficiente)

class RigaCoefficientiTest : public ::testing::TestWithParam<CasoCoefficiente> { };

TEST_P(RigaCoefficientiTest, ImportoEDescrizione)
{
    const CasoCoefficiente &c = GetParam();
    ScopedFormatSettings formato(u',', u'.');
    DocumentoValutazione d;
    ClientDataSet costApproach;
    CaricaCostApproach(costApproach, QString());
    d.scrivi("COEFFGLOBALE", c.nCoefficiente);
    d.scrivi("COSTOCOSTRUZIONETOT", 100000);
    d.scrivi("VALOREAREATOT", 20000);
    d.immobile("COEFFCOSTOCOSTRUZIONE").setAsBoolean(c.lSoloCosto);
    d.IMMOBILI.post();
    // A row with order 1 that the builder must leave alone. The generated row takes order 0, so
    // the two never compete for a position.
    aggiungiRiga(costApproach, {{"IDIMMOBILE", 1}, {"TIPO", 5}, {"ORDINE", 1}, {"PARZIALE", 300}});

    // Run twice: the row is replaced, never added again.
    EXPECT_DOUBLE_EQ(RigaCoefficientiCostApproach(d.IMMOBILI, costApproach), c.nImporto);
    EXPECT_DOUBLE_EQ(RigaCoefficientiCostApproach(d.IMMOBILI, costApproach), c.nImporto);
    QStringList attese = {"1/5 1  300 "};
    // Order 0 sorts before the existing row with order 1, hence the prepend. With a coefficient of
    // 1 the factor (1 - 1) is zero and only the old row remains.
    if (c.nImporto != 0)
        attese.prepend(QStringLiteral("1/5 0 Importo da coefficienti di differenziazione = %1 %2 ")
                           .arg(QString::fromUtf8(c.cDescrizione), QString::number(c.nImporto)));
    EXPECT_EQ(righe(costApproach), attese);
    // The builder must leave the table's controls enabled on return, or a grid attached to it
    // would stop refreshing.
    EXPECT_FALSE(costApproach.controlsDisabled());
}

INSTANTIATE_TEST_SUITE_P(Casi, RigaCoefficientiTest,
    ::testing::Values(CasoCoefficiente {"solo_costo_di_costruzione", 0.85, true, 15000, "€ 100.000,00 x (1-0,85)"},
        CasoCoefficiente {"costo_e_area", 0.85, false, 18000, "(€ 20.000,00 + € 100.000,00) x (1-0,85)"},
        CasoCoefficiente {"coefficiente_uno_rimuove", 1, true, 0, ""}));

// Rows of list 1 mirror the surfaces of a property. The last argument picks commercial (SUPCOMM)
// or gross (SUPLORDA) area, and each amount is that area times the row's unit cost.
TEST_F(CostruttoriTest, RigheDalleSuperficiSostituisconoQuelleDiPrima)
{
    DocumentoValutazione d;
    ClientDataSet &superfici = d.SUPERFICI;
    aggiungiRiga(superfici,
        {{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DESCRIZIONE", "Abitazione"}, {"SUPLORDA", 100}, {"SUPCOMM", 90}});
    aggiungiRiga(
        superfici, {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"DESCRIZIONE", "Balcone"}, {"SUPLORDA", 10}, {"SUPCOMM", 3}});
    // The builder is given surfaces already limited to property 1, with the cursor free to move
    // inside that range.
    superfici.setRange({1}, {1});
    // A typed row, a row of a surface that is gone and a row of another property.
    aggiungiRiga(costApproach, {{"IDIMMOBILE", 1}, {"TIPO", 1}, {"ORDINE", 5}, {"PARZIALE", 50}, {"IDSYNC", 0}});
    // IDSYNC 99 matches no surface, so this row must go, as must the typed one with 0. The next
    // row has a matching IDSYNC but belongs to property 2, so it must survive.
    aggiungiRiga(costApproach, {{"IDIMMOBILE", 1}, {"TIPO", 1}, {"ORDINE", 6}, {"PARZIALE", 60}, {"IDSYNC", 99}});
    aggiungiRiga(costApproach, {{"IDIMMOBILE", 2}, {"TIPO", 1}, {"ORDINE", 1}, {"PARZIALE", 70}, {"IDSYNC", 1}});

    // Commercial areas at 1,000 each: 90 x 1,000 + 3 x 1,000 = 93,000.
    EXPECT_DOUBLE_EQ(RigheSuperficiCostApproach(1, superfici, costApproach, 1000, false, true), 93000);
    const QStringList attese = {"1/1 1 Abitazione 90000 1", "1/1 2 Balcone 3000 2", "2/1 1  70 1"};
    EXPECT_EQ(righe(costApproach), attese);

    // Again with the gross surfaces: the same rows, their unit cost kept.
    EXPECT_DOUBLE_EQ(RigheSuperficiCostApproach(1, superfici, costApproach, 5, false, false), 110000);
    // The cost of 5 passed in applies only to new rows. These two already carry 1,000, so the
    // gross areas give 100 x 1,000 and 10 x 1,000.
    EXPECT_EQ(righe(costApproach), QStringList({"1/1 1 Abitazione 100000 1", "1/1 2 Balcone 10000 2", "2/1 1  70 1"}));
    EXPECT_DOUBLE_EQ(RigheSuperficiCostApproach(1, superfici, costApproach, 0, true, false), 110000);

    // A surface removed from its section goes from the list.
    superfici.last();
    superfici.remove();
    // With Balcone deleted its row disappears and only 100 x 1,000 remains. The unit cost still
    // comes from the row, since 0 is passed in.
    EXPECT_DOUBLE_EQ(RigheSuperficiCostApproach(1, superfici, costApproach, 0, false, false), 100000);
    EXPECT_EQ(righe(costApproach), QStringList({"1/1 1 Abitazione 100000 1", "2/1 1  70 1"}));
}

// Works and improvements are read from their own files in the document folder and added to the
// depreciation rows after those already there. The first kind counts as positive, the second as
// negative.
TEST_F(CostruttoriTest, RigheDaAdeguamentiEMiglioramenti)
{
    TempFolder cartella;
    scriviTabella(cartella.path(), DocTable::ADEGUAMENTI, [](ClientDataSet &t) {
        aggiungiRiga(t, {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"DESCRIZIONE", "Tetto"}, {"IMPORTO", 1000}});
        aggiungiRiga(t, {{"IDIMMOBILE", 2}, {"ORDINE", 1}, {"DESCRIZIONE", "Altro"}, {"IMPORTO", 9}});
        aggiungiRiga(t, {{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DESCRIZIONE", "Impianti"}, {"IMPORTO", 500}});
    });
    scriviTabella(cartella.path(), DocTable::MIGLIORAMENTI, [](ClientDataSet &t) {
        aggiungiRiga(t, {{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DESCRIZIONE", "Box"}, {"TOTALE", 5000}});
    });
    // Neither row has an IDSYNC, so both runs must leave them in place: order 0 is the position of
    // the coefficient row, order 1 stands for a typed one.
    aggiungiRiga(costApproach, {{"IDIMMOBILE", 1}, {"TIPO", 5}, {"ORDINE", 0}, {"PARZIALE", 15000}});
    aggiungiRiga(costApproach, {{"IDIMMOBILE", 1}, {"TIPO", 5}, {"ORDINE", 1}, {"PARZIALE", 10}});

    // 500 + 1,000 for property 1; the 9 of property 2 is left out.
    EXPECT_DOUBLE_EQ(RigheAdeguamentiCostApproach(1, costApproach, cartella.path(), "ADEGUAMENTI"), 1500);
    // An improvement lowers the depreciation.
    EXPECT_DOUBLE_EQ(RigheAdeguamentiCostApproach(1, costApproach, cartella.path(), "MIGLIORAMENTI"), -5000);
    // Rows follow the source ORDINE, so Impianti precedes Tetto, while IDSYNC follows the order of
    // writing: Impianti was written third and carries 3. Improvements store it negated (-1), which
    // keeps the two sources apart in one list.
    EXPECT_EQ(righe(costApproach),
        QStringList(
            {"1/5 0  15000 ", "1/5 1  10 ", "1/5 2 Impianti 500 3", "1/5 3 Tetto 1000 1", "1/5 4 Box -5000 -1"}));

    // Again: the rows from each table are replaced, continuing after the others.
    EXPECT_DOUBLE_EQ(RigheAdeguamentiCostApproach(1, costApproach, cartella.path(), "ADEGUAMENTI"), 1500);
    EXPECT_DOUBLE_EQ(RigheAdeguamentiCostApproach(1, costApproach, cartella.path(), "MIGLIORAMENTI"), -5000);
    // Numbering continues from the highest order left after the old rows are removed. The first
    // call drops 2 and 3 but still finds Box at 4, so it gives 5 and 6; the second drops 4 and
    // gives 7. Gaps are therefore normal.
    EXPECT_EQ(righe(costApproach),
        QStringList(
            {"1/5 0  15000 ", "1/5 1  10 ", "1/5 5 Impianti 500 3", "1/5 6 Tetto 1000 1", "1/5 7 Box -5000 -1"}));

    // A folder without the table raises an exception instead of counting as a total of zero.
    EXPECT_THROW(
        RigheAdeguamentiCostApproach(1, costApproach, cartella.filePath("manca"), "ADEGUAMENTI"), std::exception);
}

// ---------------------------------------------------------------- lists and their dialog

class ListaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Folder and node must be set before a test binds the document, because lists are loaded
        // from and saved to that folder for that node.
        d.cartella = cartella.path();
        d.finestra.idNodo = 1;
    }
    // Loads what is already on disk, lets the callback change it and saves it back, so earlier
    // rows are kept.
    void scriviCostApproach(const std::function<void(ClientDataSet &)> &righe)
    {
        ClientDataSet t;
        CaricaCostApproach(t, cartella.path());
        righe(t);
        SalvaCostApproach(t, cartella.path());
    }
    // Reads the file again into a new dataset each time, so a test sees what was really saved and
    // not what an open list holds in memory.
    QStringList salvate()
    {
        ClientDataSet t;
        CaricaCostApproach(t, cartella.path());
        return righe(t);
    }
    // The cast is to a reference, so a dialog of another kind throws std::bad_cast instead of
    // giving a null pointer.
    static TCostApproachForm &form(QDialog &dialogo) { return dynamic_cast<TCostApproachForm &>(dialogo); }
    // Writes to the current row, so the caller must first append or insert one. The post completes
    // the row before the next menu action.
    static void scriviRiga(ClientDataSet &lista, const QString &descrizione, double parziale)
    {
        lista.edit();
        lista.fieldByName("DESCRIZIONE").setAsString(descrizione);
        lista.fieldByName("PARZIALE").setAsFloat(parziale);
        lista.post();
    }

    ScopedFormatSettings formato {u',', u'.'};
    ScriptedPrompter prompter;
    // Declared before the document so that it is destroyed after it: the folder still exists while
    // the document shuts down.
    TempFolder cartella;
    DocumentoValutazione d {8};
};

// The same two rows give three totals. The first has an age and a life and is recalculated by
// kind; the second has neither and always adds its 1,000.
TEST_F(ListaTest, IlTipoDiDeprezzamentoRicalcolaLeRigheConEtaEVita)
{
    scriviCostApproach([](ClientDataSet &t) {
        aggiungiRiga(t,
            {{"IDIMMOBILE", 1}, {"TIPO", 5}, {"ORDINE", 1}, {"INCIDENZA", 100}, {"VETUSTA", 10}, {"VITAUTILE", 50},
                {"PARZIALE", 500}});
        aggiungiRiga(t, {{"IDIMMOBILE", 1}, {"TIPO", 5}, {"ORDINE", 2}, {"PARZIALE", 1000}});
    });
    // Cc 200,000 and Nv 300,000 (area 100,000 by hand).
    InModifica(d.IMMOBILI);
    // Mode 0 is an area value entered by hand as surface x unit value, here 1 x 100,000.
    d.immobile("CA_TIPOVALOREAREA").setAsInteger(0);
    d.scrivi("SUPERFICIEAREA", 1);
    d.scrivi("VALOREAREAUNI", 100000);
    d.scrivi("COSTOCOSTRUZIONETOT", 200000);
    d.scrivi("CA_VALORENUOVO", 300000);
    d.IMMOBILI.post();
    d.lega();

    struct Caso {
        int nTipo;
        double nDeprezzamento;
    };
    // Kind 0 takes 20 % of the construction cost: 40,000 + 1,000. Kind 1 takes 8.568571 % of the
    // value as new: 25,705.71 + 1,000. Kind 2 keeps the stored amounts: 500 + 1,000.
    for (const Caso c : {Caso {0, 41000}, Caso {1, 26705.71}, Caso {2, 1500}}) {
        SCOPED_TRACE(c.nTipo);
        InModifica(d.IMMOBILI);
        d.immobile("CA_TIPODEPREZZAMENTO").setAsInteger(c.nTipo);
        EXPECT_DOUBLE_EQ(d.valore("CA_DEPREZZAMENTO"), c.nDeprezzamento);
        EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOCOS"), 300000 - c.nDeprezzamento);
    }
    // Nothing of the list is saved without the dialog (the area row is the chain's).
    EXPECT_EQ(salvate(), QStringList({"1/4 4 Valore dell'area 0 ", "1/5 1  500 ", "1/5 2  1000 "}));
}

// Covers a list made only of typed amounts, confirmed once and then cancelled once. The handler
// must exist before the button is clicked, because the click returns only after the dialog has
// closed.
TEST_F(ListaTest, ImportiDigitatiConfermatiConOK)
{
    d.lega();
    ScopedModalHandler h([&](QDialog &dialogo) {
        TCostApproachForm &f = form(dialogo);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Cost Approach - Spese tecniche"));
        EXPECT_EQ(f.cxGridCOSTAPPROACHModel->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Importo"));
        EXPECT_TRUE(f.cxGridCOSTAPPROACH->isColumnHidden(1));
        EXPECT_TRUE(f.cxGridCOSTAPPROACHVuota->isVisibleTo(&f));
        ClientDataSet &lista = f.Lista.ClientDataSetCOSTAPPROACH;
        f.MenuItemAPPENDIClick();
        scriviRiga(lista, QStringLiteral("Progetto"), 1500);
        f.MenuItemAPPENDIClick();
        scriviRiga(lista, QStringLiteral("Direzione lavori"), 500);
        // Insert puts the new row before the current one, Direzione lavori, and renumbers:
        // Collaudo becomes 2 and Direzione lavori moves to 3.
        f.MenuItemINSERISCIClick();
        scriviRiga(lista, QStringLiteral("Collaudo"), 250);
        // A blank last row is dropped at "OK".
        f.MenuItemAPPENDIClick();
        f.cxButtonOK->click();
    });
    // The argument is the list number; 2 opens the technical expenses.
    d.valutazione->Costi().cxDBButtonEditCOSTOCOSTRUZIONETOTPropertiesButtonClick(2);
    ASSERT_EQ(h.handled(), 1);
    EXPECT_DOUBLE_EQ(d.valore("CA_SPESETECNICHE"), 2250);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOCOS"), 2250);
    EXPECT_EQ(d.IMMOBILI.state(), DataSetState::Browse);
    // Typed rows have a blank IDSYNC. The two type 4 rows are bases for the developer's profit,
    // with amount 0 because no percentage has been set on them.
    EXPECT_EQ(salvate(),
        QStringList({"1/2 1 Progetto 1500 ", "1/2 2 Collaudo 250 ", "1/2 3 Direzione lavori 500 ",
            "1/4 2 Spese tecniche 0 ", "1/4 4 Valore dell'area 0 "}));

    // Cancelling discards the appended 700: both the total in the record and the five saved rows
    // stay as they were.
    ScopedModalHandler annulla([&](QDialog &dialogo) {
        TCostApproachForm &f = form(dialogo);
        f.MenuItemAPPENDIClick();
        scriviRiga(f.Lista.ClientDataSetCOSTAPPROACH, QStringLiteral("Altro"), 700);
        f.cxButtonANNULLA->click();
    });
    d.valutazione->Costi().cxDBButtonEditCOSTOCOSTRUZIONETOTPropertiesButtonClick(2);
    EXPECT_DOUBLE_EQ(d.valore("CA_SPESETECNICHE"), 2250);
    EXPECT_EQ(salvate().size(), 5);
}

// The construction cost list has two modes: rows derived from the surfaces, where only the unit
// cost is typed, and free rows. Switching to manual needs two confirmations because it deletes the
// derived rows.
TEST_F(ListaTest, CostoDiCostruzioneDalleSuperficiEImputazioneManuale)
{
    aggiungiRiga(d.SUPERFICI,
        {{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DESCRIZIONE", "Abitazione"}, {"SUPLORDA", 100}, {"SUPCOMM", 90}});
    d.SUPERFICI.setRange({1}, {1});
    InModifica(d.IMMOBILI);
    d.immobile("CA_USASUPCOMM").setAsBoolean(true);
    d.IMMOBILI.post();
    d.lega();

    ScopedModalHandler automatico([&](QDialog &dialogo) {
        TCostApproachForm &f = form(dialogo);
        ClientDataSet &lista = f.Lista.ClientDataSetCOSTAPPROACH;
        EXPECT_EQ(lista.recordCount(), 1);
        EXPECT_TRUE(f.cxDBCheckBoxCA_MANUALINPUT->isVisibleTo(&f));
        // The area comes from the surfaces section, so it cannot be edited here.
        EXPECT_TRUE(f.cxGridCOSTAPPROACHModel->SolaLettura(QStringLiteral("SUP")));
        EXPECT_EQ(f.cxGridCOSTAPPROACHVuota->text(),
            QStringLiteral("Nessuna superficie inserita. Le superfici devono essere inserite nella sezione \"Calcolo "
                           "delle superfici\""));
        // Posting the row recomputes its amount from the commercial area: 90 x 1,200 = 108,000.
        lista.edit();
        lista.fieldByName("COSTO").setAsFloat(1200);
        lista.post();
        EXPECT_DOUBLE_EQ(lista.fieldByName("PARZIALE").asFloat(), 108000);

        // "No" to the second question keeps the mode and the rows.
        prompter.answerMessage(ModalResult::Yes);
        // Answers are used in the order they are queued: "Yes" to the change of mode, then "No" to
        // the loss of data.
        prompter.answerMessage(ModalResult::No);
        // The field is written first and the change handler called afterwards, so the handler
        // meets a value that is already true and has to set it back when the user refuses.
        InModifica(d.IMMOBILI);
        d.immobile("CA_MANUALINPUT").setAsBoolean(true);
        d.IMMOBILI.post();
        f.cxDBCheckBoxCA_MANUALINPUTPropertiesChange();
        EXPECT_FALSE(d.immobile("CA_MANUALINPUT").asBoolean());
        EXPECT_EQ(lista.recordCount(), 1);
        EXPECT_EQ(prompter.messageTexts(),
            QStringList({"Impostare la modalità di imputazione manuale?",
                "Attenzione! Verranno eliminati i dati attualmente inseriti. Continuare?"}));
        f.cxButtonOK->click();
    });
    d.valutazione->Costi().cxDBButtonEditCOSTOCOSTRUZIONETOTPropertiesButtonClick(1);
    EXPECT_DOUBLE_EQ(d.valore("COSTOCOSTRUZIONETOT"), 108000);
    EXPECT_EQ(salvate().first(), QStringLiteral("1/1 1 Abitazione 108000 1"));

    prompter.clear();
    ScopedModalHandler manuale([&](QDialog &dialogo) {
        TCostApproachForm &f = form(dialogo);
        prompter.answerMessage(ModalResult::Yes);
        prompter.answerMessage(ModalResult::Yes);
        InModifica(d.IMMOBILI);
        d.immobile("CA_MANUALINPUT").setAsBoolean(true);
        d.IMMOBILI.post();
        f.cxDBCheckBoxCA_MANUALINPUTPropertiesChange();
        // After two "Yes" the derived row is gone, and the grid takes the layout of the typed
        // lists, with its own empty-list message.
        EXPECT_TRUE(f.Lista.ClientDataSetCOSTAPPROACH.isEmpty());
        EXPECT_EQ(f.cxGridCOSTAPPROACHModel->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Importo"));
        EXPECT_TRUE(f.cxGridCOSTAPPROACH->isColumnHidden(1));
        EXPECT_EQ(f.cxGridCOSTAPPROACHVuota->text(),
            QStringLiteral("Nessun dato inserito. Utilizzare le funzioni associate al tasto destro del mouse"));
        f.MenuItemAPPENDIClick();
        scriviRiga(f.Lista.ClientDataSetCOSTAPPROACH, QStringLiteral("Computo metrico"), 95000);
        f.cxButtonOK->click();
    });
    d.valutazione->Costi().cxDBButtonEditCOSTOCOSTRUZIONETOTPropertiesButtonClick(1);
    EXPECT_DOUBLE_EQ(d.valore("COSTOCOSTRUZIONETOT"), 95000);
    // The typed rows stay while the input is manual.
    EXPECT_EQ(salvate().first(), QStringLiteral("1/1 1 Computo metrico 95000 "));
}

// The coefficient row is built when the list opens, with nothing typed: 100,000 x (1 - 0.85) =
// 15,000, which leaves 85,000.
TEST_F(ListaTest, RigaDeiCoefficientiNelDeprezzamento)
{
    InModifica(d.IMMOBILI);
    d.immobile("CA_TIPODEPREZZAMENTO").setAsInteger(2);
    d.immobile("COEFFCOSTOCOSTRUZIONE").setAsBoolean(true);
    d.scrivi("COEFFGLOBALE", 0.85);
    d.scrivi("COSTOCOSTRUZIONETOT", 100000);
    d.IMMOBILI.post();
    d.lega();
    int aperti = 0;
    // Replaces the opening of the coefficients with a counter, so the dialog's button can be
    // pressed without another window appearing.
    d.valutazione->Metodi.ApriCoefficienti = [&] { ++aperti; };
    ScopedModalHandler h([&](QDialog &dialogo) {
        TCostApproachForm &f = form(dialogo);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Cost Approach - Deprezzamento per coefficienti"));
        EXPECT_TRUE(f.cxDBButtonEditCOEFFGLOBALE->isVisibleTo(&f));
        f.cxDBButtonEditCOEFFGLOBALEPropertiesButtonClick();
        f.cxButtonOK->click();
    });
    // List 5 with depreciation kind 2 shows the title of number 7, yet it works on the same type 5
    // rows.
    d.valutazione->Costi().cxDBButtonEditCOSTOCOSTRUZIONETOTPropertiesButtonClick(5);
    EXPECT_EQ(aperti, 1);
    EXPECT_DOUBLE_EQ(d.valore("CA_DEPREZZAMENTO"), 15000);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOCOS"), 85000);
}

// In the profit list the user sets only a percentage on each base. The rows themselves are fixed,
// so appending is disabled and the amount is read-only.
TEST_F(ListaTest, UtilePromotoreSulleSueBasi)
{
    InModifica(d.IMMOBILI);
    d.immobile("CA_TIPOVALOREAREA").setAsInteger(0);
    d.IMMOBILI.post();
    d.lega();
    // Written after binding, so each assignment runs the calculation and the bases are current
    // when the list opens.
    d.scrivi("COSTOCOSTRUZIONETOT", 100000);
    d.scrivi("CA_SPESETECNICHE", 10000);
    d.IMMOBILI.post();
    ScopedModalHandler h([&](QDialog &dialogo) {
        TCostApproachForm &f = form(dialogo);
        ClientDataSet &lista = f.Lista.ClientDataSetCOSTAPPROACH;
        EXPECT_EQ(lista.recordCount(), 4);
        EXPECT_EQ(f.cxGridCOSTAPPROACHModel->headerData(2, Qt::Horizontal).toString(), QStringLiteral("€"));
        EXPECT_TRUE(f.cxGridCOSTAPPROACHModel->SolaLettura(QStringLiteral("PARZIALE")));
        EXPECT_FALSE(f.Menu.MenuItemAPPENDI->isEnabled());
        // The first row is the construction cost, so 10 % gives 100,000 x 10 / 100 = 10,000.
        lista.first();
        lista.edit();
        lista.fieldByName("INCIDENZA").setAsFloat(10);
        lista.post();
        f.cxButtonOK->click();
    });
    d.valutazione->Costi().cxDBButtonEditCOSTOCOSTRUZIONETOTPropertiesButtonClick(4);
    // The profit joins the value as new: 100,000 + 10,000 + 10,000 = 120,000, with no area value
    // entered.
    EXPECT_DOUBLE_EQ(d.valore("CA_UTILEPROMOTORE"), 10000);
    EXPECT_DOUBLE_EQ(d.valore("CA_VALORENUOVO"), 120000);
}

} // namespace
