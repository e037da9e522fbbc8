/*
 * Checks that parcels written as text, one line each with tab-separated parts, survive the way
 * into a dataset and back, first directly and then through the editing dialog. The table loads a
 * text into a ClientDataSet, compares the rows and writes them out again. The dialog tests install
 * a ScopedModalHandler before calling ModificaParticelleGraffate; the handler plays the user,
 * edits the grid and closes the form with a button. The ScriptedPrompter answers the question
 * asked before a deletion.
 */
#include "common/tparticellegraffateform.h"
#include "platform/dbui/datasettablemodel.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

struct CasoGraffati {
    const char *name;
    QString testo;
    QStringList righe; // FOGLIO|MAPPALE|SUB as loaded
    // The text written back, which can differ from the one loaded: two TABs are written for each
    // row, so "12" comes back as "12\t\t".
    QString riscritto;
};
VALTOR_PRINT_CASE_NAME(CasoGraffati)

QStringList righeDi(ClientDataSet &ds)
{
    QStringList righe;
    // The loop leaves the cursor past the last row, so the write-back that follows in the test
    // must not rely on the cursor's position.
    for (ds.first(); !ds.eof(); ds.next())
        righe << ds.fieldByName(QStringLiteral("FOGLIO")).asString() + QLatin1Char('|')
                + ds.fieldByName(QStringLiteral("MAPPALE")).asString() + QLatin1Char('|')
                + ds.fieldByName(QStringLiteral("SUB")).asString();
    return righe;
}

class ParticelleGraffate : public ::testing::TestWithParam<CasoGraffati> { };

TEST_P(ParticelleGraffate, AreReadAndWrittenBack)
{
    const CasoGraffati &c = GetParam();
    ClientDataSet ds;
    // The fields must exist before rows can be loaded into them.
    CreaTabellaGraffati(ds);
    CaricaParticelleGraffate(ds, c.testo);
    EXPECT_EQ(righeDi(ds), c.righe);
    EXPECT_EQ(TestoDaParticelleGraffate(ds), c.riscritto);
}

// Lines without any content are skipped, even if they hold TABs, and parts after the third are
// dropped. The last row shows the field widths, 7, 8 and 5 characters: longer parts are cut
// without an error.
INSTANTIATE_TEST_SUITE_P(Testi, ParticelleGraffate,
    ::testing::Values(CasoGraffati {"empty", QString(), {}, QString()},
        CasoGraffati {"full", QStringLiteral("12\t345\t6\r\n13\t400\t"), {"12|345|6", "13|400|"},
            QStringLiteral("12\t345\t6\r\n13\t400\t")},
        CasoGraffati {"without third part", QStringLiteral("12\t345"), {"12|345|"}, QStringLiteral("12\t345\t")},
        CasoGraffati {"sheet alone", QStringLiteral("12"), {"12||"}, QStringLiteral("12\t\t")},
        CasoGraffati {"empty lines and empty rows skipped", QStringLiteral("\r\n\t\t\r\n12\t1\t2\r\n\r\n"), {"12|1|2"},
            QStringLiteral("12\t1\t2")},
        CasoGraffati {"extra parts ignored", QStringLiteral("1\t2\t3\t4\t5"), {"1|2|3"}, QStringLiteral("1\t2\t3")},
        CasoGraffati {"parts cut to the field widths", QStringLiteral("123456789\t1234567890\t1234567"),
            {"1234567|12345678|12345"}, QStringLiteral("1234567\t12345678\t12345")}),
    [](const auto &info) {
        // GoogleTest allows no blanks in test names, so they become underscores.
        QString n = QString::fromLatin1(info.param.name);
        n.replace(QLatin1Char(' '), QLatin1Char('_'));
        return n.toStdString();
    });

TParticelleGraffateForm &graffati(QDialog &d)
{
    // The cast is not checked at run time: it holds as long as the dialog that opens is this form.
    return static_cast<TParticelleGraffateForm &>(d);
}

TEST(TParticelleGraffateForm, OkGivesTheGridAndAnnullaTheTextThatCameIn)
{
    ScriptedPrompter prompter;
    {
        QString testo = QStringLiteral("12\t345");
        // Must be in place before the call below, which does not return until the dialog is
        // closed.
        ScopedModalHandler gestore([](QDialog &d) {
            auto &f = graffati(d);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Particelle graffate"));
            // Watches the model during the edits that follow and aborts on an inconsistency, such
            // as rows added without the matching signals.
            QAbstractItemModelTester tester(
                f.cxGridGRAFFATI->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            EXPECT_EQ(f.cxGridGRAFFATI->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Mappale"));
            EXPECT_EQ(f.cxGridGRAFFATI->columnWidth(1), 200);
            // Column 2 is the third part, empty in the text that came in; the 7 must reappear at
            // the end of the first line.
            f.cxGridGRAFFATI->model()->setData(f.cxGridGRAFFATI->model()->index(0, 2), QStringLiteral("7"));
            f.MenuItemAPPENDI->trigger(); // a row left empty is written as two TABs
            EXPECT_EQ(f.cxGridGRAFFATI->model()->rowCount(), 2);
            f.ButtonOK->click();
        });
        EXPECT_TRUE(ModificaParticelleGraffate(testo));
        // The appended row is written although it is empty, whereas loading a text skips such a
        // row.
        EXPECT_EQ(testo, QStringLiteral("12\t345\t7\r\n\t\t"));
    }
    {
        QString testo = QStringLiteral("12\t345\t\r\n13\t1\t2");
        // Queued for the question that the delete command asks.
        prompter.answerMessage(ModalResult::Ok);
        ScopedModalHandler gestore([](QDialog &d) {
            auto &f = graffati(d);
            f.cxGridGRAFFATI->setCurrentIndex(f.cxGridGRAFFATI->model()->index(1, 0));
            f.MenuItemELIMINA->trigger();
            EXPECT_EQ(f.cxGridGRAFFATI->model()->rowCount(), 1);
            f.ButtonAnnulla->click();
        });
        EXPECT_FALSE(ModificaParticelleGraffate(testo));
        // The row was deleted in the grid, but leaving with ButtonAnnulla must not touch the
        // caller's text.
        EXPECT_EQ(testo, QStringLiteral("12\t345\t\r\n13\t1\t2"));
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("Eliminare la particella selezionata?"));
        EXPECT_EQ(prompter.messages()[0].defaultButton, MessageButton::Cancel);
    }
    {
        QString testo;
        ScopedModalHandler gestore([](QDialog &d) {
            auto &f = graffati(d);
            f.MenuItemELIMINA->trigger(); // nothing to delete: nothing asked
            f.ButtonOK->click();
        });
        EXPECT_TRUE(ModificaParticelleGraffate(testo));
        EXPECT_TRUE(testo.isEmpty());
        // The prompter is shared by the three blocks, so the one message is still that of the
        // deletion above.
        EXPECT_EQ(prompter.messages().size(), 1);
    }
}

TEST(TParticelleGraffateForm, DeclinedDeleteKeepsTheRow)
{
    ScriptedPrompter prompter;
    prompter.answerMessage(ModalResult::Cancel);
    QString testo = QStringLiteral("1\t2\t3");
    ScopedModalHandler gestore([](QDialog &d) {
        auto &f = graffati(d);
        f.MenuItemELIMINA->trigger();
        f.ButtonOK->click();
    });
    EXPECT_TRUE(ModificaParticelleGraffate(testo));
    // The row survives the declined question and is written back when the dialog closes with OK.
    EXPECT_EQ(testo, QStringLiteral("1\t2\t3"));
}

} // namespace
