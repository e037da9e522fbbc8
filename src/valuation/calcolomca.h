#pragma once

#include "calcoliprezzomca.h"
#include "mca_modello.h"

#include <QString>
#include <QVariant>
#include <array>
#include <initializer_list>

class ClientDataSet;
class Field;

// The tables a market-comparison recalculation works on: the comparables table restricted to the focused
// property, the property record, the document's DATI, the property's surface rows and the level table
// (nullptr when it is not open).
struct TabelleMCA {
    ClientDataSet &MCA;
    ClientDataSet &IMMOBILI;
    ClientDataSet &DATI;
    ClientDataSet &SUPERFICI;
    ClientDataSet *VALORICARATTERISTICHE = nullptr;
};

// What the comparables grid shows of one characteristic.
struct RigheCaratteristicaMCA {
    bool lCategoriaVisibile = false; // type other than "0"
    bool lRapportoMercantileVisibile = false; // "1"
    bool lPercentualeVisibile = false; // "3", "6", "7"
    bool lPrezzoMarginaleUnitarioVisibile = false; // "4"
    bool lPrezzoMarginaleModificabile = false; // "5"; otherwise read-only and unfocusable
    bool lVetustaVisibile = false; // "8", on services, plants and the free characteristics
};

struct LayoutGrigliaMCA {
    std::array<RigheCaratteristicaMCA, nCaratteristicheMCA> caratteristiche;
    // Captions of the free characteristics' categories and input rows.
    std::array<QString, 5> etichetteLibere;
    // For the grid positions 1 to 12 after the surface groups: the characteristic placed there (its index in
    // the fixed order), -1 when no order field holds the position.
    std::array<int, nCaratteristicheMCA> ordine;
    bool lSuperficiePrincipaleVisibile = false;
};

LayoutGrigliaMCA CalcolaLayoutGrigliaMCA(const ClientDataSet &IMMOBILI);

// What the recalculation asks of the document window. The default does nothing (no window).
class FinestraMCA {
public:
    virtual ~FinestraMCA() = default;
    // The valuation page's layout update bracket.
    virtual void InizioAggiornamentoLayout() { }
    virtual void FineAggiornamentoLayout() { }
    // Detaches (false) and attaches again (true) the change handlers of the comparables table.
    virtual void SetEventiTabelle(bool /*lAttiva*/) { }
    // The comparables grid's rows, then its surface-group rows.
    virtual void AggiornaGrigliaMCA(const LayoutGrigliaMCA &) { }
    // The surface of a group of surface descriptions; nIdComparabile below 1 is the subject.
    virtual double GetSuperficiSecondarie(const QString & /*cGruppoSupSec*/, int /*nIdComparabile*/) { return 0; }
    // The valuation chain after the estimated total was written.
    virtual void FieldVALOREUNICOEFFChange(Field & /*VALORESTIMATOTOT*/) { }
};

// The whole market comparison of the focused property: numbering, subject, differentials, merchant ratios,
// marginal prices, estimation system, corrected prices, their mean and the property's values. sender is
// the changed field of MCA (a shared parameter spreads to every comparable), or nullptr. One run gives the
// final result: the secondary surface groups take this run's surface marginal price, so switching INCLUDI on
// needs no second run. The estimated total and the unit values are written only when METODOLOGIA selects the
// market comparison.
void ClientDataSetMCAOnChange(TabelleMCA &tabelle, StatoMCA &stato, FinestraMCA &finestra, Field *sender);

// Whether the changed field is a parameter that every comparable of the property shares; valore is its value
// (0 when there is no sender).
bool ParametroCondivisoMCA(const ClientDataSet &IMMOBILI, const Field *sender, QVariant &valore);

// True when cCampoMutato is cCampo and the property's type field holds one of the calculations.
bool CampoConTipoCalcolo(const ClientDataSet &IMMOBILI, const QString &cCampoMutato, const QString &cCampo,
    const QString &cCampoTipo, std::initializer_list<CalcoloPrezzoMCA> calcoli);

// The VALORE of the level of that kind and id, or the number itself when there is none.
double ValoreLivelloCaratteristica(ClientDataSet *VALORICARATTERISTICHE, int nTipo, double nNumero);

// The floor value of the current comparable: the level, raised for a top floor or a penthouse with a lift,
// and folded (2, 3, 4 become 1, 0, -1) without one.
double ValoreLivelloPiano(const ClientDataSet &MCA, ClientDataSet *VALORICARATTERISTICHE);
