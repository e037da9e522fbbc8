#pragma once

#include "mca_modello.h"

#include <QString>
#include <vector>

class ClientDataSet;

// The merchant ratio of one characteristic from the unit prices and the values of the included comparables
// (one entry each, in INDICEINCLUSI order), with its calculation text; 0 and an empty text when no pair of
// comparables differs in the characteristic.
double CalcolaRapportoMercantile(
    const std::vector<double> &aPrezzi, const std::vector<double> &aValori, QString &cTesto);

// Sets PREZZOMARGINALE of the characteristic on the current comparable (in edit state) by its calculation
// type; type "1" also writes the merchant ratio and its text. Types "2", "5" and unknown ones are left to
// the caller (0, kept and kept).
void ImpostaPrezzoMarginale(ClientDataSet &MCA, const CaratteristicaMCA &c, const QString &cTipo,
    double nRapportoMercantile, const QString &cTestoRapporto);
