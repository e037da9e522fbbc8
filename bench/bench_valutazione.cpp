// Recomputation of every property of a large document through the valuation chain: for each property its
// coefficient rows give COEFFGLOBALE and its surface rows SUPCOMM, and both writes run the chain down to the
// rounded total and the average value.
#include "platform/archive/ziparchive.h"
#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"
#include "valuation/finestravalutazione.h"
#include "valuation/legamivalutazione.h"
#include "valuation/ricalcoloimmobili.h"
#include "valuation/zoneomi.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Stands in for the window: captions are still produced and handed over, but only their lengths
// are added up, and changes of visibility or read-only state have no effect. It reports no focused
// property.
class FinestraMuta : public FinestraValutazione {
public:
    void ImpostaDidascalia(const QString &, const QString &cTesto) override { m_testi += cTesto.size(); }
    void ImpostaVisibile(const QString &, bool) override { }
    void ImpostaSolaLettura(const QString &, bool) override { }
    std::optional<qint64> IdImmobileNodoFocalizzato() const override { return std::nullopt; }

private:
    qint64 m_testi = 0;
};

// `valutazione` is built over the tables and the window, so it is declared after them and
// destroyed before them.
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
        // Properties are visited by ORDINE; IDUNICO after it keeps the key unique if two have the
        // same order.
        IMMOBILI.addIndex("PrimaryIndex", "ORDINE;IDUNICO", IndexOption::Primary | IndexOption::Unique);
        IMMOBILI.setIndexName("PrimaryIndex");
        // IDIMMOBILE comes first in the key because `ricalcolaTutti` selects the rows of one
        // property with `setRange` on that field alone, which needs this index to be the active
        // one.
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
            // Read after the post and written into the rows below as IDIMMOBILE, which ties them
            // to their property.
            const qint64 id = IMMOBILI.fieldByName("IDUNICO").asLargeInt();
            for (int r = 1; r <= 6; ++r) {
                SUPERFICI.append();
                SUPERFICI.fieldByName("IDIMMOBILE").setAsInteger(id);
                SUPERFICI.fieldByName("ORDINE").setAsInteger(r);
                SUPERFICI.fieldByName("SUPLORDA").setAsFloat(10 * r + i % 7);
                SUPERFICI.fieldByName("COEFFICIENTE").setAsFloat(r == 1 ? 100 : 25);
                // The first row counts in full and the others for a quarter, in step with the 100
                // or 25 in COEFFICIENTE. For property 10 the remainder is 3, so row 1 gives 13 and
                // row 2 gives 23 × 0.25 = 5.75.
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
        // Called once all rows are in, so that filling the tables comes before they are linked to
        // the chain.
        valutazione->LegaTabelle();
    }

    // Every property: coefficient and surface from their rows, each write running the chain.
    void ricalcolaTutti(double nScarto)
    {
        Field &supcomm = SUPERFICI.fieldByName("SUPCOMM");
        for (IMMOBILI.first(); !IMMOBILI.eof(); IMMOBILI.next()) {
            const qint64 id = IMMOBILI.fieldByName("IDUNICO").asLargeInt();
            // Both ranges have to be set before `CalcolaCoeffGlobale` and the sum below, which
            // work on the rows of the current property.
            COEFFICIENTI.setRange({id}, {id});
            SUPERFICI.setRange({id}, {id});
            valutazione->Superfici().CalcolaCoeffGlobale();
            // Starting from the shift changes the total without touching the rows. The six rows of
            // property 10 add up to 66.75, so a shift of 0.5 writes 67.25.
            double somma = nScarto;
            const int righe = SUPERFICI.recordCount();
            for (int r = 0; r < righe; ++r) {
                // `riga` lives for one turn of the loop, and `supcomm` has to be read while it
                // exists to give the value of row `r`.
                ClientDataSet::Peek riga(SUPERFICI, r);
                somma += supcomm.asFloat();
            }
            // The record must be in edit state before a field is set, and the post completes the
            // change before the loop moves to the next property.
            InModifica(IMMOBILI);
            IMMOBILI.fieldByName("SUPCOMM").setAsFloat(somma);
            IMMOBILI.post();
        }
    }
};

void BM_RicalcoloImmobili(benchmark::State &state)
{
    Documento documento(int(state.range(0)));
    // The passes use 0.5, 0, 0.5 and so on. The first already differs from the plain sum of the
    // rows.
    double scarto = 0;
    for (auto _ : state) {
        // A different surface every run, so that every value is written anew.
        scarto = scarto == 0 ? 0.5 : 0;
        documento.ricalcolaTutti(scarto);
    }
    // The counter shows the first property as the last pass left it, so it can depend on whether
    // the number of passes was odd or even.
    documento.IMMOBILI.first();
    state.counters["VALORESTIMATOTOTROUND"] = documento.IMMOBILI.fieldByName("VALORESTIMATOTOTROUND").asFloat();
}
BENCHMARK(BM_RicalcoloImmobili)->Arg(200)->Unit(benchmark::kMillisecond);

