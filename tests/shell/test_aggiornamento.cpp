/*
 * Runs the program update and the support ticket against HTTPS servers on localhost. Two plain
 * tests cover the helpers; the others use a fixture that makes certificates, starts a server,
 * installs the transport as the current one and points configurazione at the server's port. A test
 * sets server->risposta to decide the answers, presses the forms' buttons or calls their methods,
 * and then looks at the requests in server->ricevute, the messages in prompter and the files in
 * the temporary folders. Modal dialogs are answered by a ModalRunner handler, set before the call
 * that opens them.
 */
#include "common/configurazione.h"
#include "common/messaggi.h"
#include "platform/archive/ziparchive.h"
#include "platform/dataset/clientdataset.h"
#include "platform/net/httptransport.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/scopeguard.h"
#include "serverhttps.h"
#include "shell/assistenza.h"
#include "shell/autoupdate.h"
#include "testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(RispostaAggiornamento, LinesVersionsAndNews)
{
    // Year, version and link come from the first three lines. The fourth, x, does not show up in
    // the news, which run from the fifth line to FINE NOVITA with the blank line dropped and CR LF
    // after each item.
    const RispostaAggiornamento r = LeggiRispostaAggiornamento(QStringLiteral(
        "anno 2021<br>versione 3.10<br>https://servizi.example/setup310.exe<br>x<br>Novità uno<br><br>Novità due"
        "<br>FINE NOVITA<br>"));
    EXPECT_TRUE(r.lValida);
    EXPECT_EQ(r.cAnno, QStringLiteral("2021"));
    EXPECT_EQ(r.cVersione, QStringLiteral("3.10"));
    EXPECT_EQ(r.cLink, QStringLiteral("https://servizi.example/setup310.exe"));
    EXPECT_EQ(r.cNovita, QStringLiteral("Novità uno\r\nNovità due\r\n"));
    // Fewer than three lines, or a version that is not a number: no answer, never a failure.
    EXPECT_FALSE(LeggiRispostaAggiornamento(QStringLiteral("anno 2021<br>versione 3.10")).lValida);
    EXPECT_FALSE(LeggiRispostaAggiornamento(QStringLiteral("<html><body>Errore</body></html>")).lValida);
    EXPECT_FALSE(LeggiRispostaAggiornamento(QStringLiteral("anno 2021<br>versione 3.1.2<br>x")).lValida);
    EXPECT_FALSE(LeggiRispostaAggiornamento(QStringLiteral("anno 2021<br>versione 3,1<br>x")).lValida);

    struct Caso {
        const char *a;
        const char *b;
        int atteso;
    };
    // Versions compare as decimal numbers, not part by part or as text: 3.1 is above 3.02 because
    // it is 3.10, 3.02 equals 3.020, and 10.0 is above 3.02 although its first character is
    // smaller.
    for (const Caso &c : {Caso {"3.1", "3.02", 1}, Caso {"10.0", "3.02", 1}, Caso {"3.02", "3.020", 0},
             Caso {"3.02", "3.02", 0}, Caso {"3.01", "3.02", -1}, Caso {"3", "3.0", 0}, Caso {"2.99", "3.02", -1}})
        EXPECT_EQ(ConfrontaVersioniProgramma(QLatin1String(c.a), QLatin1String(c.b)), c.atteso) << c.a << " " << c.b;

    // The arguments are seconds elapsed, amount done and total: 25 of 100 in 10 seconds leaves 75
    // at 2.5 a second, so 30. Nothing done yet, or a total of 0, gives 0.
    EXPECT_DOUBLE_EQ(SecondiResidui(10, 0, 100), 0);
    EXPECT_DOUBLE_EQ(SecondiResidui(10, 50, 0), 0);
    EXPECT_DOUBLE_EQ(SecondiResidui(10, 25, 100), 30);
    // The name is built from the version, 3.10 giving 310, and the link supplies at most the
    // extension: .deb is kept, .sh becomes .exe.
    EXPECT_EQ(NomeFileSetup(QStringLiteral("https://h/x/setup310.exe"), QStringLiteral("3.10")),
        QStringLiteral("setup310.exe"));
    for (const char *link : {"https://h/x/.bashrc", "https://h/", "https://h/x/setup%20310.exe"})
        EXPECT_EQ(NomeFileSetup(QLatin1String(link), QStringLiteral("3.10")), QStringLiteral("setup310.exe")) << link;
    // The server never names the file: its name, a separator in the version or an odd extension change nothing.
    EXPECT_EQ(NomeFileSetup(QStringLiteral("https://h/x/Valtor.deb"), QStringLiteral("3.10")),
        QStringLiteral("setup310.deb"));
    EXPECT_EQ(NomeFileSetup(QStringLiteral("https://h/x/bashrc.sh"), QStringLiteral("../../3.10")),
        QStringLiteral("setup310.exe"));
    // The link must be https and have the host and port of the services. A missing port counts as
    // 443, so writing 443 changes nothing, while 8443 is another origin.
    EXPECT_TRUE(
        LinkAggiornamentoAmmesso(QStringLiteral("https://servizi.example/a.exe"), QStringLiteral("servizi.example")));
    EXPECT_FALSE(
        LinkAggiornamentoAmmesso(QStringLiteral("http://servizi.example/a.exe"), QStringLiteral("servizi.example")));
    EXPECT_FALSE(
        LinkAggiornamentoAmmesso(QStringLiteral("https://altro.example/a.exe"), QStringLiteral("servizi.example")));
    // The same origin: the port and the user part count.
    EXPECT_TRUE(LinkAggiornamentoAmmesso(
        QStringLiteral("https://servizi.example:443/a.exe"), QStringLiteral("servizi.example")));
    for (const char *link : {"https://servizi.example:8443/a.exe", "https://utente@servizi.example/a.exe",
             "https://utente:pw@servizi.example/a.exe"})
        EXPECT_FALSE(LinkAggiornamentoAmmesso(QLatin1String(link), QStringLiteral("servizi.example"))) << link;
    EXPECT_FALSE(
        LinkAggiornamentoAmmesso(QStringLiteral("https://localhost:9000/a.exe"), QStringLiteral("localhost:9001")));
}

