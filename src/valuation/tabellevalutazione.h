#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class ClientDataSet;
class Field;

// The document tables the valuation works on, as the open document holds them: IMMOBILI positioned on the
// focused property, SUPERFICI and COEFFICIENTI restricted to it. The tables not every caller has are
// optional.
struct TabelleValutazione {
    ClientDataSet &ClientDataSetIMMOBILI;
    ClientDataSet &ClientDataSetDATI;
    ClientDataSet &ClientDataSetSUPERFICI;
    ClientDataSet &ClientDataSetCOEFFICIENTI;
    ClientDataSet *ClientDataSetLOTTI = nullptr;
    ClientDataSet *ClientDataSetDATICATASTALI = nullptr;
    ClientDataSet *ClientDataSetMCA = nullptr;
    // The working folder (cArchivioPath) of the side tables; empty when the document has none, and then
    // nothing is read from or written to a folder.
    QString cArchivioPath = {};
    // The window's order for the next inserted surface and coefficient, which its "Inserisci" command sets;
    // without them the handlers keep their own.
    int *nOrdineSuperfici = nullptr;
    int *nOrdineCoefficienti = nullptr;
};

// The methods selected in METODOLOGIA of DATI: one bit each.
struct Metodologia {
    bool lConfrontoDiretto = false; // 1 "Stima per confronto diretto"
    bool lMarketComparison = false; // 2 "Stima per Market comparison approach"
    bool lCapitalizzazione = false; // 4 "Stima per capitalizzazione del reddito"
    bool lCostApproach = false; // 8 "Stima per Cost approach"
    bool lStimaLibera = false; // 16 "Stima libera"

    static Metodologia DaValore(qint64 nMetodologia);
};

// Read afresh from the one record of DATI; nothing selected when the table is closed or empty.
Metodologia MetodologiaSelezionata(const ClientDataSet &ClientDataSetDATI);

// Field-change handlers: the field that changed is the sender.
using GestoreCampo = std::function<void(Field &)>;
// Dataset events (before and after insert).
using GestoreTabella = std::function<void(ClientDataSet &)>;

// Handlers of the other valuation methods that the chain runs or that are bound with it. An empty one is
// neither called nor bound.
struct MetodiCollegati {
    // Recomputation of one property or of every one (id < 1), with or without saving and freezing.
    std::function<void(bool lSalva, qint64 nIdImmobile)> RicalcolaImmobili;
    // Total of the current property priced per parcel into VALORESTIMATOTOT (posted).
    std::function<void(bool lSalva, bool lCatena)> CalcolaValoreParticelleTerreno;

    // Income capitalisation and cost approach.
    GestoreCampo FieldREDDITONETTOANNUALEChange;
    GestoreCampo FieldCOSTOCOSTRUZIONETOTChange;
    GestoreCampo FieldCA_TIPODEPREZZAMENTOChange;
    GestoreCampo FieldVALOREAREATOTChange;
    GestoreCampo FieldCA_TIPOVALOREAREAChange;
    GestoreCampo FieldCA_TIPOCALCOLOOnChange;
    GestoreCampo FieldVALORESTIMATOREDChange;
    GestoreCampo FieldVALORESTIMATOCOSChange;
    // Total of the last work progress statement of the current property, with or without its dialog.
    std::function<double(bool lMostra)> CalcolaSAL;
    // The differentiation coefficients of the current property, edited in their dialog.
    std::function<void()> ApriCoefficienti;

    // The text under the estimated total with the market-comparison verification; when empty the chain's own
    // handler writes the direct-comparison text only.
    GestoreCampo FieldVALORESTIMATOTOTChange;
    // Market-comparison recalculation; the sender is none when it runs for the whole property.
    std::function<void(Field *)> ClientDataSetMCAOnChange;

    // Lot values and cadastral value.
    GestoreCampo FieldRIDUZIONEVALOREChange;
    GestoreCampo FieldCALVALORECATASTALEChange;
};

// Puts the dataset into edit state when it is browsing.
void InModifica(ClientDataSet &dataSet);
