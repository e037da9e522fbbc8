#pragma once

#include <QHash>
#include <QString>
#include <vector>

class ClientDataSet;
class Field;
class Report;
class TextControl;
class Workbook;

// The closing sections of a property's valuation sheet: the derivation of the capitalisation rate, the cost
// approach and the estimated value with the signature. Each is built once from the property's record (and
// tables) and drawn three ways: printed, as workbook rows with live formulas, composed.

// ---------------------------------------------------------------- capitalisation rate

struct RigaSaggio {
    QString cSimbolo;
    QString cEtichetta; // printed
    QString cEtichettaWP; // composed
    QString cValore; // printed and composed
    QString cFormula; // printed, without "="
    bool lFormulaWP = true; // the composition shows the formula
    QString cEtichettaXls;
    // The workbook's value: a formula in which "{symbol}" stands for that row's cell, else the number.
    QString cFormulaXls;
    double nXls = 0;
    int nFormatoXls = 0;
};

struct SezioneSaggio {
    bool lScritta = false;
    int nCalcolo = 0; // CALCOLOSAGGIO
    std::vector<RigaSaggio> righe; // the last closes the table; none above derivation 5
};

// The section of the property of IMMOBILI: written with the income capitalisation and a derivation of 2 or
// more; the intermediate values computed with their guards.
SezioneSaggio CreaSezioneSaggio(const ClientDataSet &IMMOBILI, int nMetodologia);

void StampaSezioneSaggio(Report &report, const SezioneSaggio &s, double W);
// The A1 reference of the rate cell, empty when no row was written.
QString EsportaSezioneSaggio(
    Workbook &workbook, int nFoglio, int &nRiga, const SezioneSaggio &s, const QString &cFontName);
void ComponiSezioneSaggio(TextControl &control, int &nPosizione, const SezioneSaggio &s, int &nTabella);

// ---------------------------------------------------------------- cost approach

struct CellaCosti {
    QString cTesto; // printed and composed; empty for a 0
    bool lNumero = false;
    double nValore = 0;
};

struct TabellaCosti {
    QString cChiave; // CC, ST, OC, ER, UP, DP, SAL
    QString cTitolo;
    QStringList intestazioni;
    std::vector<double> mm;
    std::vector<int> twip;
    std::vector<std::vector<CellaCosti>> righe;
    std::vector<std::pair<QString, double>> extra; // the statement's fees, charges and revenues
    QString cTotale;
    double nImporto = 0;
};

struct RigaImportoCosti {
    QString cChiave; // VFL, SCC, VA, VN, CT, LM
    QString cEtichetta; // printed and composed
    double nImporto = 0;
    bool lPrima = false; // printed and workbook: a spacing before
    bool lDopoWP = false; // composed: a 10-point paragraph after
};

struct ElementoCosti {
    bool lTabella = false;
    RigaImportoCosti riga;
    TabellaCosti tabella;
};

// The section's rows and tables in order for the property of IMMOBILI; the cost rows, statements and their
// items are read from the working folder's files. Empty when the cost approach is not chosen.
std::vector<ElementoCosti> CreaSezioneCosti(const ClientDataSet &IMMOBILI, int nMetodologia, const QString &cArchivio);

void StampaSezioneCosti(Report &report, const std::vector<ElementoCosti> &s, double W);
// The references of the totals and amount rows written, by key (CC ... SAL, VFL ... LM).
QHash<QString, QString> EsportaSezioneCosti(Workbook &workbook, int nFoglio, int &nRiga,
    const std::vector<ElementoCosti> &s, const ClientDataSet &IMMOBILI, const QString &cFontName);
void ComponiSezioneCosti(TextControl &control, int &nPosizione, const std::vector<ElementoCosti> &s, int &nTabella);

// ---------------------------------------------------------------- estimated value

struct RigaValoreStimato {
    QString cEtichetta; // composed; printed with ":" after the cost label
    double nValore = 0;
    QString cCalcolo;
    QString cChiave; // CAT, OMI, VAM, RED, COS, MED
};

struct SezioneValoreStimato {
    bool lUnitario = false;
    double nUnitario = 0;
    std::vector<RigaValoreStimato> righe;
    QString cQuota, cCoefficiente, cApertura, cAdeguamento;
    QString cStima; // printed: the estimate text with the divergence messages
    QString cStimaWP; // composed
    QString cDivergenza; // the messages alone (they begin with CR LF)
    double nStimato = 0;
    bool lArrotondato = false;
    double nArrotondato = 0;
    double nFinale = 0;
    QString cLettere;
    bool lConfronto = false; // direct comparison
};

// What the section reads besides the property: the print settings, the document's methods, the corrected
// prices of the property's included comparables and the parcel totals of the surfaces section.
struct DatiValoreStimato {
    const ClientDataSet &IMMOBILI;
    const ClientDataSet &IMPOSTAZIONISTAMPA;
    int nMetodologia = 0;
    double nPrezzoMinimo = 0;
    double nPrezzoMassimo = 0;
    double nTotaleParticelleStampa = 0;
    double nTotaleParticelleComposizione = 0;
};
SezioneValoreStimato CreaSezioneValoreStimato(const DatiValoreStimato &d);

// The divergence messages of a market-comparison estimate appended to cTesto (with a blank first when cTesto
// is not empty); nothing unless the check is due.
QString DivergenzaStima(const QString &cTesto, const QString &cModo, double nStimato, double nMonoparametrico,
    double nMinimo, double nMassimo);

// The printed signature's inputs.
struct FirmaScheda {
    bool lStampa = false; // lStampaFirmaValutazione
    bool lFirma = false; // STAMPAFIRMA: the picture
    const Field *immagine = nullptr; // FIRMA
    QString cLuogoData;
    QString cProfessionista;
};
void StampaSezioneValoreStimato(Report &report, const SezioneValoreStimato &s, const FirmaScheda &firma, double W);

// The workbook cells the value formulas refer to: the surfaces total, the parcel surface sum, "*" and the
// global coefficient, the mean market value, "-" and the adjustments, "+" and the incremental amounts, the
// rate cell and the cost approach's references; empty when not written.
struct RiferimentiValoreStimato {
    QString cTotaleSuperfici, cSommaSuperficiParticelle, cFattoreCoefficienti, cValoreMedio, cAdeguamenti,
        cMiglioramenti, cSaggio;
    QHash<QString, QString> costi;
};
void EsportaSezioneValoreStimato(Workbook &workbook, int nFoglio, int &nRiga, const SezioneValoreStimato &s,
    const ClientDataSet &IMMOBILI, const RiferimentiValoreStimato &r, const QString &cFontName);
void ComponiSezioneValoreStimato(
    TextControl &control, int &nPosizione, const SezioneValoreStimato &s, int &nTabella, bool lNonSaltoPagina);
// The signature table after the last sheet.
void ComponiFirmaScheda(
    TextControl &control, int &nPosizione, const QString &cLuogoData, const QString &cProfessionista, int &nTabella);