// The maker's services on a loopback HTTPS server with a test authority.
class ServiziDiProva : public ::testing::Test {
protected:
    // The order matters: the server needs the certificates, and cHostServizi needs the port the
    // started server got. Without openssl GTEST_SKIP returns from here; server stays null and the
    // test body does not run, but TearDown still does.
    void SetUp() override
    {
        certificati = CertificatiDiProva::crea(cartella.path());
        if (!certificati.valido())
            GTEST_SKIP() << "openssl non è installato.";
        trasporto.setAutoritaAggiuntive({certificati.autorita});
        HttpTransport::setCurrent(&trasporto);
        server = std::make_unique<ServerHttpsDiProva>(certificati.server, certificati.chiave);
        configurazione.cHostServizi = QStringLiteral("localhost:%1").arg(server->porta());
        configurazione.cTempPath = temp.path();
        configurazione.cSystemPath = temp.path();
        configurazione.cEmailAssistenza = QStringLiteral("assistenza@example.org");
        configurazione.cDownloadPath = download.path();
    }
    // Both settings outlive the fixture: the transport pointer would dangle once trasporto is
    // destroyed, and a handler left in place would answer the dialogs of the next test.
    void TearDown() override
    {
        HttpTransport::setCurrent(nullptr);
        ModalRunner::setHandler({});
    }
    // An answer in the form LeggiRispostaAggiornamento reads, with no news. Version 3.10 gives a
    // link to setup310.exe on the services' own host and port, so cHostServizi must be set before
    // the call.
    QByteArray risposta(const char *versione, const char *anno = "2021")
    {
        return "anno " + QByteArray(anno) + "<br>versione " + versione + "<br>https://"
            + configurazione.cHostServizi.toUtf8() + "/download/setup" + QByteArray(versione).replace('.', "")
            + ".exe<br><br>FINE NOVITA<br>";
    }

    // Downloads have a folder to themselves, so a test can require it to be empty.
    TempFolder cartella, temp, download;
    CertificatiDiProva certificati;
    NetworkHttpTransport trasporto;
    std::unique_ptr<ServerHttpsDiProva> server;
    Configurazione configurazione;
    ScriptedPrompter prompter;
    // 300,000 bytes, beginning with the MZ mark of Windows programs; a download without the mark
    // is refused.
    const QByteArray setup = "MZ" + QByteArray(299998, 'S');
    // The services offer the free update 3.10; every other request (the setup's HEAD and download) is answered by
    // altro.
    void offriAggiornamento(std::function<QByteArray(const RichiestaRicevuta &)> altro)
    {
        // The handler runs when a request arrives, so whatever altro captured by reference must
        // still exist then.
        server->risposta = [this, altro = std::move(altro)](const RichiestaRicevuta &r) {
            if (r.percorso.startsWith("/qelbin/update.aspx"))
                return ServerHttpsDiProva::Risposta(200, risposta("3.10"));
            return altro(r);
        };
    }
    // The setup as the service sends it.
    QByteArray setupInviato(const QByteArray &corpo) const
    {
        return ServerHttpsDiProva::Risposta(200, corpo, "Content-Type: application/octet-stream\r\n");
    }
};

TEST_F(ServiziDiProva, AFreeUpdateIsDownloadedWholeAndNeverRun)
{
    offriAggiornamento([&](const RichiestaRicevuta &) { return setupInviato(setup); });
    QString cFile;
    // AvviaAutoUpdate hands its dialog to this handler instead of waiting for a user. The first
    // click asks the services, the second downloads and reaches page 2, the third ends the dialog
    // with the file as the result.
    ModalRunner::setHandler([&](QDialog &d) {
        auto &f = dynamic_cast<TAutoUpdateForm &>(d);
        f.cxButtonDOWNLOAD->click();
        EXPECT_EQ(f.lblStato->text(), QStringLiteral("E' disponibile un aggiornamento gratuito alla versione 3.10"));
        // 300,000 / 1,024 = 292.97, shown with the fraction cut off.
        EXPECT_EQ(f.lblDettaglio->text(), QStringLiteral("Dimensione del file: 292 Kb."));
        f.cxButtonDOWNLOAD->click();
        EXPECT_EQ(f.PageControlAUTOUPD->currentIndex(), 2);
        f.cxButtonDOWNLOAD->click();
    });
    cFile = AvviaAutoUpdate(configurazione, false);
    ASSERT_EQ(QFileInfo(cFile).fileName(), QStringLiteral("setup310.exe"));
    EXPECT_EQ(QFileInfo(cFile).absolutePath(), QDir(download.path()).absolutePath());
    QFile f(cFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), setup);
    // The .part name belongs to the unfinished download and must be gone once the file has its
    // own.
    EXPECT_FALSE(QFileInfo::exists(cFile + QStringLiteral(".part")));
    // The request gives the running program's version and year, here 3.02 and 2021.
    EXPECT_TRUE(server->ricevute[0].percorso.contains("prodotto=28&versione=3.02&anno=2021"));

    RecordingShellOpener apertura;
    MostraSetupScaricato(cFile);
    EXPECT_EQ(apertura.opened, QStringList {QFileInfo(cFile).absolutePath()}) << "the folder, never the file";
}

