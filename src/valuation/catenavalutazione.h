#pragma once

#include "tabellevalutazione.h"

#include <QString>
#include <QtGlobal>

class ClientDataSet;
class Field;
class FinestraValutazione;
class LegamiCampi;

// The valuation chain of the focused property (the current IMMOBILI record): unit values times the global
// coefficient, times the commercial surface, less the adjustment costs, plus the incremental amounts, times
// the valued share, and the rounded total; the average market value follows the same line, never rounded.
// Its handlers are bound to the IMMOBILI fields by LegamiValutazione; each write to a field whose handler is
// attached runs that handler at once, which is how a value runs down the chain. Entry points for the other
// methods: write VALORESTIMATOUNI / VALORESTIMATOUNICOEFF (market comparison), or copy a value into
// VALORESTIMATOTOT and call FieldVALOREUNICOEFFChange with ROUNDMETODO as sender (income, cost approach).
class CatenaValutazione {
public:
    CatenaValutazione(const TabelleValutazione &tabelle, LegamiCampi &legami, FinestraValutazione &finestra,
        const MetodiCollegati &metodi);

    // Change of COEFFGLOBALE, VALORESTIMATOUNI or VALOREMEDIOUNI.
    void FieldVALOREUNIChange(Field &Sender);
    // Change of VALORESTIMATOUNICOEFF, VALOREMEDIOUNICOEFF, SUPCOMM, the share, the adjustments, the
    // improvements, VALORESTIMATOROUNDED or ROUNDMETODO; any other sender only puts the record into edit.
    void FieldVALOREUNICOEFFChange(Field &Sender);
    // One unit value for the whole property or one per parcel: the layout follows, and the estimate text.
    void FieldVALOREUNISINGOLAPARTICELLAChange(Field &Sender);
    // The direct-comparison text under the estimated total (the market-comparison text is its own handler's).
    void FieldVALORESTIMATOTOTChange(Field &Sender);
    // The calculation text of the average market value.
    void FieldVALOREMEDIOTOTChange(Field &Sender);

    // The value of the income or cost approach (a field of the current property) as the estimated total, then
    // its rounding; only while that method is selected and neither comparison is. The adjustments run both
    // methods, so the one not selected leaves the total alone.
    void ValoreMetodoNelTotale(Field &Valore, bool lMetodoSelezionato);
    // A share with denominator 0 becomes the whole property (1/1), without running the share handlers.
    void QuotaIntera(ClientDataSet &ClientDataSetIMMOBILI);

private:
    Field &campo(const char *nome) const;
    void testoValoreStimato(Field &Sender);

    const TabelleValutazione m_tabelle;
    LegamiCampi &m_legami;
    FinestraValutazione &m_finestra;
    const MetodiCollegati &m_metodi;
};

// ROUNDMETODO's rounding of an estimated total: "1", "10", "100", "1000", "10000", "100000" round half away
// from zero to that step, "500" to the half thousand for totals above 1000. Where no rule applies (a total
// up to 1000 with "500", an unknown or empty method) the total is kept unrounded.
double ArrotondaValoreStimato(double nTotale, const QString &cMetodo);
// The property's rounded value from its estimated total: rounded by its method when it asks, else the total.
// The row is put in edit; the caller posts it.
void ScriviValoreArrotondato(ClientDataSet &ClientDataSetIMMOBILI);
// The half-thousand rule: the whole euro's remainder r of the thousand goes down to the thousand up to 250,
// up to the half thousand below 500, down to it below 750, up to the next thousand from 750.
double ArrotondaMezzoMigliaio(double nTotale);

// "= € unit x coefficient x m² surface - € adjustments + € improvements", bracketed and multiplied by the
// share when that is not 1; amounts with thousands separators and 2 decimals.
QString TestoCalcoloValore(double nValoreUnitario, double nCoefficiente, double nSuperficie, double nAdeguamenti,
    double nMiglioramenti, qint64 nDividendo, qint64 nDivisore);
// The texts of the current property: the direct comparison (empty for a total of 0 or less, the fixed text
// in per-parcel mode) and the average market value (empty for a total of 0 or less).
QString TestoCalcoloConfrontoDiretto(const ClientDataSet &ClientDataSetIMMOBILI);
QString TestoCalcoloValoreMedio(const ClientDataSet &ClientDataSetIMMOBILI);
