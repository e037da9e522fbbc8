#pragma once

#include <QColor>
#include <QString>

class Workbook;

// Font styles of ScriviCellaFoglio, combined with |.
enum StileCarattere { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Writes one cell of a workbook's sheet and advances nColonna by one (also after a merge).
// nAllineamento: 0 general, 1 left, 2 centre, 3 right, 4 fill, 5 justify, 6 distributed; the text is always
// centred vertically. The font colour applies when not black, the background when not white.
// nFormato: 100 whole number, 101 "#,#0.0", 102 two decimals with thousands separators, 103 "#,###0.000",
// 104 "#,####0.0000"; any other value is a built-in number format.
// Border styles: 0 default (none set), 1 hair, 2 dotted, 3 dash-dot-dot, 4 dash-dot, 5 dashed, 6 thin,
// 7 medium dash-dot-dot, 8 slanted dash-dot, 9 medium dash-dot, 10 medium dashed, 11 medium, 12 thick,
// 13 double, 14 none. With lUnisci the cells up to nRigheUnite rows below and nColonneUnite columns right are
// merged, the four side borders are not set, and nBordoUnione (when not 0) goes on all four sides of every cell
// of the range's first row and first column.
// A text that reads as a number (with the user's separators) is written as a number; formulas are not read.
void ScriviCellaFoglio(Workbook &foglio, int nFoglio, const QString &cTesto, int nRiga, int &nColonna,
    int nAllineamento, const QColor &coloreCarattere, double nDimensione, int nStile, const QColor &coloreSfondo,
    int nFormato, int nBordoSopra, int nBordoSotto, int nBordoSinistra, int nBordoDestra, bool lUnisci,
    int nColonneUnite, int nRigheUnite, int nBordoUnione, bool lACapo);
