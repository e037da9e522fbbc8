#pragma once

#include <QString>
#include <array>

class ClientDataSet;

// The twelve characteristics of the market comparison, in the fixed order of every computation: floor,
// maintenance, orientation, views, panorama, services, plants, free characteristics 1 to 5.
struct CaratteristicaMCA {
    enum class Lettura {
        Piano, // the floor value (level, lift, top floor, penthouse)
        Intero, // the level column read as a whole number
        Libero, // read as a decimal number when the type is "3", "6" or "7", else as a whole number
    };
    const char *cSuffisso; // of the group fields: VALORE + suffix, DIFFERENZIALE + suffix, ...
    const char *cCampoTipo; // calculation type in IMMOBILI
    const char *cCampoOrdine; // position in the grid, in IMMOBILI
    const char *cCampoLivello; // level column of MCA
    const char *cCampoValore;
    const char *cCampoPrezzo;
    int nTipoLivello; // kind in the level table
    Lettura lettura;
    bool lVetusta; // has new price, age and useful life (type "8")

    QString campo(const char *cPrefisso) const { return QLatin1String(cPrefisso) + QLatin1String(cSuffisso); }
};

inline constexpr int nCaratteristicheMCA = 12;
const std::array<CaratteristicaMCA, nCaratteristicheMCA> &CaratteristicheMCA();

// Level kinds of the columns the grid offers lists for beyond the twelve characteristics.
inline constexpr int nTipoLivelloSupSec1 = 11; // 11 to 15 for the groups 1 to 5
inline constexpr int nTipoLivelloSupExt = 16;

inline constexpr int nOrdineSubject = 99999;

// What the last recalculation of the focused property leaves to the texts and checks: the document window's
// nComparabiliAttivi, lErroreNelSistemaDiStima and lSistemaDiStimaApplicabile.
struct StatoMCA {
    int nComparabiliAttivi = 0;
    bool lErroreNelSistemaDiStima = false;
    bool lSistemaDiStimaApplicabile = true;
};

// A property's comparables table with no rows gets three included comparables and the subject row.
// True when the rows were added. The dataset is the comparables table restricted to the property.
bool InizializzaComparabiliMCA(ClientDataSet &MCA, int nIdImmobile);

// The market-comparison settings of a new property, written into the record being edited or inserted.
void ValoriDefaultMCA(ClientDataSet &IMMOBILI);
