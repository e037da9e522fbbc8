/*
 * Tests the dialog that edits the levels of one kind in a folder's table file. Each test starts
 * from a file written by the fixture, opens the form on kind 2 and works through its dataset, its
 * methods or real key presses. The form holds its changes in memory: cancelling leaves the file as
 * it was, and OK writes it again, including the kinds the form does not show.
 */
#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/ttabellavaloricaratteristicheform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three levels of kind 2 and one of kind 3 in a folder's table file.
class TabellaLivelli : public ::testing::Test {
protected:
    // Writes the file before a form is built, since the form loads its levels from that folder.
    // The kind 3 row is there to show that it is hidden in the list yet kept on saving.
    void SetUp() override
    {
        ClientDataSet t;
        defineFields(t, layoutOf(DocTable::VALORICARATTERISTICHE), TableLayout::Form::Loaded);
        t.createDataSet();
        for (const auto &[nTipo, cDescrizione, nValore] :
            {std::tuple {2, "Scadente", 1.0}, {2, "Normale", 2.0}, {2, "Ottimo", 3.0}, {3, "Vista mare", 5.0}}) {
            t.append();
            t.fieldByName("TIPO").setAsInteger(nTipo);
            t.fieldByName("DESCRIZIONE").setAsString(QString::fromLatin1(cDescrizione));
            t.fieldByName("VALORE").setAsFloat(nValore);
            t.post();
            t.edit();
            // The row is posted first and then reopened to copy its own id into ORDINE, which
            // gives the levels the orders 1, 2, 3 and 4.
            t.fieldByName("ORDINE").setAsInteger(t.fieldByName("IDUNICO").asInteger());
            t.post();
        }
        t.saveToFile(file(), PacketFormat::Binary);
    }
    QString file() const { return QDir(cartella.path()).filePath(QStringLiteral("VALORICARATTERISTICHE.CDS")); }
    QByteArray contenuto() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList elenco(ClientDataSet &t)
    {
        // Walks the dataset to its end and leaves the cursor there, so a test must locate its row
        // again before it acts on the current one.
        QStringList l;
        for (t.first(); !t.eof(); t.next())
            l << t.fieldByName("DESCRIZIONE").asString() + u'/' + t.fieldByName("ORDINE").asString();
        return l;
    }
    TempFolder cartella;
};

TEST_F(TabellaLivelli, AnAppendedLevelIsListedLastAndMovingItUpSwapsTheOrders)
{
    TTabellaValoriCaratteristicheForm form(2, cartella.path());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tabella stato di manutenzione"));
    ClientDataSet &t = form.ClientDataSetVALORICARATTERISTICHE;
    EXPECT_EQ(elenco(t), (QStringList {"Scadente/1", "Normale/2", "Ottimo/3"}));
    form.Appendi();
    t.edit();
    t.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Da ristrutturare"));
    t.post();
    const QString nuovo = t.fieldByName("IDUNICO").asString();
    // A new level takes its own id as its order, which is higher than those already there and so
    // puts it last.
    EXPECT_EQ(elenco(t).last(), QStringLiteral("Da ristrutturare/") + nuovo);
    ASSERT_TRUE(t.locate(QStringLiteral("DESCRIZIONE"), {QStringLiteral("Da ristrutturare")}));
    // Moving up exchanges the orders of two neighbours and renumbers nothing else: the new level
    // takes 3 and Ottimo takes the new level's former order.
    form.Sposta(true);
    EXPECT_EQ(elenco(t), (QStringList {"Scadente/1", "Normale/2", "Da ristrutturare/3", "Ottimo/" + nuovo}));
}

TEST_F(TabellaLivelli, CancelLeavesTheFileAndOkRewritesEveryKind)
{
    const QByteArray prima = contenuto();
    ScriptedPrompter prompter;
    {
        // The inner scope destroys the form before the file is compared, so a write on closing
        // would be noticed too.
        TTabellaValoriCaratteristicheForm form(2, cartella.path());
        form.show();
        form.Appendi();
        // Edits are dropped only when the user says so.
        prompter.answerMessage(ModalResult::No);
        form.reject();
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(prompter.messageTexts().size(), 1);
        EXPECT_TRUE(prompter.messageTexts()[0].contains(QStringLiteral("non sono state salvate")));
        // The answer has to be queued before reject(), which asks its question during the call.
        prompter.answerMessage(ModalResult::Yes);
        form.reject();
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.lResult);
    }
    EXPECT_EQ(contenuto(), prima);
    TTabellaValoriCaratteristicheForm form(2, cartella.path());
    form.Appendi();
    form.cxButtonOKClick();
    EXPECT_TRUE(form.lResult);
    ClientDataSet letto;
    letto.loadFromFile(file());
    int n2 = 0, n3 = 0;
    // The three original levels and the appended one make 4 of kind 2. The single kind 3 row must
    // survive although the form never listed it.
    for (letto.first(); !letto.eof(); letto.next())
        (letto.fieldByName("TIPO").asInteger() == 2 ? n2 : n3) += 1;
    EXPECT_EQ(n2, 4);
    EXPECT_EQ(n3, 1);
}

// Escape in a cell's editor cancels that cell's edit only; with nothing changed, Escape closes the dialog and
// asks nothing.
TEST_F(TabellaLivelli, EscapeInACellCancelsTheCellNotTheDialog)
{
    ScriptedPrompter prompter;
    TTabellaValoriCaratteristicheForm form(2, cartella.path());
    form.show();
    form.activateWindow();
    QTableView *griglia = form.cxGridVALORI;
    const QModelIndex cella = griglia->model()->index(0, 0);
    griglia->setCurrentIndex(cella);
    griglia->edit(cella);
    // The view creates the cell editor as a child of its viewport, and only once edit() has been
    // called, so it is looked up here and not earlier.
    auto *editore = griglia->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editore, nullptr);
    editore->setText(QStringLiteral("Pessimo"));
    // The key goes to the editor, so the typed text is dropped before it reaches the dataset and
    // the form has no change to ask about.
    QTest::keyClick(editore, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(griglia->model()->index(0, 0).data().toString(), QStringLiteral("Scadente"));
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
    // With no editor open, the same key sent to the grid reaches the dialog and closes it.
    QTest::keyClick(griglia, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
}

} // namespace
