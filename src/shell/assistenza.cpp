/*
 * Opens support requests in two ways: a four-page wizard that sends a ticket to the support site,
 * and the start of a remote assistance program. In the wizard a login yields the customer code,
 * the user describes the problem and may attach files, and the files are packed into one ZIP in
 * the scratch folder and posted with the texts as a multipart form. The free functions build the
 * texts, the archive and the request body, while the form holds the login result and the page
 * order. Consent to data processing is asked before attachments are sent and before remote access
 * starts.
 */
#include "assistenza.h"

#include "autoupdate.h"
#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/letturecampi.h"
#include "common/messaggi.h"
#include "infosistema.h"
#include "platform/archive/ziparchive.h"
#include "platform/core/shellopener.h"
#include "platform/dataset/clientdataset.h"
#include "platform/net/httptransport.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/scopeguard.h"
#include "platform/ui/valtorapplication.h"
#include "store/archivisistema.h"

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// One address serves both requests: mode "login" for EseguiLogin and "insert" for CreaTicket. An
// empty host never gets this far, since EseguiLogin refuses it and the later pages need a login.
QUrl indirizzoTicket(const Configurazione &c, const QString &cModo)
{
    QUrl url(QStringLiteral("https://") + c.cHostServizi + QStringLiteral("/qelbin/insertticket.aspx"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("mode"), cModo);
    url.setQuery(q);
    return url;
}

// "name (2).ext" for the second file of a name in the folder, and so on.
QString nomeLibero(const QDir &cartella, const QString &cNome)
{
    if (!cartella.exists(cNome))
        return cNome;
    // Only the last suffix counts as the extension, so "dati.tar.gz" becomes "dati.tar (2).gz"; a
    // name without a suffix gets no trailing dot.
    const QFileInfo f(cNome);
    const QString base = f.completeBaseName();
    const QString estensione = f.suffix().isEmpty() ? QString() : u'.' + f.suffix();
    for (int n = 2;; ++n) {
        const QString candidato = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(estensione);
        if (!cartella.exists(candidato))
            return candidato;
    }
}

// Each entry becomes one check box of the consent form, and all of them must be ticked. The texts
// hold accented letters and are read back as UTF-8.
const char *const kConsensoTicket[]
    = {"Dichiaro di essere stato autorizzato dall'interessato alla trasmissione dei suoi dati personali a Brontel, in "
       "qualità di responsabile del trattamento, per le finalità di assistenza tecnica.",
        "Dichiaro di aver letto le condizioni del conferimento dell'incarico a Brontel quale responsabile del "
        "trattamento, che confermo e sottoscrivo telematicamente e, pertanto, nomino Brontel responsabile del "
        "trattamento, autorizzandolo espressamente al trattamento dei dati personali contenuti nella documentazione "
        "trasmessa."};
const char *const kConsensoRemoto[] = {
    "Dichiaro di autorizzare Brontel all'accesso in remoto sul mio PC, nonché a visionare ed eventualmente "
    "acquisire i documenti ivi contenuti, anche comprensivi di dati personali di terzi interessati, qualora "
    "necessario per l'espletamento del servizio di assistenza tecnica.",
    "Dichiaro di essere stato autorizzato dall'interessato alla condivisione/trasmissione dei suoi dati personali a "
    "Brontel, in qualità di responsabile del trattamento, per le finalità di assistenza tecnica.",
    "Dichiaro di aver letto le condizioni del conferimento dell'incarico a Brontel quale responsabile del "
    "trattamento, che confermo e sottoscrivo telematicamente e, pertanto, nomino Brontel responsabile del "
    "trattamento, autorizzandola espressamente al trattamento dei dati personali contenuti nella documentazione "
    "acquisita."};

} // namespace

// Accepts a reply made up of 1 to 15 digits once the blanks around it are trimmed, so an error
// page or a message is refused and the conversion cannot overflow. " 1234\r\n" gives 1234; "0"
// sets nCodice to 0 but still returns false, as a valid code is positive.
bool LeggiCodiceCliente(const QByteArray &risposta, qint64 &nCodice)
{
    static const QRegularExpression cifre(QStringLiteral("^\\d{1,15}$"));
    const QString t = QString::fromUtf8(risposta).trimmed();
    if (!cifre.match(t).hasMatch())
        return false;
    nCodice = t.toLongLong();
    return nCodice > 0;
}