// A setup already in the download folder is replaced only when the user says so; an answer of the services
// larger than any they send is refused.
TEST_F(ServiziDiProva, AnExistingSetupIsAskedAboutAndAnOversizedAnswerRefused)
{
    offriAggiornamento([&](const RichiestaRicevuta &) { return setupInviato(setup); });
    const QString cEsistente = download.write(QStringLiteral("setup310.exe"), "mio");
    prompter.answerMessage(ModalResult::No);
    TAutoUpdateForm form(configurazione, false);
    form.cxButtonDOWNLOADClick();
    form.cxButtonDOWNLOADClick();
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_TRUE(prompter.messageTexts().last().contains(QStringLiteral("Sostituirlo?")));
    // After the No the old bytes stay, and the form remains on the page of the offer.
    EXPECT_EQ(download.read(QStringLiteral("setup310.exe")), QByteArray("mio"));
    EXPECT_EQ(form.PageControlAUTOUPD->currentIndex(), 1);

    server->risposta = [&](const RichiestaRicevuta &) {
        return ServerHttpsDiProva::Risposta(200, QByteArray(17 * 1024 * 1024, 'x'));
    };
    TAutoUpdateForm grande(configurazione, false);
    try {
        // Called directly, not through click(), so that the HttpError comes out to the test; from
        // the button the form turns it into a message box.
        grande.cxButtonDOWNLOADClick();
        FAIL() << "the answer was taken";
    } catch (const HttpError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("troppo grande"))) << e.what();
    }
}

// The partial file is checked before it takes the setup's name: a disk that fills up is said, and no setup is
// left to be taken for a whole one.
TEST_F(ServiziDiProva, ADownloadOnAFullDiskIsReportedAndLeavesNoSetup)
{
    offriAggiornamento([&](const RichiestaRicevuta &) { return setupInviato(setup); });
    TAutoUpdateForm form(configurazione, false);
    form.cxButtonDOWNLOADClick();
    try {
        // The disk is full after 100,000 of the 300,000 bytes. The object is made after the first
        // click and ends with the try block, so the offer has already been received by then.
        SimulatedFullDisk pieno(setup.size() / 3);
        form.cxButtonDOWNLOADClick();
        FAIL() << "a partial setup passed for a whole one";
    } catch (const HttpError &e) {
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("setup310.exe")) || e.message().contains(QStringLiteral("scrivere")))
            << e.what();
    }
    // The listing must be empty altogether, so a leftover .part file fails the test as well.
    EXPECT_TRUE(QDir(download.path()).entryList(QDir::Files).isEmpty());
    // The flag has to return to false on the way out of an exception too, or the form would still
    // count a download as running.
    EXPECT_FALSE(form.lDownloadInCorso);
}

