/*
 * Covers the attachment list of a comparable: the text form of its entries, and the form that
 * stores, marks, renames and deletes the files behind them. The list travels as one string with a
 * name, a tab and a number per row, while the files lie in a working folder and belong to an entry
 * through a name prefix built from the comparable's number and the entry's number. The form tests
 * share a fixture that sets up a fresh temporary folder, and they compare both the list text and
 * the folder's content. Answers to prompts are queued before the call that asks for them.
 */
#include "common/configurazione.h"
#include "document/tallegaticomparabiliform.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

QStringList nomi(const QString &cCartella)
{
    return QDir(cCartella).entryList(QDir::Files, QDir::Name);
}

TEST(VociAllegatiMCA, NumbersStartAfterTheCountAndTheListTextRoundTrips)
{
    const QList<VoceAllegatoMCA> voci = LeggiVociAllegatiMCA(QStringLiteral("Rogito\t1\r\nPianta\t3"));
    ASSERT_EQ(voci.size(), 2);
    EXPECT_EQ(voci.at(1).nNumero, 3);
    // The candidate is the count plus one, moved up while it is taken: two entries give 3, entry
    // "Pianta" has it, so 4. Below, 2 and 5 are in use, so 3 is free at once, although it is lower
    // than 5.
    EXPECT_EQ(NuovoNumeroVoceMCA(voci), 4);
    EXPECT_EQ(NuovoNumeroVoceMCA(LeggiVociAllegatiMCA(QStringLiteral("a\t2\r\nb\t5"))), 3);
    EXPECT_EQ(ScriviVociAllegatiMCA(voci), QStringLiteral("Rogito\t1\r\nPianta\t3"));
    // Both numbers are padded to three digits, but a longer one is kept whole, so 1234 widens the
    // prefix instead of being cut.
    EXPECT_EQ(PrefissoAllegatoMCA(7, 2), QStringLiteral("$MCA$007002"));
    EXPECT_EQ(PrefissoAllegatoMCA(1234, 2), QStringLiteral("$MCA$1234002"));
}

