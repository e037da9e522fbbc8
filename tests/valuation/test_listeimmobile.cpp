/*
 * Checks the side lists of a property, which are kept in files shared by the rows of several
 * properties. The tests write such a file, load one property's rows through ListaImmobile, confirm
 * them, and compare both the resulting amount and what was stored. Further tests cover the total
 * of an improvement row and the handling of the shown order. The last one runs the whole dialog
 * through CalcolaValoriMedi, first cancelled and then confirmed, and looks at the file and at the
 * property.
 */
#include "documentovalutazione.h"
#include "valuation/listeimmobile.h"
#include "valuation/tlistaimmobileform.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// One row to be stored: the property it belongs to and the fields to fill, by name.
struct Riga {
    qint64 idImmobile;
    QList<std::pair<const char *, QVariant>> valori;
};

// The side file of a list written with rows of property 1 and of property 2.
void scriviLista(const QString &cartella, DocTable tabella, const QList<Riga> &righe)
{
    ClientDataSet d;
    defineFields(d, layoutOf(tabella), TableLayout::Form::Loaded);
    d.createDataSet();
    for (const Riga &r : righe) {
        d.append();
        d.fieldByName("IDIMMOBILE").setAsInteger(r.idImmobile);
        for (const auto &[campo, valore] : r.valori)
            d.fieldByName(campo).setValue(valore);
        d.post();
        // ORDINE is copied from IDUNICO, which is read once the row has been posted; hence the
        // second edit of the same row.
        d.edit();
        d.fieldByName("ORDINE").setAsInteger(d.fieldByName("IDUNICO").asInteger());
        d.post();
    }
    d.saveToFile(QDir(cartella).filePath(layoutOf(tabella).fileName), PacketFormat::Binary);
}

// One list with its expected outcome. righe needs at least one entry, because the first is also
// used as the row of property 2.
struct CasoLista {
    const char *name;
    TipoListaImmobile tipo;
    DocTable tabella;
    QList<QList<std::pair<const char *, QVariant>>> righe; // of property 1
    double importo;
    int righeDopo; // rows of property 1 after OK
};
VALTOR_PRINT_CASE_NAME(CasoLista)

class Liste : public ::testing::TestWithParam<CasoLista> { };

// Each list gives its amount; OK keeps the other property's rows as they were.
TEST_P(Liste, TheAmountOfTheListAndTheOtherPropertyUntouched)
{
    const CasoLista &c = GetParam();
    TempFolder cartella;
    QList<Riga> righe;
    for (const auto &r : c.righe)
        righe << Riga {1, r};
    righe << Riga {2, c.righe.first()};
    scriviLista(cartella.path(), c.tabella, righe);
    ListaImmobile lista(c.tipo, cartella.path(), 1);
    lista.Carica();
    // Conferma both returns the amount and stores the rows, so the objects created below read the
    // file as it was left by the confirmation.
    EXPECT_NEAR(lista.Conferma(), c.importo, 1e-9);

    ListaImmobile altra(c.tipo, cartella.path(), 2);
    altra.Carica();
    // In the case whose one value is 0, the row of property 1 is dropped while the identical row
    // of property 2 stays, so the clean-up must be limited to the property being confirmed.
    EXPECT_EQ(altra.ClientDataSetLISTA.recordCount(), 1);
    ListaImmobile riletta(c.tipo, cartella.path(), 1);
    riletta.Carica();
    EXPECT_EQ(riletta.ClientDataSetLISTA.recordCount(), c.righeDopo);
}