// Builds a multipart/form-data body. A field with a file name becomes a file part, any other a
// plain text part that carries a content type only when one is given. The boundary comes without
// its leading dashes, which are added here, and must not occur in any value: nothing here checks
// that.
QByteArray CorpoMultipart(const QList<CampoModulo> &campi, const QByteArray &confine)
{
    QByteArray corpo;
    for (const CampoModulo &c : campi) {
        corpo += "--" + confine + "\r\n";
        if (c.cNomeFile.isEmpty()) {
            corpo += "Content-Disposition: form-data; name=\"" + c.nome + "\"\r\n";
            if (!c.tipo.isEmpty())
                corpo += "Content-Type: " + c.tipo + "\r\nContent-Transfer-Encoding: 8bit\r\n";
        } else {
            QString nome = c.cNomeFile;
            // A quote or a line end would close the file name or the header line too early, so
            // they are dropped from the name.
            nome.remove(u'"').remove(u'\r').remove(u'\n');
            corpo += "Content-Disposition: form-data; name=\"" + c.nome + "\"; filename=\"" + nome.toUtf8()
                + "\"\r\nContent-Type: " + (c.tipo.isEmpty() ? QByteArray("application/octet-stream") : c.tipo)
                + "\r\n";
        }
        // The empty line separates the part's headers from its value, and the line end after the
        // value belongs to the next delimiter, not to the data.
        corpo += "\r\n" + c.valore + "\r\n";
    }
    // The two dashes after the boundary mark the end of the whole body.
    corpo += "--" + confine + "--\r\n";
    return corpo;
}

// Reads the current record of the table, so the caller must have positioned it. Trimming the
// street and number together removes the joining space when either one is empty.
QString TestoDatiStudio(const ClientDataSet &i)
{
    return TestoOVuoto(i, "RAGIONESOCIALE") + QStringLiteral("\r\n")
        + (TestoOVuoto(i, "ISEDELEG") + u' ' + TestoOVuoto(i, "NCIVICOSEDELEG")).trimmed() + QStringLiteral("\r\n")
        + TestoOVuoto(i, "LSEDELEG") + QStringLiteral(" (") + TestoOVuoto(i, "PSEDELEG") + QStringLiteral(")\r\n")
        + QStringLiteral("Telefono: ") + TestoOVuoto(i, "NUMTEL") + QStringLiteral("\r\nemail: ")
        + TestoOVuoto(i, "EMAIL");
}

// The whole request travels as one text, with blank lines between the program version, the
// problem, the system information, the office's details and the contact address. The contact
// address is not checked and may be empty.
QString TestoProblemaTicket(
    const QString &cProblema, const QString &cInfoSistema, const QString &cDatiStudio, const QString &cContatto)
{
    return QStringLiteral("Valtor v. ") + QLatin1String(kVersioneProgramma) + QStringLiteral("\r\n\r\n") + cProblema
        + QStringLiteral("\r\n\r\n") + cInfoSistema + QStringLiteral("\r\n\r\n") + cDatiStudio
        + QStringLiteral("\r\n\r\nemail di contatto: ") + cContatto;
}

QString LinkMailAssistenza(const QString &cEmailAssistenza, const QString &cInfoSistema)
{
    // Each part is encoded by itself, so that an "&" or a line break in the system information
    // stays inside the body instead of starting a new parameter of the link.
    const auto codifica = [](const QString &t) { return QString::fromLatin1(QUrl::toPercentEncoding(t)); };
    return QStringLiteral("mailto:") + codifica(cEmailAssistenza.trimmed()) + QStringLiteral("?subject=")
        + codifica(QStringLiteral("Richiesta assistenza per Valtor v. ") + QLatin1String(kVersioneProgramma))
        + QStringLiteral("&body=") + codifica(cInfoSistema);
}

// Runs whenever the ticket form is shown. It also clears the archives that CreaTicket leaves
// behind when a sending fails, so the name patterns must keep matching the names
// CreaArchivioTicket gives.
void PulisciTicketPrecedenti(const QString &cTempPath)
{
    QDir temp(cTempPath);
    for (const QString &f : temp.entryList({QStringLiteral("TICKET*.ZIP"), QStringLiteral("TICKET*.zip")}, QDir::Files))
        temp.remove(f);
    // Removed as every scratch folder is: a link put in its place is refused, never followed.
    EliminaCartella(temp.filePath(QStringLiteral("TICKET")), cTempPath);
}

