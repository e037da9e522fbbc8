/*
 * Tests the start-up of the main window, from reading the folder settings to loading the lookup
 * tables, along with the periodic update check, the component texts and the creation of the
 * temporary folder. The window tests first fill the fixture's registry files and folders, then
 * build a TMainForm, which reads its configuration and reports bad settings while it is being
 * constructed. The first show does the second half: the update callback, then the tables, then the
 * timer for a command-line name. So settings must be written before the form exists, while the
 * callback and the parameters are set between construction and show. Messages end up in the
 * fixture's prompter, where the tests count and compare them.
 */
#include "ambienteavvio.h"
#include "common/configurazione.h"
#include "common/messaggi.h"
#include "common/stileinterfaccia.h"
#include "platform/core/clock.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "platform/registry/registry.h"
#include "platform/ui/skin.h"
#include "shell/avvio.h"
#include "shell/testicomponenti.h"
#include "shell/tmainform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using shelltest::AmbienteAvvio;

// Keeps the order in which the messages were recorded, so a comparison with a whole list checks
// the texts, their number and their sequence at once.
QStringList testiDiTipo(const ScriptedPrompter &prompter, MessageKind tipo)
{
    QStringList testi;
    for (const MessageRequest &r : prompter.messages()) {
        if (r.kind == tipo)
            testi << r.text;
    }
    return testi;
}

// Start-up of the main window

using Avvio = AmbienteAvvio;

// No folders are written here, so neither settings file has the product key. The error comes from
// the constructor, before any show.
TEST_F(Avvio, MissingProductKeyShowsTheErrorAndEndsAtTheFirstShow)
{
    TMainForm form;
    EXPECT_EQ(testiDiTipo(prompter, MessageKind::Error), QStringList {ApplicaPuntoFinale(cTestoChiaviMancanti)});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_TRUE(form.configurazione().cBinPath.isEmpty());
    EXPECT_TRUE(form.configurazione().cSystemPath.isEmpty());
    form.show();
    EXPECT_TRUE(form.terminato());
    EXPECT_FALSE(form.tabelleRicerca().ClientDataSetCOMUNI.isActive());
    // Still the one message from construction: the show that ends the program must not add a
    // second.
    EXPECT_EQ(prompter.messages().size(), 1);
}

TEST_F(Avvio, UserSettingsServeWhenTheMachineFileLacksTheKey)
{
    // Only the user's file gets the folders, so every path found below must have come from the
    // fallback.
    scriviCartelle(RegistryRoot::CurrentUser);
    TMainForm form;
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(form.configurazione().cBinPath, cartella(QStringLiteral("bin")));
    EXPECT_EQ(form.configurazione().cSystemPath, cartella(QStringLiteral("Sistema")));
    EXPECT_EQ(form.configurazione().cCommonPath, cartella(QStringLiteral("Comune")));
}

TEST_F(Avvio, MachineSettingsComeFirst)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    Registry utente(RegistryRoot::CurrentUser);
    utente.openKey(cChiaveProdotto, true);
    // The two files disagree on this one value, so the path the form ends up with tells which file
    // was read first.
    utente.writeString(QStringLiteral("SystemPath"), cartella(QStringLiteral("altro")));
    TMainForm form;
    EXPECT_EQ(form.configurazione().cSystemPath, cartella(QStringLiteral("Sistema")));
}

