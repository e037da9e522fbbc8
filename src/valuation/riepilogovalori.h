#pragma once

#include <QList>
#include <QString>
#include <array>

class ClientDataSet;
class LegamiCampi;

// The value summaries above the single property: every property grouped by lot, the properties of one lot, and
// the lot's reductions, value and minimum offer.

// The value columns of a summary: "Valore catastale", "Valore OMI", "Valore per capitalizzazione", "Valore di
// costruzione", "Valore medio di mercato", "Valore stimato", "Valore arrotondato".
inline constexpr int kColonneRiepilogo = 7;
using ValoriRiepilogo = std::array<double, kColonneRiepilogo>;
extern const std::array<const char *, kColonneRiepilogo> kCampiRiepilogo;

// A node of a summary: a lot with its properties, or a property.
struct RigaRiepilogo {
    QString cDescrizione;
    // 2 a building, 18 any other property, 0 a lot.
    int nImmagine = 0;
    qint64 nIdLotto = 0;
    qint64 nIdImmobile = 0;
    ValoriRiepilogo valori {};
    QList<RigaRiepilogo> figli;
};

// The name of the lot, "Lotto" when no lot has that id. The cursor of lotti does not move.
QString NomeLotto(ClientDataSet &lotti, qint64 nIdLotto);
// The values of the current property; the OMI value only when lValoriOMI (CALCOLAVALORIOMI of DATI).
ValoriRiepilogo ValoriImmobile(const ClientDataSet &immobili, bool lValoriOMI);
// Every property in lot order, one lot node for each run of equal IDLOTTO. The cursors do not move.
QList<RigaRiepilogo> RiepilogoValori(ClientDataSet &immobili, ClientDataSet &lotti, bool lValoriOMI);
// The properties of one lot, in the order of immobili's current index.
QList<RigaRiepilogo> RiepilogoLotto(ClientDataSet &immobili, qint64 nIdLotto, bool lValoriOMI);
// Column sums of the property rows (lot nodes sum their children).
ValoriRiepilogo TotaliRiepilogo(const QList<RigaRiepilogo> &righe);

// The lot's figures from its total T (the rounded totals of its properties), the regularisation costs R and
// the occupancy reduction O.
struct ValoriLotto {
    double nRiduzione = 0;
    double nValore = 0;
    double nOffertaMinima = 0;
};
ValoriLotto CalcolaValoriLotto(double nTotale, double nRegolarizzazione, double nOccupazione, double nPercRiduzione,
    double nOneriNotarili, double nCancellazioni, bool lOffertaMinima);
// RIDUZIONEVALORE, VALORESTIMATO and VALOREOFFERTAMINIMA of the current LOTTI record, left in edit state; the
// lot's handlers are detached meanwhile.
void ScriviValoriLotto(ClientDataSet &lotti, LegamiCampi &legami, const ValoriLotto &valori);

// The occupancy reduction of a lot, from the saved tables of the working folder: the percentage of the total of
// each property let to a tenant, held in usufruct, by a spouse with the right of residence, on free loan or by a
// promissory buyer. Owners, co-owners, occupants without title and "Altro" do not count.
double RiduzioneOccupazioneLotto(const QString &cArchivioPath, qint64 nIdLotto, double nPercentuale);