// Copies the files into a scratch "TICKET" folder, zips the copies and deletes the folder, leaving
// only the archive. Files that cannot be copied are listed in aNonLeggibili and do not stop the
// others; a folder that cannot be created raises ValtorError.
ArchivioTicket CreaArchivioTicket(const QString &cTempPath, const QStringList &aFile, const QDateTime &adesso)
{
    ArchivioTicket a;
    const QDir temp(cTempPath);
    QDir cartella(temp.filePath(QStringLiteral("TICKET")));
    // Copies left by an interrupted run would otherwise take up names and push the new files to
    // "(2)".
    EliminaCartella(cartella.path(), cTempPath);
    if (!temp.mkpath(QStringLiteral("TICKET")))
        throw ValtorError(QStringLiteral("Impossibile creare la cartella \"%1\".").arg(cartella.path()));
    // The time is written with dots because Windows does not allow colons in file names. The
    // seconds keep successive archives apart.
    a.cFile = temp.filePath(QStringLiteral("TICKET_") + adesso.date().toString(QStringLiteral("yyyy.MM.dd")) + u'_'
        + adesso.time().toString(QStringLiteral("HH.mm.ss")) + QStringLiteral(".ZIP"));
    QStringList copiati;
    for (const QString &f : aFile) {
        // Files from different folders may share a name, and the archive has no folders: two
        // "foto.jpg" go in as "foto.jpg" and "foto (2).jpg".
        const QString cDestinazione = cartella.filePath(nomeLibero(cartella, QFileInfo(f).fileName()));
        // A folder, or a file that has disappeared since it was listed, ends up among the
        // unreadable ones with its full path, for the question CreaTicket asks.
        if (!QFileInfo(f).isFile() || !QFile::copy(f, cDestinazione)) {
            a.aNonLeggibili << f;
            continue;
        }
        copiati << cDestinazione;
    }
    if (!copiati.isEmpty()) {
        ZipWriter zip(a.cFile);
        for (const QString &f : std::as_const(copiati))
            zip.addFile(QFileInfo(f).fileName(), f);
        zip.commit();
        a.nDimensione = QFileInfo(a.cFile).size();
    } else {
        // An empty name tells CreaTicket that there is no archive, and the ticket then goes
        // without a file part.
        a.cFile.clear();
    }
    EliminaCartella(cartella.path(), cTempPath);
    return a;
}

TConsensoTicketForm::TConsensoTicketForm(
    bool lRemoto, const QString &cDatiInviati, const QString &cHostServizi, QWidget *parent)
    : QDialog(parent)
    , lTeamViewer(lRemoto)
{
    setWindowTitle(QStringLiteral("Consenso al trattamento dati"));
    auto *layout = new QVBoxLayout(this);
    // The text sits in a label beside the box because a check box does not wrap its own text. The
    // box is also kept in caselle, which the OK button goes through.
    const auto aggiungi = [&](const char *testo) {
        auto *c = new QCheckBox(this);
        auto *riga = new QHBoxLayout;
        auto *etichetta = new QLabel(QString::fromUtf8(testo), this);
        etichetta->setWordWrap(true);
        etichetta->setBuddy(c);
        riga->addWidget(c, 0, Qt::AlignTop);
        riga->addWidget(etichetta, 1);
        layout->addLayout(riga);
        caselle << c;
    };
    if (lTeamViewer) {
        for (const char *t : kConsensoRemoto)
            aggiungi(t);
    } else {
        for (const char *t : kConsensoTicket)
            aggiungi(t);
    }
    // The remote assistance consent passes no data and so has no such box; the ticket's shows the
    // user what will be sent before agreeing.
    if (!cDatiInviati.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("Dati inviati con la richiesta:"), this));
        auto *dati = new QPlainTextEdit(cDatiInviati, this);
        dati->setReadOnly(true);
        dati->setObjectName(QStringLiteral("cxMemoDATIINVIATI"));
        layout->addWidget(dati, 1);
    }
    auto *pulsanti = new QHBoxLayout;
    cxButtonCONDIZIONI = new QPushButton(QStringLiteral("Visualizza condizioni"), this);
    cxButtonOK = new QPushButton(QStringLiteral("OK"), this);
    cxButtonOK->setDefault(true);
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"), this);
    pulsanti->addWidget(cxButtonCONDIZIONI);
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(cxButtonANNULLA);
    layout->addLayout(pulsanti);
    resize(560, lTeamViewer ? 300 : 460);
    // The only place where lResult becomes true. The first unticked box stops the check with a
    // message and leaves the form open.
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        for (const QCheckBox *c : std::as_const(caselle)) {
            if (!c->isChecked()) {
                MessaggioInformazione(QStringLiteral(
                    "Per proseguire è necessario acconsentire alle condizioni per il trattamento dei dati"));
                return;
            }
        }
        lResult = true;
        accept();
    });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
    // The host is captured by value, since the constructor's reference may be gone by the time the
    // button is pressed.
    connect(cxButtonCONDIZIONI, &QPushButton::clicked, this, [cHostServizi] {
        if (!cHostServizi.isEmpty())
            ShellOpener::current().open(
                QStringLiteral("https://") + cHostServizi + QStringLiteral("/incarico_responsabile_trattamento_dati/"));
    });
}

