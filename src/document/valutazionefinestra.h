#pragma once

#include "valuation/calcolomca.h"
#include "valuation/finestravalutazione.h"
#include "valuation/listeimmobile.h"
#include "valuation/mca_modello.h"
#include "valuation/tabellevalutazione.h"

#include <QList>
#include <QMetaObject>
#include <memory>
#include <optional>

class LegamiValutazione;
class RicalcoloImmobili;
class TPraticaForm;

// The valuation of one document window: binds the valuation handlers to the window's tables after they are
// loaded, and answers what the valuation asks of the window (named items, the focused property, the
// comparables' handlers).
class ValutazioneFinestra : public FinestraValutazione, public FinestraMCA {
public:
    explicit ValutazioneFinestra(TPraticaForm &finestra);
    ~ValutazioneFinestra() override;
    ValutazioneFinestra(const ValutazioneFinestra &) = delete;
    ValutazioneFinestra &operator=(const ValutazioneFinestra &) = delete;

    // Binds every open table (once; a later call binds again, replacing the bindings).
    void Lega();
    LegamiValutazione *legami() const { return m_legami.get(); }
    RicalcoloImmobili *ricalcolo() const { return m_ricalcolo.get(); }
    // The calculation texts beside the estimated and the average value, from the current property's figures
    // (empty with no property); rebuilt whenever one of their inputs changes or another property comes.
    void AggiornaTestiCalcolo();
    // The rate editor's button: the wizard on the current property; its rate written and posted when it was
    // closed with OK and differs. True when the wizard was shown.
    bool RicercaSaggio();
    // The buttons of the average market value, the adjustments and the improvements: the list's dialog on the
    // current property.
    void ApriLista(TipoListaImmobile tipo);
    // The archive of differentiation coefficients of the property's kind as a picker for its coefficient rows:
    // several appended, or one into the current row; the global coefficient follows.
    void ApriArchivioCoefficienti(bool lMultipla);
    // The focused property's global coefficient from its coefficient rows, after one is typed or deleted.
    void CalcolaCoeffGlobale();
    // The secondary surface groups of the current property and their comparables' sizes.
    void ApriWizardSuperficiAccessorie();
    StatoMCA &stato() { return m_stato; }

    // FinestraValutazione
    void ImpostaDidascalia(const QString &cElemento, const QString &cTesto) override;
    void ImpostaVisibile(const QString &cElemento, bool lVisibile) override;
    void ImpostaSolaLettura(const QString &cElemento, bool lSolaLettura) override;
    // The bracket of the values page's layout control.
    void InizioAggiornamentoLayout() override;
    void FineAggiornamentoLayout() override;
    std::optional<qint64> IdImmobileNodoFocalizzato() const override;
    void SalvaTutto() override;
    void CongelaTutto() override;
    void ScongelaTutto() override;
    void RiattivaNodoFocalizzato() override;

    // FinestraMCA
    void SetEventiTabelle(bool lAttiva) override;
    // The comparables grid laid out again for the current property.
    void AggiornaGrigliaMCA(const LayoutGrigliaMCA &layout) override;
    double GetSuperficiSecondarie(const QString &cGruppoSupSec, int nIdComparabile) override;
    void FieldVALOREUNICOEFFChange(Field &campo) override;

private:
    // The lot page's reductions, value and minimum offer from the lot's data.
    void valoriLotto();

    TPraticaForm &m_finestra;
    StatoMCA m_stato;
    std::unique_ptr<TabelleMCA> m_tabelleMCA;
    std::unique_ptr<LegamiValutazione> m_legami;
    std::unique_ptr<RicalcoloImmobili> m_ricalcolo;
    QList<QMetaObject::Connection> m_testi;
    std::optional<TabelleValutazione> m_tabelle;
};

// Detaches the comparables' change handlers for its lifetime (bulk changes, copies); they are attached again on
// every exit path.
class EventiComparabiliStaccati {
public:
    explicit EventiComparabiliStaccati(ValutazioneFinestra &valutazione)
        : m_valutazione(valutazione)
    {
        m_valutazione.SetEventiTabelle(false);
    }
    ~EventiComparabiliStaccati() { m_valutazione.SetEventiTabelle(true); }
    EventiComparabiliStaccati(const EventiComparabiliStaccati &) = delete;
    EventiComparabiliStaccati &operator=(const EventiComparabiliStaccati &) = delete;

private:
    ValutazioneFinestra &m_valutazione;
};
