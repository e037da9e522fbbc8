/*
 * Drives the main window's document commands the way a user would and checks the files, working
 * folders, captions, lists and messages that result. The first fixture builds the folder tree and
 * the main window; tests trigger actions after queuing dialog answers in the prompter, since the
 * dialogs run inside the trigger. The recent list is read from the registry when a main window is
 * made, so tests that prepare it destroy the window, write the value and build a new one. A
 * derived fixture replaces the handlers of a document window by a recorder, which shows what each
 * menu item or button sends. The last tests check that shortcuts work, and do not collide,
 * wherever the keyboard focus is.
 */
#include "ambienteavvio.h"
#include "document/modelloalbero.h"
#include "document/tpraticaform.h"
#include "imports/importazioni.h"
#include "platform/registry/registry.h"
#include "platform/spreadsheet/workbookeditor.h"
#include "shell/avvio.h"
#include "shell/timpostazioniform.h"
#include "shell/tmainform.h"
#include "store/cartellelavoro.h"
#include "store/creatabelle.h"
#include "store/routfile.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using shelltest::AmbienteAvvio;

// A main window on folders of a temporary tree, with the shipped system tables, shown offscreen.
class ComandiDocumento : public AmbienteAvvio {
protected:
    // crea() runs last, so the window finds the folders and system tables ready. It sets no wizard
    // callback; a test that wants one installs it itself.
    void SetUp() override
    {
        AmbienteAvvio::SetUp();
        scriviCartelle(RegistryRoot::LocalMachine);
        copiaCartella(QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema"), cartella(QStringLiteral("Sistema")));
        crea();
    }
    void TearDown() override
    {
        form.reset();
        AmbienteAvvio::TearDown();
    }

    void crea()
    {
        form = std::make_unique<TMainForm>();
        form->show();
    }
    // Delivers the deferred deletions as well, so nothing of the old window is left when a test
    // builds the next one.
    void distruggi()
    {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString documenti(const QString &nome) const { return QDir(cartella(QStringLiteral("Documenti"))).filePath(nome); }
    // Parent of the working folders. Tests count what is below it to see whether an opening, a
    // refusal or a close left a folder behind.
    QString temp() const { return cartella(QStringLiteral("temp/valtor")); }
    // The documents' working folders, numbered (the running program's own folder is not one).
    QStringList cartelleLavoro() const
    {
        // Keeps names made of digits alone: "12" counts as a document's folder, a name holding any
        // other character does not.
        return QDir(temp())
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(QStringLiteral("^[0-9]+$")));
    }

    // A document file made as a new document is made, packed under the name given.
    QString creaDocumento(const QString &nome)
    {
        // The working folder used to build the file is deleted again, so cartelleLavoro()
        // afterwards counts the folders of open windows and nothing left over from here.
        const QString file = documenti(nome);
        const QString lavoro = CreaCartellaLavoro(temp());
        CreaTabelleDocumento(lavoro, 1, form->configurazione());
        EXPECT_TRUE(SalvaDocumento(lavoro, file).isEmpty());
        EliminaCartellaLavoro(lavoro, temp());
        return file;
    }

    // Returns the active window after the attempt, which after a failed opening can be a document
    // opened earlier. Tests of failures check the number of windows or the messages instead.
    TPraticaForm *apriDaDialogo(const QString &file)
    {
        prompter.answerText(file);
        form->btnApri->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form->finestraAttiva();
    }

    // Gives the widget the keyboard focus in the active main window; false where the platform gives none.
    bool fuoco(QWidget *w)
    {
        // A widget gets the keyboard focus only in the active window, so that is set first; the
        // events then carry the change through. Callers skip their test when this returns false.
        QApplication::setActiveWindow(form.get());
        w->setFocus();
        QCoreApplication::processEvents();
        return w->hasFocus();
    }

    // Clears the modified mark so that the close asks nothing; the window must not be used
    // afterwards, as its deletion is delivered here. Closing gives no result, so callers check the
    // window count if it matters.
    void chiudi(TPraticaForm *f)
    {
        f->documento().lPraticaModificata = false;
        form->sottofinestra(f)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList testiElencoFinestre() const
    {
        QStringList testi;
        for (QAction *a : form->vociFinestre())
            testi << a->text();
        return testi;
    }

    static QString valoreMRU()
    {
        Registry utente(RegistryRoot::CurrentUser);
        utente.openKey(cChiaveMRU, false);
        return utente.readString(QStringLiteral("MAIN"));
    }
    // The whole list is one string value, paths joined by CR LF with the most recent first. It has
    // to be written between distruggi() and crea(), because a running main window keeps its own
    // copy and writes it back at the close.
    static void scriviMRU(const QStringList &elenco)
    {
        Registry utente(RegistryRoot::CurrentUser);
        utente.openKey(cChiaveMRU, true);
        utente.writeString(QStringLiteral("MAIN"), elenco.join(QStringLiteral("\r\n")));
    }

    std::unique_ptr<TMainForm> form;
};

// The first window has no number and the next ones get the count of windows already open: the
// third is made with two open and becomes "Nuovo documento (2)".
TEST_F(ComandiDocumento, NewDocumentsAreNumberedByTheWindowsOpen)
{
    form->btnNuovo->trigger();
    form->btnNuovo->trigger();
    form->btnNuovo->trigger();

    ASSERT_EQ(form->nMdiChilds, 3);
    TPraticaForm *terza = form->finestraAttiva();
    ASSERT_NE(terza, nullptr);
    EXPECT_EQ(terza->documento().cNomeFilePraticaQV, documenti(QStringLiteral("Nuovo documento (2).RI3")));
    EXPECT_TRUE(terza->documento().lMaiSalvato);
    EXPECT_EQ(testiElencoFinestre(),
        (QStringList {QStringLiteral("Nuovo documento"), QStringLiteral("Nuovo documento (1)"),
            QStringLiteral("Nuovo documento (2)")}));
    EXPECT_EQ(terza->windowTitle(), QStringLiteral("Nuovo documento (2)"));
    // A document that was never saved has no file to reopen, so it stays out of the recent list.
    EXPECT_TRUE(form->elencoRecenti().isEmpty());
    EXPECT_EQ(cartelleLavoro().size(), 3);
    // The panel is out of sight while lHideGroupBox stays false; opening an existing file, tested
    // further down, leaves that flag true.
    EXPECT_FALSE(form->cxGroupBoxNASCONDI->isVisible());
    EXPECT_FALSE(form->lHideGroupBox);
    EXPECT_TRUE(form->btnSalva->isEnabled());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// No item is silent: a command is offered only while something handles it.
TEST_F(ComandiDocumento, CommandsWithoutAHandlerAreNotOffered)
{
    EXPECT_FALSE(form->btnStampaRelazione->isEnabled()) << "no document";
    EXPECT_TRUE(form->btnTicketAssistenza->isEnabled()) << "a command of the main window needs no document";
    form->btnNuovo->trigger();
    TPraticaForm *f = form->finestraAttiva();
    ASSERT_NE(f, nullptr);
    // An empty handler withdraws action 18, the one btnStampaRelazione sends, and the button must
    // be disabled at once without any menu being opened. Installing a handler again must bring it
    // back.
    f->ImpostaGestore(18, {});
    EXPECT_FALSE(form->btnStampaRelazione->isEnabled());
    int nEseguiti = 0;
    f->ImpostaGestore(18, [&](AzionePratica &) { ++nEseguiti; });
    EXPECT_TRUE(form->btnStampaRelazione->isEnabled());
    form->btnStampaRelazione->trigger();
    EXPECT_EQ(nEseguiti, 1);
    // Action 12 belongs to a submenu, where the state shows on the menu's own action. New is
    // handled by the main window and stays available.
    f->ImpostaGestore(12, {});
    EXPECT_FALSE(form->dxBarSubItemSTAMPASCHEDEVALUTAZIONE->menuAction()->isEnabled());
    EXPECT_TRUE(form->btnNuovo->isEnabled());
}

// The name proposed for a new document may already exist on disk. MARCA.TXT is packed into such a
// file as a marker; if New unpacked the file, the marker would turn up in the new working folder.
TEST_F(ComandiDocumento, NewNeverReadsAnExistingFileOfTheProposedName)
{
    const QString lavoro = CreaCartellaLavoro(temp());
    // Opening the temporary for writing creates the empty file, and its destruction at the end of
    // the statement closes it before the folder is packed.
    QFile(QDir(lavoro).filePath(QStringLiteral("MARCA.TXT"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(SalvaDocumento(lavoro, documenti(QStringLiteral("Nuovo documento.RI3"))).isEmpty());
    EliminaCartellaLavoro(lavoro, temp());

    form->btnNuovo->trigger();

    TPraticaForm *f = form->finestraAttiva();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->documento().lMaiSalvato);
    EXPECT_FALSE(QFileInfo::exists(QDir(f->documento().cArchivioPath).filePath(QStringLiteral("MARCA.TXT"))));
}

TEST_F(ComandiDocumento, WizardCancelledDeletesTheFolderSilently)
{
    QString cartellaWizard;
    // Returning false stands for a cancelled wizard. The tables must already exist when the
    // callback runs, which the check for DATI.XML inside it confirms.
    form->setWizardPratica([&](const QString &cDir) {
        cartellaWizard = cDir;
        EXPECT_TRUE(QFileInfo::exists(QDir(cDir).filePath(QStringLiteral("DATI.XML"))));
        return false;
    });
    form->btnNuovo->trigger();

    // Shows that the callback was really called; without it, no window and no folder would also
    // fit a New that did nothing.
    EXPECT_FALSE(cartellaWizard.isEmpty());
    EXPECT_EQ(form->nMdiChilds, 0);
    EXPECT_TRUE(cartelleLavoro().isEmpty());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// One route by which a user opens a file. apri performs the whole opening, including any answer
// the dialog needs.
struct CasoApertura {
    const char *name;
    std::function<void(TMainForm &, ScriptedPrompter &, const QString &)> apri;
};
VALTOR_PRINT_CASE_NAME(CasoApertura)

class AperturaDocumento : public ComandiDocumento, public ::testing::WithParamInterface<CasoApertura> { };

// The file starts in second place in the recent list, so that its move to the front can be seen.
// The same checks hold for each route.
TEST_P(AperturaDocumento, OpensTheFileInItsOwnWindowAndPutsItFirstInTheRecentList)
{
    const QString file = creaDocumento(QStringLiteral("Rossi.RI3"));
    // No such file is made: the name is there to fill the list, which keeps it without the file
    // existing.
    const QString altro = documenti(QStringLiteral("Bianchi.RI3"));
    // The window is destroyed before the list is written and built again after it, since the list
    // is read when the window is made.
    distruggi();
    scriviMRU({altro, file});
    crea();
    ASSERT_EQ(form->elencoRecenti(), (QStringList {altro, file}));

    GetParam().apri(*form, prompter, file);

    ASSERT_EQ(form->nMdiChilds, 1);
    TPraticaForm *f = form->finestraAttiva();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Rossi"));
    EXPECT_EQ(f->documento().cNomeFilePraticaQV, file);
    EXPECT_FALSE(f->documento().lMaiSalvato);
    EXPECT_TRUE(QFileInfo::exists(QDir(f->documento().cArchivioPath).filePath(QStringLiteral("DATI.XML"))));
    EXPECT_EQ(form->elencoRecenti(), (QStringList {file, altro}));
    EXPECT_EQ(testiElencoFinestre(), QStringList {QStringLiteral("Rossi")});
    EXPECT_TRUE(form->lHideGroupBox);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Origini, AperturaDocumento,
    ::testing::Values(CasoApertura {"FromTheRecentList",
                          [](TMainForm &form, ScriptedPrompter &, const QString &file) {
                              // Items are matched by their data, which holds the full path, and
                              // not by the text they show.
                              for (QAction *voce : form.vociRecenti())
                                  if (voce->data().toString() == file)
                                      voce->trigger();
                          }},
        CasoApertura {"FromTheCommandLine",
            [](TMainForm &form, ScriptedPrompter &, const QString &file) {
                // The name is only stored by setParametri and opened by the timer's handler,
                // called directly here so that no waiting is needed. The stored name must be empty
                // afterwards, so a later tick has nothing to open.
                form.setParametri({file});
                form.TimerOpenTimer();
                EXPECT_TRUE(form.cFileNameParametro.isEmpty());
            }},
        CasoApertura {"FromTheDialog",
            [](TMainForm &form, ScriptedPrompter &prompter, const QString &file) {
                prompter.answerText(file);
                form.btnApri->trigger();
                EXPECT_EQ(prompter.dialogCaptions(), QStringList {QStringLiteral("Apri documento")});
            }}),
    [](const auto &info) { return std::string(info.param.name); });

// A documents folder changed in the settings is where the open and save dialogs start afterwards.
TEST_F(ComandiDocumento, TheOpenDialogStartsInTheDocumentsFolderTheSettingsWrote)
{
    form->configurazione().lAmministratore = true;
    const QString nuova = cartella(QStringLiteral("Perizie"));
    ASSERT_TRUE(QDir().mkpath(nuova));
    // Must be in place before the trigger, because the settings dialog is modal and the handler
    // plays the user inside it: it types the folder and closes with the form's own button.
    ScopedModalHandler impostazioni([&](QDialog &dialogo) {
        auto *f = qobject_cast<TImpostazioniForm *>(&dialogo);
        ASSERT_NE(f, nullptr);
        f->cxButtonEditPERCORSOPRATICHE->setText(nuova);
        f->cxButtonCHIUDIClick();
    });
    form->findChild<QAction *>(QStringLiteral("btnImpostazioni"))->trigger();
    // Both paths are cleaned so that a trailing slash or a different separator does not count as a
    // difference.
    ASSERT_EQ(QDir::cleanPath(form->configurazione().cDataPath), QDir::cleanPath(nuova))
        << prompter.messageTexts().join(u'|').toStdString();
    // No file name is queued, so the dialog ends as cancelled; what matters is the folder it was
    // given to start in.
    form->btnApri->trigger();
    ASSERT_FALSE(prompter.dialogFolders().isEmpty());
    EXPECT_EQ(QDir::cleanPath(prompter.dialogFolders().last()), QDir::cleanPath(nuova));
}

// With no answer queued the prompter's dialog counts as cancelled. No working folder may be made
// before a file has been chosen.
TEST_F(ComandiDocumento, CancelledOpenDialogDoesNothing)
{
    form->btnApri->trigger();
    EXPECT_EQ(form->nMdiChilds, 0);
    EXPECT_TRUE(cartelleLavoro().isEmpty());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ComandiDocumento, OpeningAFileAlreadyOpenActivatesItsWindow)
{
    const QString rossi = creaDocumento(QStringLiteral("Rossi.RI3"));
    const QString bianchi = creaDocumento(QStringLiteral("Bianchi.RI3"));
    TPraticaForm *prima = apriDaDialogo(rossi);
    apriDaDialogo(bianchi);
    ASSERT_EQ(form->nMdiChilds, 2);

    // The same file spelled through "..": it must be recognised as open, so the earlier window
    // comes back and no second working folder is unpacked. The recent list moves it to the front
    // in its first spelling.
    const QString altraGrafia = cartella(QStringLiteral("Documenti/../Documenti/Rossi.RI3"));
    EXPECT_EQ(apriDaDialogo(altraGrafia), prima);
    EXPECT_EQ(form->nMdiChilds, 2);
    EXPECT_EQ(cartelleLavoro().size(), 2);
    EXPECT_EQ(form->elencoRecenti().first(), rossi);
}

struct CasoApertureFallite {
    const char *name;
    QByteArray contenuto; // the document file; empty: an archive holding only datiXml as DATI.XML, if any
    QByteArray datiXml;
    const char *messaggio; // start of the text shown
    MessageKind tipo;
};
VALTOR_PRINT_CASE_NAME(CasoApertureFallite)

class AperturaFallita : public ComandiDocumento, public ::testing::WithParamInterface<CasoApertureFallite> { };

// The broken file is built according to the row: raw bytes written as they are, or a real archive
// without a usable DATI.XML. Any failure must show one message, leave no window and no folder, and
// drop the file from the recent list.
TEST_P(AperturaFallita, ShowsTheItalianErrorLeavesNoFolderAndLeavesTheRecentList)
{
    QString file = documenti(QStringLiteral("Rotto.RI3"));
    if (GetParam().contenuto.isEmpty()) {
        const QString lavoro = CreaCartellaLavoro(temp());
        // Gives the archive one member in every case, so the row without DATI.XML is still a
        // readable archive and fails for the missing table.
        QFile(QDir(lavoro).filePath(QStringLiteral("NOTE.TXT"))).open(QIODevice::WriteOnly);
        if (!GetParam().datiXml.isEmpty()) {
            // The complete set of tables is made first and DATI.XML is then overwritten; WriteOnly
            // truncates it, so nothing of the good table remains.
            CreaTabelleDocumento(lavoro, 1, form->configurazione());
            // Destroyed at the end of this block, which flushes and closes it before
            // SalvaDocumento packs the folder.
            QFile dati(QDir(lavoro).filePath(QStringLiteral("DATI.XML")));
            dati.open(QIODevice::WriteOnly);
            dati.write(GetParam().datiXml);
        }
        SalvaDocumento(lavoro, file);
        EliminaCartellaLavoro(lavoro, temp());
    } else {
        radice.write(QStringLiteral("Documenti/Rotto.RI3"), GetParam().contenuto);
    }
    const QString altro = documenti(QStringLiteral("Bianchi.RI3"));
    distruggi();
    // The list holds the file in capitals, so dropping it after the failure has to work without
    // regard to case. The second entry must stay.
    scriviMRU({file.toUpper(), altro});
    crea();

    apriDaDialogo(file);

    EXPECT_EQ(form->nMdiChilds, 0);
    EXPECT_TRUE(cartelleLavoro().isEmpty());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first().kind, GetParam().tipo);
    EXPECT_TRUE(prompter.messages().first().text.startsWith(QString::fromUtf8(GetParam().messaggio)))
        << prompter.messages().first().text.toStdString();
    EXPECT_EQ(form->elencoRecenti(), QStringList {altro});
    EXPECT_FALSE(form->btnSalva->isEnabled());
}

// The first row has the signature of a zip entry followed by plain text; the length 20 is those 4
// bytes plus 16 characters. A missing table is reported as information, while damaged content is
// an error. The last row's XML stops inside its METADATA element.
INSTANTIATE_TEST_SUITE_P(Documenti, AperturaFallita,
    ::testing::Values(CasoApertureFallite {"DamagedArchive", QByteArray("PK\x03\x04 non un archivio", 20), {},
                          "Impossibile leggere l'archivio", MessageKind::Error},
        CasoApertureFallite {
            "NoGeneralDataTable", {}, {}, "Impossibile aprire il documento ", MessageKind::Information},
        CasoApertureFallite {"DamagedGeneralDataTable", {}, QByteArray("<DATAPACKET Version=\"2.0\"><METADATA>"),
            "Il file ", MessageKind::Error}),
    [](const auto &info) { return std::string(info.param.name); });

// Two saves of one document: the first must ask for a name because lMaiSalvato is set, the second
// must go to the same file without a dialog.
TEST_F(ComandiDocumento, SaveOfANewDocumentAsksForTheNameAndFollowsIt)
{
    form->btnNuovo->trigger();
    TPraticaForm *f = form->finestraAttiva();
    ASSERT_NE(f, nullptr);
    f->documento().lPraticaModificata = true;
    // Typed without an extension, so the save has to add ".RI3"; the document, the captions and
    // the recent list must then follow the completed name.
    const QString destinazione = documenti(QStringLiteral("Perizia 12"));
    prompter.answerText(destinazione);

    form->btnSalva->trigger();

    const QString file = destinazione + QStringLiteral(".RI3");
    EXPECT_EQ(prompter.dialogCaptions(), QStringList {QStringLiteral("Salva con nome")});
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(f->documento().cNomeFilePraticaQV, file);
    EXPECT_FALSE(f->documento().lMaiSalvato);
    EXPECT_FALSE(f->documento().lPraticaModificata);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Perizia 12"));
    EXPECT_EQ(testiElencoFinestre(), QStringList {QStringLiteral("Perizia 12")});
    EXPECT_EQ(form->elencoRecenti(), QStringList {file});
    EXPECT_TRUE(f->isEnabled());

    // A plain save writes the same file, keeps the previous one as backup and leaves the recent list alone.
    const QString altro = creaDocumento(QStringLiteral("Altro.RI3"));
    // Puts another file in front of the recent list. Without that, a plain save that moved its own
    // file to the top could not be told from one that left the list alone.
    chiudi(apriDaDialogo(altro));
    ASSERT_EQ(form->elencoRecenti(), (QStringList {altro, file}));
    // Save works on the active window, so the first document is brought forward explicitly after
    // the other was opened and closed.
    form->mdiArea()->setActiveSubWindow(form->sottofinestra(f));
    prompter.clear();
    f->documento().lPraticaModificata = true;
    form->btnSalva->trigger();
    EXPECT_TRUE(prompter.dialogCaptions().isEmpty());
    EXPECT_TRUE(QFileInfo(NomeFileBackup(file)).isFile());
    EXPECT_FALSE(f->documento().lPraticaModificata);
    EXPECT_EQ(form->elencoRecenti(), (QStringList {altro, file}));
}

TEST_F(ComandiDocumento, SaveAsRenamesCaptionWindowListAndRecentList)
{
    TPraticaForm *f = apriDaDialogo(creaDocumento(QStringLiteral("Rossi.RI3")));
    ASSERT_NE(f, nullptr);
    const QString nuovo = documenti(QStringLiteral("Rossi bis.RI3"));
    prompter.answerText(nuovo);
    form->btnSalvaConNome->trigger();

    EXPECT_TRUE(QFileInfo(nuovo).isFile());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Rossi bis"));
    // The caption is held by the document form and by its frame in the MDI area, and both must
    // change.
    EXPECT_EQ(form->sottofinestra(f)->windowTitle(), QStringLiteral("Rossi bis"));
    EXPECT_EQ(testiElencoFinestre(), QStringList {QStringLiteral("Rossi bis")});
    // The old name keeps its place behind the new one, since that file still exists.
    EXPECT_EQ(form->elencoRecenti(), (QStringList {nuovo, documenti(QStringLiteral("Rossi.RI3"))}));
}

TEST_F(ComandiDocumento, FailedSaveAsKeepsTheNameAndTheModifiedFlag)
{
    TPraticaForm *f = apriDaDialogo(creaDocumento(QStringLiteral("Rossi.RI3")));
    ASSERT_NE(f, nullptr);
    // Cleared on purpose: the true value expected below must then come from the failed save and
    // cannot be a leftover.
    f->documento().lPraticaModificata = false;
    // The folder "manca" is not made anywhere in the test, so the archive cannot be written there.
    prompter.answerText(cartella(QStringLiteral("manca/Rossi bis.RI3")));

    form->btnSalvaConNome->trigger();

    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first().kind, MessageKind::Error);
    // The message names the document the user chose, never the temporary archive written first.
    const QString testo = prompter.messages().first().text;
    EXPECT_TRUE(testo.startsWith(QStringLiteral("Impossibile salvare il documento \"%1\"")
                                     .arg(QDir::toNativeSeparators(cartella(QStringLiteral("manca/Rossi bis.RI3"))))))
        << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral(".tmp"))) << testo.toStdString();
    EXPECT_TRUE(f->documento().lPraticaModificata);
    EXPECT_EQ(f->documento().cNomeFilePraticaQV, documenti(QStringLiteral("Rossi.RI3")));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Rossi"));
    EXPECT_EQ(form->elencoRecenti(), QStringList {documenti(QStringLiteral("Rossi.RI3"))});
    EXPECT_TRUE(f->isEnabled());
}

// A save on a full disk: the table that cannot be written is named, the tables of the working folder and the
// document file stay as they were, and the document stays modified.
TEST_F(ComandiDocumento, ASaveOnAFullDiskSaysSoAndKeepsTheTablesAndTheDocumentWhole)
{
    // The test follows two files on disk: a table in the working folder and the packed document.
    // Both are read before the edit, and both must have the same bytes after the failed save.
    const QString cFile = creaDocumento(QStringLiteral("Rossi.RI3"));
    TPraticaForm *f = apriDaDialogo(cFile);
    ASSERT_NE(f, nullptr);
    DocumentoPratica &d = f->documento();
    const QString cImmobili = d.percorsoFile(DocTable::IMMOBILI);
    QFile tabella(cImmobili);
    ASSERT_TRUE(tabella.open(QIODevice::ReadOnly));
    const QByteArray prima = tabella.readAll();
    tabella.close();
    QFile documento(cFile);
    ASSERT_TRUE(documento.open(QIODevice::ReadOnly));
    const QByteArray archivio = documento.readAll();
    documento.close();
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    // Forty rows with a description of 60 characters each make the table clearly larger than the
    // file on disk. The letters run from a to z and start again at row 26.
    for (int i = 0; i < 40; ++i) {
        immobili.append();
        immobili.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QString(60, QChar(u'a' + i % 26)));
        immobili.post();
    }
    prompter.clear();
    {
        // Takes the old size of the table, which the new rows exceed. The block ends the
        // simulation before the files are read again.
        const SimulatedFullDisk pieno(prima.size());
        form->btnSalva->trigger();
    }
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.messages().first().kind, MessageKind::Error);
    EXPECT_TRUE(prompter.messages().first().text.contains(QStringLiteral("spazio su disco esaurito")))
        << prompter.messages().first().text.toStdString();
    ASSERT_TRUE(tabella.open(QIODevice::ReadOnly));
    // The old bytes being whole shows that the failed write did not cut into the existing table.
    // The edits are still pending, so the user can save again once there is room.
    EXPECT_EQ(tabella.readAll(), prima);
    tabella.close();
    ASSERT_TRUE(documento.open(QIODevice::ReadOnly));
    EXPECT_EQ(documento.readAll(), archivio);
    EXPECT_TRUE(d.PraticaModificata());
    EXPECT_TRUE(f->isEnabled());
}