// Cancelling or closing the form leaves lResult unset by the OK button, so both count as a
// refusal.
bool RichiediConsenso(bool lTeamViewer, const QString &cDatiInviati, const QString &cHostServizi)
{
    TConsensoTicketForm form(lTeamViewer, cDatiInviati, cHostServizi);
    ModalRunner::exec(form);
    return form.lResult;
}

TAssistenzaForm::TAssistenzaForm(const Configurazione &configurazione, QWidget *parent)
    : QDialog(parent)
    , m_configurazione(configurazione)
{
    setWindowTitle(QStringLiteral("Creazione ticket di assistenza tecnica"));
    setAcceptDrops(true);
    resize(620, 480);
    auto *layout = new QVBoxLayout(this);
    pagine = new QStackedWidget(this);
    layout->addWidget(pagine, 1);
    // Adds a page to the stack, so the order of these calls fixes the indexes used by the other
    // methods: 0 connection, 1 login, 2 problem, 3 attachments. A page inserted in between would
    // shift the tests in Avanti, aggiornaPulsanti and dragEnterEvent.
    const auto pagina = [&](const QString &titolo, const QString &descrizione) {
        auto *p = new QWidget;
        auto *l = new QVBoxLayout(p);
        auto *t = new QLabel(titolo, p);
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        auto *d = new QLabel(descrizione, p);
        d->setWordWrap(true);
        l->addWidget(t);
        l->addWidget(d);
        pagine->addWidget(p);
        return l;
    };
    QVBoxLayout *connessione = pagina(QStringLiteral("Connessione"),
        QStringLiteral("Connessione al sito in corso. In caso di mancata connessione premere il pulsante Connetti"));
    connessione->addWidget(new QLabel(QStringLiteral("Connessione in corso..."), this));
    connessione->addStretch();
    QVBoxLayout *accesso = pagina(QStringLiteral("Accesso al sito"),
        QStringLiteral("Inserire i dati di accesso al sito web e premere il pulsante Login"));
    auto *campi = new QFormLayout;
    cxTextEditEMAIL = new QLineEdit(this);
    cxTextEditPASSWORD = new QLineEdit(this);
    cxTextEditPASSWORD->setEchoMode(QLineEdit::Password);
    campi->addRow(QStringLiteral("Email:"), cxTextEditEMAIL);
    campi->addRow(QStringLiteral("Password:"), cxTextEditPASSWORD);
    accesso->addLayout(campi);
    accesso->addStretch();
    QVBoxLayout *problema = pagina(QStringLiteral("Descrizione assistenza"),
        QStringLiteral("Descrivere in maniera dettagliata il problema riscontrato"));
    cxMemoPROBLEMA = new QPlainTextEdit(this);
    problema->addWidget(cxMemoPROBLEMA, 2);
    auto *contatto = new QFormLayout;
    cxTextEditCONTATTO = new QLineEdit(this);
    contatto->addRow(QStringLiteral("e-mail di contatto:"), cxTextEditCONTATTO);
    problema->addLayout(contatto);
    problema->addWidget(new QLabel(QStringLiteral("Dati inviati con la richiesta:"), this));
    cxMemoDATIINVIATI = new QPlainTextEdit(this);
    cxMemoDATIINVIATI->setReadOnly(true);
    problema->addWidget(cxMemoDATIINVIATI, 1);
    QVBoxLayout *allegati = pagina(QStringLiteral("Allega file"),
        QStringLiteral("Qualora lo si ritenga necessario, allegare uno o più file che possano essere d'aiuto per la "
                       "risoluzione del problema"));
    cxGridFILE = new QListWidget(this);
    cxGridFILE->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblSuggerimento = new QLabel(
        QStringLiteral("Trascinare i file qui per allegarli al ticket. E' anche possibile aggiungere file usando la "
                       "funzione Aggiungi (Ctrl+Ins) associata al tasto destro del mouse, oppure il relativo pulsante "
                       "della toolbar"),
        this);
    lblSuggerimento->setWordWrap(true);
    auto *barra = new QHBoxLayout;
    auto *aggiungi = new QPushButton(QStringLiteral("Aggiungi"), this);
    auto *elimina = new QPushButton(QStringLiteral("Elimina"), this);
    barra->addWidget(aggiungi);
    barra->addWidget(elimina);
    barra->addStretch();
    allegati->addLayout(barra);
    allegati->addWidget(lblSuggerimento);
    allegati->addWidget(cxGridFILE, 1);
    ProgressBar = new QProgressBar(this);
    ProgressBar->hide();
    allegati->addWidget(ProgressBar);
    cxGridFILE->hide();
    auto *azioneAggiungi = new QAction(QStringLiteral("Aggiungi"), cxGridFILE);
    azioneAggiungi->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    auto *azioneElimina = new QAction(QStringLiteral("Elimina"), cxGridFILE);
    azioneElimina->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    cxGridFILE->addActions({azioneAggiungi, azioneElimina});
    cxGridFILE->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto scegli = [this] {
        const QStringList file = Prompter::current().openFileNames(
            QStringLiteral("Allega file"), m_configurazione.cDocumentiPath, QStringLiteral("Tutti i file(*.*)"));
        AggiungiFile(file);
    };
    // Removes every selected row, or the current one when nothing is selected, after a question
    // that defaults to No. Deleting a QListWidgetItem also takes it out of its list, and the
    // selection is a copy, so it can be walked while rows disappear.
    const auto togli = [this] {
        QListWidgetItem *corrente = cxGridFILE->currentItem();
        if (!corrente)
            return;
        if (!ConfermaSiNo(QStringLiteral("Eliminare il file ") + corrente->text() + u'?', MessageButton::No))
            return;
        qDeleteAll(
            cxGridFILE->selectedItems().isEmpty() ? QList<QListWidgetItem *> {corrente} : cxGridFILE->selectedItems());
        aggiornaPulsanti();
    };
    connect(aggiungi, &QPushButton::clicked, this, scegli);
    connect(azioneAggiungi, &QAction::triggered, this, scegli);
    connect(elimina, &QPushButton::clicked, this, togli);
    connect(azioneElimina, &QAction::triggered, this, togli);

    auto *pulsanti = new QHBoxLayout;
    btnIndietro = new QPushButton(QStringLiteral("&Indietro"), this);
    btnAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    btnAvanti = new QPushButton(QStringLiteral("&Connetti"), this);
    btnInvia = new QPushButton(QStringLiteral("&Invia"), this);
    pulsanti->addStretch();
    for (QPushButton *b : {btnIndietro, btnAvanti, btnInvia, btnAnnulla})
        pulsanti->addWidget(b);
    layout->addLayout(pulsanti);
    connect(btnIndietro, &QPushButton::clicked, this, [this] { Indietro(); });
    connect(btnAvanti, &QPushButton::clicked, this, [this] { runReporting([this] { Avanti(); }); });
    // Sending can raise ValtorError, when the scratch folder cannot be made or the archive cannot
    // be read, and Qt does not support exceptions that leave a slot; hence the wrapper.
    connect(btnInvia, &QPushButton::clicked, this, [this] { runReporting([this] { Invia(); }); });
    connect(btnAnnulla, &QPushButton::clicked, this, &TAssistenzaForm::reject);
    aggiornaPulsanti();
}

