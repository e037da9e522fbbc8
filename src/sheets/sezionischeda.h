#pragma once

#include <QString>
#include <vector>

class ClientDataSet;
class Report;
class TextControl;
class Workbook;

// The table sections of a property's valuation sheet (surfaces, agricultural mean values, coefficients, market
// values, adjustments, incremental amounts): each built once as a model from the tables and drawn three ways.

// One value column after the description.
struct ColonnaSezione {
    QString cRiga1, cRiga2; // printed heading; cRiga2 empty: one line
    QString cXls; // workbook heading
    QString cWP; // composition heading
    double nMm = 25; // printed width
    int nTwip = 1350; // composed width
};

// One value cell.
struct ValoreSezione {
    bool lVuoto = true;
    QString cTesto; // printed and composed
    double nXls = 0; // the workbook's number
    int nFormatoXls = 4; // built-in number format
    QString cFormulaXls; // instead of the number: a formula where "{r}" is the row's number
};

struct RigaSezione {
    QString cDescrizione;
    std::vector<ValoreSezione> valori; // one per column
    bool lSoloDescrizione = false; // printed: the description and empty cells
};

// How the workbook's total is computed over the value column.
enum class TotaleXls { Somma, Prodotto, Media };

struct SezioneScheda {
    QString cTitolo; // spaced, print and workbook
    QString cTitoloWP;
    std::vector<ColonnaSezione> colonne;
    std::vector<RigaSezione> righe;
    QString cTotale; // print and composition
    QString cTotaleXls;
    QString cValoreTotale; // print and composition
    // Print: an empty line first; the lines that must be left, else a new page; the total box with every column
    // (else a label box and a 25 mm value box) and the column whose right edge the label ends at.
    bool lRigaVuotaPrima = true;
    int nRigheMinime = 3;
    bool lTotaleSuColonne = false;
    int nColonnaEtichetta = 0; // 0: the description's
    // Workbook: columns the title and descriptions span (A onwards), the total label's span, the total's kind
    // and format, an empty row before the table.
    int nColonneTitoloXls = 3;
    int nColonneTotaleXls = 5;
    TotaleXls totaleXls = TotaleXls::Somma;
    int nFormatoTotaleXls = 4;
    bool lRigaVuotaPrimaXls = false;
    // Composition: the description's width and the title row's font size.
    int nTwipDescrizione = 6150;
    int nFontTitoloWP = 11;
};

// The property's surfaces (IMMOBILI on the property; SUPERFICI and DATICATASTALI ranged on it). nTotaleStampa
// and nTotaleComposizione get the parcel total (row values rounded or not), 0 unless land valued by parcel;
// nColonnaSuperficiXls the workbook column of the surfaces the parcel sum adds (-1 none).
SezioneScheda SezioneSuperfici(const ClientDataSet &immobile, ClientDataSet &superfici, ClientDataSet &datiCatastali,
    bool lStampaFormuleSup, double &nTotaleStampa, double &nTotaleComposizione, int &nColonnaSuperficiXls);
// The description of a surface row: with its formula when asked and the formula is not a plain number.
QString DescrizioneSuperficie(const QString &cDescrizione, const QString &cFormula, bool lStampaFormuleSup);

// The agricultural mean values of VAM.CDS (rows in order of quality).
SezioneScheda SezioneValoriAgricoli(ClientDataSet &vam, bool lUsaSupReali, double nValoreVamTot);
// The differentiation coefficients and the market values found.
SezioneScheda SezioneCoefficienti(ClientDataSet &coefficienti, double nCoeffGlobale);
SezioneScheda SezioneValoriMercato(ClientDataSet &valoriMedi, double nValoreMedioUni);
// The adjustment costs and the incremental amounts.
SezioneScheda SezioneAdeguamenti(ClientDataSet &adeguamenti, double nTotale);
SezioneScheda SezioneMiglioramenti(ClientDataSet &miglioramenti, double nTotale);

// Whether the coefficients group is written (direct comparison, or the cost approach depreciated by
// coefficients without it), and inside it the market values (direct comparison).
bool GruppoCoefficienti(int nMetodologia, int nTipoDeprezzamento);

// A shaded title box two lines high and W wide at the left margin, the title bold and centred in it; the line
// after it.
void StampaTitoloSezioneScheda(Report &report, const QString &cTitolo, double W);

// A one-cell title table 10200 twips wide at the end of the document: silver, bold, 10 points, centred and
// boxed; the position after it.
void ComponiTitoloSezioneScheda(TextControl &control, int &nTabella, const QString &cTitolo);

// The section printed at the current line; the line is left below its total.
void StampaSezione(Report &report, const SezioneScheda &s, double nAreaStampa);
// The section written from row nRiga, column A; nRiga is left two rows below the total. The A1 address of the
// total cell; the first and last data rows (1-based) in nPrima and nUltima.
QString EsportaSezione(Workbook &workbook, int nFoglio, int &nRiga, const SezioneScheda &s, const QString &cFontName,
    int *nPrima = nullptr, int *nUltima = nullptr);
// The section composed as a table at the end of the document, followed by two empty 10-point paragraphs.
void ComponiSezione(TextControl &control, int &nPosizione, const SezioneScheda &s, int nTabella);
