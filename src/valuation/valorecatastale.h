#pragma once

#include <QString>

class ClientDataSet;

// The cadastral value of cadastral rows: income x revaluation x multiplier of the category (MULTI.CDS of the
// system folder), times the share, split between bare ownership and usufruct by the usufructuary's age band
// (USU.CDS), rounded up to the cent.

// The right a row's DIRITTO is valued as: "PIENA PROPRIETA'", "NUDA PROPRIETA'", "USUFRUTTO", "USO/ABITAZIONE"
// (valued as full ownership), or empty for a right that has no cadastral value.
QString DirittoValoreCatastale(const QString &cDiritto);

// True when the right is valued by the usufructuary's age and the age falls in no band of USU.CDS (then the
// full-ownership value is kept).
bool EtaUsufruttoMancante(const QString &cSystemPath, const QString &cDiritto, int nEta);

// One row's value; 0 for a category not in the table, a denominator not above 0 or a multiplier not above 0.
// A missing table raises the engine's error.
double CalcolaValoreCatastale(const QString &cSystemPath, const QString &cCategoria, int nDivendo, double nRendita,
    int nDivore, const QString &cDiritto, int nEta);

// The field automation of a cadastral row: the nine field names "CATASTO;CATEGORIA;RENDITA;DIRITTO;DIVENDO;
// DIVORE;ETA;VALORECATASTALE;CALVALORECATASTALE" (register, category, income, right, share, age, value, switch);
// with the switch on, the value is written into the row (in edit, not posted). "CT" rows are valued under
// "TERRENI".
inline constexpr const char *kCampiValoreCatastale
    = "CATASTO;CATEGORIA;RENDITA;DIRITTO;DIVENDO;DIVORE;ETA;VALORECATASTALE;CALVALORECATASTALE";
void CalcolaValoreCatastaleRiga(const QString &cSystemPath, const QString &cListaCampi, ClientDataSet &dataSet);

// The sum of VALORECATASTALE over the rows the cadastral dataset shows, written into VALORECATASTALETOT of the
// property (in edit); the cadastral dataset's position is kept.
void CalcolaValoreCatastaleTotale(ClientDataSet &datiCatastali, ClientDataSet &immobili);
