/*
 * Runs a three-page wizard that asks the service host for the newest version, downloads its
 * package and hands the saved path back to the caller. CheckUpdate parses and compares the answer
 * with the free functions, then scarica fetches the link into a ".part" file and gives it its
 * final name once its checks pass. The current page decides what "Avanti" does. cLink,
 * cVersioneSito and nDimensioneAnnunciata carry the check's findings into the download, so the
 * check has to run first. cResult tells the outcome, and lDownloadInCorso tells "Annulla" whether
 * it must ask before stopping.
 */
#include "autoupdate.h"

#include "common/configurazione.h"
#include "common/messaggi.h"
#include "platform/core/shellopener.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/net/httptransport.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/scopeguard.h"
#include "platform/ui/valtorapplication.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTime>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Whole kilobytes with Italian digit grouping: 20480000 bytes give "20.000". The division drops
// the remainder, so anything under 1024 bytes shows as 0.
QString kilobyte(qint64 n)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(n / 1024);
}

QLabel *etichetta(const QString &testo, QWidget *parent)
{
    auto *l = new QLabel(testo, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

// Splits the answer at "<br>" and numbers only the lines that are not empty: 0 is the year, 1 the
// version, 2 the link, 3 is skipped and the news starts at 4. The first two lose a fixed prefix of
// 5 and 9 characters, so a first line "abcde2024" gives "2024", and each keeps at most 99
// characters.
RispostaAggiornamento LeggiRispostaAggiornamento(const QString &cTesto)
{
    // Read a piece at a time: an answer of many short lines is never split into a list.
    RispostaAggiornamento r;
    const QLatin1String separatore("<br>");
    qsizetype nRighe = 0;
    qsizetype nFineNovita = -1; // the news' length at the last "FINE NOVITA" line
    QString cNovita;
    // The bound is inclusive so that a text ending in "<br>" takes one last, empty pass. With no
    // separator left, fine is the text's size and the next inizio passes it, which ends the loop.
    for (qsizetype inizio = 0; inizio <= cTesto.size();) {
        qsizetype fine = cTesto.indexOf(separatore, inizio);
        if (fine < 0)
            fine = cTesto.size();
        const QStringView riga = QStringView(cTesto).mid(inizio, fine - inizio);
        // Moved forward before the empty-line test: the continue below would otherwise repeat the
        // same position for ever.
        inizio = fine + separatore.size();
        if (riga.isEmpty())
            continue;
        if (nRighe == 0)
            r.cAnno = riga.mid(5, 99).trimmed().toString();
        else if (nRighe == 1)
            r.cVersione = riga.mid(9, 99).trimmed().toString();
        else if (nRighe == 2)
            r.cLink = riga.trimmed().toString();
        else if (nRighe >= 4) {
            // The length is noted before the marker line is added, so the later truncation removes
            // the marker and what follows it. With several markers the last one counts, and the
            // earlier ones stay in the text.
            if (riga.left(11) == QLatin1String("FINE NOVITA"))
                nFineNovita = cNovita.size();
            cNovita += riga;
            cNovita += QStringLiteral("\r\n");
        }
        ++nRighe;
    }
    // Year, version and link are the minimum; a shorter answer, such as an empty body, returns a
    // default-built result.
    if (nRighe < 3)
        return {};
    // News without its closing marker is not passed on: cNovita of the result is filled only here.
    if (nFineNovita >= 0) {
        cNovita.truncate(nFineNovita);
        r.cNovita = cNovita;
    }
    r.lValida = VersioneValida(r.cVersione);
    return r;
}

// Accepts one to six digits, optionally followed by a dot and one to six more: "12" and "12.05"
// pass, while "", "12." and "1.2.3" fail. The limit also keeps the site's whole part well inside
// the range of toLongLong in ConfrontaVersioniProgramma.
bool VersioneValida(const QString &cVersione)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{1,6}(\\.\\d{1,6})?$"));
    return forma.match(cVersione).hasMatch();
}

// Returns -1, 0 or 1. The whole parts compare as numbers, so 10 is above 9, but what follows the
// dot compares as a decimal fraction: "7.1" equals "7.10", and "7.9" is above "7.10".
int ConfrontaVersioniProgramma(const QString &a, const QString &b)
{
    const auto parti = [](const QString &v) {
        const qsizetype punto = v.indexOf(u'.');
        const qint64 nIntero = (punto < 0 ? v : v.left(punto)).toLongLong();
        QString cFrazione = punto < 0 ? QString() : v.mid(punto + 1);
        // Trailing zeros carry no value in a fraction: "10" becomes "1", and "0" becomes empty, so
        // "7.0" equals "7".
        while (cFrazione.endsWith(u'0'))
            cFrazione.chop(1);
        return std::pair {nIntero, cFrazione};
    };
    const auto [ia, fa] = parti(a);
    const auto [ib, fb] = parti(b);
    if (ia != ib)
        return ia < ib ? -1 : 1;
    // Both fractions are filled with zeros to the same length before the text comparison. For 7.05
    // against 7.5 that is "05" against "50", so the first is lower.
    const qsizetype n = std::max(fa.size(), fb.size());
    const int c = QString(fa).leftJustified(n, u'0').compare(QString(fb).leftJustified(n, u'0'));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The link must share its origin with the https address of the configured host. Strict parsing
// refuses a malformed address instead of repairing it, and with no host configured no link is
// accepted.
bool LinkAggiornamentoAmmesso(const QString &cLink, const QString &cHostServizi)
{
    const QUrl url(cLink, QUrl::StrictMode);
    return url.isValid() && !cHostServizi.isEmpty()
        && StessaOrigine(url, QUrl(QStringLiteral("https://") + cHostServizi, QUrl::StrictMode));
}

// The extension of cFile picks the signatures, and inizio must start with one of them; "run" has
// two, a script or an ELF program. An unlisted extension or an empty inizio gives false. Some
// literals are split in two because a hexadecimal escape would otherwise take in the "E" of "ELF"
// or the "7" of "7zXZ" as a further digit.
bool InizioSetupValido(const QString &cFile, const QByteArray &inizio)
{
    // The first bytes of each kind of package NomeFileSetup names.
    static const std::pair<const char *, QList<QByteArray>> firme[] = {{"exe", {QByteArrayLiteral("MZ")}},
        {"msi", {QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")}}, {"deb", {QByteArrayLiteral("!<arch>\n")}},
        {"run",
            {QByteArrayLiteral("#!"),
                QByteArrayLiteral("\x7F"
                                  "ELF")}},
        {"zip", {QByteArrayLiteral("PK\x03\x04")}}, {"gz", {QByteArrayLiteral("\x1F\x8B")}},
        {"xz",
            {QByteArrayLiteral("\xFD"
                               "7zXZ")}},
        {"appimage",
            {QByteArrayLiteral("\x7F"
                               "ELF")}}};
    const QString cEstensione = QFileInfo(cFile).suffix().toLower();
    for (const auto &[estensione, inizi] : firme) {
        if (cEstensione == QLatin1String(estensione))
            return std::any_of(inizi.begin(), inizi.end(), [&](const QByteArray &f) { return inizio.startsWith(f); });
    }
    return false;
}

// Seconds left at the average speed so far, from s seconds elapsed and n of m bytes received. With
// 10 seconds for 25 bytes of 100, the whole takes 40 and 30 remain.
double SecondiResidui(double s, qint64 n, qint64 m)
{
    // Before the first byte, or with an unknown total, there is no estimate; the test also keeps
    // the division away from zero.
    if (n <= 0 || m <= 0)
        return 0;
    // More bytes than the total would give a negative time, which is held at 0.
    return std::max(0.0, s * double(m) / double(n) - s);
}

// The largest service pack the download accepts.
constexpr qint64 nDimensioneMassimaSetup = qint64(1) << 30;

// Version "12.05" with a link ending in "/pack.ZIP" gives "setup1205.zip". The extensions here
// must match those of InizioSetupValido: one added only here would have its downloads refused
// there.
QString NomeFileSetup(const QString &cLink, const QString &cVersione)
{
    // "setup" + the version without dots + the package's extension: the server never names the file, and a
    // version holds no separator.
    static const QStringList estensioni {QStringLiteral("exe"), QStringLiteral("msi"), QStringLiteral("deb"),
        QStringLiteral("run"), QStringLiteral("zip"), QStringLiteral("gz"), QStringLiteral("xz"),
        QStringLiteral("appimage")};
    QString cVersionePulita;
    for (const QChar c : cVersione) {
        // isLetterOrNumber also accepts letters and digits of other alphabets; the second test
        // keeps the name to ASCII.
        if (c.isLetterOrNumber() && c.unicode() < 128)
            cVersionePulita += c;
    }
    // Taken from the path alone, so a query after the file name does not disturb the extension.
    // One that is missing or not in the list becomes "exe", and the content must then begin as an
    // exe does.
    const QString cEstensione = QFileInfo(QUrl(cLink).path()).suffix().toLower();
    return QStringLiteral("setup") + cVersionePulita + u'.'
        + (estensioni.contains(cEstensione) ? cEstensione : QStringLiteral("exe"));
}

// Falls back to the home folder when the platform reports no download folder.
QString CartellaDownload()
{
    const QString c = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return c.isEmpty() ? QDir::homePath() : c;
}

// Builds the pages in the order welcome, check and download, finished. Their indexes 0, 1 and 2
// are used as numbers by cxButtonDOWNLOADClick, cxButtonANNULLAClick and scarica, so a page
// inserted here shifts the cases there.
TAutoUpdateForm::TAutoUpdateForm(const Configurazione &configurazione, bool lAutomatico, QWidget *parent)
    : QDialog(parent)
    , lAuto(lAutomatico)
    , m_configurazione(configurazione)
{
    setWindowTitle(QStringLiteral("Auto aggiornamento"));
    resize(520, 320);
    auto *layout = new QVBoxLayout(this);
    PageControlAUTOUPD = new QStackedWidget(this);
    layout->addWidget(PageControlAUTOUPD, 1);

    auto *benvenuto = new QWidget;
    auto *l1 = new QVBoxLayout(benvenuto);
    auto *titolo = etichetta(QStringLiteral("Benvenuti nella funzione di auto aggiornamento"), benvenuto);
    QFont f = titolo->font();
    f.setBold(true);
    titolo->setFont(f);
    l1->addWidget(titolo);
    l1->addWidget(
        etichetta(QStringLiteral("La funzione di auto-aggiornamento utilizzerà la connessione ad internet per "
                                 "verificare la disponibilità di eventuali service pack."),
            benvenuto));
    lblDisabilita = etichetta(
        QStringLiteral(
            "E' possibile disabilitare questa funzione tramite il menù Strumenti | Impostazioni generali ..."),
        benvenuto);
    l1->addWidget(lblDisabilita);
    l1->addWidget(
        etichetta(QStringLiteral("Premere Avanti per visualizzare gli aggiornamenti disponibili e le relative novità."),
            benvenuto));
    l1->addStretch();
    PageControlAUTOUPD->addWidget(benvenuto);

    auto *verifica = new QWidget;
    auto *l2 = new QVBoxLayout(verifica);
    lblStato = etichetta(QString(), verifica);
    lblStato->setObjectName(QStringLiteral("lblStato"));
    lblDettaglio = etichetta(QString(), verifica);
    lblDettaglio->setObjectName(QStringLiteral("lblDettaglio"));
    l2->addWidget(lblStato);
    l2->addWidget(lblDettaglio);
    lblIstruzioneAvanti = etichetta(
        QStringLiteral("Premere Avanti per iniziare il download degli aggiornamenti disponibili."), verifica);
    lblIstruzioneAvanti->setObjectName(QStringLiteral("lblIstruzioneAvanti"));
    l2->addWidget(lblIstruzioneAvanti);
    lblIstruzioneNovita
        = etichetta(QStringLiteral("Premere Novità per visualizzare le migliorie introdotte."), verifica);
    lblIstruzioneNovita->setObjectName(QStringLiteral("lblIstruzioneNovita"));
    l2->addWidget(lblIstruzioneNovita);
    groupDownload = new QWidget(verifica);
    auto *lg = new QVBoxLayout(groupDownload);
    lg->addWidget(etichetta(QStringLiteral("Stato download"), groupDownload));
    ProgressBar = new QProgressBar(groupDownload);
    lblDownload = etichetta(QString(), groupDownload);
    lblDownload->setObjectName(QStringLiteral("lblDownload"));
    lg->addWidget(ProgressBar);
    lg->addWidget(lblDownload);
    // Hidden until scarica starts a transfer.
    groupDownload->hide();
    l2->addWidget(groupDownload);
    l2->addStretch();
    PageControlAUTOUPD->addWidget(verifica);

    auto *fine = new QWidget;
    auto *l3 = new QVBoxLayout(fine);
    l3->addWidget(
        etichetta(QStringLiteral("Congratulazioni il download dell'aggiornamento è andato a buon fine."), fine));
    l3->addWidget(
        etichetta(QStringLiteral("Premere Avanti per aprire la cartella in cui è stato salvato il service pack e "
                                 "installarlo"),
            fine));
    l3->addWidget(etichetta(QStringLiteral("Premere Annulla per installare manualmente il service pack"), fine));
    lblSalvato = etichetta(QString(), fine);
    lblSalvato->setObjectName(QStringLiteral("lblSalvato"));
    l3->addWidget(lblSalvato);
    l3->addStretch();
    PageControlAUTOUPD->addWidget(fine);

    auto *pulsanti = new QHBoxLayout;
    cxButtonNOVITA = new QPushButton(QStringLiteral("Novità"), this);
    cxButtonNOVITA->hide();
    cxButtonDOWNLOAD = new QPushButton(QStringLiteral("Avanti >>"), this);
    // This caption is more than a label: cxButtonANNULLAClick reads it to choose the result, so a
    // change of wording must be made in both places.
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"), this);
    pulsanti->addWidget(cxButtonNOVITA);
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonDOWNLOAD);
    pulsanti->addWidget(cxButtonANNULLA);
    layout->addLayout(pulsanti);
    // The click goes through runReporting because cxButtonDOWNLOADClick lets errors out, except a
    // cancelled request.
    connect(
        cxButtonDOWNLOAD, &QPushButton::clicked, this, [this] { runReporting([this] { cxButtonDOWNLOADClick(); }); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, [this] { cxButtonANNULLAClick(); });
    connect(cxButtonNOVITA, &QPushButton::clicked, this, [this] { cxButtonNOVITAClick(); });
}

// cFileName stays empty until scarica chooses a name; without that test the path removed would be
// a plain ".part" in the working folder. After a successful download the partial file has already
// been renamed, and nothing is left to remove.
TAutoUpdateForm::~TAutoUpdateForm()
{
    // A cancelled or failed download leaves nothing behind.
    if (!cFileName.isEmpty())
        QFile::remove(cFileName + QStringLiteral(".part"));
}

// The welcome page comes first, and the hint on how to disable the function appears only when
// lAuto is set.
void TAutoUpdateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    PageControlAUTOUPD->setCurrentIndex(0);
    lblDisabilita->setVisible(lAuto);
    lDownloadInCorso = false;
}

void TAutoUpdateForm::reject()
{
    // Escape and the window's close work as "Annulla".
    cxButtonANNULLAClick();
}

// Ends with "Avanti" enabled only for a newer version of the same year whose link is accepted. The
// other outcomes disable it and change the caption of "Annulla" to "Chiudi" or "Fine". Errors
// raised by the transport pass through to cxButtonDOWNLOADClick.
void TAutoUpdateForm::CheckUpdate()
{
    const HourglassGuard clessidra;
    // Whatever the outcome, the page names only the buttons it offers.
    const ScopeGuard istruzioni([this] {
        lblIstruzioneAvanti->setVisible(cxButtonDOWNLOAD->isEnabled());
        // isHidden looks at the button's own state, while isVisible would also be false whenever
        // the dialog itself is not on screen.
        lblIstruzioneNovita->setVisible(!cxButtonNOVITA->isHidden());
    });
    // Cleared first, so a check that fails midway leaves no link or version of an earlier one. A
    // size of -1 means unknown and switches off the size comparison in scarica.
    cLink.clear();
    cVersioneSito.clear();
    nDimensioneAnnunciata = -1;
    lblStato->setText(QStringLiteral("Connessione in corso"));
    // One message serves a missing host, a status other than 200, an answer without a valid
    // version and a link that is not accepted. The caption "Chiudi" makes cxButtonANNULLAClick
    // return "NOUPDATE".
    const auto senzaCollegamento = [this] {
        lblStato->setText(QStringLiteral("Connessione non disponibile"));
        lblDettaglio->setText(QStringLiteral("Impossibile stabilire il collegamento al sito"));
        cxButtonANNULLA->setText(QStringLiteral("Chiudi"));
        cxButtonDOWNLOAD->setEnabled(false);
    };
    if (m_configurazione.cHostServizi.isEmpty()) {
        senzaCollegamento();
        return;
    }
    QUrl url(QStringLiteral("https://") + m_configurazione.cHostServizi + QStringLiteral("/qelbin/update.aspx"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("prodotto"), QString::number(kCodiceProdotto));
    query.addQueryItem(QStringLiteral("versione"), QLatin1String(kVersioneProgramma));
    query.addQueryItem(QStringLiteral("anno"), QLatin1String(kAnnoVersione));
    url.setQuery(query);
    lblStato->setText(QStringLiteral("Connessione disponibile, collegamento al database in corso"));
    const HttpResponse risposta = HttpTransport::current().get(url);
    if (risposta.status != 200) {
        senzaCollegamento();
        return;
    }
    const RispostaAggiornamento r = LeggiRispostaAggiornamento(QString::fromUtf8(risposta.body));
    if (!r.lValida) {
        senzaCollegamento();
        return;
    }
    cVersioneSito = r.cVersione;
    cNovita = r.cNovita;
    cLink = r.cLink;
    // Zero or less covers both the same version and a site that offers an older one.
    if (ConfrontaVersioniProgramma(cVersioneSito, QLatin1String(kVersioneProgramma)) <= 0) {
        lblStato->setText(QStringLiteral("Nessun aggiornamento attualmente disponibile"));
        cxButtonDOWNLOAD->setEnabled(false);
        cxButtonANNULLA->setText(QStringLiteral("Fine"));
        return;
    }
    // A newer version of another year is a paid one: it is announced with "Novità", but the
    // download stays disabled.
    if (r.cAnno != QLatin1String(kAnnoVersione)) {
        lblStato->setText(QStringLiteral("E' disponibile la nuova versione ") + cVersioneSito
            + QStringLiteral(" (aggiornamento a pagamento)"));
        lblDettaglio->setText(QStringLiteral("Per acquistare l'aggiornamento premere Novità."));
        cxButtonDOWNLOAD->setEnabled(false);
        cxButtonNOVITA->show();
        cxButtonANNULLA->setText(QStringLiteral("Fine"));
        return;
    }
    // Must come before contentLength, which already sends a request to the link.
    if (!LinkAggiornamentoAmmesso(cLink, m_configurazione.cHostServizi)) {
        senzaCollegamento();
        return;
    }
    lblStato->setText(QStringLiteral("E' disponibile un aggiornamento gratuito alla versione ") + cVersioneSito);
    nDimensioneAnnunciata = HttpTransport::current().contentLength(QUrl(cLink));
    lblDettaglio->setText(nDimensioneAnnunciata >= 0
            ? QStringLiteral("Dimensione del file: ") + kilobyte(nDimensioneAnnunciata) + QStringLiteral(" Kb.")
            : QString());
    // Undoes the disabling done by cxButtonDOWNLOADClick before the check.
    cxButtonDOWNLOAD->setEnabled(true);
    cxButtonNOVITA->show();
}

// Downloads to a partial file, checks status, writing, size, content type and first bytes in turn,
// and only then replaces the final file. A failed check removes the partial file and throws an
// HttpError whose text is meant for the user.
void TAutoUpdateForm::scarica()
{
    // While this is set, cxButtonANNULLAClick asks for confirmation instead of closing at once.
    lDownloadInCorso = true;
    groupDownload->show();
    cxButtonDOWNLOAD->setEnabled(false);
    cxButtonNOVITA->setEnabled(false);
    // A configured folder goes before the system's one, and is created when it does not exist.
    const QString cCartella
        = m_configurazione.cDownloadPath.isEmpty() ? CartellaDownload() : m_configurazione.cDownloadPath;
    QDir().mkpath(cCartella);
    cFileName = QDir(cCartella).filePath(NomeFileSetup(cLink, cVersioneSito));
    // A file of that name is replaced only when the user says so.
    if (QFileInfo::exists(cFileName)
        && !ConfermaSiNo(QStringLiteral("Il file \"%1\" è già presente nella cartella dei download. Sostituirlo?")
                             .arg(QDir::toNativeSeparators(cFileName)),
            MessageButton::No)) {
        // A refusal puts the page back as it was, so the user can press "Avanti" again or leave.
        lDownloadInCorso = false;
        cxButtonDOWNLOAD->setEnabled(true);
        cxButtonNOVITA->setEnabled(true);
        return;
    }
    // Kept beside the final file, so the closing rename stays within one folder and an unfinished
    // transfer never bears the setup's name.
    const QString cParte = cFileName + QStringLiteral(".part");
    QFile file(cParte);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw HttpError(HttpError::Tipo::Altro,
            QStringLiteral("Impossibile creare il file \"%1\": %2").arg(cParte, fileErrorText(file)));
    QElapsedTimer tempo;
    tempo.start();
    // Keeps the last total reported by the transfer, for the completeness check once it has ended.
    qint64 nTotale = 0;
    bool lTroppoGrande = false;
    HttpResponse risposta;
    try {
        risposta = HttpTransport::current().download(QUrl(cLink), file, [&](qint64 n, qint64 m) {
            nTotale = m;
            // A service pack is never this large: the transfer stops.
            if (m > nDimensioneMassimaSetup || n > nDimensioneMassimaSetup) {
                lTroppoGrande = true;
                return false;
            }
            // The bar takes int values, hence kilobytes, with a limit before the cast. A total
            // under 1024 bytes, or an unknown one, gives a maximum of 0, which Qt draws as a busy
            // indicator.
            ProgressBar->setMaximum(int(std::min<qint64>(m / 1024, INT_MAX)));
            ProgressBar->setValue(int(std::min<qint64>(n / 1024, INT_MAX)));
            const double s = SecondiResidui(tempo.elapsed() / 1000.0, n, m);
            lblDownload->setText(QStringLiteral("Download in corso (") + kilobyte(n) + QStringLiteral(" Kb. di ")
                + kilobyte(m) + QStringLiteral(" Kb.) - ")
                + QTime(0, 0).addSecs(int(s)).toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" al termine"));
            // Returning false stops the transfer; cxButtonANNULLAClick sets this word once the
            // user has confirmed.
            return cResult != QLatin1String("ANNULLAOP");
        });
    } catch (...) {
        lDownloadInCorso = false;
        // Closed before the removal, since Windows does not delete a file that is still open.
        file.close();
        QFile::remove(cParte);
        if (lTroppoGrande)
            throw HttpError(HttpError::Tipo::Altro,
                QStringLiteral("Il file dell'aggiornamento supera la dimensione massima ammessa."));
        throw;
    }
    lDownloadInCorso = false;
    // Written through a buffer: a full disk shows at the flush.
    const bool lChiuso = file.flush();
    file.close();
    // Both results count: lChiuso holds the outcome of the flush, and error() adds a failure of
    // the close itself.
    const bool lScritto = lChiuso && file.error() == QFileDevice::NoError;
    // Looked at before the write result, so a refusal by the server is reported as such.
    if (risposta.status != 200) {
        QFile::remove(cParte);
        throw HttpError(
            HttpError::Tipo::Altro, QStringLiteral("Il download non è riuscito (stato %1).").arg(risposta.status));
    }
    if (!lScritto) {
        const QString cMotivo = fileErrorText(file);
        QFile::remove(cParte);
        throw HttpError(HttpError::Tipo::Altro,
            QStringLiteral("Impossibile salvare il file \"%1\": %2").arg(QDir::toNativeSeparators(cFileName), cMotivo));
    }
    // A transfer cut short of the announced size, a web page or a file of another kind is never taken for the
    // setup.
    const qint64 nSuDisco = QFileInfo(cParte).size();
    // Throws after removing the partial file, so the checks below need no return of their own.
    const auto rifiuta = [&](const QString &cMotivo) {
        QFile::remove(cParte);
        throw HttpError(HttpError::Tipo::Altro, cMotivo);
    };
    // Compares with the size on disk, and is skipped when the transfer gave no total.
    if (nTotale > 0 && nSuDisco != nTotale)
        rifiuta(QStringLiteral("Il download non è completo (%1 byte ricevuti su %2): riprovare.")
                    .arg(nSuDisco)
                    .arg(nTotale));
    // A second comparison, with the size read during the check: 4200 bytes on disk against 5000
    // announced are refused even if the transfer gave no total.
    if (nDimensioneAnnunciata >= 0 && nSuDisco != nDimensioneAnnunciata)
        rifiuta(QStringLiteral("Il file scaricato (%1 byte) non ha la dimensione annunciata dal sito (%2 byte): "
                               "riprovare.")
                    .arg(nSuDisco)
                    .arg(nDimensioneAnnunciata));
    // A prefix test, because the type may carry parameters, as in "text/html; charset=utf-8".
    if (risposta.contentType.trimmed().toLower().startsWith("text/html"))
        rifiuta(QStringLiteral("Il sito ha inviato una pagina web al posto del file dell'aggiornamento: il file non è "
                               "stato salvato."));
    QByteArray inizio;
    // Sixteen bytes cover the longest signature, which has eight. If the file cannot be opened
    // inizio stays empty, and the test below refuses it.
    if (file.open(QIODevice::ReadOnly)) {
        inizio = file.read(16);
        file.close();
    }
    if (!InizioSetupValido(cFileName, inizio))
        rifiuta(QStringLiteral("Il file scaricato non è un programma di installazione: il file non è stato salvato."));
    // QFile::rename does not overwrite, so the old file must go first. It is removed only now,
    // after the checks, so a failed download leaves it in place.
    QFile::remove(cFileName);
    if (!QFile::rename(cParte, cFileName)) {
        QFile::remove(cParte);
        throw HttpError(HttpError::Tipo::Altro, QStringLiteral("Impossibile salvare il file \"%1\".").arg(cFileName));
    }
    ProgressBar->setValue(ProgressBar->maximum());
    lblDownload->setText(QStringLiteral("Download in corso (") + kilobyte(nTotale) + QStringLiteral(" Kb. di ")
        + kilobyte(nTotale) + QStringLiteral(" Kb.) - 00:00:00 al termine"));
    lblSalvato->setText(QStringLiteral("Il file è stato salvato in: ") + cFileName.toLower());
    // "Avanti" now belongs to the last page, where it closes the wizard with the file's path.
    cxButtonDOWNLOAD->setEnabled(true);
    PageControlAUTOUPD->setCurrentIndex(2);
}

// One button drives the whole wizard, and the page index picks the step: check, download or
// finish. A cancelled request is swallowed in both network steps, while other errors go on to the
// caller.
void TAutoUpdateForm::cxButtonDOWNLOADClick()
{
    switch (PageControlAUTOUPD->currentIndex()) {
    case 0:
        // Disabled during the check so that a second click cannot start the download early.
        cxButtonDOWNLOAD->setEnabled(false);
        PageControlAUTOUPD->setCurrentIndex(1);
        // Draws the new page at once, before the request keeps the program busy.
        repaint();
        try {
            CheckUpdate();
        } catch (const HttpError &e) {
            // Stopped by "Annulla": the wizard is closing.
            if (e.tipo() != HttpError::Tipo::Annullata)
                throw;
        }
        break;
    case 1:
        try {
            scarica();
        } catch (const HttpError &e) {
            if (e.tipo() != HttpError::Tipo::Annullata)
                throw;
        }
        break;
    default:
        // The full path of the package is the successful result.
        cResult = cFileName;
        accept();
        break;
    }
}

// Handles the button, Escape and the window's close, which arrive through reject(). It therefore
// calls QDialog::reject by its full name: a plain reject() would come back here without end.
void TAutoUpdateForm::cxButtonANNULLAClick()
{
    // The check under way stops, and the wizard closes.
    if (!lDownloadInCorso && HttpTransport::current().busy()) {
        HttpTransport::current().cancel();
        QDialog::reject();
        return;
    }
    const QString cTesto = cxButtonANNULLA->text();
    // Both captions are set by CheckUpdate when there is nothing to download.
    if (cTesto == QLatin1String("Fine") || cTesto == QLatin1String("Chiudi")) {
        cResult = QStringLiteral("NOUPDATE");
        QDialog::reject();
        return;
    }
    // Pages 1 and 3, and page 2 before a download: closed with no result.
    if (PageControlAUTOUPD->currentIndex() != 1 || !lDownloadInCorso) {
        QDialog::reject();
        return;
    }
    if (!ConfermaOkAnnulla(QStringLiteral("Annullare il download del service pack?"), MessageButton::Cancel))
        return;
    // The running download stops at once, also when no byte is coming.
    cResult = QStringLiteral("ANNULLAOP");
    // cResult is already set at this point, so a progress call that still arrives returns false as
    // well.
    HttpTransport::current().cancel();
    QDialog::reject();
}

// Opens a page of the configured host through the system; without a host the click does nothing.
void TAutoUpdateForm::cxButtonNOVITAClick()
{
    if (!m_configurazione.cHostServizi.isEmpty())
        ShellOpener::current().open(QStringLiteral("https://") + m_configurazione.cHostServizi
            + QStringLiteral("/valtor_zodez_aroduzidava/factsheet/"));
}

// Returns the package's full path after the last page, "NOUPDATE" when the check offered no
// download, "ANNULLAOP" for a download stopped by the user, or an empty text when the wizard was
// closed earlier. An exception from the modal run is not passed on: the caller gets the result
// reached so far.
QString AvviaAutoUpdate(const Configurazione &configurazione, bool lAuto)
{
    TAutoUpdateForm form(configurazione, lAuto);
    form.cResult.clear();
    try {
        ModalRunner::exec(form);
    } catch (...) {
        return form.cResult;
    }
    return form.cResult;
}

// Writes dOggi as the date of the last check into AUTOUPDATE.CDS. The file is never created here:
// when it is missing, nothing is recorded.
void RegistraControlloAggiornamenti(const QString &cSystemPath, const QDate &dOggi)
{
    const QString cFile = QDir(cSystemPath).filePath(QStringLiteral("AUTOUPDATE.CDS"));
    if (!QFileInfo(cFile).isFile())
        return;
    ClientDataSet autoUpdate;
    autoUpdate.loadFromFile(cFile);
    // An empty table gets its first record, otherwise the current one is changed, so repeated
    // calls do not add rows.
    if (autoUpdate.isEmpty())
        autoUpdate.append();
    else
        autoUpdate.edit();
    autoUpdate.fieldByName(QStringLiteral("LASTUPDATE")).setAsDate(dOggi);
    // The change is posted before the save, so the file is written with the new date in the
    // record.
    autoUpdate.post();
    autoUpdate.saveToFile(cFile, PacketFormat::XmlUtf8);
}

// Opens the folder and tells the user what to do, without starting the package, since the program
// has to be closed first. An empty name or one that is not an existing file is ignored, so a word
// such as "NOUPDATE" normally has no effect.
void MostraSetupScaricato(const QString &cFile)
{
    if (cFile.isEmpty() || !QFileInfo(cFile).isFile())
        return;
    ShellOpener::current().open(QFileInfo(cFile).absolutePath());
    MessaggioInformazione(QStringLiteral("Il service pack è stato salvato in \"%1\": per installarlo chiudere il "
                                         "programma e avviare il file.")
                              .arg(QDir::toNativeSeparators(cFile)));
}