// Reads the letterhead table again at each call and gives an empty text when its file is missing,
// so a ticket can be sent without the office's details.
QString TAssistenzaForm::DatiStudio() const
{
    const QString cFile = QDir(m_configurazione.cSystemPath).filePath(fINTESTAZIONE);
    if (!QFileInfo(cFile).isFile())
        return {};
    ClientDataSet intestazione;
    intestazione.loadFromFile(cFile);
    intestazione.first();
    return TestoDatiStudio(intestazione);
}

// What the user is shown before sending. It is made of the same two texts that CreaTicket puts
// into the request, so a change to one side must be made on the other too.
QString TAssistenzaForm::DatiInviati() const
{
    return TestoInfoSistema(m_configurazione, false) + QStringLiteral("\r\n\r\n") + DatiStudio();
}

// Each showing starts again from page 0 with old archives removed. The half-second delay lets the
// first page appear before AvviaConnessione moves on, and the timer is tied to the form, so it
// does not fire once the form is destroyed.
void TAssistenzaForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    PulisciTicketPrecedenti(m_configurazione.cartellaScratch());
    pagine->setCurrentIndex(0);
    btnAvanti->setEnabled(false);
    cxMemoDATIINVIATI->setPlainText(DatiInviati());
    QTimer::singleShot(500, this, [this] { AvviaConnessione(); });
}

// A request still running is cancelled before the form closes. The waiting post then ends with an
// HttpError of kind Annullata, which EseguiLogin and CreaTicket treat as the user's own choice and
// do not report.
void TAssistenzaForm::reject()
{
    if (HttpTransport::current().busy())
        HttpTransport::current().cancel();
    QDialog::reject();
}