TEST_F(ServiziDiProva, ACancelledDownloadLeavesNothing)
{
    offriAggiornamento(
        [&](const RichiestaRicevuta &) { return ServerHttpsDiProva::Risposta(200, QByteArray(4 << 20, 'S')); });
    prompter.answerMessage(ModalResult::Ok);
    TAutoUpdateForm form(configurazione, false);
    form.cxButtonDOWNLOADClick();
    // The user confirms the cancel while the file comes in: the transfer stops at its next progress.
    form.cResult = QStringLiteral("ANNULLAOP");
    // A cancel is not an error: the call returns normally instead of throwing.
    form.cxButtonDOWNLOADClick();
    EXPECT_FALSE(form.lDownloadInCorso);
    EXPECT_TRUE(QDir(download.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ServiziDiProva, NoUpdateAPaidOneAndAnUntrustedServer)
{
    // 3.020 equals the program's own 3.02, so this answer offers no update.
    server->risposta = [&](const RichiestaRicevuta &) { return ServerHttpsDiProva::Risposta(200, risposta("3.020")); };
    TAutoUpdateForm form(configurazione, true);
    form.cxButtonDOWNLOADClick();
    EXPECT_EQ(form.lblStato->text(), QStringLiteral("Nessun aggiornamento attualmente disponibile"));
    EXPECT_EQ(form.cxButtonANNULLA->text(), QStringLiteral("Fine"));
    form.cxButtonANNULLAClick();
    EXPECT_EQ(form.cResult, QStringLiteral("NOUPDATE"));

    // A later version of another year, 2023 against the 2021 of the free offers: it is announced
    // as paid and its download stays disabled.
    server->risposta
        = [&](const RichiestaRicevuta &) { return ServerHttpsDiProva::Risposta(200, risposta("4.0", "2023")); };
    TAutoUpdateForm pagamento(configurazione, false);
    pagamento.cxButtonDOWNLOADClick();
    EXPECT_TRUE(pagamento.lblStato->text().contains(QStringLiteral("a pagamento")));
    EXPECT_FALSE(pagamento.cxButtonDOWNLOAD->isEnabled());

    // One line is fewer than the three needed, so the answer is invalid and the form words it as a
    // missing connection.
    server->risposta = [&](const RichiestaRicevuta &) { return ServerHttpsDiProva::Risposta(200, "una riga"); };
    TAutoUpdateForm corta(configurazione, false);
    corta.cxButtonDOWNLOADClick();
    EXPECT_EQ(corta.lblDettaglio->text(), QStringLiteral("Impossibile stabilire il collegamento al sito"));
    // Without a connection the page names neither Avanti, which is disabled, nor Novità, which is not there.
    EXPECT_TRUE(corta.findChild<QLabel *>(QStringLiteral("lblIstruzioneAvanti"))->isHidden());
    EXPECT_TRUE(corta.findChild<QLabel *>(QStringLiteral("lblIstruzioneNovita"))->isHidden());
    // A paid update names Novità only.
    EXPECT_TRUE(pagamento.findChild<QLabel *>(QStringLiteral("lblIstruzioneAvanti"))->isHidden());
    EXPECT_FALSE(pagamento.findChild<QLabel *>(QStringLiteral("lblIstruzioneNovita"))->isHidden());

    // This certificate is self-signed and does not come from the authority given to the transport.
    // The handshake fails before any HTTP is exchanged, which is why ricevute stays empty.
    ServerHttpsDiProva estraneo(certificati.autofirmato, certificati.chiaveAutofirmato);
    configurazione.cHostServizi = QStringLiteral("localhost:%1").arg(estraneo.porta());
    TAutoUpdateForm rifiutato(configurazione, false);
    EXPECT_THROW(rifiutato.cxButtonDOWNLOADClick(), HttpError);
    EXPECT_TRUE(estraneo.ricevute.isEmpty());
}

TEST_F(ServiziDiProva, TheScheduleRecordsTheCheckUnlessLeftOnTheFirstPage)
{
    // The schedule file goes into temp, which is also the system folder of configurazione. It
    // starts with an old date, so a new one can be told apart.
    ClientDataSet autoUpdate;
    autoUpdate.addField(QStringLiteral("FREQUENZA"), ftInteger);
    autoUpdate.addField(QStringLiteral("LASTUPDATE"), ftDate);
    autoUpdate.createDataSet();
    autoUpdate.append();
    autoUpdate.fieldByName("LASTUPDATE").setAsDate(QDate(2020, 1, 1));
    autoUpdate.post();
    autoUpdate.saveToFile(QDir(temp.path()).filePath(QStringLiteral("AUTOUPDATE.CDS")));
    ModalRunner::setHandler([](QDialog &d) { dynamic_cast<TAutoUpdateForm &>(d).cxButtonANNULLA->click(); });
    EXPECT_TRUE(AvviaAutoUpdate(configurazione, false).isEmpty());
    RegistraControlloAggiornamenti(temp.path(), QDate(2026, 12, 27));
    // Read again from disk, because the dataset in memory still has the 2020 date.
    autoUpdate.loadFromFile(QDir(temp.path()).filePath(QStringLiteral("AUTOUPDATE.CDS")));
    EXPECT_EQ(autoUpdate.fieldByName("LASTUPDATE").asDate(), QDate(2026, 12, 27));
}

TEST(Ticket, LoginRepliesFormAndArchive)
{
    qint64 n = 0;
    // Blanks around the number are dropped. Zero, negatives, trailing letters as in 12a and whole
    // pages are refused, so a web page returned with status 200 does not pass for a login.
    EXPECT_TRUE(LeggiCodiceCliente("123", n));
    EXPECT_EQ(n, 123);
    EXPECT_TRUE(LeggiCodiceCliente(" 45\r\n", n));
    EXPECT_EQ(n, 45);
    for (const char *no : {"NOLOGIN", "0", "-3", "<html><body>Accedi</body></html>", "", "12a"})
        EXPECT_FALSE(LeggiCodiceCliente(no, n)) << no;

    // A part is name, value, file name and type. The three cases are a bare field, a text with a
    // type, which gets an 8bit transfer encoding, and a file, whose name loses its quote because
    // that would end the filename attribute early.
    const QByteArray corpo
        = CorpoMultipart({{"email", "a@b.it", {}, {}}, {"problema", "è", {}, "text/plain; charset=utf-8"},
                             {"allegato", "ZIP", QStringLiteral("T\"1.ZIP"), "application/octet-stream"}},
            "CONFINE");
    // Compared byte for byte, since the format depends on the blank line before a value and on the
    // two dashes after the last boundary. The bytes C3 A8 are è in UTF-8.
    EXPECT_EQ(corpo,
        QByteArray("--CONFINE\r\nContent-Disposition: form-data; name=\"email\"\r\n\r\na@b.it\r\n--CONFINE\r\n"
                   "Content-Disposition: form-data; name=\"problema\"\r\nContent-Type: text/plain; charset=utf-8\r\n"
                   "Content-Transfer-Encoding: 8bit\r\n\r\n\xC3\xA8\r\n--CONFINE\r\nContent-Disposition: form-data; "
                   "name=\"allegato\"; filename=\"T1.ZIP\"\r\nContent-Type: application/octet-stream\r\n\r\nZIP\r\n"
                   "--CONFINE--\r\n"));
    // A bare & would start a new field of the link and cut the body there, so it is written as
    // %26, and CR LF as %0D%0A.
    EXPECT_EQ(LinkMailAssistenza(QStringLiteral("a@b.it"), QStringLiteral("Sistema: x & y\r\n")),
        QStringLiteral("mailto:a%40b.it?subject=Richiesta%20assistenza%20per%20Valtor%20v.%203.02&body=Sistema%3A%20x%"
                       "20%26%20y%0D%0A"));

    TempFolder temp, a, b;
    const QString f1 = a.write(QStringLiteral("nota.txt"), "uno");
    const QString f2 = b.write(QStringLiteral("nota.txt"), "due");
    // Two files of the same name from different folders are both kept, the second as nota (2).txt.
    // The missing file is reported without stopping the others. The time is passed in, so the
    // archive's name is known beforehand.
    const ArchivioTicket archivio = CreaArchivioTicket(
        temp.path(), {f1, f2, QStringLiteral("/non/esiste.txt")}, QDateTime(QDate(2026, 12, 27), QTime(10, 5, 9)));
    EXPECT_EQ(QFileInfo(archivio.cFile).fileName(), QStringLiteral("TICKET_2026.12.27_10.05.09.ZIP"));
    EXPECT_EQ(archivio.aNonLeggibili, QStringList {QStringLiteral("/non/esiste.txt")});
    ZipReader zip(archivio.cFile);
    EXPECT_EQ(zip.fileNames(), (QStringList {QStringLiteral("nota.txt"), QStringLiteral("nota (2).txt")}));
    // The scratch folder is gone once the archive is finished; the archive itself stays until
    // PulisciTicketPrecedenti.
    EXPECT_FALSE(QDir(temp.path()).exists(QStringLiteral("TICKET")));
    PulisciTicketPrecedenti(temp.path());
    EXPECT_FALSE(QFileInfo::exists(archivio.cFile));

    // A link put where the scratch folder goes is refused, and what it points to stays.
    TempFolder altrove;
    altrove.write(QStringLiteral("importante.txt"), "dati");
    // Emptying the folder through the link would delete files at its target, so both calls have to
    // throw before they touch anything there.
    ASSERT_TRUE(QFile::link(altrove.path(), temp.filePath(QStringLiteral("TICKET"))));
    EXPECT_THROW(PulisciTicketPrecedenti(temp.path()), ValtorError);
    EXPECT_THROW(CreaArchivioTicket(temp.path(), {f1}, QDateTime::currentDateTime()), ValtorError);
    EXPECT_EQ(altrove.read(QStringLiteral("importante.txt")), QByteArray("dati"));
}

TEST_F(ServiziDiProva, TheTicketLogsInAndPostsItsFieldsInOrder)
{
    // Taken one per login, in order; a fourth login would find the list empty.
    QList<QByteArray> risposteLogin = {"NOLOGIN", "<html>ok</html>", "123"};
    server->risposta = [&](const RichiestaRicevuta &r) {
        if (r.percorso.endsWith("mode=login"))
            return ServerHttpsDiProva::Risposta(200, risposteLogin.takeFirst());
        return ServerHttpsDiProva::Risposta(200, "OK");
    };
    TAssistenzaForm form(configurazione);
    form.AvviaConnessione();
    form.cxTextEditEMAIL->setText(QStringLiteral("studio@example.org"));
    form.cxTextEditPASSWORD->setText(QStringLiteral("segreta&=1"));
    // The answers in turn are a refusal, a page that came with status 200 and a customer code; the
    // form moves to page 2 with the last.
    EXPECT_FALSE(form.EseguiLogin());
    EXPECT_EQ(form.pagine->currentIndex(), 1);
    EXPECT_FALSE(form.EseguiLogin()) << "a page is no customer code";
    ASSERT_TRUE(form.EseguiLogin());
    EXPECT_EQ(form.nCodiceCalvessa, 123);
    EXPECT_EQ(form.pagine->currentIndex(), 2);
    // The password is in the body, never in the address.
    EXPECT_EQ(server->ricevute[0].corpo, "email=studio%40example.org&password=segreta%26%3D1");
    EXPECT_FALSE(server->ricevute[0].percorso.contains("segreta"));
    EXPECT_EQ(prompter.messageTexts().first(), QStringLiteral("Indirizzo email o password non validi."));

    form.Avanti();
    EXPECT_EQ(form.pagine->currentIndex(), 2) << "no problem described";
    form.cxMemoPROBLEMA->setPlainText(QStringLiteral("La stampa non parte"));
    form.cxTextEditCONTATTO->setText(QStringLiteral("io@example.org"));
    form.Avanti();
    EXPECT_EQ(form.pagine->currentIndex(), 3);
    // No ModalRunner handler is set here: without files the consent dialog must not open.
    ASSERT_TRUE(form.Invia());
    const QByteArray corpo = server->ricevute.last().corpo;
    QList<qsizetype> posizioni;
    for (const char *nome : {"name=\"email\"", "name=\"codicecalvessa\"", "name=\"prodotto\"", "name=\"problema\""})
        posizioni << corpo.indexOf(nome);
    // indexOf() gives -1 for a missing name. In an ascending list that would come first, so
    // testing the first position covers the four.
    EXPECT_TRUE(std::is_sorted(posizioni.begin(), posizioni.end()) && posizioni.first() >= 0) << corpo.toStdString();
    EXPECT_FALSE(corpo.contains("name=\"allegato\"")) << "no attachment, no consent asked";
    EXPECT_TRUE(corpo.contains("\r\n\r\nValtor v. 3.02\r\n\r\nLa stampa non parte\r\n\r\n"));
    EXPECT_TRUE(corpo.contains("\r\n\r\nemail di contatto: io@example.org\r\n"));
}

TEST_F(ServiziDiProva, AttachmentsNeedConsentAndAtMostSixteenMegabytes)
{
    server->risposta = [&](const RichiestaRicevuta &r) {
        if (r.percorso.endsWith("mode=login"))
            return ServerHttpsDiProva::Risposta(200, "7");
        return ServerHttpsDiProva::Risposta(200, "OK");
    };
    // The archive's own bytes around one stored member, measured once.
    TempFolder file;
    // Incompressible, as pictures are: the member is stored.
    const auto casuale = [](qint64 n) {
        QByteArray b(n, Qt::Uninitialized);
        QRandomGenerator g(20261227);
        for (qint64 i = 0; i < n; ++i)
            b[i] = char(g.generate() & 0xFF);
        return b;
    };
    const QString prova = file.write(QStringLiteral("a.bin"), casuale(1 << 20));
    // The archive of a 1 MiB file minus that 1 MiB is what the format adds. The member's name is
    // part of it, so the later files are called a.bin too.
    const qint64 nSopra
        = CreaArchivioTicket(temp.path(), {prova}, QDateTime::currentDateTime()).nDimensione - (1 << 20);
    ASSERT_GT(nSopra, 0);

    TAssistenzaForm form(configurazione);
    form.AvviaConnessione();
    form.cxTextEditEMAIL->setText(QStringLiteral("studio@example.org"));
    ASSERT_TRUE(form.EseguiLogin());
    form.cxMemoPROBLEMA->setPlainText(QStringLiteral("Allego il documento"));
    form.Avanti();
    // A file of the maximum - nSopra + 1 bytes makes an archive exactly one byte over the limit.
    form.AggiungiFile({file.write(QStringLiteral("a.bin"), casuale(kMassimoArchivioTicket - nSopra + 1))});
    // Consent refused: nothing is sent.
    ModalRunner::setHandler([](QDialog &d) { dynamic_cast<TConsensoTicketForm &>(d).cxButtonANNULLA->click(); });
    const qsizetype nPrima = server->ricevute.size();
    EXPECT_FALSE(form.Invia());
    // nPrima was taken after the login, so an equal count means that Invia sent nothing.
    EXPECT_EQ(server->ricevute.size(), nPrima);
    // One byte over: refused with the size message.
    ModalRunner::setHandler([](QDialog &d) {
        auto &c = dynamic_cast<TConsensoTicketForm &>(d);
        EXPECT_NE(c.findChild<QPlainTextEdit *>(QStringLiteral("cxMemoDATIINVIATI")), nullptr);
        // With the boxes ticked the consent is given, so the refusal that follows comes from the
        // size.
        for (QCheckBox *b : c.caselle)
            b->setChecked(true);
        c.cxButtonOK->click();
    });
    EXPECT_FALSE(form.Invia());
    EXPECT_EQ(server->ricevute.size(), nPrima);
    EXPECT_TRUE(prompter.messageTexts().last().contains(
        QStringLiteral("superiore alla dimensione massima consentita di 16 Mb")))
        << prompter.messageTexts().join(u'|').toStdString();
    // Exactly 16,777,216 bytes: sent.
    form.cxGridFILE->clear();
    form.AggiungiFile({file.write(QStringLiteral("a.bin"), casuale(kMassimoArchivioTicket - nSopra))});
    ASSERT_TRUE(form.Invia());
    EXPECT_TRUE(server->ricevute.last().corpo.contains("name=\"allegato\"; filename=\"TICKET_"));
    // The request is larger than the archive it carries: the limit applies to the archive, not to
    // the whole body.
    EXPECT_GT(server->ricevute.last().corpo.size(), kMassimoArchivioTicket);
}

// An answer cut after its status is a failure, never a shorter answer; a whole one passes.
TEST_F(ServiziDiProva, AnAnswerCutAfterItsStatusIsAFailure)
{
    const QByteArray testa = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
    struct Caso {
        const char *nome;
        QByteArray risposta;
        bool intera;
    };
    // A cut shows only where the answer says how it ends. 500 bytes of a promised 1,000, and
    // chunks without the zero-length one, are cut; with neither a length nor chunks the closing of
    // the connection is the end, so the last case is whole.
    const Caso casi[] = {
        {"short of its length", testa + "Content-Length: 1000\r\n\r\n" + QByteArray(500, 'z'), false},
        {"chunks without the last", testa + "Transfer-Encoding: chunked\r\n\r\n5\r\nzzzzz\r\n", false},
        {"whole chunks", testa + "Transfer-Encoding: chunked\r\n\r\n5\r\nzzzzz\r\n0\r\n\r\n", true},
        {"whole to the close", testa + "\r\n" + QByteArray(500, 'z'), true},
    };
    for (const Caso &c : casi) {
        server->risposta = [&](const RichiestaRicevuta &) { return c.risposta; };
        const QUrl url(server->indirizzo() + QStringLiteral("/pagina"));
        if (c.intera) {
            EXPECT_FALSE(trasporto.get(url).body.isEmpty()) << c.nome;
            continue;
        }
        try {
            const HttpResponse r = trasporto.get(url);
            ADD_FAILURE() << c.nome << ": passed with " << r.body.size() << " bytes";
        } catch (const HttpError &e) {
            EXPECT_EQ(e.tipo(), HttpError::Tipo::ChiusaDalServer) << c.nome;
            EXPECT_TRUE(e.message().contains(QStringLiteral("si è interrotta prima della fine della risposta")))
                << c.nome << ": " << e.what();
        }
        // The same holds for a download to a device. The callback returns true throughout, so the
        // exception is not due to a cancel.
        QBuffer scaricato;
        scaricato.open(QIODevice::WriteOnly);
        EXPECT_THROW(trasporto.download(url, scaricato, [](qint64, qint64) { return true; }), HttpError) << c.nome;
    }
}

// A redirect goes on only to the same origin: another port of the host gets nothing, the password included, and
// an address with a user name is not followed.
TEST_F(ServiziDiProva, RedirectsStayOnTheSameOriginAndCarryNoUserName)
{
    // It has the same certificate and host name on another port, so a connection to it would
    // succeed and the port alone makes the difference.
    ServerHttpsDiProva altro(certificati.server, certificati.chiave);
    for (const QByteArray &verso : {"https://localhost:" + QByteArray::number(altro.porta()) + "/login",
             "https://utente@localhost:" + QByteArray::number(server->porta()) + "/login"}) {
        server->ricevute.clear();
        server->risposta = [&](const RichiestaRicevuta &r) {
            if (r.percorso.startsWith("/login"))
                return ServerHttpsDiProva::Risposta(200, "7");
            // A 307 asks for the POST to be repeated with its body, so following it would send the
            // password on. The 200 of /login would let a followed redirect succeed, and the
            // expected exception would not come.
            return ServerHttpsDiProva::Risposta(307, {}, "Location: " + verso + "\r\n");
        };
        EXPECT_THROW(trasporto.post(QUrl(server->indirizzo() + QStringLiteral("/entra")), "password=segreta",
                         "application/x-www-form-urlencoded"),
            HttpError)
            << verso.toStdString();
        // The one request is the original POST; a second would mean that the redirect with the
        // user name was followed on this same server.
        EXPECT_EQ(server->ricevute.size(), 1) << verso.toStdString();
        EXPECT_TRUE(altro.ricevute.isEmpty()) << verso.toStdString();
    }
    // Within the origin a redirect is followed.
    server->ricevute.clear();
    // A Location without a host is resolved against the address of the request and so keeps the
    // origin.
    server->risposta = [&](const RichiestaRicevuta &r) {
        if (r.percorso.startsWith("/login"))
            return ServerHttpsDiProva::Risposta(200, "7");
        return ServerHttpsDiProva::Risposta(307, {}, "Location: /login\r\n");
    };
    EXPECT_EQ(trasporto.post(QUrl(server->indirizzo() + QStringLiteral("/entra")), "x=1", "text/plain").body, "7");

    // An update link on another port of the services host is never asked.
    server->ricevute.clear();
    // The offer comes from the right server and is a later version of the same year; the port in
    // its link is enough to leave the button disabled, and altro does not even get a HEAD.
    server->risposta = [&](const RichiestaRicevuta &) {
        return ServerHttpsDiProva::Risposta(200,
            "anno 2021<br>versione 3.10<br>https://localhost:" + QByteArray::number(altro.porta())
                + "/setup310.exe<br><br>FINE NOVITA<br>");
    };
    TAutoUpdateForm form(configurazione, false);
    form.cxButtonDOWNLOADClick();
    EXPECT_FALSE(form.cxButtonDOWNLOAD->isEnabled());
    EXPECT_TRUE(altro.ricevute.isEmpty());
}

// A download that is not the announced setup is refused, says why and leaves no file.
TEST_F(ServiziDiProva, ADownloadThatIsNotTheSetupLeavesNoFile)
{
    const QByteArray pagina = "<html><body>Servizio momentaneamente non disponibile.</body></html>";
    struct Caso {
        const char *nome;
        qint64 annunciata; // the setup's size the HEAD request gives
        QByteArray risposta;
        const char *motivo;
    };
    // The first body has the MZ mark but 2 + 97 * 1,024 = 99,330 bytes instead of 300,000, and no
    // length of its own to show the cut. The page is announced with its exact size, so the size
    // check cannot stop it. The third has the right size and type but no MZ.
    const Caso casi[] = {
        {"cut with no length", 300000,
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\nMZ"
                + QByteArray(97 * 1024, 'S'),
            "non ha la dimensione annunciata"},
        {"a web page", pagina.size(), ServerHttpsDiProva::Risposta(200, pagina), "pagina web"},
        {"another kind of file", 300000, setupInviato(QByteArray(300000, 'S')), "non è un programma di installazione"},
    };
    for (const Caso &c : casi) {
        offriAggiornamento([&](const RichiestaRicevuta &r) {
            // The HEAD gives the size before the download starts, so that what arrives can be
            // compared with it.
            if (r.metodo == "HEAD")
                return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                    + QByteArray::number(c.annunciata) + "\r\nConnection: close\r\n\r\n";
            return c.risposta;
        });
        TAutoUpdateForm form(configurazione, false);
        form.cxButtonDOWNLOADClick();
        try {
            form.cxButtonDOWNLOADClick();
            ADD_FAILURE() << c.nome << ": taken for the setup";
        } catch (const HttpError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.motivo))) << c.nome << ": " << e.what();
        }
        EXPECT_NE(form.PageControlAUTOUPD->currentIndex(), 2) << c.nome;
        EXPECT_TRUE(QDir(download.path()).entryList(QDir::Files).isEmpty()) << c.nome;
    }
}

