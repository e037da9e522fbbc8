/*
 * Checks two dialogs about comparables: one works out the aligned price of a single comparable,
 * the other chooses comparables of another document to import. The price cases run the modal
 * dialog through a handler that plays the user, then compare the returned price and the record's
 * fields. The import tests write a small document into a temporary folder and read it through
 * ComparabiliSorgente. They then either copy chosen ids into an open table or drive the chooser
 * form without running it.
 */
#include "platform/dataset/clientdataset.h"
#include "platform/ui/modalrunner.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/comparabilialtrapratica.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using Valori = QList<std::pair<const char *, QVariant>>;

// Appends one record from pairs of field and value. Fields left out are not assigned, which is why
// a subject added without a price later reads back with an empty PREZZO.
void aggiungi(ClientDataSet &t, const Valori &valori)
{
    t.append();
    for (const auto &[campo, valore] : valori)
        t.fieldByName(QString::fromLatin1(campo)).setValue(valore);
    t.post();
}

void tabella(ClientDataSet &t, DocTable d)
{
    defineFields(t, layoutOf(d), TableLayout::Form::Loaded);
    t.createDataSet();
}

struct CasoPrezzo {
    const char *name;
    double prezzo, offerta, rapporto;
    // Whether the offer box is ticked when the dialog opens, before azione changes anything. It is
    // expected ticked when the record holds an offer.
    bool lSpuntataAttesa;
    // What the user does before OK (or instead of it).
    std::function<void(TCalcolaPrezzoAllineatoForm &)> azione;
    // The returned price, 0 when nothing is written, followed by the three fields as the record
    // holds them afterwards.
    double risultato, prezzoDopo, offertaDopo, rapportoDopo;
};
VALTOR_PRINT_CASE_NAME(CasoPrezzo)

class PrezzoAllineato : public ::testing::TestWithParam<CasoPrezzo> { };

TEST_P(PrezzoAllineato, OkWritesThePriceAndTheOfferFieldsAndCancelNothing)
{
    const CasoPrezzo &c = GetParam();
    ClientDataSet mca;
    tabella(mca, DocTable::MCA);
    aggiungi(mca, {{"PREZZO", c.prezzo}, {"PREZZOOFFERTA", c.offerta}, {"RAPPORTOSTRUMENTALE", c.rapporto}});
    bool lSpuntata = false;
    // The handler has to be set before the modal call. The earlier one is kept and put back
    // afterwards so that other tests are not affected.
    const auto precedente = ModalRunner::setHandler([&](QDialog &d) {
        auto &form = static_cast<TCalcolaPrezzoAllineatoForm &>(d);
        lSpuntata = form.cxCheckBoxOFFERTA->isChecked();
        // The price can be typed just while the offer box is unticked; otherwise it comes from the
        // offer and the ratio.
        EXPECT_EQ(form.cxDBCurrencyEditPREZZO->isEnabled(), !lSpuntata);
        c.azione(form);
    });
    const double nRisultato = CalcolaPrezzoAllineatoComparabile(mca);
    ModalRunner::setHandler(precedente);
    EXPECT_EQ(lSpuntata, c.lSpuntataAttesa);
    EXPECT_DOUBLE_EQ(nRisultato, c.risultato);
    EXPECT_DOUBLE_EQ(mca.fieldByName("PREZZO").asFloat(), c.prezzoDopo);
    EXPECT_DOUBLE_EQ(mca.fieldByName("PREZZOOFFERTA").asFloat(), c.offertaDopo);
    EXPECT_DOUBLE_EQ(mca.fieldByName("RAPPORTOSTRUMENTALE").asFloat(), c.rapportoDopo);
}

const auto ok = [](TCalcolaPrezzoAllineatoForm &f) { f.cxButtonOK->click(); };

