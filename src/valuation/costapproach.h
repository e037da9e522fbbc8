#pragma once

#include "tabellevalutazione.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class CatenaValutazione;
class ClientDataSet;
class Field;
class FinestraValutazione;
class LegamiCampi;

// Calculation kinds of the cost approach (CA_TIPOCALCOLO).
enum TipoCalcoloCostApproach { CalcoloRicostruzione = 0, CalcoloTrasformazione = 1 };

// Area value A of the cost approach from the cost sum S, by mode (CA_TIPOVALOREAREA): 0 surface times unit
// value, 1 p % of S, 2 and 3 the complementary ratios with the profit u % (0 when their divisor is 0 or
// less). None for a mode outside 0..3.
std::optional<double> ValoreAreaCostApproach(
    int nModalita, double nSommaCosto, double nPercArea, double nPercUtile, double nSuperficie, double nUnitario);

// "= € new value - € depreciation" (reconstruction) or "= € final value - (€ cost sum -  € progress)"
// (transformation), with the share when it is not 1.
QString TestoCalcoloCostApproach(const ClientDataSet &ClientDataSetIMMOBILI);

// The cost approach of the focused property (the current IMMOBILI record): cost sum, area value, developer's
// profit, new value, depreciation or progress payments, share, and the cost value, which becomes the
// estimated total when neither direct nor market comparison is selected. The developer-profit rows are kept
// in COSTAPPROACH.XML of the working folder.
class CostApproach {
public:
    CostApproach(const TabelleValutazione &tabelle, LegamiCampi &legami, FinestraValutazione &finestra,
        CatenaValutazione &catena, const MetodiCollegati &metodi);

    // The cost chain, on the sender's dataset.
    void FieldCOSTOCOSTRUZIONETOTChange(Field &Sender);
    // With the cost approach selected: the area row of the developer's profit.
    void FieldVALOREAREATOTChange(Field &Sender);
    // With the cost approach selected: the items of the area mode, then the chain.
    void FieldCA_TIPOVALOREAREAChange(Field &Sender);
    // With the cost approach selected: the depreciation of the chosen kind from its list, when it differs.
    void FieldCA_TIPODEPREZZAMENTOChange(Field &Sender);
    // Items and captions of the calculation kind.
    void FieldCA_TIPOCALCOLOOnChange(Field &Sender);
    // The calculation text of the cost value.
    void FieldVALORESTIMATOCOSChange(Field &Sender);

    // One developer-profit row (by its description) with its base, and the profit total; nothing when no
    // property node is focused.
    void AggiornaBaseUtilePromotore(const QString &cDescrizione, qint64 nOrdine, double nValore);

    // The button of a component editor: the tag is the list type (5 the depreciation of the current kind).
    void cxDBButtonEditCOSTOCOSTRUZIONETOTPropertiesButtonClick(int nTag);
    // The button of the progress payments.
    void cxDBButtonEditCA_TOTALESALPropertiesButtonClick();

private:
    Field &campo(const char *nome) const;
    bool costApproachSelezionato() const;
    bool trasformazione() const;

    const TabelleValutazione m_tabelle;
    LegamiCampi &m_legami;
    FinestraValutazione &m_finestra;
    CatenaValutazione &m_catena;
    const MetodiCollegati &m_metodi;
};