// The box of a refused download shows plain text: a server's markup is never read as such.
TEST_F(ServiziDiProva, TheErrorBoxOfARefusedDownloadHoldsPlainText)
{
    // The reason phrase after the status number is free text of the server; here it holds a link.
    offriAggiornamento([&](const RichiestaRicevuta &) {
        return QByteArray("HTTP/1.1 403 <a href=\"https://altrove.example/\">Clicca qui</a>\r\nContent-Length: "
                          "0\r\nConnection: close\r\n\r\n");
    });
    // Without the scripted prompter the real message box opens, and that is what the test
    // inspects. The guard puts the fixture's prompter back when the test ends.
    Prompter::setCurrent(nullptr);
    const ScopeGuard ripristina([&] { Prompter::setCurrent(&prompter); });
    TAutoUpdateForm form(configurazione, false);
    form.show();
    form.cxButtonDOWNLOAD->click();
    QString testo;
    // Starts with a value the box must not have, so a box that was not read fails the check.
    Qt::TextFormat formato = Qt::AutoText;
    // The box, as soon as it is up, is read and closed.
    QTimer attesa;
    const auto leggiMessaggio = [&] {
        testo.clear();
        // Drops the handler of the previous use, or the second would leave two on the timer.
        QObject::disconnect(&attesa, nullptr, nullptr, nullptr);
        QObject::connect(&attesa, &QTimer::timeout, [&] {
            // The box blocks the code that opened it but runs an event loop in which the timer
            // fires. This looks every 20 ms until the active modal widget is a message box;
            // closing it lets the blocked call return.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                testo = box->text();
                formato = box->textFormat();
                attesa.stop();
                box->close();
            }
        });
        attesa.start(20);
    };
    leggiMessaggio();
    form.cxButtonDOWNLOAD->click();
    EXPECT_EQ(formato, Qt::PlainText);
    EXPECT_EQ(testo, QStringLiteral("Il download non è riuscito (stato 403)."));
    EXPECT_TRUE(QDir(download.path()).entryList(QDir::Files).isEmpty());

    // Any text with markup, as a file's or a server's name may be, is shown as it is written.
    formato = Qt::AutoText;
    leggiMessaggio();
    MessaggioInformazione(QStringLiteral("<b>pratica</b>.RI3"));
    EXPECT_EQ(formato, Qt::PlainText);
    EXPECT_EQ(testo, QStringLiteral("<b>pratica</b>.RI3."));
}

