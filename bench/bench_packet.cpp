// Loading and saving a table as wide as the market-comparison table (216 fields) with 10,000 rows in each
// packet form, and a bare pugixml parse of the same XML for comparison.
#include "platform/dataset/clientdataset.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <pugixml.hpp>

namespace {

constexpr int rows = 10000;

// The field mix of the market-comparison table: mostly fixed decimals, then integers, texts and memos.
ClientDataSet &wideTable()
{
    static std::unique_ptr<ClientDataSet> ds;
    if (ds)
        return *ds;
    ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("IDUNICO"), ftAutoInc);
    const struct {
        const char *prefix;
        FieldType type;
        int size;
        int count;
    } groups[] = {{"INTERO", ftInteger, 0, 34}, {"IMPORTO", ftBCD, 2, 126}, {"NUMERO", ftFloat, 0, 18},
        {"FLAG", ftBoolean, 0, 4}, {"DATA", ftDate, 0, 1}, {"TESTO", ftWideString, 50, 19},
        {"NOTE", ftWideMemo, 0, 13}};
    for (const auto &g : groups) {
        for (int i = 1; i <= g.count; ++i)
            ds->addField(QStringLiteral("%1%2").arg(QLatin1String(g.prefix)).arg(i), g.type, g.size);
    }
    ds->createDataSet();
    for (int r = 0; r < rows; ++r) {
        ds->append();
        for (int f = 1; f < ds->fieldCount(); ++f) {
            Field &field = ds->field(f);
            switch (field.dataType()) {
            case ftInteger:
                field.setAsInteger(r * 31 + f);
                break;
            case ftBCD:
                field.setAsFloat((r * 17 + f) * 1.25);
                break;
            case ftFloat:
                field.setAsFloat((r + f) / 3.0);
                break;
            case ftBoolean:
                field.setAsBoolean((r + f) % 2);
                break;
            case ftDate:
                field.setAsDate(QDate(2024, 1, 1).addDays(r % 365));
                break;
            case ftWideString:
                field.setAsString(QStringLiteral("Via Roma %1").arg(r));
                break;
            default:
                field.setAsString(
                    QStringLiteral("Comparabile %1: appartamento al piano %2, buono stato.").arg(r).arg(f));
                break;
            }
        }
        ds->post();
    }
    return *ds;
}

const QByteArray &packet(PacketFormat format)
{
    static QByteArray forms[4];
    QByteArray &b = forms[int(format)];
    if (b.isEmpty())
        b = wideTable().saveToBytes(format);
    return b;
}

void BM_Save(benchmark::State &state, PacketFormat format)
{
    ClientDataSet &ds = wideTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.saveToBytes(format).size());
    state.SetBytesProcessed(state.iterations() * packet(format).size());
}

void BM_Load(benchmark::State &state, PacketFormat format)
{
    const QByteArray &bytes = packet(format);
    for (auto _ : state) {
        auto ds = std::make_unique<ClientDataSet>();
        ds->loadFromBytes(bytes);
        benchmark::DoNotOptimize(ds->recordCount());
        // Freeing the table is not part of the load.
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}

void BM_BareParse_Pugixml(benchmark::State &state)
{
    const QByteArray &bytes = packet(PacketFormat::XmlUtf8);
    for (auto _ : state) {
        auto doc = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result r = doc->load_buffer(bytes.constData(), size_t(bytes.size()));
        if (!r)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc->first_child());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

BENCHMARK_CAPTURE(BM_Save, Binary, PacketFormat::Binary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, Xml, PacketFormat::Xml)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, XmlUtf8, PacketFormat::XmlUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Binary, PacketFormat::Binary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Xml, PacketFormat::Xml)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, XmlUtf8, PacketFormat::XmlUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse_Pugixml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
