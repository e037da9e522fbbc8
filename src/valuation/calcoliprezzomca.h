#pragma once

#include <QList>
#include <QString>
#include <utility>

// How the marginal price of a market-comparison characteristic is obtained. The property's record keeps it as
// its code, "0" to "8": it is read and written as such only through the routines below.
enum class CalcoloPrezzoMCA {
    Ignoto = -1, // a code none of these has
    Escluso = 0,
    SaggioCalcolato = 1, // merchant ratio of the comparables
    SistemaDiStima = 2,
    PercentualePrezzo = 3,
    PrezzoAlMq = 4,
    Prezzo = 5, // typed by the user
    PercentualeMedioMinimo = 6, // of the lowest unit price (secondary surfaces)
    PercentualePiano = 7, // floor level: on the price with or without the percentage
    PrezzoVetusta = 8, // new price by 1 - age / life
};

CalcoloPrezzoMCA CalcoloPrezzoMCADaCodice(const QString &cCodice);
QString CodiceCalcoloPrezzoMCA(CalcoloPrezzoMCA calcolo);
// The description of a stored code; "Escludi dal calcolo" for a code none has.
QString DescrizioneTipoCalcoloMCA(const QString &cCodice);
// The marginal price is a percentage: the characteristic's percentage row is shown and shared.
bool CalcoloInPercentuale(CalcoloPrezzoMCA calcolo);
// The calculations offered for a characteristic kind (-1 floor ... -7 plants, 1..5 free), in the order of the
// drop-down: code and description.
QList<std::pair<QString, QString>> TipiCalcoloMCA(int nTipo);
