/*
 * Checks the shares of ownership held by the subjects of a valuation and the changes made to a
 * group of cadastral rows at once. QuoteIniziali turns the stored text into one row per subject,
 * and ConfermaQuote checks the sums and produces the text to store and the sentence to print. The
 * group functions copy the chosen values into rows of the document or of a survey, where some
 * fields apply to land alone. For both areas a dialog is also driven through a modal handler, to
 * see what it writes when refused or accepted.
 */
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "testsupport.h"
#include "valuation/quotediritti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

TEST(EtaUsufruttuario, CompletedYearsAtTheValuationDate)
{
    EXPECT_EQ(EtaAllaData(QDate(1950, 5, 15), QDate(2020, 5, 14)), 69);
    EXPECT_EQ(EtaAllaData(QDate(1950, 5, 15), QDate(2020, 5, 15)), 70);
    // The month decides before the day: 30 April comes before 15 May although 30 is greater than
    // 15, so the age is still 69.
    EXPECT_EQ(EtaAllaData(QDate(1950, 5, 15), QDate(2020, 4, 30)), 69);
}

// Three subjects: Rossi (1), Bianchi (2), Verdi (3).
class Quote : public ::testing::Test {
protected:
    // Just the columns the shares need. IDUNICO is numbered by the table as rows are posted, so
    // the order of this list fixes the ids used in the stored texts below.
    Quote()
    {
        soggetti.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        soggetti.addField(QStringLiteral("COGNOME-RAGSOC"), ftWideString, 80);
        soggetti.addField(QStringLiteral("NOME"), ftWideString, 80);
        soggetti.createDataSet();
        for (const auto &[cognome, nome] :
            {std::pair {"Rossi", "Mario"}, std::pair {"Bianchi", "Lucia"}, std::pair {"Verdi", "Anna"}}) {
            soggetti.append();
            soggetti.fieldByName(QStringLiteral("COGNOME-RAGSOC")).setAsString(QString::fromLatin1(cognome));
            soggetti.fieldByName(QStringLiteral("NOME")).setAsString(QString::fromLatin1(nome));
            soggetti.post();
        }
    }
    // Builds rows as the dialog would hand them over: id, numerator, denominator and right. The
    // name is made from the id, which makes the expected sentences predictable.
    static std::vector<QuotaSoggetto> righe(std::initializer_list<std::tuple<int, int, int, const char *>> r)
    {
        std::vector<QuotaSoggetto> v;
        for (const auto &[id, n, d, diritto] : r)
            v.push_back({id, QStringLiteral("Soggetto %1").arg(id), n, d, QString::fromUtf8(diritto)});
        return v;
    }
    ScopedFormatSettings formato {u',', u'.'};
    ClientDataSet soggetti;
};

TEST_F(Quote, OpeningGivesEveryoneAnEqualShareOrTheStoredOnes)
{
    // With no stored list, each of the three subjects gets 1/3. The rows are sorted by name, so
    // Bianchi, whose id is 2, comes first.
    const auto uguali = QuoteIniziali(soggetti, QString());
    ASSERT_EQ(uguali.size(), 3u);
    EXPECT_EQ(uguali[0].cSoggetto, QStringLiteral("Bianchi Lucia")); // by name
    EXPECT_EQ(uguali[0].nDivendo, 1);
    EXPECT_EQ(uguali[0].nDivore, 3);
    // A stored line holds id, numerator, denominator and right, parted by tabs. The second line
    // has no right and gets full ownership; "breve" has too few parts and is passed over.
    const auto salvate = QuoteIniziali(soggetti, QStringLiteral("1\t1\t2\tNUDA PROPRIETA'\r\n3\t1\t2\r\nbreve\r\n"));
    // Once a list is stored, a subject missing from it has no share at all, not the equal one.
    EXPECT_EQ(salvate[0].nDivendo, 0); // Bianchi is not in the list
    EXPECT_EQ(salvate[1].cSoggetto, QStringLiteral("Rossi Mario"));
    EXPECT_EQ(salvate[1].cDiritto, QStringLiteral("NUDA PROPRIETA'"));
    EXPECT_EQ(salvate[2].nDivendo, 1);
    EXPECT_EQ(salvate[2].nDivore, 2);
    EXPECT_EQ(salvate[2].cDiritto, QStringLiteral("PIENA PROPRIETA'"));
}

