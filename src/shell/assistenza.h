#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class ClientDataSet;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
struct Configurazione;

// The largest ticket archive sent.
inline constexpr qint64 kMassimoArchivioTicket = 16777216;

// The customer code of the login reply: digits only and above 0. "NOLOGIN", a page or anything else is none.
bool LeggiCodiceCliente(const QByteArray &risposta, qint64 &nCodice);

// One field of a multipart form: a text, or a file part when cNomeFile is set.
struct CampoModulo {
    QByteArray nome;
    QByteArray valore;
    QString cNomeFile;
    QByteArray tipo;
};
// The form's body with that boundary, the fields in their order.
QByteArray CorpoMultipart(const QList<CampoModulo> &campi, const QByteArray &confine);

// The studio's block of the letterhead: name, address, town, telephone, e-mail.
QString TestoDatiStudio(const ClientDataSet &intestazione);
// The "problema" field: product, problem, system information, studio block and contact e-mail.
QString TestoProblemaTicket(
    const QString &cProblema, const QString &cInfoSistema, const QString &cDatiStudio, const QString &cContatto);
// "mailto:" the support address with the subject and the system information, percent-encoded.
QString LinkMailAssistenza(const QString &cEmailAssistenza, const QString &cInfoSistema);

// The ticket archive: the files copied into the temporary folder "TICKET" (a name already there gets " (2)",
// " (3)" ...), packed into "TICKET_<date>_<time>.ZIP" of the temporary folder; files that cannot be read are
// listed and left out.
struct ArchivioTicket {
    QString cFile;
    qint64 nDimensione = -1;
    QStringList aNonLeggibili;
};
ArchivioTicket CreaArchivioTicket(const QString &cTempPath, const QStringList &aFile, const QDateTime &adesso);
// The earlier archives "TICKET*.ZIP" and the folder "TICKET" of the temporary folder removed.
void PulisciTicketPrecedenti(const QString &cTempPath);

// "Consenso al trattamento dati", for a ticket (with the data always sent shown) or for remote assistance.
class TConsensoTicketForm : public QDialog {
    Q_OBJECT
public:
    TConsensoTicketForm(
        bool lTeamViewer, const QString &cDatiInviati, const QString &cHostServizi, QWidget *parent = nullptr);
    bool lTeamViewer = false;
    bool lResult = false;
    QList<QCheckBox *> caselle;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;
    QPushButton *cxButtonCONDIZIONI = nullptr;
};
bool RichiediConsenso(bool lTeamViewer, const QString &cDatiInviati, const QString &cHostServizi);

// "Creazione ticket di assistenza tecnica": login, problem, attachments, then one multipart post.
class TAssistenzaForm : public QDialog {
    Q_OBJECT
public:
    explicit TAssistenzaForm(const Configurazione &configurazione, QWidget *parent = nullptr);

    void AvviaConnessione();
    bool EseguiLogin();
    void Avanti();
    void Indietro();
    bool Invia();
    void AggiungiFile(const QStringList &aFile);
    // The text always sent with the ticket (system information and studio block), and the studio block alone.
    QString DatiInviati() const;
    QString DatiStudio() const;

    QString cEmail;
    qint64 nCodiceCalvessa = 0;
    QStackedWidget *pagine = nullptr;
    QLineEdit *cxTextEditEMAIL = nullptr;
    QLineEdit *cxTextEditPASSWORD = nullptr;
    QPlainTextEdit *cxMemoPROBLEMA = nullptr;
    QLineEdit *cxTextEditCONTATTO = nullptr;
    QPlainTextEdit *cxMemoDATIINVIATI = nullptr;
    QListWidget *cxGridFILE = nullptr;
    QLabel *lblSuggerimento = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnIndietro = nullptr;
    QPushButton *btnAnnulla = nullptr;
    QPushButton *btnAvanti = nullptr;
    QPushButton *btnInvia = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // "Annulla", Escape and the window's close also stop the request under way.
    void reject() override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool CreaTicket();
    void aggiornaPulsanti();
    const Configurazione &m_configurazione;
};
void ApriTicketAssistenza(const Configurazione &configurazione);
// Remote assistance after consent: the configured program, found on PATH; the user is told when there is none.
void AvviaAssistenzaRemota(const Configurazione &configurazione);
