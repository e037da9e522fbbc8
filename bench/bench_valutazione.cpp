// Recomputation of every property of a large document through the valuation chain: for each property its
// coefficient rows give COEFFGLOBALE and its surface rows SUPCOMM, and both writes run the chain down to the
// rounded total and the average value.
#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"
#include "valuation/finestravalutazione.h"
#include "valuation/legamivalutazione.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

class FinestraMuta : public FinestraValutazione {
public:
    void ImpostaDidascalia(const QString &, const QString &cTesto) override { m_testi += cTesto.size(); }
    void ImpostaVisibile(const QString &, bool) override { }
    void ImpostaSolaLettura(const QString &, bool) override { }
    std::optional<qint64> IdImmobileNodoFocalizzato() const override { return std::nullopt; }

private:
    qint64 m_testi = 0;
};

struct Documento {
    ClientDataSet DATI, IMMOBILI, SUPERFICI, COEFFICIENTI;
    FinestraMuta finestra;
    std::unique_ptr<LegamiValutazione> valutazione;

    explicit Documento(int nImmobili)
    {
        for (auto [d, t] : {std::pair {&DATI, DocTable::DATI}, {&IMMOBILI, DocTable::IMMOBILI},
                 {&SUPERFICI, DocTable::SUPERFICI}, {&COEFFICIENTI, DocTable::COEFFICIENTI}}) {
            defineFields(*d, layoutOf(t), TableLayout::Form::Loaded);
            d->createDataSet();
        }
        IMMOBILI.addIndex("PrimaryIndex", "ORDINE;IDUNICO", IndexOption::Primary | IndexOption::Unique);
        IMMOBILI.setIndexName("PrimaryIndex");
        for (ClientDataSet *d : {&SUPERFICI, &COEFFICIENTI}) {
            d->addIndex("PrimaryIndex", "IDIMMOBILE;ORDINE;IDUNICO", IndexOption::Unique);
            d->setIndexName("PrimaryIndex");
        }
        DATI.append();
        DATI.fieldByName("METODOLOGIA").setAsInteger(1);
        DATI.post();
        for (int i = 1; i <= nImmobili; ++i) {
            IMMOBILI.append();
            IMMOBILI.fieldByName("ORDINE").setAsInteger(i);
            IMMOBILI.fieldByName("TIPO").setAsInteger(1);
            IMMOBILI.fieldByName("VALORESTIMATOUNI").setAsFloat(1000 + i);
            IMMOBILI.fieldByName("VALOREMEDIOUNI").setAsFloat(950 + i);
            IMMOBILI.fieldByName("IMPORTOADEGUAMENTI").setAsFloat(2000);
            IMMOBILI.fieldByName("IMPORTOMIGLIORAMENTI").setAsFloat(500);
            IMMOBILI.fieldByName("QUOTASTIMATADIVENDO").setAsInteger(1);
            IMMOBILI.fieldByName("QUOTASTIMATADIVORE").setAsInteger(2);
            IMMOBILI.fieldByName("VALORESTIMATOROUNDED").setAsBoolean(true);
            IMMOBILI.fieldByName("ROUNDMETODO").setAsString("500");
            IMMOBILI.post();
            const qint64 id = IMMOBILI.fieldByName("IDUNICO").asLargeInt();
            for (int r = 1; r <= 6; ++r) {
                SUPERFICI.append();
                SUPERFICI.fieldByName("IDIMMOBILE").setAsInteger(id);
                SUPERFICI.fieldByName("ORDINE").setAsInteger(r);
                SUPERFICI.fieldByName("SUPLORDA").setAsFloat(10 * r + i % 7);
                SUPERFICI.fieldByName("COEFFICIENTE").setAsFloat(r == 1 ? 100 : 25);
                SUPERFICI.fieldByName("SUPCOMM").setAsFloat((10 * r + i % 7) * (r == 1 ? 1 : 0.25));
                SUPERFICI.post();
            }
            for (int r = 1; r <= 4; ++r) {
                COEFFICIENTI.append();
                COEFFICIENTI.fieldByName("IDIMMOBILE").setAsInteger(id);
                COEFFICIENTI.fieldByName("ORDINE").setAsInteger(r);
                COEFFICIENTI.fieldByName("COEFFICIENTE").setAsFloat(0.95 + 0.01 * r);
                COEFFICIENTI.post();
            }
        }
        valutazione = std::make_unique<LegamiValutazione>(
            TabelleValutazione {IMMOBILI, DATI, SUPERFICI, COEFFICIENTI}, finestra);
        valutazione->LegaTabelle();
    }

    // Every property: coefficient and surface from their rows, each write running the chain.
    void ricalcolaTutti(double nScarto)
    {
        Field &supcomm = SUPERFICI.fieldByName("SUPCOMM");
        for (IMMOBILI.first(); !IMMOBILI.eof(); IMMOBILI.next()) {
            const qint64 id = IMMOBILI.fieldByName("IDUNICO").asLargeInt();
            COEFFICIENTI.setRange({id}, {id});
            SUPERFICI.setRange({id}, {id});
            valutazione->Superfici().CalcolaCoeffGlobale();
            double somma = nScarto;
            const int righe = SUPERFICI.recordCount();
            for (int r = 0; r < righe; ++r) {
                ClientDataSet::Peek riga(SUPERFICI, r);
                somma += supcomm.asFloat();
            }
            InModifica(IMMOBILI);
            IMMOBILI.fieldByName("SUPCOMM").setAsFloat(somma);
            IMMOBILI.post();
        }
    }
};

void BM_RicalcoloImmobili(benchmark::State &state)
{
    Documento documento(int(state.range(0)));
    double scarto = 0;
    for (auto _ : state) {
        // A different surface every run, so that every value is written anew.
        scarto = scarto == 0 ? 0.5 : 0;
        documento.ricalcolaTutti(scarto);
    }
    documento.IMMOBILI.first();
    state.counters["VALORESTIMATOTOTROUND"] = documento.IMMOBILI.fieldByName("VALORESTIMATOTOTROUND").asFloat();
}
BENCHMARK(BM_RicalcoloImmobili)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