// With an offer the price is offer x ratio: 200,000 x 0.9 = 180,000. A ratio of 1.7 is held at 1,
// so 100,000 stays 100,000. Unticking the box sets offer and ratio to 0 and keeps the price of
// 170,000. Cancelling, or ticking the box without an offer, returns 0 and leaves the record as it
// was.
INSTANTIATE_TEST_SUITE_P(Casi, PrezzoAllineato,
    ::testing::Values(CasoPrezzo {"AskingPrice", 0, 200000, 0.9, true, ok, 180000, 180000, 200000, 0.9},
        CasoPrezzo {"SalePriceOnly", 150000, 0, 0, false, ok, 150000, 150000, 0, 0},
        CasoPrezzo {"UntickedZeroesTheOffer", 170000, 200000, 0.9, true,
            [](TCalcolaPrezzoAllineatoForm &f) {
                f.cxCheckBoxOFFERTA->click();
                f.cxButtonOK->click();
            },
            170000, 170000, 0, 0},
        CasoPrezzo {"CancelKeepsTheComparable", 170000, 200000, 0.9, true,
            [](TCalcolaPrezzoAllineatoForm &f) {
                f.cxDBCurrencyEditRAPPORTOSTRUMENTALE->setValue(0.5);
                f.reject();
            },
            0, 170000, 200000, 0.9},
        CasoPrezzo {"CoefficientKeptWithinOne", 0, 100000, 0.5, true,
            [](TCalcolaPrezzoAllineatoForm &f) {
                f.cxDBCurrencyEditRAPPORTOSTRUMENTALE->setValue(1.7);
                f.cxButtonOK->click();
            },
            100000, 100000, 100000, 1},
        CasoPrezzo {"TickedWithoutAnOfferWritesNothing", 90000, 0, 0, false,
            [](TCalcolaPrezzoAllineatoForm &f) {
                f.cxCheckBoxOFFERTA->click();
                f.cxButtonOK->click();
            },
            0, 90000, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The other document: property 10 with its subject and two comparables, property 20 (total value 250.000,00)
// with its subject and one comparable.
class ComparabiliDaAltra : public ::testing::Test {
protected:
    // Each MCA row points to its property through IDIMMOBILE, and the subjects take order 99999 so
    // that they sort after the comparables.
    void SetUp() override
    {
        const QDir d(temp.path());
        ClientDataSet dati, immobili, mca;
        tabella(dati, DocTable::DATI);
        // The market comparison is the bit 2, and lMCA() must find it even when another method is
        // selected too.
        aggiungi(dati, {{"METODOLOGIA", 2 | 1}});
        dati.saveToFile(d.filePath("DATI.XML"), PacketFormat::XmlUtf8);
        tabella(immobili, DocTable::IMMOBILI);
        aggiungi(immobili, {{"IDUNICO", 10}, {"TIPO", 1}, {"COMUNE", "Forlì"}, {"VALORESTIMATOTOT", 100000.0}});
        aggiungi(immobili, {{"IDUNICO", 20}, {"TIPO", 2}, {"COMUNE", "Cesena"}, {"VALORESTIMATOTOT", 250000.0}});
        immobili.saveToFile(d.filePath("IMMOBILI.XML"), PacketFormat::XmlUtf8);
        tabella(mca, DocTable::MCA);
        aggiungi(
            mca, {{"IDUNICO", 1}, {"IDIMMOBILE", 10}, {"ORDINE", 99999}, {"SUBJECT", 1}, {"DESCRIZIONE", "SUBJECT"}});
        // The one row with a date, a surface and a tab inside ALLEGATI, values that must survive
        // being saved as XML and copied.
        aggiungi(mca,
            {{"IDUNICO", 2}, {"IDIMMOBILE", 10}, {"ORDINE", 1}, {"DESCRIZIONE", "Via Roma"}, {"PREZZO", 123456.0},
                {"DATA", QDate(2025, 3, 4)}, {"SUPERFICIE", 80.5}, {"ALLEGATI", "Rogito\t1"}});
        aggiungi(mca, {{"IDUNICO", 3}, {"IDIMMOBILE", 10}, {"ORDINE", 2}, {"DESCRIZIONE", "Via Po"}, {"PREZZO", 1.0}});
        aggiungi(
            mca, {{"IDUNICO", 4}, {"IDIMMOBILE", 20}, {"ORDINE", 99999}, {"SUBJECT", 1}, {"DESCRIZIONE", "SUBJECT"}});
        aggiungi(
            mca, {{"IDUNICO", 5}, {"IDIMMOBILE", 20}, {"ORDINE", 1}, {"DESCRIZIONE", "Via Emilia"}, {"PREZZO", 2.0}});
        mca.saveToFile(d.filePath("MCA.XML"), PacketFormat::XmlUtf8);
    }
    TempFolder temp;
};

TEST_F(ComparabiliDaAltra, ThreeChosenReplaceFiveAndTheSubjectStaysLast)
{
    const ComparabiliSorgente sorgente(temp.path());
    ASSERT_TRUE(sorgente.lMCA());
    const QList<ImmobileSorgente> elenco = sorgente.elenco();
    ASSERT_EQ(elenco.size(), 2);
    EXPECT_EQ(elenco.at(0).comparabili.size(), 3);
    EXPECT_FALSE(elenco.at(1).lFabbricato);
    EXPECT_EQ(
        elenco.at(0).comparabili.at(0).cTesto, QStringLiteral("Via Roma, data del contratto 04/03/2025, € 123.456"));
    // The subject has no price of its own, so its text ends with the total value of its property.
    // The last 12 characters are exactly that amount.
    EXPECT_EQ(elenco.at(1).comparabili.at(1).cTesto.right(12), QStringLiteral("€ 250.000,00"));

    ClientDataSet mca;
    tabella(mca, DocTable::MCA);
    aggiungi(mca, {{"IDIMMOBILE", 7}, {"ORDINE", 99999}, {"SUBJECT", 1}, {"DESCRIZIONE", "SUBJECT"}});
    for (int i = 1; i <= 5; ++i)
        aggiungi(mca, {{"IDIMMOBILE", 7}, {"ORDINE", i}, {"DESCRIZIONE", QStringLiteral("vecchio %1").arg(i)}});
    // A row of another property, which the replacement must leave alone.
    aggiungi(mca, {{"IDIMMOBILE", 8}, {"ORDINE", 1}, {"DESCRIZIONE", "altro immobile"}});
    // One list can mix properties because the ids are unique in the source: 2 belongs to property
    // 10, 4 and 5 to property 20. Id 4 is a subject and arrives as an ordinary comparable, priced
    // at its property's 250,000.
    EXPECT_EQ(sorgente.copia(mca, 7, {2, 4, 5}), 3);

    // The range on a property needs an index that starts with IDIMMOBILE, and ORDINE after it
    // brings the subject last.
    mca.setIndexFieldNames("IDIMMOBILE;ORDINE");
    mca.setRange({7}, {7});
    QStringList righe;
    for (mca.first(); !mca.eof(); mca.next())
        righe << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(mca.fieldByName("ORDINE").asString(), mca.fieldByName("DESCRIZIONE").asString(),
                         mca.fieldByName("PREZZO").asString(), mca.fieldByName("SUBJECT").asString(),
                         mca.fieldByName("INCLUDI").asBoolean() ? "s" : "n");
    // The five old rows are gone and the copies are numbered and named from 1. Property 7's own
    // subject keeps its order, its empty price and its SUBJECT flag.
    EXPECT_EQ(righe,
        QStringList(
            {"1:COMPARABLE 1:123456:0:s", "2:COMPARABLE 2:250000:0:s", "3:COMPARABLE 3:2:0:s", "99999:SUBJECT::1:n"}));
    mca.setRange({7}, {7});
    mca.first();
    EXPECT_EQ(mca.fieldByName("ALLEGATI").asString(), QStringLiteral("Rogito\t1"));
    EXPECT_DOUBLE_EQ(mca.fieldByName("SUPERFICIE").asFloat(), 80.5);
    mca.setRange({8}, {8});
    EXPECT_EQ(mca.recordCount(), 1);
}

TEST_F(ComparabiliDaAltra, TheChooserTogglesRowsAndRefusesOkWithNothingChosen)
{
    const ComparabiliSorgente sorgente(temp.path());
    ScriptedPrompter prompter;
    TCopiaComparabiliForm form(sorgente);
    QTreeWidget *albero = form.cxTreeListCOMPARABILI;
    ASSERT_EQ(albero->topLevelItemCount(), 2);
    // Called with nothing chosen: the refusal goes through the prompter, and the form must not end
    // as accepted.
    form.cxButtonOKClick();
    EXPECT_EQ(prompter.messageTexts(), QStringList {"Selezionare uno o più comparabili da importare."});
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Chooses id 5 first and then id 1, the subject of property 10, so the final list cannot match
    // by order of choice.
    form.cambiaScelta(albero->topLevelItem(1)->child(0));
    form.cambiaScelta(albero->topLevelItem(0)->child(2));
    form.cambiaScelta(albero->topLevelItem(0)); // a property is not a choice
    // Toggled twice, id 4 is chosen and then dropped again, so it must be absent from the result.
    form.cambiaScelta(albero->topLevelItem(1)->child(1));
    form.cambiaScelta(albero->topLevelItem(1)->child(1));
    // In tree order: the rows of each property by their order, the subject last.
    EXPECT_EQ(form.scelti(), QList<qint64>({1, 5}));
}

} // namespace