// A user's folders are his: the data and temporary folders come from his own settings first, and a
// machine-wide folder in another user's home is never read.
TEST_F(Avvio, TheUsersOwnFoldersComeFromHisSettings)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    const QString altro = cartella(QStringLiteral("casa di un altro"));
    {
        Registry macchina(RegistryRoot::LocalMachine);
        macchina.openKey(cChiaveProdotto, true);
        // This folder lies below the path passed to LeggiCartelle as another user's home, which is
        // what makes the machine-wide value unacceptable in the first reading.
        macchina.writeString(QStringLiteral("TestiPath"), altro + QStringLiteral("/Testi"));
    }
    Registry utente(RegistryRoot::CurrentUser);
    utente.openKey(cChiaveProdotto, true);
    utente.writeString(QStringLiteral("DataPath"), cartella(QStringLiteral("miei documenti")));
    utente.writeString(QStringLiteral("TempPath"), cartella(QStringLiteral("mia temp")));
    utente.writeString(QStringLiteral("TestiPath"), cartella(QStringLiteral("miei testi")));
    Configurazione c;
    // The second argument lists the homes of other users. TestiPath is set in both files: the
    // machine's value is under altro and is passed over, so the user's own "miei testi" is taken.
    ASSERT_TRUE(LeggiCartelle(c, {altro}));
    EXPECT_EQ(c.cDataPath, cartella(QStringLiteral("miei documenti")));
    EXPECT_EQ(c.cTempPath, cartella(QStringLiteral("mia temp")));
    EXPECT_EQ(c.cTestiPath, cartella(QStringLiteral("miei testi"))) << "the other user's folder is skipped";
    EXPECT_EQ(c.cSystemPath, cartella(QStringLiteral("Sistema"))) << "the machine-wide one, outside any home";
    Configurazione senzaAltri;
    // Same settings, but no foreign home is listed, so the machine's TestiPath wins although the
    // user has one too. For this setting the machine comes first and the home check is the only
    // thing that turns it down, unlike DataPath and TempPath, where the user's value is preferred
    // from the start.
    ASSERT_TRUE(LeggiCartelle(senzaAltri, {}));
    EXPECT_EQ(senzaAltri.cTestiPath, altro + QStringLiteral("/Testi"));
}

// The components' own texts are Italian: the file dialog's dates give Italian months and days.
TEST_F(Avvio, TheComponentsGiveItalianMonthsAndDays)
{
    // The checks use a default-constructed QLocale, so they see the application-wide default
    // locale that this call has to change.
    TraduciComponenti();
    EXPECT_EQ(QLocale().monthName(3), QStringLiteral("marzo"));
    EXPECT_EQ(QLocale().dayName(1), QStringLiteral("lunedì"));
    // 28 December 2026 is a Monday, so the long format exercises both a day name and a month name.
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 28), QLocale::LongFormat), QStringLiteral("lunedì 28 dicembre 2026"));
}

TEST_F(Avvio, ReadOnlyMachineFileIsStillRead)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    const QString file = Registry::filePath(RegistryRoot::LocalMachine);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // The folder loses its write permission as well, since with it a new file could still be put
    // in place of the read-only one. The execute bit stays, because without it the file could not
    // be reached at all.
    QFile::setPermissions(QFileInfo(file).absolutePath(), QFile::ReadOwner | QFile::ExeOwner);
    {
        // The block destroys the form while the permissions are still restricted, so its whole
        // life is spent with a file it cannot write.
        TMainForm form;
        if (geteuid() != 0) { // permissions do not bind the superuser
            EXPECT_FALSE(form.configurazione().lAmministratore);
        }
        EXPECT_EQ(form.configurazione().cTestiPath, cartella(QStringLiteral("Testi")));
        EXPECT_EQ(form.configurazione().cDataPath, cartella(QStringLiteral("Documenti")));
        EXPECT_TRUE(prompter.messages().isEmpty());
    }
    // Write permission has to come back before the test ends, otherwise the files in this folder
    // could not be deleted by an ordinary user. The checks above are all EXPECT, which do not
    // return early, so these lines are reached even when one fails.
    QFile::setPermissions(QFileInfo(file).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(Avvio, RecentListSkipsEmptyPiecesAndKeepsTheOrder)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    Registry utente(RegistryRoot::CurrentUser);
    utente.openKey(cChiaveMRU, true);
    // Entries are separated by CR LF. The doubled separator makes an empty piece in the middle, so
    // three pieces must give two entries, and b before a shows that the list is not sorted.
    utente.writeString(QStringLiteral("MAIN"), QStringLiteral("/doc/b.RI3\r\n\r\n/doc/a.RI3"));
    TMainForm form;
    EXPECT_EQ(form.elencoRecenti(), (QStringList {QStringLiteral("/doc/b.RI3"), QStringLiteral("/doc/a.RI3")}));
    QStringList voci;
    for (QAction *a : form.siFILE->actions()) {
        // Recent entries carry their path in the action's data. Other entries of the menu have
        // none there and are left out of the comparison.
        if (!a->data().toString().isEmpty())
            voci << a->data().toString();
    }
    EXPECT_EQ(voci, form.elencoRecenti());
}

