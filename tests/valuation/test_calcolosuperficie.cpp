/*
 * Checks how a text of surface rows becomes a dataset and is turned back into text. Apri parses
 * the text into ClientDataSetSUPERFICI, edits and copied rows change that dataset, and Conferma
 * reads it to give the total, the principal surface and the rewritten text. The first tests drive
 * CalcoloSuperficie directly; the last ones go through CalcolaSuperficieCommerciale, with a
 * handler that acts on the modal dialog while the call is waiting. Numbers in the texts use a
 * decimal comma, so the format settings are put in place before a text is opened.
 */
#include "common/tstringlistselectionform.h"
#include "documentovalutazione.h"
#include "platform/core/formatsettings.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/calcolosuperficie.h"
#include "valuation/tcalcolasuperficiform.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Tabs separate description, gross surface and percentage, and a line break separates rows. There
// is no break after the last row, and the text is later compared whole with what Conferma writes.
const QString Appartamento = QStringLiteral("Appartamento\t95\t100\r\nBalcone\t8,5\t30");

// Reads a value from the row given, counted from zero. The field call takes no row number: the row
// comes from the Peek object, which must therefore live until the value has been read.
double campo(CalcoloSuperficie &c, int riga, const char *nome)
{
    ClientDataSet::Peek p(c.ClientDataSetSUPERFICI, riga);
    return c.ClientDataSetSUPERFICI.fieldByName(QLatin1String(nome)).asFloat();
}

QString testo(CalcoloSuperficie &c, int riga, const char *nome)
{
    ClientDataSet::Peek p(c.ClientDataSetSUPERFICI, riga);
    return c.ClientDataSetSUPERFICI.fieldByName(QLatin1String(nome)).displayText();
}

// The text read into rows and written back gives the totals and the same text.
TEST(CalcoloSuperficie, RoundTripOfTheTextAndItsTotals)
{
    ScopedFormatSettings formato(u',', u'.');
    CalcoloSuperficie c;
    c.Apri(Appartamento);
    ASSERT_EQ(c.ClientDataSetSUPERFICI.recordCount(), 2);
    EXPECT_DOUBLE_EQ(campo(c, 0, "SUPLORDA"), 95);
    EXPECT_DOUBLE_EQ(campo(c, 1, "SUPLORDA"), 8.5);
    EXPECT_DOUBLE_EQ(campo(c, 0, "SUPCOMM"), 95);
    // 8.5 at 30 percent: 8.5 x 30 / 100 = 2.55.
    EXPECT_DOUBLE_EQ(campo(c, 1, "SUPCOMM"), 2.55);
    EXPECT_EQ(testo(c, 1, "SUPLORDA"), QStringLiteral("8,50"));
    EXPECT_EQ(testo(c, 1, "COEFFICIENTE"), QStringLiteral("30,00%"));

    const CalcoloSuperficie::Risultato r = c.Conferma();
    // 95 + 2.55 = 97.55. The principal surface counts only the row at 100 percent, hence 95.
    EXPECT_DOUBLE_EQ(r.nSuperficie, 97.55);
    EXPECT_DOUBLE_EQ(r.nSuperficiePrincipale, 95);
    EXPECT_EQ(r.cFormulaSuperficie, Appartamento);

    // Opening again replaces the rows of the previous text: an empty one leaves no rows, not the
    // two from before.
    c.Apri(QString());
    EXPECT_EQ(c.ClientDataSetSUPERFICI.recordCount(), 0);
    EXPECT_TRUE(c.Conferma().cFormulaSuperficie.isEmpty());
}

struct CasoRiga {
    const char *name;
    const char *riga;
    // Gross surface, commercial surface (gross by percentage) and the part that counts as
    // principal, which stays 0 unless the percentage is exactly 100.
    double lorda, comm, principale;
    const char *testoLorda; // shown in the gross surface cell
    const char *riscritta; // the row as OK writes it
};
VALTOR_PRINT_CASE_NAME(CasoRiga)

class RigheSuperficie : public ::testing::TestWithParam<CasoRiga> { };

TEST_P(RigheSuperficie, OneRowReadAndWrittenBack)
{
    const CasoRiga &k = GetParam();
    ScopedFormatSettings formato(u',', u'.');
    CalcoloSuperficie c;
    c.Apri(QString::fromUtf8(k.riga));
    ASSERT_EQ(c.ClientDataSetSUPERFICI.recordCount(), 1);
    EXPECT_DOUBLE_EQ(campo(c, 0, "SUPLORDA"), k.lorda);
    EXPECT_DOUBLE_EQ(campo(c, 0, "SUPCOMM"), k.comm);
    EXPECT_EQ(testo(c, 0, "SUPLORDA"), QString::fromUtf8(k.testoLorda));
    const CalcoloSuperficie::Risultato r = c.Conferma();
    EXPECT_DOUBLE_EQ(r.nSuperficiePrincipale, k.principale);
    EXPECT_EQ(r.cFormulaSuperficie, QString::fromUtf8(k.riscritta));
}

