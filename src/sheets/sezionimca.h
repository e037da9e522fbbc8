#pragma once

#include "valuation/grigliamca.h"

#include <QString>
#include <vector>

class ClientDataSet;
class Report;
class TextControl;
class Workbook;

// The market-comparison group of a valuation sheet: the comparables' extended descriptions and the MCA table,
// the comparables grid laid out for paper with at most three comparables and the subject per page.

// The text of one grid value of the current comparable and its spreadsheet number format (0, 7, 10, 14).
struct TestoMCA {
    QString cTesto;
    int nFormato = 0;
};
TestoMCA TestoValoreMCA(const RigaGrigliaMCA &riga, const ClientDataSet &MCA);
// "C" centred, "R" right, "L" left, by the row's field.
QChar AllineamentoRigaMCA(const RigaGrigliaMCA &riga, const ClientDataSet &MCA);

// STAMPAMCA rebuilt from the grid's rows over the property's comparables (MCA ranged on the property, in
// table order): PAGINA, IDUNICO, CATEGORIA, DESCRIZIONE, VALORE1 up to VALORE4 (one per value column),
// ALLINEAMENTO, LINEBREAK, BOLD, NVALORI, CELLFORMAT; index PrimaryIndex on PAGINA;IDUNICO current. The
// current comparable comes back.
void CreaTabellaStampaMCA(ClientDataSet &STAMPAMCA, ClientDataSet &MCA, const std::vector<RigaGrigliaMCA> &griglia);

struct DescrizioneComparabile {
    QString cEtichetta; // the short name and ":"
    QString cTesto;
};

// What the group shows for one property.
struct GruppoMCA {
    int nComparabiliAttivi = 0; // included comparables
    // The description section: written when some row (the subject too) has an extended description; the
    // comparables listed and the rows counted.
    bool lDescrizione = false;
    std::vector<DescrizioneComparabile> descrizioni;
    int nRigheConDescrizione = 0;
    ClientDataSet *STAMPAMCA = nullptr;
};
GruppoMCA CreaGruppoMCA(ClientDataSet &MCA, ClientDataSet &STAMPAMCA);

void StampaGruppoMCA(Report &report, const GruppoMCA &g, double W);
void EsportaGruppoMCA(Workbook &workbook, int nFoglio, int &nRiga, const GruppoMCA &g, const QString &cFontName);
void ComponiGruppoMCA(TextControl &control, int &nPosizione, const GruppoMCA &g, int &nTabella);
