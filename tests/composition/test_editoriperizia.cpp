/*
 * Runs the editors of report templates and base texts without a user and checks what they leave in
 * the dataset or on disk. The template tests build a small tree of nodes in a temporary folder,
 * open a form on it, call its commands and read rows or files back. The answer to a question is
 * queued in the scripted prompter before the command that asks it, because the command runs to its
 * end inside the call. The last two tests do the same with a single RTF file.
 */
#include "common/editorrichtext.h"
#include "composition/editoriperizia.h"
#include "platform/dbui/datasource.h"
#include "platform/richtext/rtfreader.h"
#include "platform/ui/modalrunner.h"
#include "praticacomposizione.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace provacomposizione;

namespace {

// A template of the folder PERIZIE: the root (1), chapters 2 and 5, paragraphs 3 and 4 of chapter 2 and the
// sub-paragraph 6 of paragraph 3; ORDINE follows the ids.
class ModificaPerizia : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(sistema.path()).mkpath(QStringLiteral("PERIZIE"));
        ClientDataSet ds;
        DefinisciPerizia(ds);
        // A row is parent, id, 0 for the root and chapters or 1 for paragraphs, title, text and a
        // flag: {3, 6, 1, ...} hangs sub-paragraph 6 under paragraph 3. The tests count on these
        // ids and links, so a row added here shifts the totals they expect.
        AggiungiNodi(ds,
            {{0, 1, 0, "RELAZIONE", "", true}, {1, 2, 0, "PREMESSA", "Testo della premessa", true},
                {2, 3, 1, "Incarico", "Il sottoscritto", true}, {2, 4, 1, "Sopralluogo", "", true},
                {1, 5, 0, "STIMA", "", true}, {3, 6, 1, "Dettaglio", "", true}});
        cFile = QDir(sistema.path()).filePath(QStringLiteral("PERIZIE/Prova.XML"));
        ds.saveToFile(cFile);
    }
    void TearDown() override { ModalRunner::setHandler({}); }
    // parent and order of every node, by id.
    QMap<qint64, std::pair<qint64, qint64>> nodi(ClientDataSet &d)
    {
        QMap<qint64, std::pair<qint64, qint64>> m;
        // Walks a clone of the cursor, so d stays on its row: the tests read the id of the row
        // just inserted or copied right next to this call. In the returned map, operator[] on an
        // id that is gone gives {0, 0}, not an error.
        ClientDataSet c;
        c.cloneCursor(d);
        for (c.first(); !c.eof(); c.next())
            m.insert(c.fieldByName("IDUNICO").asLargeInt(),
                {c.fieldByName("PADRE").asLargeInt(), c.fieldByName("ORDINE").asLargeInt()});
        return m;
    }

    TempFolder sistema;
    QString cFile;
    ScriptedPrompter prompter;
};

TEST_F(ModificaPerizia, AppendInsertDuplicateDeleteAndMove)
{
    TModificaPeriziaForm form(cFile, sistema.path());
    ClientDataSet &d = form.ClientDataSetPERIZIA;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Modifica relazione [Prova]"));
    EXPECT_EQ(form.cxDBTreeListPERIZIA->topLevelItemCount(), 1);

    // On paragraph 3 a paragraph becomes its sibling, printed, ordered by its id.
    ASSERT_TRUE(d.locate("IDUNICO", {3}));
    form.AppendiParagrafo();
    const qint64 nNuovo = d.fieldByName("IDUNICO").asLargeInt();
    EXPECT_EQ(d.fieldByName("PADRE").asLargeInt(), 2);
    EXPECT_EQ(d.fieldByName("ORDINE").asLargeInt(), nNuovo);
    EXPECT_TRUE(d.fieldByName("DASTAMPARE").asBoolean());
    EXPECT_EQ(d.fieldByName("DESCRIZIONE").asString(), QStringLiteral("Nuovo paragrafo"));

    // Inserting before chapter 5 moves chapter 5 down, not the siblings before it.
    ASSERT_TRUE(d.locate("IDUNICO", {5}));
    form.Inserisci();
    auto m = nodi(d);
    const qint64 nInserito = d.fieldByName("IDUNICO").asLargeInt();
    // The new chapter takes parent 1 and order 5 from chapter 5, which goes to 6, while chapter 2
    // keeps 2.
    EXPECT_EQ(m[nInserito], (std::pair<qint64, qint64> {1, 5}));
    EXPECT_EQ(m[5].second, 6);
    EXPECT_EQ(m[2].second, 2);
    EXPECT_EQ(d.fieldByName("DESCRIZIONE").asString(), QStringLiteral("NUOVO CAPITOLO"));

    // Chapter 2 duplicated: its three paragraphs (one under another) copied with their links.
    ASSERT_TRUE(d.locate("IDUNICO", {2}));
    const int nPrima = d.recordCount();
    form.Duplica();
    // Five rows are added: chapter 2, its paragraphs 3, 4 and the one appended above, and
    // sub-paragraph 6. Just three copies hang straight from the new chapter, as the copy of 6
    // belongs under the copy of 3.
    EXPECT_EQ(d.recordCount(), nPrima + 5);
    const qint64 nCopia = d.fieldByName("IDUNICO").asLargeInt();
    m = nodi(d);
    EXPECT_EQ(m[nCopia].first, 1);
    int nFigli = 0;
    for (auto it = m.begin(); it != m.end(); ++it)
        if (it.value().first == nCopia)
            ++nFigli;
    EXPECT_EQ(nFigli, 3);
    EXPECT_EQ(m[2].first, 1) << "the source stays";

    // The root is neither duplicated nor deleted.
    ASSERT_TRUE(d.locate("IDUNICO", {1}));
    // The tree now has 13 rows: 6 at the start, 1 appended, 1 inserted and 5 copied. The unchanged
    // count shows that both commands leave the root alone.
    const int nTotale = d.recordCount();
    form.Duplica();
    form.Elimina();
    EXPECT_EQ(d.recordCount(), nTotale);

    // Deleting the copied chapter takes its subtree, after "Sì".
    ASSERT_TRUE(d.locate("IDUNICO", {nCopia}));
    prompter.answerMessage(ModalResult::Yes);
    form.Elimina();
    EXPECT_EQ(d.recordCount(), nTotale - 5);
    EXPECT_EQ(prompter.messageTexts().last(), QStringLiteral("Eliminare il capitolo selezionato?"));

    // Moving paragraph 4 up exchanges its order with paragraph 3.
    ASSERT_TRUE(d.locate("IDUNICO", {4}));
    form.Sposta(true);
    m = nodi(d);
    EXPECT_EQ(m[4].second, 3);
    EXPECT_EQ(m[3].second, 4);
}

