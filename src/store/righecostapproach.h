#pragma once

#include <QString>

class ClientDataSet;

// The cost-approach row builders of the valuation methods, which the schema upgrade of the cost approach
// calls; the valuation subsystem provides them.
class RigheCostApproach {
public:
    virtual ~RigheCostApproach() = default;

    // Writes the property's construction-cost rows from its surfaces; returns their total.
    virtual double RigheSuperficiCostApproach(qint64 nIdImmobile, ClientDataSet &superfici, ClientDataSet &costApproach,
        double nCostoUnitario, bool lSoloRicalcolo, bool lSuperficieCommerciale)
        = 0;
    // Writes the property's rows taken from "ADEGUAMENTI" or "MIGLIORAMENTI"; returns their total.
    virtual double RigheAdeguamentiCostApproach(
        qint64 nIdImmobile, ClientDataSet &costApproach, const QString &cCartella, const QString &cTabella)
        = 0;
    // Writes the row of the differentiation coefficients of the property row; returns its amount.
    virtual double RigaCoefficientiCostApproach(ClientDataSet &immobili, ClientDataSet &costApproach) = 0;
};
