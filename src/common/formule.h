#pragma once

#include <QString>

// Outcome of one evaluation of a formula.
struct RisultatoFormula {
    double nValore = 0; // 0 when lErrore is set
    bool lErrore = false;
    QString cMessaggio; // "Errore: " + the reason; empty without an error
    int nPosizioneErrore = 0; // 1-based position in the text (after a leading "0" was added); 0 without an error
};

// Evaluates a formula typed in a numeric field: the four operations, "^", parentheses and the appraisers'
// functions (ABS, ARCTAN, COS, SIN, EXP, LN, SQR, SQRT, PI, INT, &, TRAPL, TRAPH, INTP, INTPERC, ELEV,
// AMMFR). Numbers use the decimal separator of FormatSettings::current(); arguments are separated by ";".
RisultatoFormula CalcolaEspressione(const QString &cTesto);
