/*
 * Checks how the calculation settings of a property's characteristics travel from the property row
 * to an editable list and back. CaricaCaratteristicheMCA fills the list, AppendiCaratteristica
 * extends it, and SalvaCaratteristicheMCA writes types, order numbers and labels into the
 * property. TImpostaMCAForm is driven over the same data, with the result of the system check
 * supplied by the test. The fixture starts with nothing included, so its tests see just the rows
 * they bring in themselves. The table of calculation codes is tested apart, without a dataset.
 */
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/datasource.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/mca_modello.h"
#include "valuation/timpostamcaform.h"

#include <QAbstractItemModelTester>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// A property whose twelve characteristics are all excluded.
class ImpostaMCA : public ::testing::Test {
protected:
    // ValoriDefaultMCA fills the row first and the types are then overwritten with "0". The loop
    // runs over CaratteristicheMCA, so a characteristic added there is excluded here too.
    ImpostaMCA()
    {
        defineFields(immobili, layoutOf(DocTable::IMMOBILI), TableLayout::Form::Loaded);
        immobili.createDataSet();
        immobili.append();
        ValoriDefaultMCA(immobili);
        for (const CaratteristicaMCA &c : CaratteristicheMCA())
            immobili.fieldByName(QLatin1String(c.cCampoTipo)).setAsString(QStringLiteral("0"));
        immobili.post();
    }
    // Sets the type and the position of one characteristic. The order field is found by swapping
    // TIPO for ORDINE in the name, so TIPOCALCOLOPAN leads to ORDINECALCOLOPAN; campo must
    // therefore contain TIPO.
    void tipo(const char *campo, const char *valore, int ordine)
    {
        immobili.edit();
        immobili.fieldByName(campo).setAsString(QString::fromLatin1(valore));
        QString o = QString::fromLatin1(campo);
        immobili.fieldByName(o.replace(o.indexOf(QLatin1String("TIPO")), 4, QStringLiteral("ORDINE")))
            .setAsInteger(ordine);
        immobili.post();
    }
    // Gives the list as "description|type" strings in its current order. The walk moves the cursor
    // of lista to the end, so a test that needs a certain row has to locate it afterwards.
    QStringList righe()
    {
        QStringList l;
        for (lista.first(); !lista.eof(); lista.next())
            l << lista.fieldByName("DESCRIZIONE").asString() + u'|' + lista.fieldByName("TIPOCALCOLO").asString();
        return l;
    }
    ClientDataSet immobili, lista;
};

TEST_F(ImpostaMCA, AnExcludedPropertyListsNothingAndAFreeCharacteristicComesFirstFree)
{
    CaricaCaratteristicheMCA(immobili, lista);
    EXPECT_TRUE(lista.isEmpty());
    // An empty string means the row was added; a refusal comes back as the message to show.
    EXPECT_EQ(AppendiCaratteristica(lista, 0), QString());
    EXPECT_EQ(righe(), QStringList {"Caratteristica libera 1|4"});
    EXPECT_EQ(lista.fieldByName("ORDINE").asInteger(), 1);
    AppendiCaratteristica(lista, 0);
    AppendiCaratteristica(lista, 0);
    // Free characteristics carry a positive TIPO. Once 2 is removed, the next append takes that
    // gap instead of 4, but its row goes last, which gives the sequence 1, 3, 2.
    ASSERT_TRUE(lista.locate(QStringLiteral("TIPO"), {2}));
    lista.remove();
    AppendiCaratteristica(lista, 0);
    EXPECT_EQ(
        righe(), (QStringList {"Caratteristica libera 1|4", "Caratteristica libera 3|4", "Caratteristica libera 2|4"}));
    AppendiCaratteristica(lista, 0);
    AppendiCaratteristica(lista, 0);
    // Two more appends have used up 4 and 5, so the sixth free characteristic is refused.
    EXPECT_EQ(AppendiCaratteristica(lista, 0),
        QStringLiteral("Impossibile inserire ulteriori caratteristiche libere (max 5)"));
    // A negative number names a fixed characteristic, which can be in the list just once: the
    // second request for -6 is refused by name.
    EXPECT_EQ(AppendiCaratteristica(lista, -6), QString());
    EXPECT_EQ(AppendiCaratteristica(lista, -6), QStringLiteral("La caratteristica \"Servizi\" è già presente"));
    EXPECT_TRUE(righe().contains(QStringLiteral("Servizi|8")));
    AppendiCaratteristica(lista, -1);
    EXPECT_TRUE(righe().contains(QStringLiteral("Livello di piano|4")));
}

