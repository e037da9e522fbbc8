#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class ClientDataSet;
class QTableWidget;

// Agricultural mean values (VAM) of land: the value per hectare of each land quality, kept per property as the
// text VALORIVAMTESTO (one line per quality: description TAB value), the value of each parcel from its surface,
// the property's total, and the print table VAM.CDS of the valuation sheets.

inline constexpr const char *kErroreVAM = "Valori Agricoli Medi non correttamente impostati";

// One quality of the print table: value per hectare, surface (m²) and value.
struct RigaVAM {
    QString cDescrizione;
    double nValore = 0;
    double nSup = 0;
    double nTotale = 0;
};

// The qualities (UBICAZIONE) of the property's land rows, each once, in alphabetical order.
QStringList QualitaTerreniImmobile(ClientDataSet &datiCatastali, qint64 nIdImmobile);
// The value of each quality of the text that the qualities list holds; others are dropped.
std::vector<std::pair<QString, double>> ValoriVAMDaTesto(const QStringList &aQualita, const QString &cValori);
QString TestoValoriVAM(const std::vector<std::pair<QString, double>> &valori);

// Writes each parcel's VAMVALORE (posted where it changes) and returns the property's total; cErrori holds
// kErroreVAM when a parcel, a quality or a value is missing. The datasets' positions are kept.
double CalcolaValoreVAM(ClientDataSet &datiCatastali, ClientDataSet &superfici, qint64 nIdImmobile, bool lUsaSupReali,
    const QString &cValori, QString &cErrori, std::vector<RigaVAM> *righe = nullptr);
// The same, writing the print table VAM.CDS into the folder.
void PreparaTabellaVAM(ClientDataSet &datiCatastali, ClientDataSet &superfici, qint64 nIdImmobile, bool lUsaSupReali,
    const QString &cValori, const QString &cTempPath);

// The dialog "Valori Agricoli Medi": the property's land qualities with their values per hectare.
class TImpostaMAVForm : public QDialog {
    Q_OBJECT
public:
    TImpostaMAVForm(const std::vector<std::pair<QString, double>> &valori, QWidget *parent = nullptr);
    std::vector<std::pair<QString, double>> valori() const;
    QTableWidget *cxGridVAM = nullptr;
};

// Opens the dialog; true after OK, with the new text in cValori. Without land qualities the user is told and
// nothing opens.
bool ImpostaValoriAgricoliMedi(ClientDataSet &datiCatastali, qint64 nIdImmobile, QString &cValori);