// In FormulaKept 4 x 3.5 gives 14 but the formula itself is written back. NotQuiteFull gives
// 9.999, rounded to 10, yet nothing principal because 99.99 is not 100. A formula that cannot be
// computed counts as 0, shows the error in the cell and is still kept in the text. A row with only
// a description gets an empty surface and percentage 0.
INSTANTIATE_TEST_SUITE_P(CalcoloSuperficie, RigheSuperficie,
    ::testing::Values(CasoRiga {"FormulaKept", "Cantina\t4*3,5\t100", 14, 14, 14, "14,00", "Cantina\t4*3,5\t100"},
        CasoRiga {"NotQuiteFull", "Soffitta\t10\t99,99", 10, 10, 0, "10,00", "Soffitta\t10\t99,99"},
        CasoRiga {"FormulaError", "Box\t4*\t50", 0, 0, 0, "Errore: 4*", "Box\t4*\t50"},
        CasoRiga {"MissingParts", "Cortile", 0, 0, 0, "", "Cortile\t\t0"},
        CasoRiga {"DecimalPercentage", "Terrazza\t20\t25,5", 20, 5.1, 0, "20,00", "Terrazza\t20\t25,5"}));

// A gross surface typed as a formula is kept and recomputes the commercial surface; a description typed
// with a tab or a line break cannot break the text.
TEST(CalcoloSuperficie, TypedFormulaAndDescription)
{
    ScopedFormatSettings formato(u',', u'.');
    CalcoloSuperficie c;
    c.Apri(QStringLiteral("Balcone\t8\t30"));
    ClientDataSet &t = c.ClientDataSetSUPERFICI;
    // Entered as text, as a user would in the cell, so that the formula is evaluated: 2 x 5 = 10,
    // and 30 percent of it is the 3 expected below.
    t.fieldByName("SUPLORDA").setText(QStringLiteral("2*5"));
    t.edit();
    t.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Balcone\tlato\r\nstrada"));
    t.post();
    EXPECT_DOUBLE_EQ(t.fieldByName("SUPCOMM").asFloat(), 3);
    // The tab becomes one space and the two characters of the line break together become one, so
    // the row still has exactly three parts.
    EXPECT_EQ(c.Conferma().cFormulaSuperficie, QStringLiteral("Balcone lato strada\t2*5\t30"));
}

