/*
 * Checks the system information text and the database browser. TestoInfoSistema gives the entries
 * of VociInfoSistema either as plain text with CR LF line ends or, when its second argument is
 * true, with %0D%0A in their place for use in a mail. The browser test takes one XML table through
 * opening, editing, saving and closing, queuing the prompter's answer before each step that asks.
 */
#include "common/configurazione.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "shell/infosistema.h"
#include "shell/tdbbrowserform.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(InfoSistema, SeparatorsAreNamedOrGivenByTheirCode)
{
    // Comma and point are given by name; the apostrophe has no name here and shows its character
    // code, 39.
    const QList<std::pair<QChar, const char *>> casi {{u',', ", (virgola)"}, {u'.', ". (punto)"}, {u'\'', "' (39)"}};
    for (const auto &[s, atteso] : casi)
        EXPECT_EQ(DescriviSeparatore(s), QString::fromUtf8(atteso));
    // Sets a decimal comma and a thousands apostrophe, so that one line of the text uses the named
    // form and the other the numeric one.
    ScopedFormatSettings formato {u',', u'\''};
    Configurazione c;
    const QString testo = TestoInfoSistema(c, false);
    EXPECT_TRUE(testo.contains(QStringLiteral("Separatore decimale: , (virgola)\r\n")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Separatore migliaia: ' (39)\r\n")));
}

TEST(InfoSistema, TheMailFormHasNoLineBreaksAndEveryLineEnds)
{
    Configurazione c;
    c.cBinPath = QStringLiteral("/opt/valtor");
    const QString mail = TestoInfoSistema(c, true);
    EXPECT_FALSE(mail.contains(u'\r'));
    EXPECT_FALSE(mail.contains(u'\n'));
    EXPECT_TRUE(mail.endsWith(QStringLiteral("%0D%0A")));
    EXPECT_TRUE(mail.contains(QStringLiteral("Cartella eseguibile (BinPath): /opt/valtor%0D%0A")));
    int righe = 0;
    // Entries with an empty cDidascalia produce no line, so they are left out of the expected
    // count.
    for (const VoceInfoSistema &v : VociInfoSistema(c))
        righe += v.cDidascalia.isEmpty() ? 0 : 1;
    EXPECT_EQ(mail.count(QStringLiteral("%0D%0A")), righe);
    // This platform's components, no Windows ones.
    EXPECT_TRUE(mail.contains(QStringLiteral("Qt: ") + QString::fromLatin1(qVersion())));
    for (const char *windows : {"Internet Explorer", "BDE", "ADO"})
        EXPECT_FALSE(mail.contains(QLatin1String(windows))) << windows;
    // The memory total is checked only where /proc/meminfo exists; there, a total of 0 would mean
    // that the figure was not obtained.
    if (QFile::exists(QStringLiteral("/proc/meminfo"))) {
        EXPECT_FALSE(mail.contains(QStringLiteral("Memoria totale: 0 Mb."))) << mail.toStdString();
    }
}

TEST(DBBrowser, StartsAboveTheSystemFolderAndSavesInBinaryKeepingTheOldFile)
{
    TempFolder cartella;
    // Without a start folder the browser falls back to the parent of the system folder. Sistema is
    // not created here: its path is enough.
    TDBBrowserForm vuoto(QString(), cartella.filePath(QStringLiteral("Sistema")));
    EXPECT_EQ(vuoto.cCartellaIniziale, cartella.path());

    ClientDataSet opzioni;
    opzioni.addField(QStringLiteral("NOME"), ftWideString, 20);
    opzioni.createDataSet();
    opzioni.append();
    opzioni.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("prima"));
    opzioni.post();
    const QString file = cartella.filePath(QStringLiteral("OPZIONI.CDS"));
    // Saved as XML first, so that the binary save shows as a change of format. XML begins with
    // '<', which the peek below looks for.
    opzioni.saveToFile(file, PacketFormat::XmlUtf8);
    ScriptedPrompter prompter;
    TDBBrowserForm browser(cartella.path(), QString());
    browser.Apri(file);
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Database Browser [OPZIONI.CDS - 1 records]"));
    browser.ClientDataSetBROWSER.edit();
    browser.ClientDataSetBROWSER.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("dopo"));
    browser.ClientDataSetBROWSER.post();
    // A refused save must leave the file alone: the .bak made by the accepted save still holds
    // "prima".
    prompter.answerMessage(ModalResult::No);
    browser.SalvaClick();
    EXPECT_FALSE(browser.lResult);
    prompter.answerMessage(ModalResult::Yes);
    browser.SalvaClick();
    EXPECT_TRUE(browser.lResult);
    QFile salvato(file);
    ASSERT_TRUE(salvato.open(QIODevice::ReadOnly));
    EXPECT_FALSE(salvato.peek(1).startsWith('<')) << "binary, not XML";
    ClientDataSet riletto;
    riletto.loadFromFile(file);
    EXPECT_EQ(riletto.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("dopo"));
    ClientDataSet copia;
    copia.loadFromFile(file + QStringLiteral(".bak"));
    EXPECT_EQ(copia.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("prima"));

    // Saved: closing asks nothing. An edit after the save is dropped only when the user says so.
    browser.show();
    // Drops the messages of the two saves, so the counts below concern closing alone.
    prompter.clear();
    browser.reject();
    EXPECT_FALSE(browser.isVisible());
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
    browser.show();
    // The edit is left without a post, so reject has to notice a change that is not yet stored in
    // the record.
    browser.ClientDataSetBROWSER.edit();
    browser.ClientDataSetBROWSER.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("ancora"));
    prompter.answerMessage(ModalResult::No);
    browser.reject();
    EXPECT_TRUE(browser.isVisible()) << "the pending edit is kept";
    EXPECT_EQ(prompter.messageTexts().size(), 1);
    prompter.answerMessage(ModalResult::Yes);
    browser.reject();
    EXPECT_FALSE(browser.isVisible());
}

} // namespace
