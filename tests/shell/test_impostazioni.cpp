/*
 * Opens TImpostazioniForm on option tables written to a temporary folder and checks what reaches
 * the disk and config when the dialog closes. The fixture writes one-record tables with tabella,
 * and valore loads the file again, so the checks see what was saved and not what the dialog holds
 * in memory. A new documents folder goes through the ScriviCartellaPratiche service, which notes
 * it in scritte. Closing is tried by the close box, the button and Esc, also with a full disk and
 * with a municipalities list.
 */
#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "shell/timpostazioniform.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A system folder with the three option tables, as delivered.
class Impostazioni : public ::testing::Test {
protected:
    // The tables are on disk before a form exists. A test that needs other settings changes config
    // or servizi before it constructs the form.
    Impostazioni()
    {
        config.cSystemPath = sistema.path();
        config.cDataPath = documenti.path();
        config.lAmministratore = true;
        tabella("INTESTAZIONE.CDS", {{"RAGIONESOCIALE", ftWideString, 100}, {"FIGURA", ftGraphic, 0}},
            {{"RAGIONESOCIALE", QStringLiteral("Studio Rossi")}});
        tabella("AUTOUPDATE.CDS", {{"LASTUPDATE", ftDate, 0}, {"FREQUENZA", ftInteger, 0}}, {{"FREQUENZA", 30}});
        tabella("OPZIONI.CDS", {{"USESKIN", ftBoolean, 0}, {"TIPOWP", ftWideString, 1}},
            {{"USESKIN", true}, {"TIPOWP", QStringLiteral("2")}});
        // Notes the folder and reports success, so a test can tell whether the dialog tried to
        // write one at all.
        servizi.ScriviCartellaPratiche = [this](const QString &c) {
            scritte << c;
            return true;
        };
    }
    struct Campo {
        const char *nome;
        FieldType tipo;
        int dimensione;
    };
    // Writes a table with a single record; a field without an entry in valori, such as FIGURA,
    // stays unset. A second call with the same name replaces the file, which the municipalities
    // test relies on.
    void tabella(const char *file, std::initializer_list<Campo> campi,
        std::initializer_list<std::pair<const char *, QVariant>> valori)
    {
        ClientDataSet d;
        for (const Campo &c : campi)
            d.addField(QString::fromLatin1(c.nome), c.tipo, c.dimensione);
        d.createDataSet();
        d.append();
        for (const auto &[n, v] : valori)
            d.fieldByName(QString::fromLatin1(n)).setValue(v);
        d.post();
        d.saveToFile(QDir(sistema.path()).filePath(QString::fromLatin1(file)), PacketFormat::Binary);
    }
    // Reads the first record, the only one tabella writes.
    QVariant valore(const char *file, const char *campo)
    {
        ClientDataSet d;
        d.loadFromFile(QDir(sistema.path()).filePath(QString::fromLatin1(file)));
        d.first();
        return d.fieldByName(QString::fromLatin1(campo)).value();
    }
    TempFolder sistema, documenti, altra;
    Configurazione config;
    TImpostazioniForm::Servizi servizi;
    QStringList scritte;
};

TEST_F(Impostazioni, TheCloseBoxSavesTheTablesButNeverTheDocumentsFolder)
{
    TImpostazioniForm form(config, servizi);
    QLineEdit *ragione = form.findChild<QLineEdit *>(QStringLiteral("cxDBTextEditRAGIONESOCIALE"));
    ASSERT_TRUE(ragione);
    EXPECT_EQ(ragione->text(), QStringLiteral("Studio Rossi"));
    // Typed in, then the close box: the typed text is saved.
    ragione->selectAll();
    QTest::keyClicks(ragione, QStringLiteral("Studio Bianchi"));
    form.cxComboBoxFREQUENZA->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself. Index 3 must be stored as 90 in place of the fixture's 30.
    emit form.cxComboBoxFREQUENZA->activated(3);
    // An existing folder and an administrator: the button would write this one, as the case
    // AnotherFolder shows, while the close box must not.
    form.cxButtonEditPERCORSOPRATICHE->setText(altra.path());
    form.close();
    EXPECT_EQ(valore("INTESTAZIONE.CDS", "RAGIONESOCIALE").toString(), QStringLiteral("Studio Bianchi"));
    EXPECT_EQ(valore("AUTOUPDATE.CDS", "FREQUENZA").toInt(), 90);
    EXPECT_TRUE(scritte.isEmpty());
    EXPECT_EQ(config.cDataPath, documenti.path());
}

// The last two members are the expected outcome: whether the folder reaches the service and
// whether a message is shown. No case sets both.
struct CasoCartella {
    const char *name;
    int nCartella; // 0 the same in capitals, 1 another, 2 missing, 3 relative
    bool lAmministratore;
    bool lScritta;
    bool lMessaggio;
};
VALTOR_PRINT_CASE_NAME(CasoCartella)

class CartellaPratiche : public Impostazioni, public ::testing::WithParamInterface<CasoCartella> { };