TEST_F(Avvio, NewUserKeyGetsAnEmptyRecentList)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    TMainForm form;
    EXPECT_TRUE(form.elencoRecenti().isEmpty());
    // Opened read-only and without asking for the key to be created, so the key and its MAIN value
    // can only be there because the form wrote them.
    Registry utente(RegistryRoot::CurrentUser, Registry::Access::ReadOnly);
    ASSERT_TRUE(utente.openKey(cChiaveMRU, false));
    EXPECT_TRUE(utente.valueExists(QStringLiteral("MAIN")));
}

TEST_F(Avvio, EqualSeparatorsWarnOnce)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    copiaTabelleSistema();
    // Must be a named object that outlives the show: the settings it puts in place last only as
    // long as its scope.
    ScopedFormatSettings formato(u',', u',');
    TMainForm form;
    form.show();
    // Comparing with a one-element list proves that construction and show together give the
    // warning once, not once each.
    EXPECT_EQ(testiDiTipo(prompter, MessageKind::Information), QStringList {ApplicaPuntoFinale(cTestoSeparatori)});
}

TEST_F(Avvio, TemporaryFolderIsCreatedForItsOwnerOnly)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    TMainForm form;
    const QFileInfo temp(cartella(QStringLiteral("temp/valtor")));
    ASSERT_TRUE(temp.isDir());
    const QFile::Permissions proprietario = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions altri = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // The permissions are masked before comparing because Qt also reports flags for the current
    // user, which would upset a plain equality.
    EXPECT_EQ(temp.permissions() & proprietario, proprietario);
    EXPECT_EQ(temp.permissions() & altri, QFile::Permissions());
}

TEST_F(Avvio, RelativeFolderIsRefusedNamingItsSetting)
{
    scriviCartelle(RegistryRoot::LocalMachine, QStringLiteral("temp"));
    // With bin as the working directory, a relative "temp" that was accepted would resolve to
    // bin/temp. The last check of this test looks for exactly that folder.
    QDir::setCurrent(cartella(QStringLiteral("bin")));
    TMainForm form;
    const QStringList errori = testiDiTipo(prompter, MessageKind::Error);
    ASSERT_EQ(errori.size(), 1);
    EXPECT_TRUE(errori.first().contains(QStringLiteral("TempPath"))) << errori.first().toStdString();
    // A refused setting is left empty in the configuration instead of keeping the relative path.
    EXPECT_TRUE(form.configurazione().cTempPath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cartella(QStringLiteral("bin/temp"))));
}

TEST_F(Avvio, MissingSystemFolderIsNamed)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    // The setting stays in the registry and only the folder goes, so the message has to give both
    // the name of the setting and the path it points to.
    QDir(cartella(QStringLiteral("Sistema"))).removeRecursively();
    TMainForm form;
    const QStringList errori = testiDiTipo(prompter, MessageKind::Error);
    ASSERT_EQ(errori.size(), 1);
    EXPECT_TRUE(errori.first().contains(QStringLiteral("SystemPath")));
    EXPECT_TRUE(errori.first().contains(cartella(QStringLiteral("Sistema"))));
}