// To be called after every change of page or of the file list. "Invia" takes the place of the
// forward button on the last page, and the hint and the list are never shown together.
void TAssistenzaForm::aggiornaPulsanti()
{
    const int n = pagine->currentIndex();
    btnInvia->setVisible(n == 3);
    btnAvanti->setVisible(n < 3);
    const bool lFile = cxGridFILE->count() > 0;
    cxGridFILE->setVisible(lFile);
    lblSuggerimento->setVisible(!lFile);
}

// Makes no request: it opens the login page and turns the forward button into "Login". The first
// contact with the site is in EseguiLogin.
void TAssistenzaForm::AvviaConnessione()
{
    btnAvanti->setEnabled(true);
    btnAvanti->setText(QStringLiteral("&Login"));
    pagine->setCurrentIndex(1);
    btnIndietro->setEnabled(false);
    aggiornaPulsanti();
}

// Posts the credentials and, when the reply holds a customer code, keeps it with the email for the
// ticket and opens the problem page. On any failure it returns false and stays on the login page
// with the fields as typed.
bool TAssistenzaForm::EseguiLogin()
{
    if (m_configurazione.cHostServizi.isEmpty()) {
        MessaggioInformazione(QStringLiteral("Connessione non disponibile"));
        return false;
    }
    // The credentials travel in the body of the request, never in its address.
    QUrlQuery corpo;
    // Encoded by hand because QUrlQuery leaves a "+" as it is, and a form reader takes that for a
    // space: "a+b&c" must travel as "a%2Bb%26c". The email is trimmed, the password is not, since
    // blanks may be part of it.
    corpo.addQueryItem(
        QStringLiteral("email"), QString::fromLatin1(QUrl::toPercentEncoding(cxTextEditEMAIL->text().trimmed())));
    corpo.addQueryItem(
        QStringLiteral("password"), QString::fromLatin1(QUrl::toPercentEncoding(cxTextEditPASSWORD->text())));
    HttpResponse risposta;
    try {
        // Lives only inside the try block, so the normal cursor is back before any message is
        // shown.
        const HourglassGuard clessidra;
        risposta = HttpTransport::current().post(indirizzoTicket(m_configurazione, QStringLiteral("login")),
            corpo.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded");
    } catch (const HttpError &e) {
        if (e.tipo() != HttpError::Tipo::Annullata)
            MessaggioInformazione(QStringLiteral("Connessione non disponibile"));
        return false;
    }
    if (risposta.status != 200)
        return false;
    qint64 nCodice = 0;
    if (!LeggiCodiceCliente(risposta.body, nCodice)) {
        MessaggioInformazione(QStringLiteral("Indirizzo email o password non validi"));
        return false;
    }
    cEmail = cxTextEditEMAIL->text().trimmed();
    nCodiceCalvessa = nCodice;
    // The password is not needed after the login, as the ticket identifies the customer by email
    // and code.
    cxTextEditPASSWORD->clear();
    btnAvanti->setText(QStringLiteral("A&vanti"));
    // There is no way back to the login page: from here on only the attachments page enables this
    // button.
    btnIndietro->setEnabled(false);
    pagine->setCurrentIndex(2);
    aggiornaPulsanti();
    cxMemoPROBLEMA->setFocus();
    return true;
}

// What the button does depends on the page shown. Login changes page by itself when it succeeds,
// while the problem page lets the user on only with a text that is not blank.
void TAssistenzaForm::Avanti()
{
    switch (pagine->currentIndex()) {
    case 0:
        AvviaConnessione();
        break;
    case 1:
        EseguiLogin();
        break;
    case 2:
        if (cxMemoPROBLEMA->toPlainText().trimmed().isEmpty()) {
            MessaggioInformazione(QStringLiteral("Descrivere in maniera dettagliata il problema riscontrato"));
            return;
        }
        btnIndietro->setEnabled(true);
        pagine->setCurrentIndex(3);
        aggiornaPulsanti();
        break;
    default:
        break;
    }
}

// Disables itself because a single step back is possible, from the attachments to the problem;
// Avanti enables it again.
void TAssistenzaForm::Indietro()
{
    btnIndietro->setEnabled(false);
    if (pagine->currentIndex() > 0)
        pagine->setCurrentIndex(pagine->currentIndex() - 1);
    aggiornaPulsanti();
}

// Serves both the file dialog and dropped files. Folders and missing files are skipped without a
// message; a file added twice is kept twice and gets a numbered name in the archive.
void TAssistenzaForm::AggiungiFile(const QStringList &aFile)
{
    QFileIconProvider icone;
    for (const QString &f : aFile) {
        if (f.isEmpty() || !QFileInfo(f).isFile())
            continue;
        // Passing the list as parent inserts the row and gives the list its ownership. The row's
        // text is the full path, which CreaTicket reads back to find the file, so it must not be
        // shortened for display.
        auto *riga = new QListWidgetItem(icone.icon(QFileInfo(f)), QFileInfo(f).absoluteFilePath(), cxGridFILE);
        Q_UNUSED(riga);
    }
    aggiornaPulsanti();
}

void TAssistenzaForm::dragEnterEvent(QDragEnterEvent *event)
{
    // Files can be dropped only on the attachments page; elsewhere the drag is not accepted.
    if (pagine->currentIndex() == 3 && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TAssistenzaForm::dropEvent(QDropEvent *event)
{
    QStringList file;
    for (const QUrl &u : event->mimeData()->urls())
        if (u.isLocalFile())
            file << u.toLocalFile();
    AggiungiFile(file);
    event->acceptProposedAction();
}

// Asks for consent only when files are attached, and a refusal sends nothing. The form closes only
// if the ticket was created; otherwise it stays open with everything typed, for another try.
bool TAssistenzaForm::Invia()
{
    if (cxGridFILE->count() > 0 && !RichiediConsenso(false, DatiInviati(), m_configurazione.cHostServizi))
        return false;
    // While the ticket goes, only "Annulla" stays: it stops the sending.
    const QList<QWidget *> bloccati {pagine, btnIndietro, btnAvanti, btnInvia};
    // The earlier states are remembered rather than simply set to enabled, so a button that was
    // disabled before the sending stays so afterwards.
    QList<bool> abilitati;
    for (QWidget *w : bloccati) {
        abilitati << w->isEnabled();
        w->setEnabled(false);
    }
    // A guard, so that the controls come back also when CreaTicket throws. It refers to the two
    // lists above, which must be declared before it to outlive it.
    const ScopeGuard sblocca([&] {
        for (qsizetype i = 0; i < bloccati.size(); ++i)
            bloccati[i]->setEnabled(abilitati[i]);
    });
    const bool lOk = CreaTicket();
    if (lOk)
        accept();
    return lOk;
}

// Packs the files, checks them, builds the fields and posts them, returning true only when the
// site answers with status 200. The checks on the archive come before any traffic, and each of
// them deletes the archive when it ends the sending.
bool TAssistenzaForm::CreaTicket()
{
    const HourglassGuard clessidra;
    ArchivioTicket archivio;
    if (cxGridFILE->count() > 0) {
        QStringList file;
        for (int i = 0; i < cxGridFILE->count(); ++i)
            file << cxGridFILE->item(i)->text();
        archivio = CreaArchivioTicket(m_configurazione.cartellaScratch(), file, QDateTime::currentDateTime());
        // The user decides whether to go on without the unreadable files, with No as the default.
        // If none could be read and the answer is Yes, the ticket goes without an attachment.
        if (!archivio.aNonLeggibili.isEmpty()
            && !ConfermaSiNo(
                QStringLiteral("Non è stato possibile leggere questi file, che non verranno allegati:\r\n\r\n")
                    + archivio.aNonLeggibili.join(QStringLiteral("\r\n"))
                    + QStringLiteral("\r\n\r\nInviare comunque il ticket?"),
                MessageButton::No)) {
            QFile::remove(archivio.cFile);
            return false;
        }
    }
    // An archive of exactly the maximum size still passes. The message gives the limit as a fixed
    // text, so it must change together with kMassimoArchivioTicket. An archive of 20971520 bytes
    // is reported as "20,0" Mb, with the Italian decimal comma.
    if (archivio.nDimensione > kMassimoArchivioTicket) {
        MessaggioInformazione(QStringLiteral("La dimensione del file creato è pari a ")
            + QLocale(QLocale::Italian, QLocale::Italy).toString(double(archivio.nDimensione) / 1024 / 1024, 'f', 1)
            + QStringLiteral(" Mb (superiore alla dimensione massima consentita di 16 Mb).\r\n\r\nIl ticket di "
                             "assistenza non verrà creato."));
        QFile::remove(archivio.cFile);
        return false;
    }
    // The field names are those the site receives. Only the problem text declares a type, so that
    // its accented letters are read as UTF-8.
    QList<CampoModulo> campi {{"email", cEmail.toUtf8(), {}, {}},
        {"codicecalvessa", QByteArray::number(nCodiceCalvessa), {}, {}},
        {"prodotto", QByteArray::number(kCodiceProdotto), {}, {}},
        {"problema",
            TestoProblemaTicket(cxMemoPROBLEMA->toPlainText(), TestoInfoSistema(m_configurazione, false), DatiStudio(),
                cxTextEditCONTATTO->text())
                .toUtf8(),
            {}, "text/plain; charset=utf-8"}};
    if (!archivio.cFile.isEmpty()) {
        QFile zip(archivio.cFile);
        if (!zip.open(QIODevice::ReadOnly))
            throw ValtorError(QStringLiteral("Impossibile leggere il file \"%1\".").arg(archivio.cFile));
        // The archive is held in memory as a whole, which the size check above keeps within
        // bounds.
        campi << CampoModulo {
            "allegato", zip.readAll(), QFileInfo(archivio.cFile).fileName(), "application/octet-stream"};
    }
    // The 64 random bits make it practically impossible for the boundary to turn up inside the ZIP
    // data. The same value must go into both the body and the content type.
    const QByteArray confine = "----ValtorTicket" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    ProgressBar->show();
    HttpResponse risposta;
    try {
        risposta = HttpTransport::current().post(indirizzoTicket(m_configurazione, QStringLiteral("insert")),
            CorpoMultipart(campi, confine), "multipart/form-data; boundary=" + confine, [this](qint64 n, qint64 m) {
                // Counted in kilobytes and capped, because the bar takes int values while the
                // sizes are 64-bit: 5242880 bytes give a maximum of 5120. A total below 1024 bytes
                // gives 0, which Qt shows as a busy bar.
                ProgressBar->setMaximum(int(std::min<qint64>(m / 1024, INT_MAX)));
                ProgressBar->setValue(int(std::min<qint64>(n / 1024, INT_MAX)));
                return true;
            });
    } catch (const HttpError &e) {
        ProgressBar->hide();
        btnAnnulla->setEnabled(true);
        // Stopped by the user: nothing was sent and nothing stays.
        if (e.tipo() == HttpError::Tipo::Annullata) {
            if (!archivio.cFile.isEmpty())
                QFile::remove(archivio.cFile);
            return false;
        }
        // As a fallback the user's mail program can be opened with a message holding the system
        // information. The problem text and the files are not carried over to it.
        if (ConfermaSiNo(
                QStringLiteral("Errore in fase di creazione del ticket. La richiesta di assistenza NON è stata "
                               "inviata.\r\n\r\n")
                    + e.message() + QStringLiteral("\r\n\r\nSi desidera inviare una mail all'indirizzo ")
                    + m_configurazione.cEmailAssistenza + u'?',
                MessageButton::No))
            ShellOpener::current().open(
                LinkMailAssistenza(m_configurazione.cEmailAssistenza, TestoInfoSistema(m_configurazione, false)));
        return false;
    }
    if (risposta.status != 200) {
        ProgressBar->hide();
        MessaggioInformazione(
            QStringLiteral("Il ticket non è stato creato: il sito ha risposto con lo stato %1.").arg(risposta.status));
        return false;
    }
    MessaggioInformazione(QStringLiteral("Il tuo ticket è stato creato correttamente. Un nostro tecnico prenderà in "
                                         "carico la tua richiesta e ti risponderà nel più breve tempo possibile."));
    // The site has the files by now, so the local copy of the user's documents is not kept.
    if (!archivio.cFile.isEmpty())
        QFile::remove(archivio.cFile);
    return true;
}

// The form is new each time, so every ticket starts with its own login.
void ApriTicketAssistenza(const Configurazione &configurazione)
{
    TAssistenzaForm form(configurazione);
    ModalRunner::exec(form);
}

// Consent comes first: without it the program is not even looked up. Nothing is sent from here, so
// the consent form gets no data to show.
void AvviaAssistenzaRemota(const Configurazione &configurazione)
{
    if (!RichiediConsenso(true, QString(), configurazione.cHostServizi))
        return;
    const QString cProgramma = configurazione.cAssistenzaRemota.trimmed();
    // The setting must be a bare program name, which is searched for on the system's path. A value
    // with a "/" is never searched and ends in the "not installed" message, just like a name that
    // is not found.
    const QString cEseguibile
        = cProgramma.isEmpty() || cProgramma.contains(u'/') ? QString() : QStandardPaths::findExecutable(cProgramma);
    if (cEseguibile.isEmpty()) {
        MessaggioInformazione(cProgramma.isEmpty()
                ? QStringLiteral("Nessun programma di assistenza remota è impostato (impostazione AssistenzaRemota).")
                : QStringLiteral("Il programma di assistenza remota \"%1\" non è installato.").arg(cProgramma));
        return;
    }
    // Started detached and without arguments, so the assistance program keeps running after this
    // one is closed.
    if (!QProcess::startDetached(cEseguibile, {}))
        MessaggioInformazione(
            QStringLiteral("Impossibile avviare il programma di assistenza remota \"%1\".").arg(cProgramma));
}
