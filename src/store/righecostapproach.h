#pragma once

#include <QString>

class ClientDataSet;

// The cost-approach row builders of the valuation methods, which the schema upgrade of the cost approach
// calls; the valuation subsystem provides them.
//
// Every builder replaces the property's rows of its kind in costApproach: it first removes those already
// there, then writes its own. It never appends to them: an upgrade interrupted after the cost-approach table
// was written calls the builders again for the same properties, and must end with the same rows.
class RigheCostApproach {
public:
    virtual ~RigheCostApproach() = default;

    // Replaces the property's construction-cost rows with those of its surfaces; returns their total.
    virtual double RigheSuperficiCostApproach(qint64 nIdImmobile, ClientDataSet &superfici, ClientDataSet &costApproach,
        double nCostoUnitario, bool lSoloRicalcolo, bool lSuperficieCommerciale)
        = 0;
    // Replaces the property's rows taken from "ADEGUAMENTI" or "MIGLIORAMENTI"; returns their total.
    virtual double RigheAdeguamentiCostApproach(
        qint64 nIdImmobile, ClientDataSet &costApproach, const QString &cCartella, const QString &cTabella)
        = 0;
    // Replaces the row of the differentiation coefficients of the property row; returns its amount.
    virtual double RigaCoefficientiCostApproach(ClientDataSet &immobili, ClientDataSet &costApproach) = 0;
};