TEST_F(ComandiDocumento, CancelledSaveAsWritesNothingAndTheWindowStaysModified)
{
    form->btnNuovo->trigger();
    TPraticaForm *f = form->finestraAttiva();
    f->documento().lPraticaModificata = true;
    const QString xmlDati = QDir(f->documento().cArchivioPath).filePath(QStringLiteral("DATI.XML"));
    // The date of DATI.XML is noted before the save so that a write made ahead of the dialog would
    // be seen.
    const QDateTime scrittura = QFileInfo(xmlDati).lastModified();

    // No name is queued, so the save dialog is cancelled. Neither the documents folder nor the
    // tables of the working folder may have been written by then.
    form->btnSalva->trigger();

    EXPECT_TRUE(QDir(cartella(QStringLiteral("Documenti"))).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QFileInfo(xmlDati).lastModified(), scrittura);
    EXPECT_TRUE(f->documento().lPraticaModificata);
    EXPECT_TRUE(f->documento().lMaiSalvato);
    EXPECT_TRUE(prompter.messages().isEmpty());

    // Closing asks again; Yes with the dialog cancelled again keeps the window.
    prompter.answerMessage(ModalResult::Yes);
    // Yes starts a save, whose dialog is cancelled for want of an answer. The close must then be
    // refused, since going on would lose the changes.
    EXPECT_FALSE(form->sottofinestra(f)->close());
    EXPECT_EQ(form->nMdiChilds, 1);
    EXPECT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("Salvare le modifiche a Nuovo documento?")});
}