TEST_F(Avvio, FirstShowUpgradesThenLoadsTheLookupTables)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    copiaTabelleSistema();
    TMainForm form;
    // Starts as true so that a callback that is never called fails the EXPECT_FALSE below. Only a
    // call made while the municipalities table is still closed sets it to false.
    bool caricateGiaPrima = true;
    QString sistemaAggiornato;
    // The lambda holds references to the form and to the locals above, and it runs inside show(),
    // while all of them are alive.
    form.setAggiornamentiAvvio([&](const Configurazione &c) {
        sistemaAggiornato = c.cSystemPath;
        caricateGiaPrima = form.tabelleRicerca().ClientDataSetCOMUNI.isActive();
    });
    form.show();
    // An ASSERT, because after a terminated start-up the tables below would not be open and the
    // remaining checks would mean nothing.
    ASSERT_FALSE(form.terminato());
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(sistemaAggiornato, cartella(QStringLiteral("Sistema")));
    EXPECT_FALSE(caricateGiaPrima);
    EXPECT_EQ(QDir::currentPath(), cartella(QStringLiteral("bin")));
    EXPECT_EQ(FormatSettings::current().shortDateFormat, QStringLiteral("dd/MM/yyyy"));

    TabelleRicerca &t = form.tabelleRicerca();
    EXPECT_GT(t.ClientDataSetCOMUNI.recordCount(), 7000);
    EXPECT_EQ(t.ClientDataSetCOMUNI.indexFieldNames(), QStringLiteral("COMUNE"));
    // Equal counts show that the lookup copy is filled in full; the cursor check further down
    // shows that it is not the same cursor.
    EXPECT_EQ(t.ClientDataSetCOMUNIFORLOOKUP.recordCount(), t.ClientDataSetCOMUNI.recordCount());
    EXPECT_EQ(t.ClientDataSetUFFICI.indexFieldNames(), QStringLiteral("CITTA"));
    EXPECT_GT(t.ClientDataSetUFFICI.recordCount(), 0);
    EXPECT_EQ(t.ClientDataSetQUALITATERRENI.indexFieldNames(), QStringLiteral("DESCRIZIONE;IDUNICO"));
    EXPECT_EQ(t.ClientDataSetVALORICARATTERISTICHESYS.indexName(), QStringLiteral("TIPO;VALORE;IDUNICO"));
    // The two copies of the municipalities move independently.
    t.ClientDataSetCOMUNI.last();
    t.ClientDataSetCOMUNIFORLOOKUP.first();
    EXPECT_NE(t.ClientDataSetCOMUNI.recNo(), t.ClientDataSetCOMUNIFORLOOKUP.recNo());

    EXPECT_EQ(qobject_cast<QLabel *>(form.pannelloStato(1))->text(), QStringLiteral("v. 3.02"));
    // The tree list takes its background from the current skin, while the unfocusable grid on the
    // next check has a fixed colour.
    EXPECT_EQ(
        form.cxStyleRepositoryMAIN.cxStyleTREELIST.sfondo, ColoreSkin(Skin::name(), QStringLiteral("ContentColor")));
    EXPECT_EQ(form.cxStyleRepositoryMAIN.cxStyleUNFOCUSABLEGRID.sfondo, QColor(240, 202, 166));
    // No command-line parameter was set, so nothing is waiting to be opened and the timer stays
    // off.
    EXPECT_FALSE(form.TimerOpen()->isActive());
}

TEST_F(Avvio, CommandLineNameThatIsNoFileIsReported)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    copiaTabelleSistema();
    TMainForm form;
    // Has to come before show(), which is where the timer for the file name is started.
    form.setParametri({QStringLiteral("/nessuna/pratica.RI3")});
    form.show();
    EXPECT_TRUE(form.TimerOpen()->isActive());
    EXPECT_EQ(form.TimerOpen()->interval(), 100);
    // Calls the handler directly instead of waiting 100 ms in an event loop. The handler also
    // stops the timer, so the name is tried once.
    form.TimerOpenTimer();
    EXPECT_FALSE(form.TimerOpen()->isActive());
    EXPECT_EQ(testiDiTipo(prompter, MessageKind::Information),
        QStringList {QStringLiteral("/nessuna/pratica.RI3\r\nParametro non valido.")});
}