TEST_F(Quote, ConfirmingChecksTheWholeAndWritesTheListAndTheSentence)
{
    // Equal full shares are the default: the list is emptied.
    EsitoQuote e = ConfermaQuote(
        righe({{1, 1, 3, "PIENA PROPRIETA'"}, {2, 1, 3, "PIENA PROPRIETA'"}, {3, 1, 3, "PIENA PROPRIETA'"}}));
    EXPECT_TRUE(e.lIntero);
    // An empty list is read back by QuoteIniziali as equal shares, so nothing is lost by not
    // storing them.
    EXPECT_TRUE(e.cQuote.isEmpty());
    // Halves and a third subject without a share: the list stays.
    e = ConfermaQuote(
        righe({{1, 1, 2, "PIENA PROPRIETA'"}, {2, 1, 2, "PIENA PROPRIETA'"}, {3, 0, 1, "PIENA PROPRIETA'"}}));
    EXPECT_TRUE(e.lIntero);
    // The third subject is stored with 0/1 but left out of the sentence. Had it been dropped from
    // the list too, the list would no longer state every subject.
    EXPECT_EQ(e.cQuote,
        QStringLiteral("1\t1\t2\tPIENA PROPRIETA'\r\n2\t1\t2\tPIENA PROPRIETA'\r\n3\t0\t1\tPIENA PROPRIETA'"));
    EXPECT_EQ(e.cQuoteTesto, QStringLiteral("Soggetto 1 (1/2 piena proprietà); Soggetto 2 (1/2 piena proprietà)"));
    // Bare ownership and usufruct of one half, full ownership of the other.
    e = ConfermaQuote(righe({{1, 1, 2, "PIENA PROPRIETA'"}, {2, 1, 2, "NUDA PROPRIETA'"}, {3, 1, 2, "USUFRUTTO"}}));
    // Full ownership counts on both sides: 1/2 + 1/2 bare ownership makes one whole, and 1/2 + 1/2
    // usufruct makes the other, although the three shares add up to 3/2.
    EXPECT_TRUE(e.lIntero);
    EXPECT_TRUE(e.cQuoteTesto.contains(QStringLiteral("(1/2 nuda proprietà)")));
    // Not the whole: the question with the sums as fractions.
    e = ConfermaQuote(
        righe({{1, 1, 3, "PIENA PROPRIETA'"}, {2, 1, 3, "PIENA PROPRIETA'"}, {3, 0, 1, "PIENA PROPRIETA'"}}));
    // 1/3 + 1/3 + 0/1 leaves 2/3. The sum is kept as a fraction, so the question can state it
    // exactly.
    EXPECT_FALSE(e.lIntero);
    EXPECT_EQ(e.cDomanda,
        QStringLiteral(
            "Le quote inserite non corrispondono all'intero:\r\n\r\nPiena proprietà = 2/3\r\n\r\nSi desidera "
            "proseguire?"));
    // Other rights are not checked.
    e = ConfermaQuote(righe({{1, 1, 5, "SERVITU'"}}));
    EXPECT_TRUE(e.lIntero);
    // The stored spelling with an apostrophe, SERVITU', becomes an accented lower-case word in the
    // sentence.
    EXPECT_EQ(e.cQuoteTesto, QStringLiteral("Soggetto 1 (1/5 servitù)"));
}