// The document's own recomputation (RicalcolaImmobili for every property) on 200 properties and 5,000 section
// rows: 160 buildings with 25 surface rows each, 40 lands priced per parcel with 25 parcels each (their surface
// rows mirror the parcels). Every run changes one row of every property, so every property is written anew.
struct DocumentoConParticelle {
    ClientDataSet DATI, IMMOBILI, SUPERFICI, COEFFICIENTI, DATICATASTALI;
    FinestraMuta finestra;
    std::unique_ptr<LegamiValutazione> valutazione;
    // Built from the chain owned by `valutazione`, so it is declared after it and destroyed first.
    std::unique_ptr<RicalcoloImmobili> ricalcolo;

    DocumentoConParticelle()
    {
        for (auto [d, t] :
            {std::pair {&DATI, DocTable::DATI}, {&IMMOBILI, DocTable::IMMOBILI}, {&SUPERFICI, DocTable::SUPERFICI},
                {&COEFFICIENTI, DocTable::COEFFICIENTI}, {&DATICATASTALI, DocTable::DATICATASTALI}}) {
            defineFields(*d, layoutOf(t), TableLayout::Form::Loaded);
            d->createDataSet();
        }
        IMMOBILI.addIndex("PrimaryIndex", "ORDINE;IDUNICO", IndexOption::Primary | IndexOption::Unique);
        IMMOBILI.setIndexName("PrimaryIndex");
        for (ClientDataSet *d : {&SUPERFICI, &COEFFICIENTI, &DATICATASTALI}) {
            d->addIndex("PrimaryIndex", "IDIMMOBILE;ORDINE;IDUNICO", IndexOption::Unique);
            d->setIndexName("PrimaryIndex");
        }
        DATI.append();
        DATI.fieldByName("METODOLOGIA").setAsInteger(1);
        DATI.post();
        for (int i = 1; i <= 200; ++i) {
            // Properties 5, 10 and so on to 200 are lands, the rest buildings.
            const bool lTerreno = i % 5 == 0;
            IMMOBILI.append();
            IMMOBILI.fieldByName("ORDINE").setAsInteger(i);
            IMMOBILI.fieldByName("TIPO").setAsInteger(lTerreno ? 2 : 1);
            IMMOBILI.fieldByName("VALORESTIMATOUNI").setAsFloat(1000 + i);
            // Set directly, because no coefficient rows are created here from which it could be
            // computed.
            IMMOBILI.fieldByName("COEFFGLOBALE").setAsFloat(1);
            IMMOBILI.fieldByName("VALOREUNISINGOLAPARTICELLA").setAsBoolean(lTerreno);
            IMMOBILI.fieldByName("QUOTASTIMATADIVENDO").setAsInteger(1);
            IMMOBILI.fieldByName("QUOTASTIMATADIVORE").setAsInteger(2);
            IMMOBILI.fieldByName("VALORESTIMATOROUNDED").setAsBoolean(true);
            IMMOBILI.fieldByName("ROUNDMETODO").setAsString("500");
            IMMOBILI.post();
            const qint64 id = IMMOBILI.fieldByName("IDUNICO").asLargeInt();
            for (int r = 1; r <= 25; ++r) {
                // The 25 rows go to the parcels for a land and to the surfaces for a building.
                // Both tables have IDIMMOBILE and ORDINE, so these are filled in the same way; the
                // other fields depend on the kind.
                ClientDataSet &righe = lTerreno ? DATICATASTALI : SUPERFICI;
                righe.append();
                righe.fieldByName("IDIMMOBILE").setAsInteger(id);
                righe.fieldByName("ORDINE").setAsInteger(r);
                if (lTerreno) {
                    righe.fieldByName("FOGLIO").setAsString(QString::number(i));
                    righe.fieldByName("MAPPALE").setAsString(QString::number(r));
                    righe.fieldByName("SUPCAT").setAsFloat(1000 + r);
                    righe.fieldByName("VALORESTIMATOUNITERRENO").setAsFloat(2.5);
                } else {
                    // The values repeat as 5, 6, 4, so a building's 25 rows add up to 8 × 15 + 5 =
                    // 125.
                    righe.fieldByName("SUPCOMM").setAsFloat(4 + r % 3);
                }
                righe.post();
            }
        }
        // The same set of tables goes to both objects, so the links and the recomputation work on
        // the same data.
        const TabelleValutazione tabelle {IMMOBILI, DATI, SUPERFICI, COEFFICIENTI, nullptr, &DATICATASTALI};
        valutazione = std::make_unique<LegamiValutazione>(tabelle, finestra);
        ricalcolo
            = std::make_unique<RicalcoloImmobili>(tabelle, finestra, valutazione->Catena(), RoutineRiferimento {});
        // `ricalcolo` can be created only after `valutazione`, whose chain it needs, so the call
        // in the other direction is supplied afterwards as a function. It captures `this`, so the
        // struct must stay at its address. It is in place before the tables are linked.
        valutazione->Metodi.CalcolaValoreParticelleTerreno
            = [this](bool lSalva, bool lCatena) { ricalcolo->CalcolaValoreParticelleTerreno(lSalva, lCatena); };
        valutazione->LegaTabelle();
        // A first recomputation, outside the measurement, so that the timed passes start from a
        // document already computed.
        ricalcolo->RicalcolaImmobili(false, 0);
    }