TEST_F(Avvio, HelpCommandSaysThereIsNoHelpFile)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    TMainForm form;
    form.btnManuale->trigger();
    // Stops here if there is no message, since first() must not be called on an empty list.
    ASSERT_EQ(testiDiTipo(prompter, MessageKind::Information).size(), 1);
    EXPECT_TRUE(testiDiTipo(prompter, MessageKind::Information).first().contains(QStringLiteral("guida")));
}

TEST_F(Avvio, SkinOptionOfTheSystemFolder)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    EXPECT_TRUE(LeggiUsaSkin(cartella(QStringLiteral("Sistema")))) << "a missing options table means the skin is on";
    ClientDataSet opzioni;
    opzioni.addField(QStringLiteral("USESKIN"), ftBoolean);
    opzioni.createDataSet();
    opzioni.append();
    opzioni.fieldByName(QStringLiteral("USESKIN")).setAsBoolean(false);
    opzioni.post();
    // Found whatever the case of its name.
    opzioni.saveToFile(QDir(cartella(QStringLiteral("Sistema"))).filePath(QStringLiteral("opzioni.cds")));
    EXPECT_FALSE(LeggiUsaSkin(cartella(QStringLiteral("Sistema"))));
    {
        // The form reads the option as it is built, and the block destroys it before the style is
        // switched by hand below.
        TMainForm form;
        EXPECT_FALSE(form.configurazione().lUseSkin);
        EXPECT_FALSE(Skin::isApplied());
        // With the skin off there is no colour to give, and the answer is an invalid QColor that
        // callers can test with isValid().
        EXPECT_FALSE(ColoreSkin(Skin::name(), QStringLiteral("ContentColor")).isValid());
    }
    ApplicaStileInterfaccia(true);
    EXPECT_TRUE(Skin::isApplied());
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    EXPECT_TRUE(ColoreSkin(Skin::name(), QStringLiteral("ContentColor")).isValid());
    // A skin name that is not known gives an invalid colour even while a skin is applied.
    EXPECT_FALSE(ColoreSkin(QStringLiteral("Altro"), QStringLiteral("ContentColor")).isValid());
    // The style sheet belongs to the whole application, so switching it off also keeps it from
    // reaching the tests that follow.
    ApplicaStileInterfaccia(false);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(Avvio, DamagedOptionsTableIsReportedAndTheSkinStaysOn)
{
    scriviCartelle(RegistryRoot::LocalMachine);
    // The file exists but is no table. That differs from a missing one, which is silent: the skin
    // stays on in both cases, but here one error is shown.
    radice.write(QStringLiteral("Sistema/OPZIONI.CDS"), "non una tabella");
    TMainForm form;
    EXPECT_TRUE(form.configurazione().lUseSkin);
    EXPECT_EQ(testiDiTipo(prompter, MessageKind::Error).size(), 1);
}

// The periodic update check

struct CasoScadenza {
    // Used as the suffix of the test's name, so it must be unique within the suite and made of
    // letters and digits.
    const char *name;
    int frequenza;
    int giorniTrascorsi; // -1: never checked
    bool dovuto;
};
VALTOR_PRINT_CASE_NAME(CasoScadenza)

class ScadenzaAggiornamenti : public ::testing::TestWithParam<CasoScadenza> { };

// A negative day count becomes a null QDate, the form in which "never checked" reaches the
// function. Otherwise the last check is counted back from today: 7 days before 10 March 2026 is 3
// March.
TEST_P(ScadenzaAggiornamenti, DueAfterTheFrequencyInDays)
{
    const QDate oggi(2026, 3, 10);
    const QDate ultimo = GetParam().giorniTrascorsi < 0 ? QDate() : oggi.addDays(-GetParam().giorniTrascorsi);
    EXPECT_EQ(ControlloAggiornamentiDovuto(GetParam().frequenza, ultimo, oggi), GetParam().dovuto);
}