TEST_F(ModificaPerizia, SaveSaveAsAndCloseWithoutSaving)
{
    {
        TModificaPeriziaForm form(cFile, sistema.path());
        ASSERT_TRUE(form.ClientDataSetPERIZIA.locate("IDUNICO", {5}));
        form.AppendiParagrafo();
        prompter.answerMessage(ModalResult::No);
        form.Chiudi();
    }
    ClientDataSet letto;
    letto.loadFromFile(cFile);
    EXPECT_EQ(letto.recordCount(), 6) << "closed without saving";

    TModificaPeriziaForm form(cFile, sistema.path());
    ASSERT_TRUE(form.ClientDataSetPERIZIA.locate("IDUNICO", {5}));
    form.AppendiParagrafo();
    form.Salva();
    letto.loadFromFile(cFile);
    EXPECT_EQ(letto.recordCount(), 7);

    bool lCambiati = false;
    QObject::connect(&form, &TModificaPeriziaForm::modelliCambiati, [&] { lCambiati = true; });
    // Each name must be refused with an empty result. Taken as it stands from PERIZIE, ../fuori
    // would write fuori.XML in the system folder, which is where the check after the loop looks.
    for (const char *cattivo : {"../fuori", "a/b", ".nascosto"}) {
        prompter.answerText(QLatin1String(cattivo));
        EXPECT_TRUE(form.SalvaConNome().isEmpty()) << cattivo;
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(sistema.path()).filePath(QStringLiteral("fuori.XML"))));
    prompter.answerText(QStringLiteral("Prova"));
    EXPECT_TRUE(form.SalvaConNome().isEmpty());
    EXPECT_TRUE(
        prompter.messageTexts().last().startsWith(QStringLiteral("Modello di perizia estimativa già esistente")));
    EXPECT_FALSE(lCambiati);
    prompter.answerText(QStringLiteral("Nuovo modello"));
    const QString cNuovo = form.SalvaConNome();
    EXPECT_TRUE(QFileInfo::exists(cNuovo));
    EXPECT_TRUE(lCambiati);
}

