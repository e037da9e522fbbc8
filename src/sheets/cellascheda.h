#pragma once

#include "platform/spreadsheet/workbook.h"

#include <QColor>
#include <QString>

// How a cell of the valuation workbook is written.
struct AttributiCellaScheda {
    bool lAcapo = false; // word wrap
    int nFormato = 0; // built-in number format: 0 General, 4 "#,##0.00", 7 euro (written explicitly), 10 "0.00%"
    int nUnione = -1; // merged with that many cells on its right; -1 not merged
    int nBordoUnione = 0; // border style of every cell of the merged range
    int nBordoDestro = 0, nBordoSinistro = 0, nBordoInferiore = 0, nBordoSuperiore = 0; // 0 none set, 6 thin, 14 none
    QColor sfondo = Qt::white; // white: no fill
    bool lGrassetto = false;
    int nAllineamento = 1; // 1 left, 2 centre, 3 right
    QString cFontName; // empty: the workbook's default
};

// Writes one cell: a text beginning "=" is a formula (Italian names "ARROTONDA" and "SOMMA", ";" between
// arguments, references of the same sheet) stored in the file's own form with its computed result; any other
// text becomes the number or date it reads as in the locale, else a text; an empty text an empty cell.
void ScriviCellaScheda(Workbook &workbook, int nFoglio, const QString &cTesto, int nRiga, int nColonna,
    const AttributiCellaScheda &attributi = {});

// "A1" for column 0, row 0; one letter, columns A to Z.
QString RiferimentoCella(int nColonna, int nRiga);

// The value of a formula written with the Italian names over the sheet's cells; raises SpreadsheetError for a
// formula it cannot read.
CellValue ValutaFormulaScheda(const Workbook &workbook, int nFoglio, const QString &cFormula);
// The formula in the file's own form: standard names, "," between arguments, "." as the decimal point.
QString FormulaStandard(const QString &cFormula);
