/*
 * Tests the picker dialogs for report templates and base texts against real folders. The fixtures
 * write the files first and each test builds its form afterwards, calling the form's methods
 * directly instead of showing it. Results are checked twice, in what the form returns or lists and
 * in what is left on disk. A ScriptedPrompter stands in for the message boxes, and an answer is
 * queued before the call that will ask for it.
 */
#include "common/configurazione.h"
#include "document/tselezioneperiziaform.h"
#include "documentodiprova.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// The helper returns void because the ASSERT macros need it, so a failed open ends only this
// function and the calling test goes on. The file is flushed and closed when f is destroyed,
// before a form reads the folder.
void scrivi(const QString &cFile, const QByteArray &testo)
{
    QFile f(cFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

// A templates folder with a protected reference template, the court template and a template of the user's.
class SelezionePerizia : public ::testing::Test {
protected:
    SelezionePerizia()
    {
        config.cSystemPath = sistema.path();
        QDir().mkpath(cartella());
        // Each file's content is its own template name, which later shows from which template a
        // copy was made.
        for (const char *nome : {"01 - Relazione base", "RELAZIONE ESECUZIONE", "Mia relazione 01"})
            scrivi(QDir(cartella()).filePath(QString::fromUtf8(nome) + QStringLiteral(".XML")), nome);
    }
    QString cartella() const { return QDir(sistema.path()).filePath(QStringLiteral("PERIZIE")); }
    // Asks for exactly one exact match, so a missing or doubled entry fails here and not in a
    // later step on the wrong item.
    void seleziona(TSelezionePeriziaForm &form, const QString &cNome)
    {
        const QList<QListWidgetItem *> voci = form.cxListBox1->findItems(cNome, Qt::MatchExactly);
        ASSERT_EQ(voci.size(), 1);
        form.cxListBox1->setCurrentItem(voci.first());
    }
    TempFolder sistema;
    Configurazione config;
};

TEST_F(SelezionePerizia, ANewTemplateIsACopyUnderAValidFreeName)
{
    ScriptedPrompter prompter;
    TSelezionePeriziaForm form(config, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Selezione modello di riferimento"));
    EXPECT_EQ(form.cxListBox1->count(), 3);
    seleziona(form, QStringLiteral("01 - Relazione base"));
    // A path going up, a subfolder, a leading dot and a control character must each be refused as
    // a name.
    for (const char *nome : {"../fuori", "sotto/cartella", ".nascosto", "a\tb"})
        EXPECT_FALSE(form.Crea(QString::fromUtf8(nome))) << nome;
    EXPECT_FALSE(form.Crea(QStringLiteral("Mia relazione 01")));
    // Only the last message is read, so the check doesn't depend on whether the refused names
    // above gave messages too.
    EXPECT_EQ(prompter.messageTexts().last(),
        QStringLiteral("Modello di perizia di stima già esistente. Impossibile proseguire."));
    ASSERT_TRUE(form.Crea(QStringLiteral("Relazione condominio")));
    EXPECT_EQ(form.cResult, QDir(cartella()).filePath(QStringLiteral("Relazione condominio.XML")));
    QFile f(form.cResult);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text is the selected template's name, so the copy came from the selection made before
    // the refused attempts.
    EXPECT_EQ(f.readAll(), QByteArray("01 - Relazione base"));
    // "../fuori" would have landed here, one level above PERIZIE.
    EXPECT_EQ(QDir(sistema.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(SelezionePerizia, ProtectedTemplatesStayAndOthersGoAfterTheQuestion)
{
    ScriptedPrompter prompter;
    TSelezionePeriziaForm form(config, nullptr);
    for (const char *nome : {"01 - Relazione base", "RELAZIONE ESECUZIONE"}) {
        seleziona(form, QString::fromUtf8(nome));
        form.Elimina();
        EXPECT_TRUE(QFile::exists(QDir(cartella()).filePath(QString::fromUtf8(nome) + QStringLiteral(".XML")))) << nome;
    }
    seleziona(form, QStringLiteral("Mia relazione 01"));
    // The answer waits in the prompter until Elimina asks its question about the user's own
    // template.
    prompter.answerMessage(ModalResult::Ok);
    form.Elimina();
    EXPECT_FALSE(QFile::exists(QDir(cartella()).filePath(QStringLiteral("Mia relazione 01.XML"))));
    EXPECT_EQ(form.cxListBox1->count(), 2);
}

// A filled document, open, and the system folder's empty templates folder.
class SelezionePeriziaDocumento : public ::testing::Test {
protected:
    // cModelli is declared last and so initialised last: its value reads prova.config, which must
    // be built by then.
    SelezionePeriziaDocumento()
        : cModelli(QDir(prova.config.cSystemPath).filePath(QStringLiteral("PERIZIE")))
    {
        QDir().mkpath(cModelli);
    }
    TempFolder temp;
    DocumentoDiProva prova {temp.path()};
    // The comma operator fills the document first and then binds d to the opened one. Members are
    // built in declaration order, so temp, prova and d must keep their places.
    DocumentoPratica &d = (prova.riempi(), prova.aperto());
    const QString cModelli;
};

TEST_F(SelezionePeriziaDocumento, AnAppliedTemplateReplacesTheReportTree)
{
    // The template: the document's own tree with one node less.
    ClientDataSet albero;
    albero.loadFromFile(QDir(d.cArchivioPath).filePath(QStringLiteral("RELAZIONE STANDARD.XML")));
    const int nNodi = albero.recordCount();
    // Dropping the last node gives a template that is a valid tree but can be told apart by its
    // count, nNodi - 1.
    albero.last();
    albero.remove();
    albero.saveToFile(QDir(cModelli).filePath(QStringLiteral("Breve.XML")), PacketFormat::XmlUtf8);
    TSelezionePeriziaForm form(prova.config, &d);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Selezione nuovo modello di perizia di stima"));
    form.cxListBox1->setCurrentRow(0);
    ASSERT_TRUE(form.Applica());
    EXPECT_TRUE(d.ClientDataSetPERIZIA.isActive());
    // A fresh dataset reads the tree back from disk, so the check covers the file and not just the
    // document's memory.
    ClientDataSet letto;
    letto.loadFromFile(QDir(d.cArchivioPath).filePath(QStringLiteral("RELAZIONE STANDARD.XML")));
    EXPECT_EQ(letto.recordCount(), nNodi - 1);
}

TEST_F(SelezionePeriziaDocumento, ATemplateThatCannotBeReadLeavesTheTreeAsItWas)
{
    const QString cAlbero = QDir(d.cArchivioPath).filePath(QStringLiteral("RELAZIONE STANDARD.XML"));
    QFile originale(cAlbero);
    ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
    const QByteArray prima = originale.readAll();
    originale.close();
    const int nNodi = d.ClientDataSetPERIZIA.recordCount();
    // A cut template, and a table that is no report tree.
    scrivi(QDir(cModelli).filePath(QStringLiteral("A rotto.XML")), prima.left(prima.size() / 2));
    // This file loads as a table but has a single NOME field, so it must be refused for its
    // structure, not for being unreadable.
    ClientDataSet altro;
    altro.addField(QStringLiteral("NOME"), ftString, 20);
    altro.createDataSet();
    altro.saveToFile(QDir(cModelli).filePath(QStringLiteral("B altro.XML")), PacketFormat::XmlUtf8);
    for (int nRiga : {0, 1}) {
        // A new prompter for each round, so that the count of one message belongs to that round
        // alone.
        ScriptedPrompter prompter;
        TSelezionePeriziaForm form(prova.config, &d);
        form.cxListBox1->setCurrentRow(nRiga);
        EXPECT_FALSE(form.Applica());
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_TRUE(prompter.messageTexts().first().startsWith(QStringLiteral("Il modello"))) << nRiga;
        EXPECT_TRUE(d.ClientDataSetPERIZIA.isActive());
        EXPECT_EQ(d.ClientDataSetPERIZIA.recordCount(), nNodi);
        QFile dopo(cAlbero);
        ASSERT_TRUE(dopo.open(QIODevice::ReadOnly));
        EXPECT_EQ(dopo.readAll(), prima);
        // The trailing star in the pattern would also match a temporary or backup copy left beside
        // the tree.
        EXPECT_EQ(QDir(d.cArchivioPath).entryList({QStringLiteral("RELAZIONE STANDARD.XML*")}, QDir::Files),
            QStringList {QStringLiteral("RELAZIONE STANDARD.XML")});
    }
}

} // namespace

namespace {

TEST(SelezioneTestoBase, ShippedTextsStayAndANewOneIsACopy)
{
    TempFolder testi;
    Configurazione config;
    config.cTestiPath = testi.path();
    for (const char *nome : {"Richiesta certificato di destinazione urbanistica", "Incarico professionale"})
        scrivi(QDir(testi.path()).filePath(QString::fromUtf8(nome) + QStringLiteral(".RTF")), "{\\rtf1 testo}");
    ScriptedPrompter prompter;
    TSelezioneTestoBaseForm form(config);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Selezione testo base di riferimento"));
    form.cxListBox1->setCurrentRow(1);
    // Pins the row used by Elimina: the shipped text is expected second, after "Incarico
    // professionale", so a change of order stops the test here.
    ASSERT_EQ(
        form.cxListBox1->currentItem()->text(), QStringLiteral("Richiesta certificato di destinazione urbanistica"));
    form.Elimina();
    EXPECT_EQ(prompter.messageTexts().last(), QStringLiteral("Impossibile eliminare il testo base selezionato."));
    EXPECT_FALSE(form.Crea(QStringLiteral("Incarico professionale")));
    ASSERT_TRUE(form.Crea(QStringLiteral("Lettera al cliente")));
    EXPECT_TRUE(QFile::exists(QDir(testi.path()).filePath(QStringLiteral("Lettera al cliente.RTF"))));
    // Row 0 is still "Incarico professionale" after the new text has joined the list, as the last
    // check confirms.
    form.cxListBox1->setCurrentRow(0);
    prompter.answerMessage(ModalResult::Ok);
    form.Elimina();
    EXPECT_FALSE(QFile::exists(QDir(testi.path()).filePath(QStringLiteral("Incarico professionale.RTF"))));
}

} // namespace
