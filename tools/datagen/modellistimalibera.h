#pragma once

#include <QString>

// The free-valuation model "Esempio Confronto diretto.xlsx" written into the folder: a direct comparison of
// three comparables with live formulas, the estimated value in cell C10 of its first sheet.
void WriteFreeValuationModel(const QString &folder);