TEST(TipiCalcoloMCA, EachKindOffersItsOwnTypesInOrder)
{
    const auto valori = [](int nTipo) {
        QStringList l;
        for (const auto &[v, d] : TipiCalcoloMCA(nTipo))
            l << v;
        return l;
    };
    // The floor level (-1) is the kind that offers 7, placed between 3 and 4. Kinds -2 to -5 have
    // neither 7 nor 8, while -6, -7 and the free ones offer 8 just before the closing 6.
    EXPECT_EQ(valori(-1), (QStringList {"0", "1", "2", "3", "7", "4", "5", "6"}));
    for (int k : {-2, -3, -4, -5})
        EXPECT_EQ(valori(k), (QStringList {"0", "1", "2", "3", "4", "5", "6"})) << k;
    for (int k : {-6, -7, 1, 5})
        EXPECT_EQ(valori(k), (QStringList {"0", "1", "2", "3", "4", "5", "8", "6"})) << k;
    // Code 9 is not in the table and gets the text for exclusion.
    EXPECT_EQ(DescrizioneTipoCalcoloMCA(QStringLiteral("9")), QStringLiteral("Escludi dal calcolo"));
    EXPECT_EQ(DescrizioneTipoCalcoloMCA(QStringLiteral("8")), QStringLiteral("Prezzo (1-vetustà/vita utile)"));
}

// Every calculation has its stored code, and a code is read back as the same calculation.
TEST(TipiCalcoloMCA, EachCalculationIsStoredAsItsOwnCode)
{
    using C = CalcoloPrezzoMCA;
    const std::pair<C, const char *> codici[] = {{C::Escluso, "0"}, {C::SaggioCalcolato, "1"}, {C::SistemaDiStima, "2"},
        {C::PercentualePrezzo, "3"}, {C::PrezzoAlMq, "4"}, {C::Prezzo, "5"}, {C::PercentualeMedioMinimo, "6"},
        {C::PercentualePiano, "7"}, {C::PrezzoVetusta, "8"}};
    for (const auto &[calcolo, codice] : codici) {
        EXPECT_EQ(CodiceCalcoloPrezzoMCA(calcolo), QLatin1String(codice));
        EXPECT_EQ(CalcoloPrezzoMCADaCodice(QLatin1String(codice)), calcolo) << codice;
    }
    // Unknown text maps to Ignoto and not to Escluso, so a caller can tell a bad code from an
    // excluded characteristic.
    for (const char *ignoto : {"", "9", "-1", "x"})
        EXPECT_EQ(CalcoloPrezzoMCADaCodice(QLatin1String(ignoto)), C::Ignoto) << ignoto;
    // A leading blank in the stored code does not hinder the reading.
    EXPECT_EQ(CalcoloPrezzoMCADaCodice(QStringLiteral(" 3")), C::PercentualePrezzo);
}