// The save goes through for the other files, lists those in use, and leaves the document marked as
// modified so that a second save can pick them up.
TEST_F(ComandiDocumento, SaveWithFilesHeldOpenListsThemAndKeepsTheDocumentModified)
{
    TPraticaForm *f = apriDaDialogo(creaDocumento(QStringLiteral("Rossi.RI3")));
    ASSERT_NE(f, nullptr);
    const QString foto = QDir(f->documento().cArchivioPath).filePath(QStringLiteral("$DOC$001.JPG"));
    QFile(foto).open(QIODevice::WriteOnly);
    // A flock belongs to the open file description and not to the process, so a lock taken through
    // this descriptor also conflicts with another opening of the file by the same program.
    const int fd = ::open(QFile::encodeName(foto).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ::flock(fd, LOCK_EX);

    // The descriptor is closed right after this line, so the lock covers just the save.
    form->btnSalva->trigger();
    ::close(fd);

    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first().text,
        QStringLiteral("Attenzione, i seguenti files risultano in uso e non sono stati salvati nel documento:\r\n\r\n"
                       "- $DOC$001.JPG\r\n\r\nEffettuare nuovamente il salvataggio dopo aver chiuso le relative "
                       "applicazioni."));
    EXPECT_TRUE(f->documento().lPraticaModificata);
    // The main window keeps the same lines that went into the message, one "- name" per file, each
    // ended by CR LF.
    EXPECT_EQ(form->cFileInUso, QStringLiteral("- $DOC$001.JPG\r\n"));
}

