#pragma once

#include "calcoliprezzomca.h"
#include "mca_modello.h"

#include <QString>
#include <vector>

class ClientDataSet;

// The merchant ratio of one characteristic from the unit prices and the values of the included comparables
// (one entry each, in INDICEINCLUSI order), with its calculation text; 0 and an empty text when no pair of
// comparables differs in the characteristic.
double CalcolaRapportoMercantile(
    const std::vector<double> &aPrezzi, const std::vector<double> &aValori, QString &cTesto);

// Sets PREZZOMARGINALE of the characteristic on the current comparable (in edit state) by its calculation;
// the merchant ratio's also writes the ratio and its text. The estimation system's is 0 until the system is
// solved; a typed price and an unknown code keep the price there is.
void ImpostaPrezzoMarginale(ClientDataSet &MCA, const CaratteristicaMCA &c, CalcoloPrezzoMCA calcolo,
    double nRapportoMercantile, const QString &cTestoRapporto);