// The limit is inclusive: with a frequency of 7, seven days are due and six are not. Frequency 0
// switches the check off even after 400 days, and a missing last date is not due whatever the
// frequency.
INSTANTIATE_TEST_SUITE_P(Casi, ScadenzaAggiornamenti,
    ::testing::Values(CasoScadenza {"NeverWithFrequencyZero", 0, 400, false},
        CasoScadenza {"SevenDaysOfSevenIsDue", 7, 7, true}, CasoScadenza {"SixDaysOfSevenIsNot", 6 + 1, 6, false},
        CasoScadenza {"LongOverdue", 30, 90, true}, CasoScadenza {"NeverCheckedIsNotDue", 30, -1, false}),
    [](const auto &info) { return std::string(info.param.name); });

struct CasoPrimoAvvio {
    const char *name;
    // An empty QVariant stands for a null field, which for the frequency is not the same as a
    // stored 0.
    QVariant ultimo;
    QVariant frequenza;
    // The expected return value of PreparaAutoUpdate, true when it changed the record.
    bool cambiato;
    int frequenzaAttesa;
};
VALTOR_PRINT_CASE_NAME(CasoPrimoAvvio)

class PrimoAvvio : public ::testing::TestWithParam<CasoPrimoAvvio> { };

TEST_P(PrimoAvvio, FirstStartSetsTodayAndKeepsAChosenFrequency)
{
    ClientDataSet autoUpdate;
    autoUpdate.addField(QStringLiteral("LASTUPDATE"), ftDate);
    autoUpdate.addField(QStringLiteral("FREQUENZA"), ftInteger);
    autoUpdate.createDataSet();
    autoUpdate.append();
    autoUpdate.fieldByName(QStringLiteral("LASTUPDATE")).setValue(GetParam().ultimo);
    autoUpdate.fieldByName(QStringLiteral("FREQUENZA")).setValue(GetParam().frequenza);
    autoUpdate.post();
    const QDate oggi(2026, 3, 10);
    EXPECT_EQ(PreparaAutoUpdate(autoUpdate, oggi), GetParam().cambiato);
    // A changed record must carry today's date; an unchanged one must still have the date it
    // started with.
    const QDate atteso = GetParam().cambiato ? oggi : GetParam().ultimo.toDate();
    EXPECT_EQ(autoUpdate.fieldByName(QStringLiteral("LASTUPDATE")).asDate(), atteso);
    EXPECT_EQ(autoUpdate.fieldByName(QStringLiteral("FREQUENZA")).asInteger(), GetParam().frequenzaAttesa);
}