// prima is the list before, aggiunto the file just opened, and dopo the exact list expected.
struct CasoRecenti {
    const char *name;
    QStringList prima;
    const char *aggiunto;
    QStringList dopo;
};
VALTOR_PRINT_CASE_NAME(CasoRecenti)

class ElencoRecenti : public ::testing::TestWithParam<CasoRecenti> { };

// Works on a plain list without a main window, so these rules are checked apart from the registry
// and the menu.
TEST_P(ElencoRecenti, AtMostFiveTheMostRecentFirst)
{
    QStringList elenco = GetParam().prima;
    AggiungiAElencoRecenti(elenco, QString::fromUtf8(GetParam().aggiunto));
    EXPECT_EQ(elenco, GetParam().dopo);
}

// With 1 to 5 in the list, adding 6 gives 6, 1, 2, 3, 4 and the fifth entry drops out. In the last
// row "/ROSSI.RI3" is the same file as "/Rossi.RI3": it moves to the front in the new spelling and
// the list stays at three.
INSTANTIATE_TEST_SUITE_P(Casi, ElencoRecenti,
    ::testing::Values(CasoRecenti {"NewGoesFirst", {"/a.RI3"}, "/b.RI3", {"/b.RI3", "/a.RI3"}},
        CasoRecenti {"SixthDropsTheOldest", {"/1.RI3", "/2.RI3", "/3.RI3", "/4.RI3", "/5.RI3"}, "/6.RI3",
            {"/6.RI3", "/1.RI3", "/2.RI3", "/3.RI3", "/4.RI3"}},
        CasoRecenti {"PresentMovesToTopWithoutRegardToCase", {"/1.RI3", "/ROSSI.RI3", "/3.RI3"}, "/Rossi.RI3",
            {"/Rossi.RI3", "/1.RI3", "/3.RI3"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ComandiDocumento, RecentListIsWrittenBackAtClose)
{
    QStringList aperti;
    // Six documents are opened in turn and each goes to the front of the expected list, which ends
    // as Doc6 down to Doc1. The first five, Doc6 to Doc2, are what the registry must hold.
    for (int i = 1; i <= 6; ++i) {
        const QString file = creaDocumento(QStringLiteral("Doc%1.RI3").arg(i));
        chiudi(apriDaDialogo(file));
        aperti.prepend(file);
    }
    // The list reaches the registry through the close of the main window, so the test closes it
    // properly and destroys it before reading the value.
    ASSERT_TRUE(form->close());
    distruggi();
    EXPECT_EQ(valoreMRU(), aperti.mid(0, 5).join(QStringLiteral("\r\n")));
}

TEST_F(ComandiDocumento, ExitWithThreeDocumentsClosesOnlyTheActiveOne)
{
    for (int i = 0; i < 3; ++i) {
        form->btnNuovo->trigger();
        // Cleared so that the exit does not stop at a save question.
        form->finestraAttiva()->documento().lPraticaModificata = false;
    }
    TPraticaForm *attiva = form->finestraAttiva();
    // With documents open, the exit command works on the active one: three windows become two, its
    // working folder goes, and the main window stays visible.
    form->btnEsci->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(form->nMdiChilds, 2);
    EXPECT_FALSE(form->finestrePratica().contains(attiva));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(cartelleLavoro().size(), 2);
}

// The first document is unmodified and closes; the second asks, gets Cancel and refuses. One
// window is therefore left, so a refused exit does not bring back documents that closed before the
// refusal.
TEST_F(ComandiDocumento, ClosingTheMainWindowStaysOpenWhileADocumentRefuses)
{
    form->btnNuovo->trigger();
    form->finestraAttiva()->documento().lPraticaModificata = false;
    form->btnNuovo->trigger();
    form->finestraAttiva()->documento().lPraticaModificata = true;
    prompter.answerMessage(ModalResult::Cancel);

    EXPECT_FALSE(form->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->nMdiChilds, 1);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ComandiDocumento, WindowListShowsTheActiveWindowAndBringsOneForward)
{
    form->btnNuovo->trigger();
    TPraticaForm *prima = form->finestraAttiva();
    form->btnNuovo->trigger();
    // The tick on the active window is brought up to date when the menu is about to show. The menu
    // is not really opened here, so the signal is sent by hand.
    emit form->siFINESTRA->aboutToShow();
    ASSERT_EQ(form->vociFinestre().size(), 2);
    EXPECT_FALSE(form->vociFinestre().at(0)->isChecked());
    EXPECT_TRUE(form->vociFinestre().at(1)->isChecked());

    form->vociFinestre().at(0)->trigger();
    EXPECT_EQ(form->finestraAttiva(), prima);

    // Horizontal tiling puts the windows one above the other at equal width; vertical tiling puts
    // them side by side, with the first window at the left.
    form->BtnFinestreOrizzontali->trigger();
    const QRect a = form->sottofinestra(prima)->geometry();
    const QRect b = form->sottofinestra(form->finestrePratica().at(1))->geometry();
    EXPECT_EQ(a.width(), b.width());
    EXPECT_LT(a.top(), b.top());
    form->brnFinestreVerticali->trigger();
    EXPECT_LT(form->sottofinestra(prima)->geometry().left(),
        form->sottofinestra(form->finestrePratica().at(1))->geometry().left());
}

// Imports that answer as told and record the file they got.
class ImportazioniFinte : public ServiziImportazione {
public:
    // The answer both recording imports give; false plays an import that was refused or failed.
    bool lEsito = true;
    QString cFile;
    bool EseguiImportazioneVisura(const QString &f, FinestraDocumento *, bool, int, bool, bool lNuova) override
    {
        cFile = f;
        EXPECT_TRUE(lNuova);
        return lEsito;
    }
    bool ConvertiVisuraInFoglio(const QString &, const AmbientePratica &) override { return false; }
    // Records its file in the same field as the survey import, so the test reads cFile whichever
    // command ran. The command must pass type 3.
    bool EseguiImportazioneRuno(FinestraDocumento *, const QString &f, int nTipo, int) override
    {
        cFile = f;
        EXPECT_EQ(nTipo, 3);
        return lEsito;
    }
    void ImportaDocumentoQV1(FinestraDocumento &, const QString &) override { }
    void ImportaDocumentoQV6(FinestraDocumento &, const QString &) override { }
    void ImportaDatiDaZavoVerediTecnico(ClientDataSet &, bool, const QString &) override { }
    bool EstraiImmaginiDaPDF(Field *, const QString &) override { return false; }
    bool ImportaDisegnoCAD(Field *, const QString &) override { return false; }
};

// lVisura chooses the command and the kind of source file, lEsito what the import answers.
struct CasoNuovoDaFile {
    const char *name;
    bool lVisura;
    bool lEsito;
};
VALTOR_PRINT_CASE_NAME(CasoNuovoDaFile)

class NuovoDaFile : public ComandiDocumento, public ::testing::WithParamInterface<CasoNuovoDaFile> { };

// A window and its working folder exist for the import to fill. If the import answers false, both
// must be gone again without any message.
TEST_P(NuovoDaFile, TheImportDecidesWhetherTheWindowStaysAndTheHintComesBack)
{
    ImportazioniFinte finte;
    finte.lEsito = GetParam().lEsito;
    // Declared after finte, so it is destroyed first and the fake outlives its installation.
    ScopedImportazioni installate(finte);
    // The content does not matter, since the fake import records the path without opening the
    // file.
    const QString sorgente = radice.write(
        GetParam().lVisura ? QStringLiteral("Documenti/visura.pdf") : QStringLiteral("Documenti/pratica.RUNO"), "x");
    prompter.answerText(sorgente);
    QAction *comando = GetParam().lVisura ? form->btnNuovoDaVisura : form->btnNuovoDaRUNO;
    // Noted before the command runs, because the status tip must be the same again after a refused
    // import as well as after a good one.
    const QString hint = comando->statusTip();

    comando->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(finte.cFile, sorgente);
    EXPECT_EQ(comando->statusTip(), hint);
    EXPECT_EQ(form->nMdiChilds, GetParam().lEsito ? 1 : 0);
    EXPECT_EQ(cartelleLavoro().size(), GetParam().lEsito ? 1 : 0);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Importazioni, NuovoDaFile,
    ::testing::Values(CasoNuovoDaFile {"SurveyImported", true, true}, CasoNuovoDaFile {"SurveyRefused", true, false},
        CasoNuovoDaFile {"RunoImported", false, true}, CasoNuovoDaFile {"RunoRefused", false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A new document whose every command records what it was sent.
class Instradamento : public ComandiDocumento {
protected:
    // What one command delivered: the action number, its Hint as the file, its Tag as the property
    // and its GroupIndex as the lot. The defaulted comparison lets tests compare whole lists, so
    // an extra or missing call fails too.
    struct Ricevuto {
        int nAzione;
        QString cFile;
        int nIdImmobile;
        int nIdLotto;
        bool operator==(const Ricevuto &) const = default;
    };

    void SetUp() override
    {
        ComandiDocumento::SetUp();
        form->btnNuovo->trigger();
        f = form->finestraAttiva();
        ASSERT_NE(f, nullptr);
        // Actions are numbered from 1, so the loop includes size() itself. Every handler is
        // replaced, so no real print or import starts during these tests.
        for (int n = 1; n <= f->ActionList1().size(); ++n)
            f->ImpostaGestore(n, [this](AzionePratica &a) {
                ricevuti.append({a.numero(), a.Hint, a.Tag, a.GroupIndex});
            });
    }

    // Two lots of two buildings and one piece of land, each property with a section below it.
    void alberoDueLotti()
    {
        // The tree is emptied and built by hand: lot 1 holds properties 5 and 6, lot 2 holds
        // property 7. The sections below the properties must not appear in the menus.
        ModelloAlberoImmobili &albero = f->albero();
        albero.pulisci();
        const QModelIndex lotto1 = albero.aggiungi({}, NodoLotto, QStringLiteral("Lotto 1"), 1);
        for (const auto &[id, testo] : {std::pair {5, "1) Via Roma"}, std::pair {6, "2) Via Po"}}) {
            const QModelIndex immobile = albero.aggiungi(lotto1, NodoFabbricato, QString::fromUtf8(testo), id, id);
            albero.aggiungi(immobile, NodoSuperfici, QStringLiteral("Calcolo delle superfici"), id);
        }
        // Left without a text, so the menu has to make up a caption. The tests expect "Lotto n.
        // 5", which matches the five nodes standing before this one and not its id 2.
        const QModelIndex lotto2 = albero.aggiungi({}, NodoLotto, QString(), 2);
        const QModelIndex terreno = albero.aggiungi(lotto2, NodoTerreno, QStringLiteral("1) Campo"), 7, 7);
        albero.aggiungi(terreno, NodoSuperfici, QStringLiteral("Calcolo delle superfici"), 7);
    }

    // Turns a menu into lines of text, with two more spaces for each submenu level and "-" for a
    // separator, so a whole menu can be compared in one go.
    static QStringList descrivi(QMenu *menu, int livello = 0)
    {
        QStringList righe;
        const QString rientro(livello * 2, QLatin1Char(' '));
        for (QAction *a : menu->actions()) {
            righe << rientro + (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->menu())
                righe << descrivi(a->menu(), livello + 1);
        }
        return righe;
    }

    // Follows the captions level by level and returns the item at the end of the path, or null
    // when a caption is not found or has no submenu to go on into. The first item with a matching
    // text is taken.
    static QAction *voce(QMenu *menu, const QStringList &percorso)
    {
        for (QAction *a : menu->actions()) {
            if (a->text() != percorso.first())
                continue;
            if (percorso.size() == 1)
                return a;
            return a->menu() ? voce(a->menu(), percorso.mid(1)) : nullptr;
        }
        return nullptr;
    }

    // Writes through edit and post, as a change made in the window's data would; the menus are
    // refreshed afterwards by the test that calls this.
    void metodologia(int nValore)
    {
        ClientDataSet &dati = f->documento().ClientDataSetDATI;
        dati.edit();
        dati.fieldByName(QStringLiteral("METODOLOGIA")).setAsInteger(nValore);
        dati.post();
    }

    TPraticaForm *f = nullptr;
    QList<Ricevuto> ricevuti;
};

struct CasoPulsante {
    const char *name; // the button
    int nAzione;
    int nIdImmobile;
};

// The expected property is 0 for an ordinary command and -1 for the three whose name ends in
// "Riepilogo". The action number is what ties a button to its handler.
const CasoPulsante pulsanti[] = {{"btnTaglia", 1, 0}, {"btnCopia", 2, 0}, {"btnIncolla", 3, 0}, {"btnDuplica", 4, 0},
    {"btnAppendi", 5, 0}, {"btnInserisci", 6, 0}, {"btnElimina", 7, 0}, {"btnSpostaSu", 8, 0}, {"btnSpostaGiu", 9, 0},
    {"btnStampaAllegati", 10, 0}, {"btnStampaBrogliaccioImmobili", 11, 0}, {"btnStampaSchedeValutazione", 12, 0},
    {"btnImportaVisura", 13, 0}, {"btnStampaSchedeImmobili", 14, 0}, {"btnImportazioneLUMA", 15, 0},
    {"btnImportazioneRUNO", 16, 0}, {"btnCambiaPerizia", 17, 0}, {"btnStampaRelazione", 18, 0},
    {"btnEsportaSchedeValutazione", 19, 0}, {"btnImportazioneLUMACONSULENTE", 20, 0},
    {"btnStampaCheckListSopralluogo", 21, 0}, {"btnStampaDocumentazioneOccorrente", 24, 0},
    {"btnComponiSchedeImmobili", 25, 0}, {"btnComponiSchedeValutazione", 26, 0}, {"btnComponiRelazione", 28, 0},
    {"btnStampaRelazioneAllegati", 29, 0}, {"btnStampaSchedeValutazioneRiepilogo", 31, -1},
    {"btnImportazioneDaAltraPraticaRI3", 32, 0}, {"btnEsportaSchedeValutazioneRiepilogo", 33, -1},
    {"btnComponiSchedeValutazioneRiepilogo", 34, -1}, {"btnEsportaBrogliaccioImmobiliXLS", 35, 0},
    {"btnImportaVisuraXML", 38, 0}, {"btnStampaCalcoloMCA", 39, 0}, {"btnImportaComparabiliDaAltraPraticaRI3", 40, 0},
    {"btnStampaFascicoloComparabiliMCA", 43, 0}};

// One window serves every row: building a document window per row would only repeat the set-up.
TEST_F(Instradamento, EachButtonReachesTheActiveWindowWithItsAction)
{
    for (const CasoPulsante &caso : pulsanti) {
        SCOPED_TRACE(caso.name);
        auto *pulsante = form->findChild<QAction *>(QLatin1String(caso.name));
        ASSERT_NE(pulsante, nullptr);
        // Emptied for each row, so the comparison below also catches a button that sends twice.
        ricevuti.clear();
        // A disabled QAction ignores trigger(). Some commands are disabled for this document, and
        // the subject here is where they lead and not when they are offered.
        pulsante->setEnabled(true);
        pulsante->trigger();
        EXPECT_EQ(ricevuti, (QList<Ricevuto> {{caso.nAzione, QString(), caso.nIdImmobile, 0}}));
    }
}

// The path travels in the item's data and arrives as the Hint of action 27. Two items are sent but
// one is received: the .doc entry must not reach the handler.
TEST_F(Instradamento, BaseTextItemSendsItsFullPath)
{
    QAction testo(QStringLiteral("Lettera"));
    testo.setData(QStringLiteral("/testi/Lettera incarico.rtf"));
    form->btnCallTrafficatorClick(&testo);
    QAction altro(QStringLiteral("Nota"));
    altro.setData(QStringLiteral("/testi/Nota.doc"));
    form->btnCallTrafficatorClick(&altro);
    EXPECT_EQ(ricevuti, (QList<Ricevuto> {{27, QStringLiteral("/testi/Lettera incarico.rtf"), 0, 0}}));
}

TEST_F(Instradamento, WithoutADocumentNothingIsSent)
{
    chiudi(f);
    ASSERT_EQ(form->finestraAttiva(), nullptr);
    // Called directly, because the button is disabled without a document and its trigger would do
    // nothing. The call itself must cope with having no active window.
    form->btnCallTrafficatorClick(form->btnStampaRelazione);
    EXPECT_FALSE(form->btnSalva->isEnabled());
    EXPECT_FALSE(form->siSTAMPE->menuAction()->isEnabled());
}

TEST_F(Instradamento, PerLotSubmenusFollowTheTreeOnEveryPopup)
{
    alberoDueLotti();
    QMenu *valutazione = form->dxBarSubItemSTAMPASCHEDEVALUTAZIONE;
    // Sent twice on purpose: the submenu is rebuilt on each popup and must not gather a second set
    // of entries.
    emit valutazione->aboutToShow();
    emit valutazione->aboutToShow();

    EXPECT_EQ(descrivi(valutazione),
        (QStringList {QStringLiteral("Lotto 1"), QStringLiteral("  1) Via Roma"), QStringLiteral("  2) Via Po"),
            QStringLiteral("  -"), QStringLiteral("  Tutti gli immobili"),
            QStringLiteral("  Tutti gli immobili con riepilogo totali"), QStringLiteral("Lotto n. 5"),
            QStringLiteral("  1) Campo"), QStringLiteral("  -"), QStringLiteral("  Tutti gli immobili"),
            QStringLiteral("  Tutti gli immobili con riepilogo totali"), QStringLiteral("-"),
            QStringLiteral("Tutti i lotti"), QStringLiteral("Tutti i lotti con riepilogo totali")}));

    voce(valutazione, {QStringLiteral("Lotto n. 5"), QStringLiteral("1) Campo")})->trigger();
    voce(valutazione, {QStringLiteral("Lotto n. 5"), QStringLiteral("Tutti gli immobili con riepilogo totali")})
        ->trigger();
    voce(valutazione, {QStringLiteral("Lotto 1"), QStringLiteral("Tutti gli immobili")})->trigger();
    voce(valutazione, {QStringLiteral("Tutti i lotti con riepilogo totali")})->trigger();
    // A single property is sent by id with lot 0; a whole lot is property 0 with its lot, or -1
    // when totals are wanted. Totals over all lots go out as action 31 instead of 12, with
    // property -1 and lot 0.
    EXPECT_EQ(ricevuti,
        (QList<Ricevuto> {
            {12, QString(), 7, 0}, {12, QString(), -1, 2}, {12, QString(), 0, 1}, {31, QString(), -1, 0}}));

    // A lot without properties holds only its entries; a submenu without totals offers none.
    f->albero().aggiungi({}, NodoLotto, QStringLiteral("Lotto 3"), 3);
    QMenu *schede = form->dxBarSubItemCOMPONISCHEDEIMMOBILI;
    emit schede->aboutToShow();
    // This submenu offers no totals entries. Lot 3 has no properties, so its part starts with the
    // separator and the entry for the whole lot.
    EXPECT_EQ(descrivi(schede),
        (QStringList {QStringLiteral("Lotto 1"), QStringLiteral("  1) Via Roma"), QStringLiteral("  2) Via Po"),
            QStringLiteral("  -"), QStringLiteral("  Tutti gli immobili"), QStringLiteral("Lotto n. 5"),
            QStringLiteral("  1) Campo"), QStringLiteral("  -"), QStringLiteral("  Tutti gli immobili"),
            QStringLiteral("Lotto 3"), QStringLiteral("  -"), QStringLiteral("  Tutti gli immobili"),
            QStringLiteral("-"), QStringLiteral("Tutti i lotti")}));
    ricevuti.clear();
    voce(schede, {QStringLiteral("Lotto 1"), QStringLiteral("2) Via Po")})->trigger();
    voce(schede, {QStringLiteral("Tutti i lotti")})->trigger();
    // The same rules under action 25: property 6 by its id, and all lots as property 0 with lot 0.
    EXPECT_EQ(ricevuti, (QList<Ricevuto> {{25, QString(), 6, 0}, {25, QString(), 0, 0}}));
}

struct CasoMetodologia {
    const char *name;
    int nMetodologia;
    bool lMCA;
};
// In these rows the commands are offered exactly where the value has bit 2 set: 3 and 31 have it,
// 1 and 12 (8 + 4) do not.
VALTOR_PRINT_CASE_NAME(CasoMetodologia)

class InstradamentoMCA : public Instradamento, public ::testing::WithParamInterface<CasoMetodologia> { };

TEST_P(InstradamentoMCA, MarketComparisonCommandsFollowTheMethods)
{
    metodologia(GetParam().nMetodologia);
    // Both refreshes are run by hand before the states are read, since no menu is really opened
    // here.
    emit form->siSTAMPE->aboutToShow();
    form->UpdateItems();
    EXPECT_EQ(form->dxBarSubItemSTAMPACALCOLOMCA->menuAction()->isVisible(), GetParam().lMCA);
    EXPECT_EQ(form->dxBarSubItemFASCICOLOCOMPARABILIMCA->menuAction()->isVisible(), GetParam().lMCA);
    // The two print submenus disappear when the method is missing, whereas this import command is
    // checked for being disabled. The valuation sheets below stay visible whatever the method.
    EXPECT_EQ(form->btnImportaComparabiliDaAltraPraticaRI3->isEnabled(), GetParam().lMCA);
    EXPECT_TRUE(form->dxBarSubItemSTAMPASCHEDEVALUTAZIONE->menuAction()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Metodi, InstradamentoMCA,
    ::testing::Values(CasoMetodologia {"DirectAndMarketComparison", 3, true},
        CasoMetodologia {"DirectComparisonOnly", 1, false}, CasoMetodologia {"AllMethods", 31, true},
        CasoMetodologia {"IncomeAndCost", 12, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The states are read right after each focus change, with no refresh in between. A grid has no
// text to cut but can offer copy and paste; a line edit allows cut as well.
TEST_F(Instradamento, CutNeedsATextEditorCopyAndPasteDoNot)
{
    QApplication::setActiveWindow(form.get());
    // Children of the document window, so they share its place in the main window and are deleted
    // with it.
    auto *griglia = new QTableView(f);
    auto *editor = new QLineEdit(f);
    griglia->show();
    editor->show();

    griglia->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), griglia);
    EXPECT_FALSE(form->btnTaglia->isEnabled());
    EXPECT_TRUE(form->btnCopia->isEnabled());
    EXPECT_TRUE(form->btnIncolla->isEnabled());

    editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_TRUE(form->btnTaglia->isEnabled());
    EXPECT_TRUE(form->btnCopia->isEnabled());
}

// Every key of the main window and of a document window is claimed by one enabled action wherever the focus
// is: Qt runs neither of two actions that claim a key in one context.
TEST_F(ComandiDocumento, NoKeyIsClaimedTwiceWhereverTheFocusIs)
{
    TPraticaForm *f = apriDaDialogo(creaDocumento(QStringLiteral("Rossi.RI3")));
    ASSERT_NE(f, nullptr);
    // Document windows are children of the main window, so this one search also finds the actions
    // of the document opened above.
    QList<QAction *> azioni = form->findChildren<QAction *>();
    // Tells whether an action would answer its key with the focus on the given widget, following
    // the shortcut contexts of Qt. An action without a key or disabled claims nothing.
    const auto attiva = [](QAction *a, QWidget *fuoco) {
        if (a->shortcut().isEmpty() || !a->isEnabled())
            return false;
        for (QObject *o : a->associatedObjects()) {
            auto *w = qobject_cast<QWidget *>(o);
            // Being listed in a menu does not count here; a claim has to come from another widget
            // the action was added to.
            if (!w || qobject_cast<QMenu *>(w))
                continue;
            switch (a->shortcutContext()) {
            case Qt::ApplicationShortcut:
                return true;
            case Qt::WindowShortcut:
                // A document in the MDI area has no top-level window of its own, so window() gives
                // the main window for both. An action of the document and one of the main window
                // can therefore claim the same key.
                if (w->window() == fuoco->window())
                    return true;
                break;
            case Qt::WidgetWithChildrenShortcut:
                // Holds for the widget itself and anything inside it, unlike the plain widget
                // context below, which needs the focus on that very widget.
                if (w == fuoco || w->isAncestorOf(fuoco))
                    return true;
                break;
            case Qt::WidgetShortcut:
                if (w == fuoco)
                    return true;
                break;
            }
        }
        return false;
    };
    QStringList doppi;
    // The main window stands for the case where no part of the document has the focus; every
    // document widget that can take the focus is added to it.
    QList<QWidget *> fuochi {form.get()};
    for (QWidget *w : f->findChildren<QWidget *>()) {
        if (w->focusPolicy() != Qt::NoFocus)
            fuochi << w;
    }
    for (QWidget *fuoco : std::as_const(fuochi)) {
        QHash<QString, QStringList> perTasto;
        for (QAction *a : std::as_const(azioni)) {
            // Grouped by the key in its portable spelling, so a list with more than one name is a
            // key claimed twice.
            if (attiva(a, fuoco))
                perTasto[a->shortcut().toString(QKeySequence::PortableText)] << a->objectName();
        }
        for (auto it = perTasto.cbegin(); it != perTasto.cend(); ++it) {
            if (it.value().size() > 1)
                doppi << QStringLiteral("%1 in %2: %3").arg(it.key(), fuoco->objectName(), it.value().join(u','));
        }
    }
    // Many widgets see the same clash, and those sharing an object name give identical lines.
    doppi.removeDuplicates();
    EXPECT_TRUE(doppi.isEmpty()) << doppi.join(u'\n').toStdString();
}

// F7 on a property of the tree duplicates it, as the toolbar's button does.
TEST_F(ComandiDocumento, F7OnAPropertyDuplicatesIt)
{
    TPraticaForm *f = apriDaDialogo(creaDocumento(QStringLiteral("Rossi.RI3")));
    ASSERT_NE(f, nullptr);
    ModelloAlberoImmobili &albero = f->albero();
    // The first top-level node is a lot and its first child a property; the assert makes sure the
    // new document has one before it is focused.
    const QModelIndex lotto = albero.index(0, 0);
    ASSERT_TRUE(albero.index(0, 0, lotto).isValid());
    f->focalizzaNodo(albero.index(0, 0, lotto));
    if (!fuoco(f->cxTreeListIMMOBILI))
        GTEST_SKIP() << "no keyboard focus on this platform";
    // Counted just before the key press. Exactly one more row is expected, so a key handled twice
    // fails as well as one not handled.
    const int nPrima = f->documento().ClientDataSetIMMOBILI.recordCount();
    prompter.clear();
    QTest::keyClick(f->cxTreeListIMMOBILI, Qt::Key_F7);
    EXPECT_EQ(f->documento().ClientDataSetIMMOBILI.recordCount(), nPrima + 1)
        << prompter.messageTexts().join(u'|').toStdString();
}

// The free-valuation sheet leaves the window's keys to the window: Ctrl+N there opens a new document.
TEST_F(ComandiDocumento, CtrlNWorksWhileTheFreeValuationSheetHasTheFocus)
{
    TPraticaForm *f = apriDaDialogo(creaDocumento(QStringLiteral("Rossi.RI3")));
    ASSERT_NE(f, nullptr);
    DocumentoPratica &d = f->documento();
    d.ClientDataSetDATI.edit();
    // Value 16 brings the free-valuation node into the tree, which the search below looks for.
    d.ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIA")).setAsInteger(16);
    d.ClientDataSetDATI.post();
    // The method was changed directly in the table, so the window is told to take it up and the
    // tree is rebuilt before the node is searched.
    f->SettaPratica();
    f->PopolaAlberoImmobili(0, false, 0, false);
    bool lTrovato = false;
    for (const QModelIndex &n : f->albero().tuttiINodi()) {
        if (f->albero().tipo(n) == NodoStimaLibera) {
            // Selecting the node brings its sheet up, which has to be on screen before it can take
            // the focus.
            f->focalizzaNodo(n);
            lTrovato = true;
            break;
        }
    }
    ASSERT_TRUE(lTrovato);
    auto *foglio = f->findChild<WorkbookEditor *>(QStringLiteral("dxSpreadSheetSTIMALIBERA"));
    ASSERT_TRUE(foglio);
    if (!fuoco(foglio->view()))
        GTEST_SKIP() << "no keyboard focus on this platform";
    const int nPrima = form->nMdiChilds;
    // The key goes to the sheet's view and must still reach the main window's New command, seen as
    // one more document window.
    QTest::keyClick(foglio->view(), Qt::Key_N, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->nMdiChilds, nPrima + 1);
    // And from the formula bar of the same sheet.
    form->mdiArea()->setActiveSubWindow(form->sottofinestra(f));
    // Each New makes its own window the active one. The document with the sheet is therefore
    // brought forward again after every round, or the next field could not take the focus.
    for (QLineEdit *barra : foglio->findChildren<QLineEdit *>()) {
        barra->setFocus();
        QCoreApplication::processEvents();
        // Taken afresh in each round, because the round before has already added a window.
        const int n = form->nMdiChilds;
        QTest::keyClick(barra, Qt::Key_N, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(form->nMdiChilds, n + 1) << barra->objectName().toStdString();
        form->mdiArea()->setActiveSubWindow(form->sottofinestra(f));
    }
}

} // namespace
