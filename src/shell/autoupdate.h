#pragma once

#include <QDate>
#include <QDialog>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
struct Configurazione;

// What the program tells the update service about itself.
inline constexpr int kCodiceProdotto = 28;
inline constexpr const char *kVersioneProgramma = "3.02";
inline constexpr const char *kAnnoVersione = "2021";

// The update service's reply: lines separated by "<br>" (empty pieces dropped). lValida is false for a reply of
// fewer than three lines or whose version is not digits with at most one dot.
struct RispostaAggiornamento {
    bool lValida = false;
    QString cAnno;
    QString cVersione;
    QString cLink;
    QString cNovita;
};
RispostaAggiornamento LeggiRispostaAggiornamento(const QString &cTesto);

// Digits with at most one dot.
bool VersioneValida(const QString &cVersione);
// Program versions compared as decimal numbers (not number by number as dotted versions): the part before the dot as a
// whole number, the part after it as a decimal fraction ("3.1" is 3.10, above "3.02"; "3.02" equals "3.020"). -1, 0
// or 1.
int ConfrontaVersioniProgramma(const QString &a, const QString &b);
// The download link is on the service's origin: https, its host and port, no user name.
bool LinkAggiornamentoAmmesso(const QString &cLink, const QString &cHostServizi);
// The file's first bytes are those of the kind of setup its extension names.
bool InizioSetupValido(const QString &cFile, const QByteArray &inizio);
// Seconds still to go when n of m bytes came in s seconds; 0 when nothing came yet.
double SecondiResidui(double s, qint64 n, qint64 m);
// The file the setup is saved as: the bare name of the link's file, else "setup" + version without dots.
QString NomeFileSetup(const QString &cLink, const QString &cVersione);
// The user's download folder.
QString CartellaDownload();

// "Auto aggiornamento": a three-page wizard. The setup of a free update is downloaded into the user's download
// folder (as ".part" until it is whole) and never run: its folder is shown.
class TAutoUpdateForm : public QDialog {
    Q_OBJECT
public:
    TAutoUpdateForm(const Configurazione &configurazione, bool lAuto, QWidget *parent = nullptr);
    ~TAutoUpdateForm() override;

    void CheckUpdate();
    void cxButtonDOWNLOADClick();
    void cxButtonANNULLAClick();
    void cxButtonNOVITAClick();

    bool lAuto = false;
    QString cResult;
    QString cFileName;
    QString cLink;
    QString cVersioneSito;
    QString cNovita;
    bool lDownloadInCorso = false;
    // The setup's size as the service announced it; -1 when it did not.
    qint64 nDimensioneAnnunciata = -1;

    QStackedWidget *PageControlAUTOUPD = nullptr;
    QLabel *lblDisabilita = nullptr;
    QLabel *lblStato = nullptr;
    QLabel *lblDettaglio = nullptr;
    // The instructions of the check page, shown only for the buttons that are offered.
    QLabel *lblIstruzioneAvanti = nullptr;
    QLabel *lblIstruzioneNovita = nullptr;
    QWidget *groupDownload = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *lblDownload = nullptr;
    QLabel *lblSalvato = nullptr;
    QPushButton *cxButtonNOVITA = nullptr;
    QPushButton *cxButtonDOWNLOAD = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void scarica();

    const Configurazione &m_configurazione;
};

// LASTUPDATE of "AUTOUPDATE.CDS" in the system folder becomes the day (XML form); a missing file is skipped.
void RegistraControlloAggiornamenti(const QString &cSystemPath, const QDate &dOggi);
// A downloaded setup is never run: its folder is shown and the user told how to install it. Nothing for a
// result that names no file.
void MostraSetupScaricato(const QString &cFile);

// Shows the wizard; its result: the downloaded setup's path, "NOUPDATE", "ANNULLAOP" or empty.
QString AvviaAutoUpdate(const Configurazione &configurazione, bool lAuto);
