#pragma once

class ClientDataSet;
class Field;
class TPraticaForm;

// The totals of one lot's properties: estimated value and regularisation costs.
struct TotaliDelLotto {
    double valore = 0;
    double oneri = 0;
};

// What the pages of the document window ask of the valuation when a node opens: recomputations, summaries and
// the handlers that refresh the calculation texts. The coordinator binds the valuation to it; until then the
// window uses ServiziValutazioneDellaFinestra, and tests a recording fake.
class ServiziValutazioneFinestra {
public:
    virtual ~ServiziValutazioneFinestra() = default;

    // Recomputes property nIdImmobile (0 every property), writing every table first when lSalva.
    virtual void RicalcolaImmobili(int nIdImmobile, bool lSalva) = 0;
    virtual void CalcolaValoreCatastaleTotale() = 0;
    virtual void CalcolaValoriOMIImmobile() = 0;
    virtual void CalcolaValoreVAMTotale() = 0;
    // Keeps one surface row per parcel of the current land property.
    virtual void AllineaSuperficiParticelle(bool lControlli) = 0;
    virtual TotaliDelLotto TotaliLotto(int nIdLotto) = 0;
    virtual double RiduzioneOccupazioneLotto(int nIdLotto, double nPercentuale) = 0;
    virtual void PopolaRiepilogoLotto(int nIdLotto) = 0;
    virtual void PopolaRiepilogoValori() = 0;
    // Attaches or detaches ClientDataSetMCAOnChange to the comparison's input fields.
    virtual void SetEventiTabelle(ClientDataSet &dataSet, bool lAttiva) = 0;
    // Full market-comparison recalculation; campo is null when no field changed.
    virtual void ClientDataSetMCAOnChange(Field *campo) = 0;
    virtual void FieldVALOREUNISINGOLAPARTICELLAChange() = 0;
    virtual void FieldVALOREMEDIOTOTChange() = 0;
    virtual void FieldVALORESTIMATOREDChange() = 0;
    virtual void FieldCA_TIPOVALOREAREAChange() = 0;
    virtual void FieldCA_TIPOCALCOLOOnChange() = 0;
    virtual void FieldCALVALORECATASTALEChange() = 0;
    // The OMI zone of the current property chosen in its dialog; its OMI values follow.
    virtual void ApriZonaOMI() { }
};

// No valuation bound: every call does nothing, the totals are 0.
class ServiziValutazioneAssenti : public ServiziValutazioneFinestra {
public:
    void RicalcolaImmobili(int, bool) override { }
    void CalcolaValoreCatastaleTotale() override { }
    void CalcolaValoriOMIImmobile() override { }
    void CalcolaValoreVAMTotale() override { }
    void AllineaSuperficiParticelle(bool) override { }
    TotaliDelLotto TotaliLotto(int) override { return {}; }
    double RiduzioneOccupazioneLotto(int, double) override { return 0; }
    void PopolaRiepilogoLotto(int) override { }
    void PopolaRiepilogoValori() override { }
    void SetEventiTabelle(ClientDataSet &, bool) override { }
    void ClientDataSetMCAOnChange(Field *) override { }
    void FieldVALOREUNISINGOLAPARTICELLAChange() override { }
    void FieldVALOREMEDIOTOTChange() override { }
    void FieldVALORESTIMATOREDChange() override { }
    void FieldCA_TIPOVALOREAREAChange() override { }
    void FieldCA_TIPOCALCOLOOnChange() override { }
    void FieldCALVALORECATASTALEChange() override { }
};

// The window's own valuation: the calls its bound handlers answer (market comparison, recomputation, income,
// cost approach, cadastral value); the others do nothing until the valuation has them.
class ServiziValutazioneDellaFinestra : public ServiziValutazioneAssenti {
public:
    explicit ServiziValutazioneDellaFinestra(TPraticaForm &finestra)
        : m_finestra(finestra)
    {
    }
    void RicalcolaImmobili(int nIdImmobile, bool lSalva) override;
    void SetEventiTabelle(ClientDataSet &dataSet, bool lAttiva) override;
    void ClientDataSetMCAOnChange(Field *campo) override;
    void FieldVALORESTIMATOREDChange() override;
    void FieldCA_TIPOVALOREAREAChange() override;
    void FieldCA_TIPOCALCOLOOnChange() override;
    void FieldCALVALORECATASTALEChange() override;
    void CalcolaValoreCatastaleTotale() override;
    void CalcolaValoreVAMTotale() override;
    void CalcolaValoriOMIImmobile() override;
    void ApriZonaOMI() override;
    void AllineaSuperficiParticelle(bool lControlli) override;
    TotaliDelLotto TotaliLotto(int nIdLotto) override;
    double RiduzioneOccupazioneLotto(int nIdLotto, double nPercentuale) override;
    void PopolaRiepilogoLotto(int nIdLotto) override;
    void PopolaRiepilogoValori() override;

private:
    TPraticaForm &m_finestra;
};
