#pragma once

#include "capitalizzazionereddito.h"
#include "catenavalutazione.h"
#include "costapproach.h"
#include "legamicampi.h"
#include "superficicoefficienti.h"
#include "tabellevalutazione.h"

#include <QString>
#include <QStringList>
#include <vector>

class ClientDataSet;
class FinestraValutazione;

// The valuation of one open document: the chain, the surfaces and coefficients, the income and cost
// approaches (their handlers fill Metodi), and the bindings of their
// handlers (and of the other methods' handlers, given in Metodi) to the fields of the document tables. The
// document binds each table right after loading it; the bindings last as long as this object, which must
// not outlive the tables.
class LegamiValutazione {
public:
    LegamiValutazione(const TabelleValutazione &tabelle, FinestraValutazione &finestra);
    ~LegamiValutazione();
    LegamiValutazione(const LegamiValutazione &) = delete;
    LegamiValutazione &operator=(const LegamiValutazione &) = delete;

    // The other methods' handlers: looked up when a bound field changes, so they may be set at any time.
    MetodiCollegati Metodi;

    LegamiCampi &Legami() { return m_legami; }
    CatenaValutazione &Catena() { return m_catena; }
    SuperficiCoefficienti &Superfici() { return m_superfici; }
    CapitalizzazioneReddito &Reddito() { return m_reddito; }
    CostApproach &Costi() { return m_costi; }

    // Bindings of one table.
    void LegaDATI();
    void LegaLOTTI();
    void LegaIMMOBILI();
    void LegaDATICATASTALI();
    void LegaSUPERFICI();
    void LegaCOEFFICIENTI();
    void LegaMCA();
    // Every open table bound, then the first property's layout and texts.
    void LegaTabelle();
    // Layout and calculation texts of the current property as its stored values give them, as the loader
    // shows them once after binding.
    void AggiornaTestiImmobile();

    // Attaches (lSet) or detaches the market-comparison handler on the comparables' input fields; any
    // dataset other than the comparables table is left alone. Bulk changes of the comparables are bracketed
    // by it.
    void SetEventiTabelle(ClientDataSet &ClientDataSetTEMP, bool lSet);
    // The insert events of SUPERFICI and COEFFICIENTI, which rows copied from elsewhere must not run.
    void SetEventiInserimento(bool lSet);

    // The comparables' fields switched by SetEventiTabelle.
    static const QStringList &CampiMCA();

private:
    void legaTesto(ClientDataSet &dataSet, const QString &nome);
    void legaInserimento(Event<ClientDataSet &> &evento, GestoreTabella gestore);

    const TabelleValutazione m_tabelle;
    FinestraValutazione &m_finestra;
    LegamiCampi m_legami;
    CatenaValutazione m_catena;
    SuperficiCoefficienti m_superfici;
    CapitalizzazioneReddito m_reddito;
    CostApproach m_costi;

    struct EventoTabella {
        Event<ClientDataSet &> *evento;
        GestoreTabella gestore;
        Event<ClientDataSet &>::Id id = 0;
    };
    std::vector<EventoTabella> m_eventiInserimento;
    bool m_eventiInseriti = true;
    struct CampoTesto {
        ClientDataSet *dataSet;
        QString nome;
        Field *campo;
    };
    std::vector<CampoTesto> m_campiTesto;
};
