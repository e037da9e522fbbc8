#pragma once

#include <QString>
#include <optional>

// What the valuation asks of the document window: captions and visibility of its named layout items and
// grid columns, and the focused item of the navigation tree. The window implements it; tests record it.
class FinestraValutazione {
public:
    virtual ~FinestraValutazione() = default;

    virtual void ImpostaDidascalia(const QString &cElemento, const QString &cTesto) = 0;
    virtual void ImpostaVisibile(const QString &cElemento, bool lVisibile) = 0;
    // Editors only: read-only (and unfocusable) or editable.
    virtual void ImpostaSolaLettura(const QString &cElemento, bool lSolaLettura) = 0;
    // Layout changes between the two are shown together; the calls nest.
    virtual void InizioAggiornamentoLayout() { }
    virtual void FineAggiornamentoLayout() { }
    // Property id of the focused node of the navigation tree (column 1); none when no node is focused.
    virtual std::optional<qint64> IdImmobileNodoFocalizzato() const = 0;
    // Every table written into the working folder; the window frozen (nested) and unfrozen.
    virtual void SalvaTutto() { }
    virtual void CongelaTutto() { }
    virtual void ScongelaTutto() { }
    // The focused node of the tree below its top level opened again, which restores its ranges and pages.
    virtual void RiattivaNodoFocalizzato() { }
};

// One layout update of the window for its lifetime.
class AggiornamentoLayout {
public:
    explicit AggiornamentoLayout(FinestraValutazione &finestra)
        : m_finestra(finestra)
    {
        m_finestra.InizioAggiornamentoLayout();
    }
    ~AggiornamentoLayout() { m_finestra.FineAggiornamentoLayout(); }
    AggiornamentoLayout(const AggiornamentoLayout &) = delete;
    AggiornamentoLayout &operator=(const AggiornamentoLayout &) = delete;

private:
    FinestraValutazione &m_finestra;
};

// Layout items, editors and grid columns the valuation sets.
namespace ElementiValutazione {
// Calculation text and warning picture of the estimated total.
inline const QString TestoValoreStimato = QStringLiteral("dxLayoutControlVALORIESTIMELabeledItemVALORESTIMATOTOT");
inline const QString AvvisoValoreStimato = QStringLiteral("dxLayoutImageItemVALORESTIMATOTOT");
// Calculation text of the average market value.
inline const QString TestoValoreMedio = QStringLiteral("dxLayoutControlVALORIESTIMELabeledItemVALOREMEDIOTOT");
// "Valore unitario stimato al m²:" and, in per-parcel mode, the per-parcel unit value item and column.
inline const QString ValoreUnitario = QStringLiteral("dxLayoutItemVALORESTIMATOUNI");
inline const QString ValoreUnitarioParticella = QStringLiteral("dxLayoutItemVALORESTIMATOUNITERRENO");
inline const QString ColonnaValoreUnitarioParticella
    = QStringLiteral("cxGridDATICATASTALIDBTableView1VALORESTIMATOUNITERRENO");
// Real-surface column of the surfaces grid.
inline const QString ColonnaSuperficieReale = QStringLiteral("cxGridSUPERFICIDBTableView1SUPREALE");
// Calculation texts of the income value and of the cost value.
inline const QString TestoValoreReddito = QStringLiteral("dxLayoutControlVALORIESTIMELabeledItemVALORESTIMATORED");
inline const QString TestoValoreCosto = QStringLiteral("dxLayoutControlVALORIESTIMELabeledItemVALORESTIMATOCOS");
// Items of the cost-approach page.
inline const QString ModalitaValoreArea = QStringLiteral("dxLayoutItemCA_TIPOVALOREAREA");
inline const QString PercentualeArea = QStringLiteral("dxLayoutItemCA_PERCVALOREAREA");
inline const QString PercentualeUtileArea = QStringLiteral("dxLayoutItemCA_PERCUTILE4AREA");
inline const QString ValoreAreaUnitario = QStringLiteral("dxLayoutItemVALOREAREAUNI");
inline const QString SuperficieArea = QStringLiteral("dxLayoutItemSUPERFICIEAREA");
inline const QString ValoreArea = QStringLiteral("dxLayoutItemVALOREAREATOT");
inline const QString EditorValoreArea = QStringLiteral("cxDBCurrencyEditVALOREAREATOT");
inline const QString ValoreNuovo = QStringLiteral("dxLayoutItemCA_VALORENUOVO");
inline const QString GruppoDeprezzamento = QStringLiteral("dxLayoutGroupCA_DEPREZZAMENTO");
inline const QString StatoAvanzamentoLavori = QStringLiteral("dxLayoutItemCA_TOTALESAL");
inline const QString ValoreFineLavori = QStringLiteral("dxLayoutItemCA_VALORECOMMFINALE");
inline const QString LavoriMancanti = QStringLiteral("dxLayoutItemCA_LAVORIMANCANTI");
inline const QString ValoreCosto = QStringLiteral("dxLayoutItemVALORESTIMATOCOS");
inline const QString Ricavi = QStringLiteral("dxLayoutItemCA_UTILI");
inline const QString SpazioRicavi = QStringLiteral("dxLayoutEmptySpaceItemCA_UTILI");
} // namespace ElementiValutazione
