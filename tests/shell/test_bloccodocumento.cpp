/*
 * Drives real main windows over a temporary folder tree and checks who may write a document file.
 * The fixture makes documents through New, the wizard and the save command, and opens, saves and
 * closes them with answers queued in the prompter beforehand. Another writer is played by a helper
 * process that holds the lock, by a second main window in this process, or by the test changing
 * the file on disk. The tests then compare file bytes, window titles, document flags and the
 * questions asked. The prompter's queued answers and recorded messages are shared by the steps of
 * a test, so it is cleared between them. A last group checks that looking at pages and printing
 * leave nothing to ask at the close.
 */
#include "../document/finestraprincipalefinta.h"
#include "ambienteavvio.h"
#include "document/modelloalbero.h"
#include "document/tpraticaform.h"
#include "document/twizardpraticaform.h"
#include "platform/ui/modalrunner.h"
#include "shell/tmainform.h"
#include "store/allegatipratica.h"
#include "store/documentopratica.h"
#include "store/filedocumento.h"
#include "store/righepratica.h"
#include "store/routfile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTreeView>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using shelltest::AmbienteAvvio;

// A file that cannot be opened gives an empty array, the same as an empty file, so two missing
// files would compare equal. Take the baseline from a file known to exist.
QByteArray contenuto(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A main window on folders of a temporary tree, with the shipped system tables; new documents go through the
// new-document wizard with the choices of the test.
class UnoScrittore : public AmbienteAvvio {
protected:
    // The folders and the system tables are put in place before crea(), so the main window is
    // constructed on a complete tree.
    void SetUp() override
    {
        AmbienteAvvio::SetUp();
        scriviCartelle(RegistryRoot::LocalMachine);
        copiaCartella(QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema"), cartella(QStringLiteral("Sistema")));
        form = crea();
    }
    // Documents are closed while their main windows still exist, then the windows go, and the base
    // fixture is torn down last. altra is null in tests that make no second window, hence the
    // check.
    void TearDown() override
    {
        for (TMainForm *m : {altra.get(), form.get()})
            if (m)
                chiudiTutto(*m);
        altra.reset();
        form.reset();
        AmbienteAvvio::TearDown();
    }

    // The wizard callback keeps the plain pointer p because m is moved out on return; moving a
    // unique_ptr leaves the window at the same address. The callback reads nMetodoWizard and
    // lEsecuzioneWizard when New runs, so a test can still set them after SetUp has built the
    // window.
    std::unique_ptr<TMainForm> crea()
    {
        auto m = std::make_unique<TMainForm>();
        TMainForm *p = m.get();
        m->setWizardPratica([this, p](const QString &cDir) {
            TWizardPraticaForm w(cDir, p->ambienteArchivi());
            // The method is looked up by item data and not by position, so 16 finds its entry
            // wherever it stands in the list.
            w.cxImageComboBoxMETODOLOGIASTIMA->setCurrentIndex(
                w.cxImageComboBoxMETODOLOGIASTIMA->findData(nMetodoWizard));
            w.cxCheckBoxESECUZIONE->setChecked(lEsecuzioneWizard);
            return w.Fine();
        });
        m->show();
        return m;
    }
    // The modified marks are cleared first so that no close stops at a save question. Deferred
    // deletions are delivered by hand because the tests run no main event loop that would do it.
    void chiudiTutto(TMainForm &m)
    {
        for (TPraticaForm *f : m.finestrePratica()) {
            f->documento().SegnaNonModificata();
            f->documento().lPraticaModificata = false;
            m.sottofinestra(f)->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString documenti(const QString &nome) const { return QDir(cartella(QStringLiteral("Documenti"))).filePath(nome); }

    // A document made as a user makes one: New, the wizard, a valued property, saved under the name.
    QString nuovoDocumento(const QString &nome, const std::function<void(TPraticaForm &)> &completa = {})
    {
        // The wizard callback runs inside trigger(), so the new window is already the active one
        // on the next line. The method ends with the document saved, its window closed and the
        // prompter cleared, which lets a test reopen the file and count messages from zero.
        form->btnNuovo->trigger();
        TPraticaForm *f = form->finestraAttiva();
        // The ASSERT macros need a function returning void, so the failure is recorded here and an
        // empty name is returned.
        EXPECT_NE(f, nullptr);
        if (!f)
            return {};
        // The valued property is made before completa runs, so a test's own additions can work on
        // its row.
        ImmobileValutatoDiProva(f->documento());
        if (completa)
            completa(*f);
        // The lot page looked at and the report printed once, as a user does before saving: the values stored
        // are those the pages compute.
        for (const QModelIndex &n : f->albero().tuttiINodi())
            if (f->albero().tipo(n) == NodoLotto)
                f->cxTreeListIMMOBILI->setCurrentIndex(n);
        {
            // Lives for this one print and is gone before the save starts.
            RecordingShellOpener apertura;
            form->btnStampaRelazione->trigger();
        }
        const QString file = documenti(nome);
        // Queued before the trigger, since the name is asked for while the save command is
        // running.
        prompter.answerText(file);
        form->btnSalva->trigger();
        EXPECT_FALSE(f->documento().PraticaModificata()) << prompter.messageTexts().join(u'|').toStdString();
        chiudi(f);
        prompter.clear();
        return file;
    }

    // Another document, of other content.
    QString altroDocumento()
    {
        // Changing COMUNE makes the content differ from a document built without completa, so
        // swapping the two files is a real change and not just a new date.
        return nuovoDocumento(QStringLiteral("Altro.RI3"), [](TPraticaForm &f) {
            ClientDataSet &immobili = f.documento().ClientDataSetIMMOBILI;
            immobili.edit();
            immobili.fieldByName(QStringLiteral("COMUNE")).setAsString(QStringLiteral("Marino"));
            immobili.post();
        });
    }

    // Returns whatever window is active afterwards. A refused opening therefore gives null only
    // when no other document is open in that main window. An answer to a question asked during the
    // opening must be queued by the caller beforehand.
    TPraticaForm *apri(TMainForm &m, const QString &file)
    {
        prompter.answerText(file);
        m.btnApri->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m.finestraAttiva();
    }
    TPraticaForm *apri(const QString &file) { return apri(*form, file); }

    // Closes the window as the user does; the questions it asked.
    QStringList chiudi(TPraticaForm *f)
    {
        // Messages recorded earlier are counted first and cut off: with two already there and one
        // asked at the close, mid(2) returns just the last. It looks the window up in form, so it
        // does not serve documents of altra.
        const QStringList prima = prompter.messageTexts();
        form->sottofinestra(f)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return prompter.messageTexts().mid(prima.size());
    }

    void salva(QAction *comando, const QString &nome = {})
    {
        // With no name given nothing is queued, so a save dialog that opens unexpectedly finds no
        // answer from here.
        if (!nome.isEmpty())
            prompter.answerText(nome);
        comando->trigger();
    }

    // What the document says of the window's lock.
    static bool bloccato(TPraticaForm *f) { return f->documento().blocco && f->documento().blocco->preso(); }

    // Read at the next New and not when the window is made. The defaults are method 1 and the box
    // unticked.
    int nMetodoWizard = 1;
    bool lEsecuzioneWizard = false;
    std::unique_ptr<TMainForm> form;
    // Null unless a test calls crea() for it. It runs in the same process as form, so a lock held
    // by either carries the same process number.
    std::unique_ptr<TMainForm> altra;
};

// A running program of its own holding the document's lock.
class AltroProgramma {
public:
    // Waits up to ten seconds for the helper's first line. Anything other than "preso", including
    // silence, leaves m_lPreso false, and the tests assert it before relying on the lock.
    explicit AltroProgramma(const QString &file)
    {
        m_processo.start(QStringLiteral(VALTOR_TIENIDOCUMENTO), {file});
        m_processo.waitForReadyRead(10000);
        m_lPreso = m_processo.readLine().trimmed() == "preso";
    }
    // Closes the helper's standard input and gives it ten seconds to end. A helper still running
    // after that is killed by the QProcess destructor.
    ~AltroProgramma()
    {
        m_processo.closeWriteChannel();
        m_processo.waitForFinished(10000);
    }
    bool preso() const { return m_lPreso; }
    // Zero once the process has ended, so it has to be read while the helper is running.
    qint64 pid() const { return m_processo.processId(); }
    // Ends as a crash does: the lock stays behind.
    void uccidi()
    {
        ::kill(pid_t(m_processo.processId()), SIGKILL);
        // Waiting also reaps the child. Until then its number would still belong to a process
        // entry, and the lock could pass for one whose owner is alive.
        m_processo.waitForFinished(10000);
    }

private:
    QProcess m_processo;
    bool m_lPreso = false;
};

// Three stages against one helper that keeps the lock throughout: the question is cancelled, then
// accepted as read-only, then the window saves under a name of its own. The bytes read before the
// helper starts are the baseline for the first file until the end.
TEST_F(UnoScrittore, ADocumentOpenInAnotherProgramIsOfferedReadOnlyAndNeverWrittenOver)
{
    const QString file = nuovoDocumento(QStringLiteral("Rossi.RI3"));
    const QByteArray salvato = contenuto(file);
    AltroProgramma altro(file);
    ASSERT_TRUE(altro.preso());

    // Cancel: nothing opens.
    prompter.answerMessage(ModalResult::Cancel);
    EXPECT_EQ(apri(file), nullptr);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    const QString domanda = prompter.messageTexts().at(0);
    // The question has to identify the holder: full path, machine, process number and today's
    // date, along with the words that offer read-only opening.
    for (const QString &parte :
        {QDir::toNativeSeparators(file), QSysInfo::machineHostName(), QStringLiteral("processo %1").arg(altro.pid()),
            QStringLiteral("sola lettura"), QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy"))})
        EXPECT_TRUE(domanda.contains(parte)) << parte.toStdString() << " in " << domanda.toStdString();
    EXPECT_EQ(form->nMdiChilds, 0);

    // Read-only: the title says so, and a save asks for another name.
    prompter.clear();
    prompter.answerMessage(ModalResult::Yes);
    TPraticaForm *f = apri(file);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Rossi (sola lettura)"));
    EXPECT_TRUE(f->documento().lSolaLettura);
    EXPECT_FALSE(bloccato(f));
    // Saves a picture of the window into the folder named by the variable, when it is set. The
    // checks do not depend on it.
    if (qEnvironmentVariableIsSet("VALTOR_SHOTS")) {
        form->resize(1280, 860);
        QCoreApplication::processEvents();
        form->grab().save(QDir(qEnvironmentVariable("VALTOR_SHOTS")).filePath(QStringLiteral("sola-lettura.png")));
    }
    // Opening read-only still counts as opening for the recent list.
    EXPECT_EQ(form->elencoRecenti().value(0), file);
    // Set by hand because nothing was typed. The check after the refused save relies on this mark
    // being still there.
    f->documento().lPraticaModificata = true;
    prompter.clear();
    // The queued name is the held file itself: read-only mode sends the plain save to the dialog,
    // and choosing the same file there must be refused too, naming the holder's process.
    salva(form->btnSalva, file);
    EXPECT_EQ(prompter.dialogCaptions(), QStringList {QStringLiteral("Salva con nome")});
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().at(0).startsWith(
        QStringLiteral("Impossibile salvare il documento come \"%1\"").arg(QDir::toNativeSeparators(file))))
        << prompter.messageTexts().at(0).toStdString();
    EXPECT_TRUE(prompter.messageTexts().at(0).contains(QStringLiteral("processo %1").arg(altro.pid())));
    EXPECT_EQ(contenuto(file), salvato);
    EXPECT_TRUE(f->documento().PraticaModificata());

    // Another name works, and the window is then that document's writer.
    prompter.clear();
    const QString copia = documenti(QStringLiteral("Rossi copia.RI3"));
    // The same window changes role here: saving under a free name drops read-only mode and takes
    // the lock of the new file, while the first file keeps its bytes.
    salva(form->btnSalva, copia);
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Rossi copia"));
    EXPECT_FALSE(f->documento().lSolaLettura);
    EXPECT_TRUE(bloccato(f));
    EXPECT_EQ(contenuto(file), salvato);
    EXPECT_TRUE(chiudi(f).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(BloccoDocumento::NomeFileBlocco(copia))) << "the lock goes with the window";
}

// SIGKILL leaves the helper no chance to remove its lock file. The opening must then go ahead
// without a question, and the window must hold a lock of its own instead of being read-only.
TEST_F(UnoScrittore, ALockLeftByAProgramThatEndedIsTakenOver)
{
    const QString file = nuovoDocumento(QStringLiteral("Rossi.RI3"));
    AltroProgramma altro(file);
    ASSERT_TRUE(altro.preso());
    altro.uccidi();
    // Makes sure that a lock file is really there; without it the opening below would prove
    // nothing about taking one over.
    ASSERT_TRUE(QFileInfo::exists(BloccoDocumento::NomeFileBlocco(file)));

    TPraticaForm *f = apri(file);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
    EXPECT_FALSE(f->documento().lSolaLettura);
    EXPECT_TRUE(bloccato(f));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Rossi"));
}

// Three windows take part: a holds Rossi in the first main window, b shows it read-only in the
// second, and c has Bianchi in the first and tries to save onto Rossi.
TEST_F(UnoScrittore, TwoMainWindowsOnOneFileAndASaveAsOntoAFileAnotherWindowHolds)
{
    // Made before any document is open: a main window restyles every widget of the program.
    altra = crea();
    const QString rossi = nuovoDocumento(QStringLiteral("Rossi.RI3"));
    const QString bianchi = nuovoDocumento(QStringLiteral("Bianchi.RI3"));
    TPraticaForm *a = apri(rossi);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(bloccato(a));

    // In the second main window the file is offered read-only.
    prompter.answerMessage(ModalResult::Yes);
    TPraticaForm *b = apri(*altra, rossi);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    // Both main windows belong to this process, so the holder named in the question is the test
    // program itself.
    EXPECT_TRUE(
        prompter.messageTexts().at(0).contains(QStringLiteral("processo %1").arg(QCoreApplication::applicationPid())));
    EXPECT_TRUE(b->documento().lSolaLettura);
    EXPECT_EQ(b->windowTitle(), QStringLiteral("Rossi (sola lettura)"));

    // In the first main window, "Salva con nome" of another document onto the file its other window holds.
    const QByteArray salvato = contenuto(rossi);
    TPraticaForm *c = apri(bianchi);
    ASSERT_NE(c, nullptr);
    c->documento().lPraticaModificata = true;
    prompter.clear();
    // The holder is a window of the same main window, so the message speaks of another window and
    // gives no machine or process. After the refusal c must still have its old name, title and
    // pending changes.
    salva(form->btnSalvaConNome, rossi);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_EQ(prompter.messageTexts().at(0),
        QStringLiteral("Impossibile salvare il documento come \"%1\": quel documento è aperto in un'altra finestra.\r\n"
                       "Chiudere quella finestra o scegliere un altro nome.")
            .arg(QDir::toNativeSeparators(rossi)));
    EXPECT_EQ(contenuto(rossi), salvato);
    EXPECT_EQ(c->documento().cNomeFilePraticaQV, bianchi);
    EXPECT_TRUE(c->documento().PraticaModificata());
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Bianchi"));

    // Its own name with "Salva con nome" is a plain save.
    prompter.clear();
    // c already holds the lock of Bianchi. Its own lock must not count as another holder, and
    // choosing its own name must not bring up a question.
    salva(form->btnSalvaConNome, bianchi);
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(c->documento().PraticaModificata());
    EXPECT_TRUE(bloccato(c));
}

// Scratch files of fixed names (VAM.CDS, TEMPPDF ...) are never shared by two running copies.
TEST_F(UnoScrittore, EachRunningProgramHasItsOwnScratchFolderGoneWithIt)
{
    // Two main windows stand in for two running programs. They share one temp folder but must get
    // different scratch folders directly below it.
    altra = crea();
    // The scratch folders' parent is compared as text with the form of the path that has its links
    // resolved.
    const QString temp = QFileInfo(form->configurazione().cTempPath).canonicalFilePath();
    const QString a = form->configurazione().cartellaScratch();
    const QString b = altra->configurazione().cartellaScratch();
    EXPECT_NE(a, b);
    for (const QString &c : {a, b}) {
        EXPECT_EQ(QFileInfo(c).absolutePath(), temp);
        EXPECT_TRUE(QFileInfo(c).isDir());
        // The mask keeps just the read bits of group and others, and both must be off.
        EXPECT_EQ(QFileInfo(c).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    }
    // Destroying one main window must remove its own folder and leave the other's alone.
    altra.reset();
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo(a).isDir());
}

// cambia runs after the document has been opened and before it is saved. lChiede says whether that
// save must stop and ask.
struct CasoFileCambiato {
    const char *name;
    // What another writer does to the file meanwhile.
    std::function<void(const QString &file, const QString &altro)> cambia;
    bool lChiede;
};
VALTOR_PRINT_CASE_NAME(CasoFileCambiato)

class FileCambiato : public UnoScrittore, public ::testing::WithParamInterface<CasoFileCambiato> { };

// The queued Cancel is used only by the rows that ask; the others end at the early return, after
// checking that the save went through. Rows that ask go on to a second save, where No leads to the
// dialog for another name.
TEST_P(FileCambiato, ASaveNeverReplacesAnotherWritersFileUnasked)
{
    const QString file = nuovoDocumento(QStringLiteral("Rossi.RI3"));
    const QString altro = altroDocumento();
    TPraticaForm *f = apri(file);
    ASSERT_NE(f, nullptr);
    GetParam().cambia(file, altro);
    // Read after the change, so the baseline is the other writer's bytes and not those the window
    // was opened from.
    const QByteArray suDisco = contenuto(file);
    f->documento().lPraticaModificata = true;

    // Cancel: nothing is written.
    prompter.answerMessage(ModalResult::Cancel);
    salva(form->btnSalva);
    if (!GetParam().lChiede) {
        EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
        EXPECT_FALSE(f->documento().PraticaModificata());
        return;
    }
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().at(0).startsWith(
        QStringLiteral("Il documento \"%1\" è stato modificato da un altro programma")
            .arg(QDir::toNativeSeparators(file))));
    EXPECT_EQ(contenuto(file), suDisco);
    EXPECT_TRUE(f->documento().PraticaModificata());

    // Another name: the save dialog, and the other writer's file stays.
    prompter.clear();
    prompter.answerMessage(ModalResult::No);
    const QString copia = documenti(QStringLiteral("Rossi mio.RI3"));
    salva(form->btnSalva, copia);
    EXPECT_EQ(prompter.dialogCaptions(), QStringList {QStringLiteral("Salva con nome")});
    EXPECT_TRUE(QFileInfo(copia).isFile());
    EXPECT_EQ(contenuto(file), suDisco);
    EXPECT_EQ(f->documento().cNomeFilePraticaQV, copia);
    EXPECT_FALSE(f->documento().PraticaModificata());
}

// Yes means replace. The second save shows that the program does not take the file it has just
// written itself for somebody else's.
TEST_F(UnoScrittore, ReplaceWritesOverTheOtherWritersFileAndTheNextSaveAsksNothing)
{
    const QString file = nuovoDocumento(QStringLiteral("Rossi.RI3"));
    const QString altro = altroDocumento();
    TPraticaForm *f = apri(file);
    ASSERT_NE(f, nullptr);
    // QFile::copy does not overwrite, so the file has to be removed before the other document
    // takes its name.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::copy(altro, file));
    f->documento().lPraticaModificata = true;
    prompter.answerMessage(ModalResult::Yes);
    salva(form->btnSalva);
    EXPECT_EQ(prompter.messageTexts().size(), 1);
    // A difference from the copied document proves that the save really replaced it.
    EXPECT_NE(contenuto(file), contenuto(altro));
    EXPECT_FALSE(f->documento().PraticaModificata());

    prompter.clear();
    f->documento().lPraticaModificata = true;
    salva(form->btnSalva);
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scritture, FileCambiato,
    ::testing::Values(CasoFileCambiato {"ReplacedByAnotherDocument",
                          [](const QString &file, const QString &altro) {
                              QFile::remove(file);
                              QFile::copy(altro, file);
                          },
                          true},
        CasoFileCambiato {"RewrittenInPlaceWithTheSameSize",
            [](const QString &file, const QString &) {
                // Flips bits of the middle byte: XOR with 0x55 changes any value, 0x00 becoming
                // 0x55 for example. ReadWrite does not truncate, so the same number of bytes goes
                // over the old ones and the size alone shows nothing.
                QByteArray dati = contenuto(file);
                dati[dati.size() / 2] = char(dati[dati.size() / 2] ^ 0x55);
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                f.write(dati);
            },
            true},
        CasoFileCambiato {"TouchedWithTheSameContent",
            [](const QString &file, const QString &) {
                // Read before the file is opened again, because Truncate empties it. The same
                // bytes are written back, so the file was written to but its content is unchanged,
                // and the save must not ask.
                const QByteArray dati = contenuto(file);
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(dati);
            },
            false},
        CasoFileCambiato {
            "RemovedMeanwhile", [](const QString &file, const QString &) { QFile::remove(file); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Documents of each kind, opened and looked at as a user does without typing anything: closing asks nothing.
struct CasoNienteCambiato {
    const char *name;
    int nMetodo;
    bool lEsecuzione;
    bool lFoto;
    // A section of the property is focused before the print: the document counts as changed.
    bool lSezione;
};
VALTOR_PRINT_CASE_NAME(CasoNienteCambiato)

class NienteCambiato : public UnoScrittore, public ::testing::WithParamInterface<CasoNienteCambiato> {
protected:
    // The first node of that type in tree order, or an invalid index when there is none, which the
    // callers assert on.
    QModelIndex nodoDiTipo(TPraticaForm &f, int nTipo)
    {
        for (const QModelIndex &n : f.albero().tuttiINodi())
            if (f.albero().tipo(n) == nTipo)
                return n;
        return {};
    }
    // A missing button ends this helper and marks the test as failed, but the calling test goes
    // on. Events are processed so that work queued by the page runs before the next click.
    void clicca(TPraticaForm &f, const char *link)
    {
        auto *voce = f.findChild<QPushButton *>(QLatin1String(link));
        ASSERT_NE(voce, nullptr) << link;
        voce->click();
        QCoreApplication::processEvents();
    }
};

// The document is saved and reopened first, so the window starts unmodified. Then pages, lot, an
// optional section and a print follow, and the close tells whether any of them left a change
// behind.
TEST_P(NienteCambiato, LookingAndPrintingAsksNothingAtTheClose)
{
    const CasoNienteCambiato &caso = GetParam();
    // Set before nuovoDocumento, since the wizard callback reads both while New is running.
    nMetodoWizard = caso.nMetodo;
    lEsecuzioneWizard = caso.lEsecuzione;
    const QString file = nuovoDocumento(QStringLiteral("Rossi.RI3"), [&](TPraticaForm &f) {
        if (!caso.lFoto)
            return;
        // Runs inside nuovoDocumento before the save, so the photos are packed into the document.
        DocumentoPratica &d = f.documento();
        for (int i = 0; i < 3; ++i) {
            ContestoNuovaRiga c;
            c.cPagina = QStringLiteral("cxTabSheetDOCFOTO");
            c.nIdImmobile = int(d.ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger());
            ASSERT_TRUE(AppendiRigaPagina(d, c));
            QImage foto(64, 48, QImage::Format_RGB32);
            foto.fill(QColor(40 * i, 90, 160));
            // The file is named after the IDUNICO of the row just appended, which ties the picture
            // to its table row. The red part goes 0, 40, 80, so the three pictures differ.
            ASSERT_TRUE(
                foto.save(QDir(d.cArchivioPath)
                              .filePath(NomeFotografia(d.ClientDataSetDOCFOTO.fieldByName("IDUNICO").asLargeInt())),
                    "JPG"));
        }
    });
    TPraticaForm *f = apri(file);
    ASSERT_NE(f, nullptr);
    f->resize(1200, 900);

    for (const char *link : {"dxNavBarItemDATI", "dxNavBarItemCONSULENTE", "dxNavBarItemSOGGETTI",
             "dxNavBarItemPERIZIA", "dxNavBarItemRIEPILOGO", "dxNavBarItemSTAMPA"})
        clicca(*f, link);
    const QModelIndex lotto = nodoDiTipo(*f, NodoLotto);
    ASSERT_TRUE(lotto.isValid());
    f->cxTreeListIMMOBILI->setCurrentIndex(lotto);
    QCoreApplication::processEvents();
    if (caso.lSezione) {
        const QModelIndex superfici = nodoDiTipo(*f, NodoSuperfici);
        ASSERT_TRUE(superfici.isValid());
        f->cxTreeListIMMOBILI->setCurrentIndex(superfici);
        QCoreApplication::processEvents();
    }
    {
        RecordingShellOpener apertura;
        form->btnStampaRelazione->trigger();
        // Exactly one file must be opened by the print; on failure the messages shown are printed.
        EXPECT_EQ(apertura.opened.size(), 1) << prompter.messageTexts().join(u'|').toStdString();
    }
    clicca(*f, "dxNavBarItemDATI");

    prompter.clear();
    // If a question comes, No lets the window close without saving, so the count of windows below
    // must be zero in both outcomes.
    prompter.answerMessage(ModalResult::No);
    const QStringList domande = chiudi(f);
    if (caso.lSezione)
        EXPECT_EQ(domande, QStringList {QStringLiteral("Salvare le modifiche a Rossi?")});
    else
        EXPECT_TRUE(domande.isEmpty()) << domande.join(u'|').toStdString();
    EXPECT_EQ(form->nMdiChilds, 0);
}

// Just the last row focuses a section and must be asked about saving; the four others must close
// in silence.
INSTANTIATE_TEST_SUITE_P(Documenti, NienteCambiato,
    ::testing::Values(CasoNienteCambiato {"Private", 1, false, false, false},
        CasoNienteCambiato {"Court", 1, true, false, false},
        CasoNienteCambiato {"FreeValuation", 16, false, false, false},
        CasoNienteCambiato {"WithPhotos", 1, false, true, false},
        CasoNienteCambiato {"CourtWithASectionFocused", 1, true, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