// Comparable 7 with entries 1 and 3; entry 1 holds a file, and a file of comparable 70 entry 01 would share
// the first eleven characters of entry 1's.
class AllegatiComparabile : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.cDocumentiPath = temp.path();
        cartella = temp.filePath("lavoro");
        QDir().mkpath(cartella);
        // After the shared "$MCA$007001" one name goes on with a dash and the other with a digit,
        // which is all that tells their owners apart.
        for (const char *f : {"$MCA$007001-rogito.pdf", "$MCA$0070011-altro.pdf"}) {
            QFile file(QDir(cartella).filePath(QString::fromUtf8(f)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // A real picture is needed because a dropped image is stored as a PDF, which the expected
        // names show.
        QImage pianta(200, 100, QImage::Format_RGB32);
        pianta.fill(Qt::blue);
        planimetria = temp.filePath("planimetria.jpg");
        pianta.save(planimetria);
    }
    TempFolder temp;
    Configurazione config;
    QString cartella;
    QString planimetria;
    ScriptedPrompter prompter;
};

TEST_F(AllegatiComparabile, FilesAreStoredNamedMarkedAndRenamedUnderTheirEntry)
{
    TAllegatiComparabiliForm form(QStringLiteral("Rogito\t1\r\nPianta\t3"), 7, cartella, config);
    EXPECT_EQ(form.fileCorrenti().size(), 1);
    form.cxGridVOCI->setCurrentCell(1, 0);
    // The drop goes to the current row, entry 3. The .docx was never created on disk, and the
    // single row expected below shows that it adds nothing.
    form.FileRilasciati({planimetria, temp.filePath("lettera.docx")}, false);
    EXPECT_TRUE(nomi(cartella).contains("$MCA$007003-planimetria.PDF")) << nomi(cartella).join(' ').toStdString();
    ASSERT_EQ(form.cxGridFILE->rowCount(), 1);
    EXPECT_EQ(form.cxGridFILE->item(0, 0)->text(), QStringLiteral("planimetria.PDF"));

    form.cxGridFILE->setCurrentCell(0, 0);
    form.ImpostaAngolo(0);
    EXPECT_TRUE(nomi(cartella).contains("$MCA$007003-[AS]-planimetria.PDF"));
    // A second corner replaces the first marker: [AS] gives way to [BD], and the two do not pile
    // up.
    form.ImpostaAngolo(2);
    EXPECT_TRUE(nomi(cartella).contains("$MCA$007003-[BD]-planimetria.PDF"));
    // Renaming changes just the free part of the name; prefix, marker and extension stay as they
    // were.
    prompter.answerText(QStringLiteral("pianta piano terra"));
    form.Rinomina();
    EXPECT_TRUE(nomi(cartella).contains("$MCA$007003-[BD]-pianta piano terra.PDF"));
    // A name that climbs out of the folder is refused, so the old file must remain and nothing may
    // appear one level up.
    prompter.answerText(QStringLiteral("../fuori"));
    form.Rinomina();
    EXPECT_TRUE(nomi(cartella).contains("$MCA$007003-[BD]-pianta piano terra.PDF"));
    EXPECT_FALSE(QFile::exists(temp.filePath("fuori.PDF")));
}

TEST_F(AllegatiComparabile, DroppedPicturesMakeEntriesAndDeletingAnEntryTakesOnlyItsFiles)
{
    QString cAllegati = QStringLiteral("Rogito\t1\r\nPianta\t3");
    {
        TAllegatiComparabiliForm form(cAllegati, 7, cartella, config);
        // With true the picture gets an entry of its own, named after the file. Its number is 4
        // because 3, the count plus one, is in use.
        form.FileRilasciati({planimetria}, true);
        EXPECT_EQ(form.cAllegati(), QStringLiteral("Rogito\t1\r\nPianta\t3\r\nplanimetria\t4"));
        EXPECT_TRUE(nomi(cartella).contains("$MCA$007004-planimetria.PDF"));
        // Elimina works on the selected rows, so an old selection is dropped first and row 0 alone
        // is deleted.
        form.cxGridVOCI->clearSelection();
        form.cxGridVOCI->setCurrentCell(0, 0);
        prompter.answerMessage(ModalResult::Ok);
        form.Elimina(false);
        EXPECT_EQ(form.cAllegati(), QStringLiteral("Pianta\t3\r\nplanimetria\t4"));
    }
    EXPECT_EQ(nomi(cartella), QStringList({"$MCA$0070011-altro.pdf", "$MCA$007004-planimetria.PDF"}));
    // An empty list hides the files' group.
    TAllegatiComparabiliForm vuoto(QString(), 7, cartella, config);
    EXPECT_TRUE(vuoto.cxGroupBoxFILE->isHidden());
}

TEST_F(AllegatiComparabile, DeletingSeveralEntriesTakesEachOnesFilesAndANewEntryStartsEmpty)
{
    TAllegatiComparabiliForm form(QStringLiteral("Rogito\t1\r\nPianta\t3"), 7, cartella, config);
    form.cxGridVOCI->setCurrentCell(1, 0);
    form.FileRilasciati({planimetria}, false);
    ASSERT_TRUE(nomi(cartella).contains("$MCA$007003-planimetria.PDF"));
    // Both entries selected, the second one current.
    form.cxGridVOCI->selectAll();
    // NoUpdate moves the current cell without collapsing the selection made by selectAll.
    form.cxGridVOCI->setCurrentCell(1, 0, QItemSelectionModel::NoUpdate);
    prompter.answerMessage(ModalResult::Ok);
    form.Elimina(false);
    EXPECT_EQ(form.cAllegati(), QString());
    EXPECT_EQ(nomi(cartella), QStringList({"$MCA$0070011-altro.pdf"}));
    // A file an entry given up left under number 1 is not shown by the next entry 1.
    QFile resto(QDir(cartella).filePath(QStringLiteral("$MCA$007001-resto.pdf")));
    ASSERT_TRUE(resto.open(QIODevice::WriteOnly));
    resto.close();
    // The list is empty again, so the count plus one gives number 1, the same number the leftover
    // file carries.
    form.Appendi(false);
    EXPECT_EQ(form.voceCorrente(), 1);
    EXPECT_TRUE(form.fileCorrenti().isEmpty());
}

} // namespace