TEST_F(Quote, TheDialogAsksWhenTheSharesAreNotTheWholeAndNoKeepsItOpen)
{
    ScriptedPrompter prompter;
    // The answer is prepared before the dialog opens, because ApriModificaQuote returns only when
    // the dialog is over.
    prompter.answerMessage(ModalResult::No);
    ScopedModalHandler gestore([](QDialog &d) {
        auto *griglia = d.findChild<QTableWidget *>(QStringLiteral("cxGridQUOTE"));
        // ASSERT leaves just this lambda, which is allowed because it returns nothing; it keeps
        // the cell access below from using a null table.
        ASSERT_NE(griglia, nullptr);
        ASSERT_EQ(griglia->rowCount(), 3);
        // Row 0 is Bianchi because the grid follows the sorted names. The cast relies on column 3
        // holding spin boxes.
        static_cast<QSpinBox *>(griglia->cellWidget(0, 3))->setValue(4); // Bianchi 1/4
        d.accept(); // asked, answered No: still open, then cancelled
    });
    // Both texts start with a marker, so a write after the refused confirmation would show.
    QString cQuote = QStringLiteral("prima");
    QString cTesto = QStringLiteral("prima");
    EXPECT_FALSE(ApriModificaQuote(soggetti, cQuote, cTesto));
    EXPECT_EQ(cQuote, QStringLiteral("prima"));
    // One message means that the cancel at the end did not ask again.
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts()[0].startsWith(QStringLiteral("Le quote inserite non corrispondono")));
}

// Cadastral rows of the document and of a survey being imported.
class Gruppo : public ::testing::Test {
protected:
    // Creates three rows, numbered from 1, with equal income and full shares. Rows 1 and 2 are
    // buildings (CF), row 3 is land (CT), so each test can see which values go to one kind alone.
    // A survey also has the row number, the share as text and the import mark.
    void definisci(ClientDataSet &ds, bool lVisura)
    {
        ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        if (lVisura) {
            ds.addField(QStringLiteral("PROG"), ftInteger);
            ds.addField(QStringLiteral("QUOTA"), ftWideString, 20);
            ds.addField(QStringLiteral("IMPORT"), ftBoolean);
        }
        for (const char *c : {"CATASTO", "CATEGORIA", "DIRITTO", "UBICAZIONE"})
            ds.addField(QString::fromLatin1(c), ftWideString, 50);
        for (const char *c : {"DIVENDO", "DIVORE", "ETA"})
            ds.addField(QString::fromLatin1(c), ftInteger);
        for (const char *c : {"RENDITA", "VALORECATASTALE", "VALORESTIMATOUNITERRENO"})
            ds.addField(QString::fromLatin1(c), ftFloat);
        ds.createDataSet();
        for (int i = 1; i <= 3; ++i) {
            ds.append();
            if (lVisura)
                ds.fieldByName(QStringLiteral("PROG")).setAsInteger(i);
            ds.fieldByName(QStringLiteral("CATASTO")).setAsString(i == 3 ? QStringLiteral("CT") : QStringLiteral("CF"));
            ds.fieldByName(QStringLiteral("CATEGORIA")).setAsString(QStringLiteral("A/2"));
            ds.fieldByName(QStringLiteral("RENDITA")).setAsFloat(1000);
            ds.fieldByName(QStringLiteral("DIVENDO")).setAsInteger(1);
            ds.fieldByName(QStringLiteral("DIVORE")).setAsInteger(1);
            ds.post();
        }
    }
    // Reads a number from the given row, counted from 1. It leaves the cursor there, so code that
    // reads a field directly afterwards must set the row itself.
    double campo(ClientDataSet &ds, int riga, const char *nome)
    {
        ds.setRecNo(riga);
        return ds.fieldByName(QString::fromLatin1(nome)).asFloat();
    }
};

