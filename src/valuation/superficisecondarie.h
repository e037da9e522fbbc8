#pragma once

#include "legamicampi.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class ClientDataSet;

// The surface groups of the market comparison: five secondary groups and the external area, each a set of
// surface descriptions (one per line) kept in GRUPPOSUP + suffix of the property.
inline const std::array<QString, 6> SuffissiGruppiSuperfici {QStringLiteral("SEC1"), QStringLiteral("SEC2"),
    QStringLiteral("SEC3"), QStringLiteral("SEC4"), QStringLiteral("SEC5"), QStringLiteral("EXT")};

// The group's surface. For the subject (nIdComparabile below 1) the gross surfaces of the property's surface
// rows with one of the descriptions; for a comparable the evaluated entries of its surface text's lines with
// one of them (0 when there is no such comparable). Descriptions are compared trimmed, without regard to
// case. Nothing moves in the tables.
double SuperficieGruppo(
    const QString &cGruppo, qint64 nIdComparabile, ClientDataSet &SUPERFICI, qint64 nIdImmobile, ClientDataSet &MCA);

// A surface that can join a group: its description and its percentage.
struct CandidatoSuperficie {
    QString cDescrizione;
    double nPercentuale = 0;
    // "Balcone [30,00%]"
    QString testo() const;
};
// The property's surface rows (as the window restricts them) not at 100 %, then the lines of the comparables'
// surface texts not at 100 %; each description once, the first one seen winning.
QList<CandidatoSuperficie> CandidatiSuperfici(ClientDataSet &SUPERFICI, ClientDataSet &MCA);
// Whether the candidate's description is one of the group's.
bool InGruppo(const QString &cGruppo, const QString &cDescrizione);

// The ticked candidates, in list order, as a group.
struct SceltaGruppo {
    QString cGruppo; // their descriptions joined by CR LF
    double nRapportoMercantile = 0; // their common percentage; 0 when mixed
    bool lMisto = false; // percentages that differ
    QString cDescrizione; // the description when exactly one was ticked
};
SceltaGruppo ComponiGruppo(const QList<CandidatoSuperficie> &spuntati);

// What the group dialog writes for one group.
struct ImpostazioneGruppo {
    bool lAttivo = false;
    QString cEtichetta;
};
// OK of the group dialog on the property record: active groups with a label get it and their type ("6", "5"
// for the external area), inactive ones type "0", DIFFERENZIASUPERFICI follows; posted. The lines of the
// groups ticked without a label ("- 1ª superficie secondaria:"), empty when none.
QString ScriviGruppiSuperfici(ClientDataSet &IMMOBILI, const std::array<ImpostazioneGruppo, 6> &gruppi);
// The caption of a group's tick box: "1ª superficie secondaria:" ... "Superficie esterna:".
QString DidascaliaGruppo(int nGruppo);

// After a group was chosen: every comparables row of the property gets the group's surface (SUP + suffix),
// and the comparables whose percentage is 0 get the proposed one. superficie gives the surface of a group
// text for a comparable id (0 for the subject).
void AssegnaGruppoComparabili(ClientDataSet &MCA, const QString &cSuffisso, const QString &cGruppo,
    double nRapportoMercantile, const std::function<double(const QString &, qint64)> &superficie);