TEST_F(ModificaPerizia, TheParagraphEditorZoomsTheViewOnlyAndStaysOnTheLastRow)
{
    ClientDataSet d;
    d.loadFromFile(cFile);
    // The index sets the row order that Successivo follows: parent first, then ORDINE, so the ids
    // run 1, 2, 5, 3, 4, 6. That is why the row after chapter 2 is chapter 5, STIMA, and not its
    // own paragraph 3.
    d.addIndex("PrimaryIndex", "PADRE;ORDINE;IDUNICO", IndexOption::Primary | IndexOption::Unique);
    d.setIndexName("PrimaryIndex");
    DataSource sorgente(&d);
    ASSERT_TRUE(d.locate("IDUNICO", {2}));
    const QString cPrima = d.fieldByName("TESTO").asString();
    TEditorForm form(&sorgente, CartellaSistema());
    EXPECT_EQ(form.cxDBLabelTITOLO->text(), QStringLiteral("PREMESSA"));
    EXPECT_EQ(form.cxDBRichEditTESTO->toPlainText(), QStringLiteral("Testo della premessa"));
    // Zoom takes a step, not a level: 1 and 1 make nZoom 2.
    form.Zoom(1);
    form.Zoom(1);
    EXPECT_EQ(form.nZoom, 2);
    form.Chiudi();
    EXPECT_EQ(d.fieldByName("TESTO").asString(), cPrima) << "the stored sizes are not touched";

    // Typed while zoomed: the text is stored at the size it has without the zoom.
    const auto dimensione = [&] {
        // Reads whatever row d is on at each call and gives the size of its first character: a
        // cursor at the start of a non-empty block reports the format of the character after it.
        QTextDocument t;
        RtfReader::read(d.fieldByName("TESTO").asString(), t);
        return QTextCursor(&t).charFormat().font().pointSizeF();
    };
    {
        TEditorForm zoomato(&sorgente, CartellaSistema());
        zoomato.cxDBRichEditTESTO->selectAll();
        zoomato.cxDBRichEditTESTO->insertPlainText(QStringLiteral("Scritto senza zoom"));
        zoomato.Chiudi();
    }
    const double nSenzaZoom = dimensione();
    {
        TEditorForm zoomato(&sorgente, CartellaSistema());
        // Zoomed before typing, so the text takes the enlarged size on screen and Chiudi has to
        // store it without the zoom. The size to match is measured in the run above, not fixed, so
        // the check does not depend on the default font.
        zoomato.Zoom(4);
        zoomato.cxDBRichEditTESTO->selectAll();
        zoomato.cxDBRichEditTESTO->insertPlainText(QStringLiteral("Scritto con lo zoom"));
        zoomato.Chiudi();
    }
    EXPECT_EQ(dimensione(), nSenzaZoom);

    // A typed text goes into the row; "Articolo successivo" on the last row stays there.
    TEditorForm secondo(&sorgente, CartellaSistema());
    secondo.cxDBRichEditTESTO->setPlainText(QStringLiteral("Testo nuovo"));
    // Successivo has to store the edited text before it moves, since the editor then shows another
    // row; the end of the test goes back to chapter 2 to read it.
    secondo.Successivo();
    EXPECT_EQ(secondo.cxDBLabelTITOLO->text(), QStringLiteral("STIMA"));
    d.last();
    const qint64 nUltimo = d.fieldByName("IDUNICO").asLargeInt();
    secondo.Successivo();
    EXPECT_EQ(d.fieldByName("IDUNICO").asLargeInt(), nUltimo);
    ASSERT_TRUE(d.locate("IDUNICO", {2}));
    QTextDocument t;
    RtfReader::read(d.fieldByName("TESTO").asString(), t);
    EXPECT_EQ(t.toPlainText(), QStringLiteral("Testo nuovo"));
}

TEST(ModificaTestiBase, SaveAndCloseWithoutSaving)
{
    TempFolder cartella;
    ScriptedPrompter prompter;
    const QString cFile
        = cartella.write(QStringLiteral("Incarico professionale.RTF"), Rtf(QStringLiteral("Prima")).toUtf8());
    {
        TModificaTestiBaseForm form(cFile, CartellaSistema());
        EXPECT_EQ(form.cxDBRichEditTESTO->toPlainText(), QStringLiteral("Prima"));
        form.cxDBRichEditTESTO->setPlainText(QStringLiteral("Dopo"));
        prompter.answerMessage(ModalResult::No);
        form.Chiudi();
    }
    QFile f(cFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument t;
    RtfReader::read(f.readAll(), t);
    EXPECT_EQ(t.toPlainText(), QStringLiteral("Prima"));
    // QFile refuses to open again while it is open, so without this close the second open below
    // would fail.
    f.close();
    TModificaTestiBaseForm form(cFile, CartellaSistema());
    form.cxDBRichEditTESTO->setPlainText(QStringLiteral("Dopo"));
    form.Salva();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    RtfReader::read(f.readAll(), t);
    EXPECT_EQ(t.toPlainText(), QStringLiteral("Dopo"));
}

TEST(ModificaTestiBase, ASaveOnAFullDiskSaysSoAndKeepsTheText)
{
    TempFolder cartella;
    ScriptedPrompter prompter;
    const QByteArray prima = Rtf(QStringLiteral("Prima")).toUtf8();
    const QString cFile = cartella.write(QStringLiteral("Incarico professionale.RTF"), prima);
    TModificaTestiBaseForm form(cFile, CartellaSistema());
    form.cxDBRichEditTESTO->insertPlainText(QString(20000, u'x'));
    ASSERT_TRUE(form.cxDBRichEditTESTO->document()->isModified());
    {
        // The limit is the size of the old file, far below the 20000 characters to be saved, and
        // it lasts just for the click.
        const SimulatedFullDisk pieno(prima.size());
        form.cxButtonSALVA->click();
    }
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().first().contains(QStringLiteral("spazio su disco esaurito")))
        << prompter.messageTexts().first().toStdString();
    // The old bytes must be intact: a save that runs out of space may not leave the file emptied
    // or half written. The document stays modified, so the failed save is not taken for a done
    // one.
    EXPECT_EQ(cartella.read(QStringLiteral("Incarico professionale.RTF")), prima);
    EXPECT_TRUE(form.cxDBRichEditTESTO->document()->isModified());
}

} // namespace