// Copying from the subject brings description, formula and percentage of each of its rows, not the surface.
TEST(CalcoloSuperficie, SubjectRowsCopiedWithoutTheirSurface)
{
    ScopedFormatSettings formato(u',', u'.');
    ClientDataSet subject;
    defineFields(subject, layoutOf(DocTable::SUPERFICI), TableLayout::Form::Loaded);
    subject.createDataSet();
    const struct {
        const char *descrizione;
        double lorda, coefficiente;
    } righe[] = {{"Appartamento", 95, 100}, {"Balcone", 8.5, 30}, {"Cantina", 12, 25}};
    for (const auto &r : righe) {
        subject.append();
        subject.fieldByName("DESCRIZIONE").setAsString(QLatin1String(r.descrizione));
        subject.fieldByName("SUPLORDA").setAsFloat(r.lorda);
        subject.fieldByName("FORMULASUPLORDA").setAsString(QString::number(r.lorda));
        subject.fieldByName("COEFFICIENTE").setAsFloat(r.coefficiente);
        subject.post();
    }
    CalcoloSuperficie c;
    c.Apri(QStringLiteral("Box\t15\t50"));
    // The copied rows go after the one already there, so subject row i is found at i + 1.
    c.AppendiDa(subject, QString(), true);
    ASSERT_EQ(c.ClientDataSetSUPERFICI.recordCount(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(testo(c, i + 1, "DESCRIZIONE"), QLatin1String(righe[i].descrizione));
        EXPECT_DOUBLE_EQ(campo(c, i + 1, "SUPLORDA"), 0);
        EXPECT_DOUBLE_EQ(campo(c, i + 1, "COEFFICIENTE"), righe[i].coefficiente);
        EXPECT_DOUBLE_EQ(campo(c, i + 1, "SUPCOMM"), 0);
    }
    // Only the Box row contributes, 15 x 50 / 100 = 7.5, since the copied rows have no surface
    // yet.
    EXPECT_DOUBLE_EQ(c.Conferma().nSuperficie, 7.5);
}

// The dialog on a document whose subject has two surface rows and another property one.
class CalcolaSuperficiForm : public ::testing::Test {
protected:
    // The third row carries a different property id, so a copy that ignored the id would bring in
    // Magazzino too.
    void SetUp() override
    {
        id = doc.immobile("IDUNICO").asLargeInt();
        doc.superficie(id, "Appartamento", 95, 100);
        doc.superficie(id, "Balcone", 8.5, 30);
        doc.superficie(id + 1, "Magazzino", 300, 100);
    }

    // Declared first, so the separators are set before the document is built and restored only
    // after it is destroyed.
    ScopedFormatSettings formato {u',', u'.'};
    ScriptedPrompter prompter;
    DocumentoValutazione doc;
    qint64 id = 0;
    QString testo = QStringLiteral("Box\t15\t50");
    // Consistent with the starting text: 15 at 50 percent is 7.5, with no row at 100 percent.
    double superficie = 7.5, principale = 0;
};

TEST_F(CalcolaSuperficiForm, OkGivesTheTextAndSurfacesOfTheRowsCancelKeepsThem)
{
    ScopedModalHandler handler([&](QDialog &d) {
        auto &f = dynamic_cast<TCalcolaSuperficiForm &>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Calcolo superficie commerciale"));
        f.CopiaDaSubject();
        ClientDataSet &t = f.Calcolo.ClientDataSetSUPERFICI;
        ASSERT_EQ(t.recordCount(), 3) << "only the subject's rows";
        // The last row is Balcone at 30 percent; typing 10 there adds 3 to the total.
        t.last();
        t.fieldByName("SUPLORDA").setText(QStringLiteral("10"));
        t.post();
        f.cxButtonOK->click();
    });
    ASSERT_TRUE(CalcolaSuperficieCommerciale(testo, superficie, principale, id, doc.SUPERFICI, {}));
    EXPECT_EQ(testo, QStringLiteral("Box\t15\t50\r\nAppartamento\t\t100\r\nBalcone\t10\t30"));
    // 7.5 + 0 + 3 = 10.5. Appartamento is at 100 percent but has no surface, so the principal
    // surface remains 0.
    EXPECT_DOUBLE_EQ(superficie, 10.5);
    EXPECT_DOUBLE_EQ(principale, 0);

    ScopedModalHandler annulla([&](QDialog &d) {
        auto &f = dynamic_cast<TCalcolaSuperficiForm &>(d);
        // Adds a row first, so that cancelling has a change to discard.
        f.Calcolo.Appendi();
        f.cxButtonANNULLA->click();
    });
    const QString prima = testo;
    EXPECT_FALSE(CalcolaSuperficieCommerciale(testo, superficie, principale, id, doc.SUPERFICI, {}));
    EXPECT_EQ(testo, prima);
    EXPECT_DOUBLE_EQ(superficie, 10.5);
    EXPECT_EQ(doc.SUPERFICI.recordCount(), 3) << "the document's rows are untouched";
}

// A scheme of the folder, chosen by its name, adds its rows with their percentages.
TEST_F(CalcolaSuperficiForm, RowsOfAChosenScheme)
{
    TempFolder cartella;
    ClientDataSet schema;
    schema.setFieldDefs({{QStringLiteral("DESCRIZIONE"), ftWideString, 100}, {QStringLiteral("VALORE"), ftBCD, 2}});
    schema.createDataSet();
    for (const auto &[descrizione, valore] : {std::pair {"Cantina", 25.0}, std::pair {"Soffitta", 33.0}}) {
        schema.append();
        schema.fieldByName("DESCRIZIONE").setAsString(QLatin1String(descrizione));
        schema.fieldByName("VALORE").setAsFloat(valore);
        schema.post();
    }
    // The file name without its extension is what the selection list must show.
    schema.saveToFile(QDir(cartella.path()).filePath(QStringLiteral("Villetta.CDS")), PacketFormat::Binary);
    QStringList nomi;
    // The same handler serves two dialogs: AppendiDaSchema opens the selection list while the
    // handler is still working on the calculation form, so it is entered a second time. The
    // pointer cast tells them apart, and the early return is needed because the reference cast
    // further down would throw on the list.
    ScopedModalHandler handler([&](QDialog &d) {
        if (auto *scelta = dynamic_cast<TStringListSelectionForm *>(&d)) {
            for (int i = 0; i < scelta->ListBoxSELEZIONE->count(); ++i)
                nomi << scelta->ListBoxSELEZIONE->item(i)->text();
            scelta->cxButtonOKClick();
            return;
        }
        auto &f = dynamic_cast<TCalcolaSuperficiForm &>(d);
        f.AppendiDaSchema();
        f.cxButtonOK->click();
    });
    ASSERT_TRUE(CalcolaSuperficieCommerciale(
        testo, superficie, principale, id, doc.SUPERFICI, {.MostraCriteri = {}, .cCartellaSchemi = cartella.path()}));
    EXPECT_EQ(nomi, QStringList {QStringLiteral("Villetta")});
    // VALORE becomes the percentage; the surface is left empty, hence the two tabs in a row.
    EXPECT_EQ(testo, QStringLiteral("Box\t15\t50\r\nCantina\t\t25\r\nSoffitta\t\t33"));
}

} // namespace
