#pragma once

#include "cornicestampa.h"
#include "platform/dataset/clientdataset.h"

#include <QImage>
#include <QStringList>

class DocumentoPratica;

// The detail of the market comparison of each property: the estimation system of the characteristics it
// solves (equations, coefficients, solution and marginal prices) and the calculation of every price variation
// rate. It prints what the comparison stored; nothing is recomputed.
class TStampaCalcoloMCAForm : public CorniceStampa {
public:
    TStampaCalcoloMCAForm(DocumentoPratica &praticaForm, const Configurazione &configurazione);

    // "DETTAGLIO CALCOLO MCA.PDF" written and opened (its path), or printed into oReportPrinter (empty path).
    QString StampaCalcolo();
    // IMMOBILI loaded once and positioned on nIDImmobile, the property's comparables ranged; false when the
    // property is not there.
    bool ApriTabelle();

    DocumentoPratica &fPraticaForm;
    int nIDImmobile = 0; // 0 or -1 every property
    int nIDLotto = 0;
    Report *oReportChiamante = nullptr;

    ClientDataSet ClientDataSetIMMOBILI, ClientDataSetMCA, ClientDataSetDATI, ClientDataSetPROFESSIONISTA,
        ClientDataSetIMPOSTAZIONISTAMPA;

protected:
    void RvSystem1BeforePrint(Report &report) override;
    void RvSystem1Print(Report &report) override;

private:
    void StampaImmobile(Report &report, int n, bool lTutti);
    // Prints the estimation system; false when the property has no characteristic solved by it.
    bool StampaSistema(Report &report);
    bool StampaSaggi(Report &report);
};

// The characteristics a system solves (calculation type "2") in the fixed order, each with its unknown's
// letter (y, z, w, ...): their labels.
struct IncognitaMCA {
    QString cEtichetta;
    QString cSuffisso;
    QString cLettera;
};
std::vector<IncognitaMCA> IncogniteSistemaMCA(const ClientDataSet &IMMOBILI);

// A left curly brace as tall as the box, for the equations of the system.
QImage ImmagineGraffa(bool lGrande);

// The document window's entry: the file written, or empty when printed into oReportPrinter.
QString EseguiStampaCalcoloMCA(DocumentoPratica &praticaForm, const Configurazione &configurazione, int nIDImmobile,
    Report *oReportPrinter, int nIDLotto);