    // One surface row and one parcel of every property changed.
    void cambia(double nScarto)
    {
        // A range left on either table would hide the rows of the other properties, and the loops
        // below would change only part of the document.
        SUPERFICI.cancelRange();
        DATICATASTALI.cancelRange();
        for (ClientDataSet *d : {&SUPERFICI, &DATICATASTALI}) {
            const char *campo = d == &SUPERFICI ? "SUPCOMM" : "SUPCAT";
            for (d->first(); !d->eof(); d->next()) {
                // Only the row with ORDINE 1 of each property is changed. The field written is not
                // in the active index, so the post does not move the row while the loop is passing
                // over the table.
                if (d->fieldByName("ORDINE").asInteger() != 1)
                    continue;
                d->edit();
                d->fieldByName(campo).setAsFloat(d->fieldByName(campo).asFloat() + nScarto);
                d->post();
            }
        }
    }
};

void BM_RicalcolaImmobiliDocumento(benchmark::State &state)
{
    DocumentoConParticelle documento;
    // The sign changes after each pass, so the values alternate and do not drift: a building's
    // first surface goes from 5 to 5.5 and back, a parcel's from 1001 to 1001.5 and back.
    double scarto = 0.5;
    for (auto _ : state) {
        // Changing the rows walks through both tables, so the clock is stopped and only the
        // recomputation is measured.
        state.PauseTiming();
        documento.cambia(scarto);
        scarto = -scarto;
        state.ResumeTiming();
        documento.ricalcolo->RicalcolaImmobili(false, 0);
    }
    // In the order of the index the last property is number 200, a land, so the counter shows a
    // value obtained from parcels.
    documento.IMMOBILI.last();
    state.counters["VALORESTIMATOTOT"] = documento.IMMOBILI.fieldByName("VALORESTIMATOTOT").asFloat();
}
BENCHMARK(BM_RicalcolaImmobiliDocumento)->Unit(benchmark::kMillisecond);

// A whole semester of the agency (27,000 zones, 160,000 quotations) converted into the semester's tables, from
// the two CSV files of ../shared/omi/omi-2018-1.zip.
void BM_ConvertiSemestreOMI(benchmark::State &state)
{
    const QString cZip = QStringLiteral(VALTOR_SOURCE_DIR "/../shared/omi/omi-2018-1.zip");
    QTemporaryDir file, comune;
    // Without the archive the benchmark is reported as skipped with this message, and returns
    // before anything is extracted.
    if (!QFileInfo::exists(cZip)) {
        state.SkipWithError("../shared/omi/omi-2018-1.zip non c'è");
        return;
    }
    // Unpacked once before the loop, so the time is that of the conversion alone.
    ZipReader(cZip).extractAll(file.path());
    const QDir d(file.path());
    // `value(0)` gives an empty name when no file matches, where indexing an empty list would be
    // out of range.
    const QString cZone = d.filePath(d.entryList({QStringLiteral("*_ZONE.csv")}).value(0));
    const QString cValori = d.filePath(d.entryList({QStringLiteral("*_VALORI.csv")}).value(0));
    // Declared outside the loop because the counters are taken from the result of the last pass.
    // Each pass writes to the same folder.
    SemestreOMI s;
    for (auto _ : state)
        s = ConvertiSemestreOMI(cZone, cValori, comune.path());
    state.counters["zone"] = s.nZone;
    state.counters["quotazioni"] = s.nQuotazioni;
}
// Fixes the count at three passes, where the library would otherwise choose it from the running
// time.
BENCHMARK(BM_ConvertiSemestreOMI)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
