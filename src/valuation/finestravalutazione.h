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
    // Property id of the focused node of the navigation tree (column 1); none when no node is focused.
    virtual std::optional<qint64> IdImmobileNodoFocalizzato() const = 0;
};

// Layout items and grid columns the valuation sets.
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
} // namespace ElementiValutazione