// The mean skips the zero: (1800 + 2200) / 2 = 2000, and its row is not kept, leaving 2 of 3.
// Adjustments are a plain sum, 5000 - 1000 = 4000, where the negative row counts and stays.
// Improvements add the stored totals, 3600 + 250 = 3850. The case names become part of the test
// names, so they must be unique and without blanks.
INSTANTIATE_TEST_SUITE_P(ListeImmobile, Liste,
    ::testing::Values(CasoLista {"MarketValuesMeanOfThePositive", TipoListaImmobile::ValoriMedi, DocTable::VALORIMEDI,
                          {{{"VALORE", 1800}}, {{"VALORE", 0}}, {{"VALORE", 2200}}}, 2000, 2},
        CasoLista {
            "NoPositiveValueGivesZero", TipoListaImmobile::ValoriMedi, DocTable::VALORIMEDI, {{{"VALORE", 0}}}, 0, 0},
        CasoLista {"AdjustmentsSumNegativesToo", TipoListaImmobile::Adeguamenti, DocTable::ADEGUAMENTI,
            {{{"IMPORTO", 5000}}, {{"IMPORTO", -1000}}}, 4000, 2},
        CasoLista {"ImprovementsSumTheirTotals", TipoListaImmobile::Miglioramenti, DocTable::MIGLIORAMENTI,
            {{{"TOTALE", 3600}}, {{"TOTALE", 250}}}, 3850, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ListeImmobile, AnImprovementsTotalIsQuantityTimesUnitAmountWithADecimalQuantity)
{
    TempFolder cartella;
    ListaImmobile lista(TipoListaImmobile::Miglioramenti, cartella.path(), 1);
    // The folder holds no list file yet; loading then gives a list that can be appended to.
    lista.Carica();
    lista.Appendi();
    ClientDataSet &t = lista.ClientDataSetLISTA;
    t.edit();
    t.fieldByName("QUANTITA").setAsFloat(3);
    t.fieldByName("UNITARIO").setAsFloat(1200);
    t.post();
    EXPECT_EQ(t.fieldByName("TOTALE").asFloat(), 3600.0);
    t.edit();
    t.fieldByName("QUANTITA").setAsFloat(2.5);
    t.post();
    // Changing the quantity alone is enough for a new total: 2.5 x 1200 = 3000, with the fraction
    // kept.
    EXPECT_EQ(t.fieldByName("TOTALE").asFloat(), 3000.0);
}

// Rows are shown and moved in ORDINE order: an inserted row stands before the current one, a moved row moves.
TEST(ListeImmobile, InsertAndMoveWorkOnTheShownOrder)
{
    TempFolder cartella;
    ListaImmobile lista(TipoListaImmobile::Adeguamenti, cartella.path(), 1);
    lista.Carica();
    ClientDataSet &t = lista.ClientDataSetLISTA;
    for (const char *d : {"primo", "secondo"}) {
        lista.Appendi();
        t.edit();
        t.fieldByName("DESCRIZIONE").setAsString(QString::fromLatin1(d));
        t.post();
    }
    const auto ordine = [&] {
        QStringList r;
        for (t.first(); !t.eof(); t.next())
            r << t.fieldByName("DESCRIZIONE").asString();
        return r;
    };
    // The cursor is put on "secondo", because the insertion goes before the current row.
    t.last();
    lista.Inserisci();
    t.edit();
    t.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("inserito"));
    t.post();
    EXPECT_EQ(ordine(), (QStringList {"primo", "inserito", "secondo"}));
    // The walk in ordine() has moved the cursor, so the row to move is located first. Sposta(true)
    // takes it one place up, past "inserito".
    t.locate("DESCRIZIONE", {QStringLiteral("secondo")});
    lista.Sposta(true);
    EXPECT_EQ(ordine(), (QStringList {"primo", "secondo", "inserito"}));
}

class Dialoghi : public ::testing::Test {
protected:
    DocumentoValutazione doc;
    TempFolder cartella;
    ScriptedPrompter prompter;
    // Built from doc and cartella, so it must stay declared after both: members are initialized in
    // the order of their declaration.
    TabelleValutazione tabelle = doc.tabelle(cartella.path());
    qint64 id() { return doc.IMMOBILI.fieldByName("IDUNICO").asLargeInt(); }
    QString file() { return QDir(cartella.path()).filePath(QStringLiteral("VALORIMEDI.XML")); }
};

TEST_F(Dialoghi, OkWritesTheMeanIntoThePropertyAndAnnullaLeavesTheFile)
{
    scriviLista(
        cartella.path(), DocTable::VALORIMEDI, {Riga {id(), {{"VALORE", 1800}}}, Riga {id(), {{"VALORE", 2200}}}});
    QFile prima(file());
    ASSERT_TRUE(prima.open(QIODevice::ReadOnly));
    const QByteArray contenuto = prima.readAll();
    // The bytes are kept for the comparison, and the file is closed before the dialog works on it.
    prima.close();
    {
        // The block ends the first handler before the second one is installed.
        ScopedModalHandler handler([&](QDialog &d) {
            auto &f = dynamic_cast<TListaImmobileForm &>(d);
            // A child of a window that is not shown reports itself as not visible, so without
            // show() the check below would pass in any case.
            f.show();
            // No OMI values in the document: the switch is hidden and set.
            EXPECT_FALSE(f.cxDBCheckBoxNONINSERIREVALORIOMI->isVisible());
            f.Lista.ClientDataSetLISTA.first();
            f.Lista.ClientDataSetLISTA.remove();
            f.cxButtonANNULLA->click();
        });
        CalcolaValoriMedi(tabelle, id());
    }
    QFile dopo(file());
    ASSERT_TRUE(dopo.open(QIODevice::ReadOnly));
    EXPECT_EQ(dopo.readAll(), contenuto);
    // The switch stays set in the property even though the dialog was cancelled.
    EXPECT_TRUE(doc.IMMOBILI.fieldByName("NONINSERIREVALORIOMI").asBoolean());

    ScopedModalHandler handler([&](QDialog &d) { dynamic_cast<TListaImmobileForm &>(d).cxButtonOK->click(); });
    CalcolaValoriMedi(tabelle, id());
    // The cancelled removal left both rows in the file, so the mean is (1800 + 2200) / 2; the
    // property is posted, not left in editing.
    EXPECT_EQ(doc.IMMOBILI.fieldByName("VALOREMEDIOUNI").asFloat(), 2000.0);
    EXPECT_EQ(doc.IMMOBILI.state(), DataSetState::Browse);
}

} // namespace