// Only a null frequency is replaced by 30; a stored 0 or 7 is kept while the date is set. 30
// December 1899 is day zero of the date type, so it counts as no date. With a real last date
// nothing is touched, and the null frequency stays null, which asInteger reads as 0.
INSTANTIATE_TEST_SUITE_P(Casi, PrimoAvvio,
    ::testing::Values(CasoPrimoAvvio {"FreshFileGetsThirtyDays", QVariant(), QVariant(), true, 30},
        CasoPrimoAvvio {"ShippedNeverIsKept", QVariant(), QVariant(0), true, 0},
        CasoPrimoAvvio {"ChosenFrequencyIsKept", QVariant(), QVariant(7), true, 7},
        CasoPrimoAvvio {"ZeroDayCountsAsNever", QVariant(QDate(1899, 12, 30)), QVariant(), true, 30},
        CasoPrimoAvvio {"CheckedBeforeIsLeftAlone", QVariant(QDate(2026, 1, 5)), QVariant(), false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Avvio, FirstStartWritesTheScheduleAndRunsNoCheck)
{
    copiaTabelleSistema();
    FixedClock orologio(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // The clock is installed as a bare pointer to a local object, so it must be reset to nullptr
    // before this test returns. An ASSERT added in between could return early and leave the
    // pointer dangling.
    Clock::setCurrent(&orologio);
    int controlli = 0;
    // Stands in for the real check and only counts its runs.
    const auto avvia = [&] {
        ++controlli;
        return QString();
    };
    const QString sistema = cartella(QStringLiteral("Sistema"));
    // The first call finds no date of an earlier check, so it writes today and the default of 30
    // days, and the counter stays at 0.
    ControlloPeriodicoAggiornamenti(sistema, orologio.today(), avvia);
    ClientDataSet letto;
    letto.loadFromFile(QDir(sistema).filePath(QStringLiteral("AUTOUPDATE.CDS")));
    EXPECT_EQ(letto.fieldByName(QStringLiteral("LASTUPDATE")).asDate(), QDate(2026, 3, 10));
    EXPECT_EQ(letto.fieldByName(QStringLiteral("FREQUENZA")).asInteger(), 30);
    EXPECT_EQ(controlli, 0);

    // Thirty days later the check runs and records the day.
    const QDate dopo = QDate(2026, 4, 9);
    ControlloPeriodicoAggiornamenti(sistema, dopo, avvia);
    EXPECT_EQ(controlli, 1);
    // The table in memory is a copy from the earlier load, so the file has to be read again to see
    // the new date.
    letto.loadFromFile(QDir(sistema).filePath(QStringLiteral("AUTOUPDATE.CDS")));
    EXPECT_EQ(letto.fieldByName(QStringLiteral("LASTUPDATE")).asDate(), dopo);
    Clock::setCurrent(nullptr);
}

// The component texts

TEST(TestiComponenti, CoreTextsWinOverQtsOwnItalian)
{
    // The program's own texts are set first and Qt's Italian is loaded after them, yet the checks
    // below must still find the program's own.
    ImpostaTestiComponenti();
    const bool traduzioniQt = TraduciComponenti();
    // The source text is the lookup key and must match exactly, ampersand included, while the
    // Italian shown has none.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("Annulla"));
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "Cu&t"), QStringLiteral("Taglia"));
    EXPECT_EQ(QCoreApplication::translate(cContestoComponenti, "<No data to display>"),
        QStringLiteral("Nessun record inserito. Premere il pulsante Appendi [+]."));
    EXPECT_EQ(TestoComponente(QStringLiteral("Select &All")), QStringLiteral("Seleziona tutto"));
    // A text without a translation comes back unchanged, so callers can pass any string.
    EXPECT_EQ(TestoComponente(QStringLiteral("Nothing")), QStringLiteral("Nothing"));
    // Placed after the program's own texts, so those are checked even on a system without Qt's
    // Italian files. The two checks that follow depend on them.
    ASSERT_TRUE(traduzioniQt) << "the Italian Qt translations (qt6-translations-l10n) are missing";
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Stampa"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annulla"));
}

} // namespace

namespace {

// A temporary folder others can write into is refused: scratch folders of fixed names go into it.
TEST(CartellaTemporanea, OnlyAFolderOfTheUsersOwnIsTaken)
{
    TempFolder t;
    const QString cPropria = t.filePath(QStringLiteral("propria"));
    CreaCartellaTemporanea(cPropria);
    EXPECT_TRUE(QFileInfo(cPropria).isDir());
    // A second call on the same folder must be accepted, as happens at each start after the first.
    EXPECT_NO_THROW(CreaCartellaTemporanea(cPropria));
    const QString cComune = t.filePath(QStringLiteral("comune"));
    QDir().mkpath(cComune);
    // Set explicitly after creation because the umask would normally take away the write
    // permission for others that this case needs.
    QFile::setPermissions(cComune,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther);
    // A try block instead of EXPECT_THROW so that the message can be checked too: the refusal must
    // be the one about the folder not being private, not some other failure.
    try {
        CreaCartellaTemporanea(cComune);
        FAIL() << "a folder others write into was taken";
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("non è riservata"))) << e.what();
    }
}

} // namespace
