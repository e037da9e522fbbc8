#pragma once

#include "mca_modello.h"

#include <QString>

class ClientDataSet;
class MatriceMCA;

// The k-th unknown of the estimation system A x = B by Cramer's rule: 0 when the system is not applicable,
// and 0 with lErroreNelSistemaDiStima set when A is singular.
double RisolviSistemaCramer(const MatriceMCA &A, const MatriceMCA &B, int k, StatoMCA &stato);

// The equations of the system stored in MATRIX1 and MATRIX2 of the current property, one line each:
// "185000 = x+2y-z".
QString TestoSistemaDiStima(const ClientDataSet &IMMOBILI);

// The unknown of column n (from 1) of the system: x, y, z, then w, v, u ... backwards through the alphabet.
QString NomeIncognitaSistema(int nColonna);
