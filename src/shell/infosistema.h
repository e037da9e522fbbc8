#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class Configurazione;
class QLabel;
class QTreeWidget;

// One row of the system information: an empty caption and value make an empty row.
struct VoceInfoSistema {
    QString cDidascalia;
    QString cValore;
};

// The rows of the system information, in their order, with the empty rows between the groups.
QList<VoceInfoSistema> VociInfoSistema(const Configurazione &configurazione);
// A separator and its name: "," -> ", (virgola)", "." -> ". (punto)", any other -> its character and code.
QString DescriviSeparatore(QChar separatore);
// The information as text, one "caption: value" line per row without the empty ones, each ended by CR LF, or
// by "%0D%0A" for a mail body.
QString TestoInfoSistema(const Configurazione &configurazione, bool lMail);
// The operating system's name and version.
QString NomeSistemaOperativo();
// The release id of the system, empty when it has none.
QString ReleaseIdWindows();

// "Informazioni di sistema": the rows in a read-only list; a double click copies a value.
class TInfoSistemaForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoSistemaForm(const Configurazione &configurazione, QWidget *parent = nullptr);
    void AggiungiRiga(const QString &cDidascalia, const QString &cValore);
    QTreeWidget *lvINFO = nullptr;
};
void MostraInfoSistema(const Configurazione &configurazione);

// "Informazioni sul prodotto": the product, its version and build, and the contacts.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    QLabel *lblTitolo = nullptr;
    QLabel *lblVersione = nullptr;
    // Opens a mail to the address; an information box when no mail program starts.
    static void ScriviA(const QString &cIndirizzo);
};
void MostraAbout();