// A server that drips its answer a byte at a time ends by the request's deadline, downloads included.
TEST_F(ServiziDiProva, ADrippingServerEndsByTheDeadline)
{
    // Both limits are lowered, because the loop below tries an ordinary request and a download.
    trasporto.setDeadline(1500);
    trasporto.setTransferDeadline(1500);
    const ScopeGuard ripristina([&] {
        trasporto.setDeadline(120000);
        trasporto.setTransferDeadline(2 * 3600 * 1000);
    });
    // At 50 ms a byte the 400 bytes last 20 seconds. Data keeps coming, so a limit on silence
    // alone would not end the request.
    server->msGoccia = 50;
    server->risposta
        = [&](const RichiestaRicevuta &) { return ServerHttpsDiProva::Risposta(200, QByteArray(400, 'z')); };
    const QUrl url(server->indirizzo() + QStringLiteral("/lenta"));
    for (const bool lScarica : {false, true}) {
        QElapsedTimer tempo;
        tempo.start();
        QBuffer scaricato;
        scaricato.open(QIODevice::WriteOnly);
        try {
            if (lScarica)
                trasporto.download(url, scaricato, [](qint64, qint64) { return true; });
            else
                trasporto.get(url);
            ADD_FAILURE() << "the dripping answer was waited for to its end";
        } catch (const HttpError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Il server non ha risposto in tempo.")) << lScarica;
        }
        // Four times the deadline, to allow for a slow machine, yet far below the 20 seconds of
        // the full answer.
        EXPECT_LT(tempo.elapsed(), 6000) << lScarica;
    }
}