TEST_F(ImpostaMCA, SavingNumbersTheIncludedFirstAndResetsTheExcludedFreeLabels)
{
    tipo("TIPOCALCOLOPAN", "3", 1);
    tipo("TIPOCALCOLOPIANO", "7", 2);
    tipo("TIPOCALCOLOLIB1", "1", 3);
    tipo("TIPOCALCOLOLIB2", "5", 4);
    immobili.edit();
    immobili.fieldByName("ETICHETTALIB1").setAsString(QStringLiteral("Box auto:"));
    immobili.fieldByName("ETICHETTALIB2").setAsString(QStringLiteral("Giardino"));
    immobili.post();
    CaricaCaratteristicheMCA(immobili, lista);
    // The list follows the order numbers 1 to 4, and the colon at the end of the stored label "Box
    // auto:" is dropped.
    EXPECT_EQ(righe(), (QStringList {"Panorama|3", "Livello di piano|7", "Box auto|1", "Giardino|5"}));
    ASSERT_TRUE(lista.locate(QStringLiteral("TIPO"), {2}));
    lista.edit();
    lista.fieldByName("TIPOCALCOLO").setAsString(QStringLiteral("0"));
    lista.post();
    SalvaCaratteristicheMCA(immobili, lista);
    immobili.post();
    // Three rows remain included and take 1 to 3. The excluded ones follow from 4, fixed before
    // free, so LIB2 falls from position 4 to 9 and LIB5 closes at 12.
    const std::pair<const char *, int> ordini[] = {{"ORDINECALCOLOPAN", 1}, {"ORDINECALCOLOPIANO", 2},
        {"ORDINECALCOLOLIB1", 3}, {"ORDINECALCOLOMAN", 4}, {"ORDINECALCOLOORI", 5}, {"ORDINECALCOLOAFF", 6},
        {"ORDINECALCOLOSER", 7}, {"ORDINECALCOLOIMP", 8}, {"ORDINECALCOLOLIB2", 9}, {"ORDINECALCOLOLIB5", 12}};
    for (const auto &[campo, n] : ordini)
        EXPECT_EQ(immobili.fieldByName(campo).asInteger(), n) << campo;
    EXPECT_EQ(immobili.fieldByName("ETICHETTALIB1").asString(), QStringLiteral("Box auto"));
    // Excluding a free characteristic gives up its label: "Giardino" returns to the default text.
    EXPECT_EQ(immobili.fieldByName("ETICHETTALIB2").asString(), QStringLiteral("Caratteristica libera 2"));
    EXPECT_EQ(immobili.fieldByName("TIPOCALCOLOLIB2").asString(), QStringLiteral("0"));
    EXPECT_EQ(immobili.fieldByName("TIPOCALCOLOMAN").asString(), QStringLiteral("0"));
}

TEST_F(ImpostaMCA, OkWaitsForTheSystemCheckAndCancelDropsThePendingChanges)
{
    tipo("TIPOCALCOLOPAN", "2", 1);
    DataSource sorgente;
    sorgente.setDataSet(&immobili);
    bool lVerifica = false;
    TImpostaMCAForm::Servizi servizi;
    // The lambda captures lVerifica by reference, so changing the variable later changes the
    // answer given to the second form.
    servizi.VerificaSistemaDiStima = [&] { return lVerifica; };
    {
        TImpostaMCAForm form(&sorgente, servizi);
        form.Appendi(-1);
        form.cxButtonOKClick();
        EXPECT_FALSE(form.lResult);
        // The refused OK has already put the new type into the property's pending edit; the cancel
        // below is what brings it back to "0".
        EXPECT_EQ(immobili.fieldByName("TIPOCALCOLOPIANO").asString(), QStringLiteral("4"));
        form.cxButtonANNULLAClick();
    }
    EXPECT_EQ(immobili.fieldByName("TIPOCALCOLOPIANO").asString(), QStringLiteral("0"));
    lVerifica = true;
    TImpostaMCAForm form(&sorgente, servizi);
    auto *griglia = form.findChild<QTableView *>();
    ASSERT_TRUE(griglia);
    // The tester is attached before Appendi so that the row insertion is watched as well; in Fatal
    // mode an inconsistent model aborts the run.
    QAbstractItemModelTester tester(griglia->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    form.Appendi(-1);
    form.cxButtonOKClick();
    EXPECT_TRUE(form.lResult);
    EXPECT_EQ(immobili.state(), DataSetState::Browse);
    EXPECT_EQ(immobili.fieldByName("TIPOCALCOLOPIANO").asString(), QStringLiteral("4"));
    // Panorama already holds position 1, so the appended floor level is saved as 2.
    EXPECT_EQ(immobili.fieldByName("ORDINECALCOLOPIANO").asInteger(), 2);
}

} // namespace
