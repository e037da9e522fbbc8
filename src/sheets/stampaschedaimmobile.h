#pragma once

#include "cornicestampa.h"
#include "platform/dataset/clientdataset.h"

#include <QSet>

class DocumentoPratica;
class TextControl;

// The property sheets: each property described in words (location, building, shares, cadastral data, its
// descriptive texts and the lists of its deeds, documents, permits ...), a building sheet before the first
// property of each building. Printed into a PDF of its own or into the full report, or composed.
class TStampaSchedaImmobileForm : public CorniceStampa {
public:
    TStampaSchedaImmobileForm(DocumentoPratica &praticaForm, const Configurazione &configurazione);

    // Own PDF "SCHEDA IMMOBILE.PDF" written and opened (its path), or printed into oReportChiamante (empty).
    QString StampaScheda();
    // The composed sheets: with lPerizia the fixed "Scheda immobile.qel" of the temporary folder, else
    // "Scheda immobile" in the form of TIPOWP, opened. The file written; empty when TIPOWP names no form.
    QString ComponiScheda();
    bool ApriTabelle();

    DocumentoPratica &fPraticaForm;
    int nIDImmobile = 0;
    Report *oReportChiamante = nullptr;
    QString cTitoloComando;
    bool lShadeCapitoli = false;
    bool lPerizia = false;
    int nIDLotto = 0;

    ClientDataSet ClientDataSetIMMOBILI, ClientDataSetDATI, ClientDataSetSTABILI, ClientDataSetPROFESSIONISTA,
        ClientDataSetIMPOSTAZIONISTAMPA;

protected:
    void RvSystem1BeforePrint(Report &report) override;
    void RvSystem1Print(Report &report) override;

private:
    // One produced property: its number in the lot and, for a building met for the first time, its letter.
    struct SchedaImmobile {
        int n = 0;
        bool lEdificio = false; // a building sheet comes first
        QString cLettera; // the current building's letter
        bool lPrima = false;
    };
    void PercorriImmobili(const std::function<void(const SchedaImmobile &)> &scheda);
    QString TestoQuote();
    QString Indirizzo() const;
    QString DescrizioneLottoImmobile();
    bool m_lTutti = false;
};

// The letter of the k-th building of a run (from 1): "A" ... "Z", then "AA", "AB" ...
QString LetteraEdificio(int k);

// The document window's and the report's entry. The file written, or empty when printed into oReportPrinter.
QString EseguiStampaSchedaImmobile(DocumentoPratica &praticaForm, const Configurazione &configurazione, int nIDImmobile,
    Report *oReportPrinter, const QString &cTitoloComando, bool lShadeCapitoli, bool lComponi, bool lPerizia,
    int nIDLotto);