// "Annulla" stops every request that keeps the user waiting, at once, and nothing of it stays.
TEST_F(ServiziDiProva, TheCancelStopsEachWaitingRequest)
{
    server->msGoccia = 2000; // an answer that would take minutes
    server->risposta = [&](const RichiestaRicevuta &r) {
        if (r.percorso.endsWith("mode=login"))
            return ServerHttpsDiProva::Risposta(200, "7");
        return ServerHttpsDiProva::Risposta(200, risposta("3.10"));
    };
    // Runs a blocking request, presses pulsante 300 ms into it and returns the milliseconds until
    // it ended. The timer is set before the request and fires in the event loop that runs while
    // the request waits; without such a loop the click would come too late.
    const auto entro = [](QPushButton *pulsante, const std::function<void()> &richiesta) {
        QElapsedTimer tempo;
        tempo.start();
        bool lAbilitato = false;
        QTimer::singleShot(300, pulsante, [&] {
            lAbilitato = pulsante->isEnabled();
            pulsante->click();
        });
        richiesta();
        EXPECT_TRUE(lAbilitato) << "the cancel can be pressed while the request waits";
        return tempo.elapsed();
    };

    TAutoUpdateForm aggiornamento(configurazione, false);
    aggiornamento.show();
    EXPECT_LT(entro(aggiornamento.cxButtonANNULLA, [&] { aggiornamento.cxButtonDOWNLOADClick(); }), 3000);
    EXPECT_FALSE(aggiornamento.isVisible());
    EXPECT_FALSE(trasporto.busy());

    TAssistenzaForm login(configurazione);
    login.show();
    login.AvviaConnessione();
    login.cxTextEditEMAIL->setText(QStringLiteral("studio@example.org"));
    EXPECT_LT(entro(login.btnAnnulla, [&] { EXPECT_FALSE(login.EseguiLogin()); }), 3000);
    EXPECT_FALSE(login.isVisible());
    // A stop the user asked for brings up no message.
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();

    // The ticket: logged in, then its sending is stopped; the archive made for it goes too.
    server->msGoccia = 0;
    TAssistenzaForm ticket(configurazione);
    ticket.show();
    ticket.AvviaConnessione();
    ticket.cxTextEditEMAIL->setText(QStringLiteral("studio@example.org"));
    ASSERT_TRUE(ticket.EseguiLogin());
    ticket.cxMemoPROBLEMA->setPlainText(QStringLiteral("La stampa non parte"));
    ticket.Avanti();
    TempFolder file;
    ticket.AggiungiFile({file.write(QStringLiteral("nota.txt"), "allegato")});
    ModalRunner::setHandler([](QDialog &d) {
        auto &c = dynamic_cast<TConsensoTicketForm &>(d);
        for (QCheckBox *b : c.caselle)
            b->setChecked(true);
        c.cxButtonOK->click();
    });
    server->msGoccia = 2000;
    EXPECT_LT(entro(ticket.btnAnnulla, [&] { EXPECT_FALSE(ticket.Invia()); }), 3000);
    EXPECT_FALSE(ticket.isVisible());
    // Both the scratch folder and its TICKET subfolder are searched. QDir's name filters ignore
    // case by default, so *.zip also finds an archive ending in .ZIP.
    EXPECT_TRUE(QDir(configurazione.cartellaScratch()).entryList({QStringLiteral("*.zip")}, QDir::Files).isEmpty()
        && QDir(QDir(configurazione.cartellaScratch()).filePath(QStringLiteral("TICKET")))
               .entryList({QStringLiteral("*.zip")}, QDir::Files)
               .isEmpty());
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
}

// The setup's size is only read from the HEAD answer: a setup of 50 MB is offered with it.
TEST_F(ServiziDiProva, ALargeUpdateIsOfferedWithItsSize)
{
    // The length is announced without a body, as a HEAD answer is. 52,428,800 / 1,024 = 51,200,
    // shown with a dot for the thousands.
    offriAggiornamento([&](const RichiestaRicevuta &) {
        return QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                          "52428800\r\nConnection: close\r\n\r\n");
    });
    TAutoUpdateForm form(configurazione, false);
    form.cxButtonDOWNLOADClick();
    EXPECT_EQ(form.lblDettaglio->text(), QStringLiteral("Dimensione del file: 51.200 Kb."));
    EXPECT_TRUE(form.cxButtonDOWNLOAD->isEnabled());
    // The last request was the HEAD, so no download has started yet.
    EXPECT_EQ(server->ricevute.last().metodo, "HEAD");
}

} // namespace