TEST_F(Gruppo, InTheDocumentTheListedRowsChangeAndTheirValueFollows)
{
    ClientDataSet catasto;
    definisci(catasto, false);
    ValoriGruppo v;
    v.cDiritto = QStringLiteral("USUFRUTTO");
    v.cEta = QStringLiteral("70");
    v.cQualita = QStringLiteral("Vigneto");
    // 99 stands for no row of the table and is passed over without an error.
    ModificaGruppoDocumento(catasto, {1, 3, 99}, v, QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema"));
    // The test sets just the right and the age; the value is recalculated from them as part of the
    // same change.
    EXPECT_DOUBLE_EQ(campo(catasto, 1, "VALORECATASTALE"), 50400); // 40 % of 126,000
    EXPECT_DOUBLE_EQ(campo(catasto, 1, "ETA"), 70);
    EXPECT_DOUBLE_EQ(campo(catasto, 2, "VALORECATASTALE"), 0); // not listed
    catasto.setRecNo(3);
    // The quality is written to UBICAZIONE of row 3 and not to row 1, although both were listed.
    EXPECT_EQ(catasto.fieldByName(QStringLiteral("UBICAZIONE")).asString(), QStringLiteral("Vigneto")); // land only
    catasto.setRecNo(1);
    EXPECT_TRUE(catasto.fieldByName(QStringLiteral("UBICAZIONE")).asString().isEmpty());
    // An age that is no number is left alone.
    ValoriGruppo eta;
    // The age arrives as typed text. Since it does not convert to a number, the 70 written before
    // must survive.
    eta.cEta = QStringLiteral("settanta");
    ModificaGruppoDocumento(catasto, {1}, eta, QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema"));
    EXPECT_DOUBLE_EQ(campo(catasto, 1, "ETA"), 70);
}

TEST_F(Gruppo, InTheSurveyTheNumberedRowsChangeAndAreMarkedForImport)
{
    ClientDataSet visura;
    definisci(visura, true);
    ValoriGruppo v;
    v.quota = std::pair {1, 2};
    v.nValoreMq = 3.5;
    // Here the rows are given as a range, 2 to 3, so row 1 keeps its values and is not marked for
    // import.
    ModificaGruppoVisura(visura, 2, 3, v);
    visura.setRecNo(1);
    EXPECT_FALSE(visura.fieldByName(QStringLiteral("IMPORT")).asBoolean());
    visura.setRecNo(2);
    // A single pair fills the text 1/2 and also the numeric fields: DIVORE of row 3 is 2 below.
    EXPECT_EQ(visura.fieldByName(QStringLiteral("QUOTA")).asString(), QStringLiteral("1/2"));
    EXPECT_TRUE(visura.fieldByName(QStringLiteral("IMPORT")).asBoolean());
    EXPECT_DOUBLE_EQ(campo(visura, 2, "VALORESTIMATOUNITERRENO"), 0); // a building
    EXPECT_DOUBLE_EQ(campo(visura, 3, "VALORESTIMATOUNITERRENO"), 3.5);
    EXPECT_DOUBLE_EQ(campo(visura, 3, "DIVORE"), 2);
}

TEST_F(Gruppo, TheDialogWritesOnlyWhatIsTicked)
{
    ClientDataSet visura;
    definisci(visura, true);
    ScopedModalHandler gestore([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Modifica dati per gruppi di immobili"));
        // The upper limit is proposed as the row count, so accepting the dialog untouched covers
        // all three rows.
        EXPECT_EQ(d.findChild<QSpinBox *>(QStringLiteral("cxSpinEditA"))->value(), 3); // the row count
        // The box has to be ticked as well as the value chosen, since the tick decides whether the
        // right is written.
        d.findChild<QCheckBox *>(QStringLiteral("cxCheckBoxDIRITTO"))->setChecked(true);
        d.findChild<QComboBox *>(QStringLiteral("cxComboBoxDIRITTO"))->setCurrentIndex(1);
        d.accept();
    });
    ModificaDatiGruppoImmobili(visura, 0, 0, nullptr, {QStringLiteral("Vigneto")}, QString());
    for (int r = 1; r <= 3; ++r) {
        visura.setRecNo(r);
        EXPECT_EQ(visura.fieldByName(QStringLiteral("DIRITTO")).asString(), QStringLiteral("NUDA PROPRIETA'"));
        // The share was not ticked, so DIVORE still has the 1 given by definisci.
        EXPECT_EQ(visura.fieldByName(QStringLiteral("DIVORE")).asInteger(), 1);
    }
}

} // namespace
