#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class ClientDataSet;

// What the three renderings of the valuation sheets share: the list of properties, their number within the
// lot, and the contents of the summary of totals and of each property's heading, built once from the tables.

// The IDUNICO of the working folder's properties in print order; with a lot (nIDLotto >= 1) only its own.
QStringList ElencoImmobiliSchede(const QString &cArchivioPath, int nIDLotto);

// A property's number within its lot in print order: 1 at each change of lot, then 2, 3 ...
// The properties of the working folder's IMMOBILI.XML, loaded the first time on the index CodIndex (IDUNICO),
// positioned on nId; false when the property is not there.
bool PosizionaImmobileScheda(ClientDataSet &IMMOBILI, const QString &cArchivioPath, int nId);

class NumeroNelLotto {
public:
    int prossimo(qint64 nIdLotto);
    void azzera() { *this = {}; }

private:
    qint64 m_nLotto = 0;
    int m_n = 0;
};

// "IMMOBILE «n»".
QString NomeImmobile(int n);
// "€ " and the amount with thousands separators and two decimals; zero is written.
QString TestoImportoScheda(double nImporto);

// One value column of the summary of totals.
struct ColonnaRiepilogo {
    QString cCampo; // of IMMOBILI
    QString cRiga1, cRiga2; // printed heading, two lines
    QString cIntestazione; // one-line heading of the workbook and the composition
};

struct RigaRiepilogo {
    QString cEtichetta;
    std::vector<double> valori; // one per column
};

// The summary of totals: the columns the document calls for, one row per listed property that exists, and
// the plain sums.
struct RiepilogoTotali {
    std::vector<ColonnaRiepilogo> colonne;
    std::vector<RigaRiepilogo> righe;
    std::vector<double> totali;
};

// IMMOBILI is moved; DATI and IMPOSTAZIONISTAMPA are read on their current row. Without a lot filter a
// property's label starts with its lot's description when descrizioneLotto gives one.
RiepilogoTotali CreaRiepilogoTotali(ClientDataSet &immobili, const ClientDataSet &dati,
    const ClientDataSet &impostazioni, const QStringList &aImmobili, bool lFiltroLotto,
    const std::function<QString(qint64 nIdLotto)> &descrizioneLotto);

// The heading of one property's sheet.
struct IntestazioneScheda {
    int n = 0; // number within the lot
    QString cLotto; // empty: no lot line
    QString cComune; // "ROMA (RM)"
    QString cFrazione;
    QString cIndirizzo; // address and house number (print and workbook)
    QString cIndirizzoCompleto; // with floor, stair and unit (composition)
    QString cDatiCatastali; // empty: no cadastral line
    QString cModalitaSuperficie; // empty: no surface standard line
};

// IMMOBILI on the property; DATICATASTALI on the property's rows, read from the first (and left after the last).
IntestazioneScheda CreaIntestazioneScheda(
    const ClientDataSet &immobile, ClientDataSet &datiCatastali, int n, const QString &cLotto);

// "Fg. 5, num. 10, sub. 1, num. 11; Fg. 7, num. 20, sub. 3" from the parcel rows of the dataset in order.
QString TestoIdentificazioneCatastale(ClientDataSet &datiCatastali);
// The text of a surface measurement standard ("1" to "5"); empty for any other code.
QString TestoModalitaSuperficie(const QString &cCodice);

// Titles: the sheet's own file or document, and inside the full report (with and without page breaks
// between the sheets; the second only in the composition).
QString TitoloScheda(bool lTuttiImmobili, int n);
QString TitoloSchedaPerizia(const QString &cTitoloComando, int n);
QString TitoloSchedaPeriziaSenzaSalto(const QString &cTitoloComando, int n);
