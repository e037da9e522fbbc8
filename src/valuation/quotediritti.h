#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class ClientDataSet;
class QTableWidget;

// Owners, rights and shares of a property or of a cadastral row, the usufructuary's age, and the group edit of
// many cadastral rows.

// Completed years at the valuation date.
int EtaAllaData(const QDate &dNascita, const QDate &dStima);

// The rights a share can have, in the order the dialogs offer them.
const QStringList &DirittiQuote();

// One subject's share: QUOTE holds a line per subject "IDSOGGETTO TAB numerator TAB denominator TAB right".
struct QuotaSoggetto {
    qint64 nIdSoggetto = 0;
    QString cSoggetto; // surname or company and name
    int nDivendo = 0;
    int nDivore = 1;
    QString cDiritto;
};
// Every subject of the document with its share of the list; without a list each one has 1/N in full ownership.
// Sorted by name.
std::vector<QuotaSoggetto> QuoteIniziali(const ClientDataSet &soggetti, const QString &cQuote);

// The outcome of confirming the shares.
struct EsitoQuote {
    QString cQuote; // the list to store (empty for equal full shares)
    QString cQuoteTesto; // the sentence for the report
    bool lIntero = false; // the shares make up the whole (or the set has other rights and is not checked)
    QString cDomanda; // when not whole: the question to ask
};
EsitoQuote ConfermaQuote(const std::vector<QuotaSoggetto> &righe);

// The values the group edit writes; an unset one is left as it is.
struct ValoriGruppo {
    std::optional<QString> cDiritto;
    std::optional<QString> cEta; // written only when it is a number
    std::optional<std::pair<int, int>> quota;
    std::optional<QString> cQualita; // land rows only
    std::optional<double> nValoreMq; // land rows only
};
// Document mode: the rows of the ids (missing ones skipped), their cadastral value computed again when the
// right, the age or the share changed.
void ModificaGruppoDocumento(
    ClientDataSet &datiCatastali, const QList<qint64> &ids, const ValoriGruppo &valori, const QString &cSystemPath);
// Import mode: the rows of the survey table numbered (PROG) from nDa to nA, marked to be imported.
void ModificaGruppoVisura(ClientDataSet &visura, int nDa, int nA, const ValoriGruppo &valori);

// "Calcola età usufruttuario": the age at the valuation date (today at first); 0 when cancelled.
class TCalcolaEtaForm : public QDialog {
    Q_OBJECT
public:
    explicit TCalcolaEtaForm(QWidget *parent = nullptr);
    class QDateEdit *cxDateEditDATA = nullptr;
    class QDateEdit *cxDateEditROGITO = nullptr;
};
int CalcolaEtaUsufruttuario();

// "Modifica quote": the subjects with their rights and shares; true after OK, with the new texts.
class TModificaQuoteForm : public QDialog {
    Q_OBJECT
public:
    TModificaQuoteForm(std::vector<QuotaSoggetto> righe, QWidget *parent = nullptr);
    std::vector<QuotaSoggetto> righe() const;
    QTableWidget *cxGridQUOTE = nullptr;
    EsitoQuote esito;

protected:
    void accept() override;
};
bool ApriModificaQuote(const ClientDataSet &soggetti, QString &cQuote, QString &cQuoteTesto);

// "Modifica dati per gruppi di immobili": with ids, on the document's rows; without, on the survey table from
// nPrimo to nUltimo (1 to the row count when both are 0). The land qualities are offered for land rows.
void ModificaDatiGruppoImmobili(ClientDataSet &dataSet, int nPrimo, int nUltimo, const QList<qint64> *ids,
    const QStringList &aQualita, const QString &cSystemPath);