TEST_P(CartellaPratiche, CloseWritesOnlyAnotherExistingFolderAsAdministrator)
{
    config.lAmministratore = GetParam().lAmministratore;
    ScriptedPrompter prompter;
    TImpostazioniForm form(config, servizi);
    // nCartella is the index into this array, so the order here must follow the numbers listed in
    // CasoCartella.
    const QString cartelle[] = {documenti.path().toUpper(), altra.path(), altra.filePath(QStringLiteral("assente")),
        QStringLiteral("relativa/cartella")};
    form.cxButtonEditPERCORSOPRATICHE->setText(cartelle[GetParam().nCartella]);
    form.cxButtonCHIUDIClick();
    EXPECT_EQ(!scritte.isEmpty(), GetParam().lScritta);
    EXPECT_EQ(!prompter.messageTexts().isEmpty(), GetParam().lMessaggio);
    if (GetParam().lScritta) {
        // Index 1 is the one folder that is ever written, so the expected path can be fixed.
        EXPECT_EQ(config.cDataPath, altra.path());
    }
    // The tables are saved whatever the folder.
    EXPECT_EQ(valore("OPZIONI.CDS", "TIPOWP").toString(), QStringLiteral("2"));
}

// SameFolderInCapitals expects neither a write nor a message, since a path that differs only in
// case counts as unchanged. NotAdministrator uses the valid folder of index 1, so its refusal can
// come only from the missing right.
INSTANTIATE_TEST_SUITE_P(Casi, CartellaPratiche,
    ::testing::Values(CasoCartella {"SameFolderInCapitals", 0, true, false, false},
        CasoCartella {"AnotherFolder", 1, true, true, false}, CasoCartella {"MissingFolder", 2, true, false, true},
        CasoCartella {"RelativeFolder", 3, true, false, true},
        CasoCartella {"NotAdministrator", 1, false, false, true}));

TEST_F(Impostazioni, DeletingWithoutALogoAsksNothingAndTheSkinFollowsTheBox)
{
    ScriptedPrompter prompter;
    // Starts as true, so that false at the end proves ApplicaSkin was called with the cleared box.
    bool lApplicata = true;
    servizi.ApplicaSkin = [&](bool on) { lApplicata = on; };
    config.lUseSkin = true;
    TImpostazioniForm form(config, servizi);
    // FIGURA was never given a value, so there is no picture to delete and nothing to confirm.
    form.EliminaLogo();
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
    form.cxCheckBoxUSESKIN->setChecked(false);
    form.close();
    EXPECT_FALSE(lApplicata);
    EXPECT_FALSE(config.lUseSkin);
    EXPECT_FALSE(valore("OPZIONI.CDS", "USESKIN").toBool());
}

TEST_F(Impostazioni, EscOnAFullDiskSaysSoAndKeepsTheDialogWithWhatWasTyped)
{
    ScriptedPrompter prompter;
    TImpostazioniForm form(config, servizi);
    form.show();
    QLineEdit *ragione = form.findChild<QLineEdit *>(QStringLiteral("cxDBTextEditRAGIONESOCIALE"));
    ASSERT_TRUE(ragione);
    ragione->selectAll();
    QTest::keyClicks(ragione, QStringLiteral("Studio Bianchi"));
    {
        // The full disk lasts for this block only, so the second Esc finds room again.
        const SimulatedFullDisk pieno(8);
        QTest::keyClick(&form, Qt::Key_Escape);
    }
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().first().contains(QStringLiteral("spazio su disco esaurito")));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(ragione->text(), QStringLiteral("Studio Bianchi"));
    // The failed save must leave the old file readable with its old text, while the dialog still
    // shows the new one.
    EXPECT_EQ(valore("INTESTAZIONE.CDS", "RAGIONESOCIALE").toString(), QStringLiteral("Studio Rossi"));
    // The disk has room again: the same key saves and closes.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(valore("INTESTAZIONE.CDS", "RAGIONESOCIALE").toString(), QStringLiteral("Studio Bianchi"));
    // Still the one message from the first attempt: the second Esc had nothing to report.
    EXPECT_EQ(prompter.messages().size(), 1);
}

// With the municipalities list, as the program opens it: closing and destroying the dialog leaves the program
// running (the list was destroyed inside its combo and crashed the next command).
TEST_F(Impostazioni, TheDialogWithTheMunicipalitiesListClosesAndGoesCleanly)
{
    // The test owns the list and passes only a pointer, so the list is declared before the dialog
    // and outlives it.
    ClientDataSet comuni;
    comuni.addField(QStringLiteral("COMUNE"), ftWideString, 60);
    comuni.addField(QStringLiteral("PROVINCIA"), ftWideString, 2);
    comuni.createDataSet();
    comuni.append();
    comuni.fieldByName(QStringLiteral("COMUNE")).setAsString(QStringLiteral("BOLOGNA"));
    comuni.fieldByName(QStringLiteral("PROVINCIA")).setAsString(QStringLiteral("BO"));
    comuni.post();
    servizi.comuni = &comuni;
    // Replaces the fixture's table with one that has LSEDELEG and PSEDELEG as well; PSEDELEG stays
    // unset.
    tabella("INTESTAZIONE.CDS",
        {{"RAGIONESOCIALE", ftWideString, 100}, {"LSEDELEG", ftWideString, 60}, {"PSEDELEG", ftWideString, 2}},
        {{"RAGIONESOCIALE", QStringLiteral("Studio Rossi")}, {"LSEDELEG", QStringLiteral("BOLOGNA")}});
    {
        auto form = std::make_unique<TImpostazioniForm>(config, servizi);
        form->show();
        auto *sede = form->findChild<QComboBox *>(QStringLiteral("cxDBTextEditLSEDELEG"));
        ASSERT_NE(sede, nullptr);
        EXPECT_EQ(sede->count(), 1);
        form->cxButtonCHIUDIClick();
    }
    // The form was destroyed at the end of the block. Reading the list now shows that it did not
    // go with the dialog.
    EXPECT_EQ(comuni.recordCount(), 1);
}

} // namespace
