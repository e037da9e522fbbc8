// Loading and saving a table as wide as the market-comparison table (216 fields) with 10,000 rows in each
// packet form, a bare pugixml parse and write of the same XML for comparison, and the memory the table takes in the
// engine and in SQLite in memory. Texts hold accented letters and markup characters, so the XML forms carry
// character and entity references and the UTF-8 paths are measured.
#include "platform/dataset/clientdataset.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <pugixml.hpp>
#include <sqlite3.h>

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
                field.setAsString(QStringLiteral("Via dell'Università %1, Forlì").arg(r));
                break;
            default:
                field.setAsString(
                    QStringLiteral("Comparabile %1: appartamento al piano %2, «buono» stato & <giardino>; più luce.")
                        .arg(r)
                        .arg(f));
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

// Load and free: freeing is counted on both sides (here and in the bare parse).
void BM_Load(benchmark::State &state, PacketFormat format)
{
    const QByteArray &bytes = packet(format);
    for (auto _ : state) {
        auto ds = std::make_unique<ClientDataSet>();
        ds->loadFromBytes(bytes);
        benchmark::DoNotOptimize(ds->recordCount());
        ds.reset();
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
        doc.reset();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The writer's floor: pugixml writing a document of the same packet, already built (its values are texts
// already, so this is the serialisation alone, escapes and UTF-8 as ours).
void BM_BareWrite_Pugixml(benchmark::State &state)
{
    const QByteArray &bytes = packet(PacketFormat::XmlUtf8);
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())))
        state.SkipWithError("parse failed");
    struct Sink : pugi::xml_writer {
        std::string out;
        void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), size); }
    };
    for (auto _ : state) {
        Sink sink;
        doc.save(sink, "", pugi::format_raw, pugi::encoding_utf8);
        benchmark::DoNotOptimize(sink.out.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Blocks in the heap and blocks the allocator maps on their own (large arrays, above its mapping threshold).
size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Heap taken by the loaded table, per value (10,000 x 216).
void BM_Memory_Engine(benchmark::State &state)
{
    const QByteArray &bytes = packet(PacketFormat::Binary);
    double perValue = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = heapInUse();
        auto ds = std::make_unique<ClientDataSet>();
        ds->loadFromBytes(bytes);
        perValue = double(heapInUse() - before) / (double(rows) * ds->fieldCount());
        ds.reset();
    }
    state.counters["bytes_per_value"] = perValue;
}

// The same values in an SQLite table in memory (sqlite3_memory_used: page cache and everything else).
void BM_Memory_Sqlite(benchmark::State &state)
{
    ClientDataSet &source = wideTable();
    const int fields = source.fieldCount();
    double perValue = 0;
    for (auto _ : state) {
        const sqlite3_int64 before = sqlite3_memory_used();
        sqlite3 *db = nullptr;
        sqlite3_open(":memory:", &db);
        QByteArray create = "CREATE TABLE T (F0 INTEGER PRIMARY KEY";
        QByteArray insert = "INSERT INTO T VALUES (?";
        for (int f = 1; f < fields; ++f) {
            create += ", F" + QByteArray::number(f);
            insert += ", ?";
        }
        sqlite3_exec(db, (create + ")").constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, (insert + ")").constData(), -1, &s, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (source.first(); !source.eof(); source.next()) {
            for (int f = 0; f < fields; ++f) {
                const Field &field = source.field(f);
                switch (field.dataType()) {
                case ftFloat:
                case ftBCD:
                    sqlite3_bind_double(s, f + 1, field.asFloat());
                    break;
                case ftWideString:
                case ftWideMemo: {
                    const QByteArray text = field.asString().toUtf8();
                    sqlite3_bind_text(s, f + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                    break;
                }
                case ftDate:
                    sqlite3_bind_int64(s, f + 1, field.asDate().toJulianDay());
                    break;
                case ftBoolean:
                    sqlite3_bind_int64(s, f + 1, field.asBoolean());
                    break;
                default:
                    sqlite3_bind_int64(s, f + 1, field.asLargeInt());
                    break;
                }
            }
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(s);
        perValue = double(sqlite3_memory_used() - before) / (double(rows) * fields);
        sqlite3_close(db);
    }
    state.counters["bytes_per_value"] = perValue;
}

BENCHMARK_CAPTURE(BM_Save, Binary, PacketFormat::Binary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, Xml, PacketFormat::Xml)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, XmlUtf8, PacketFormat::XmlUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Binary, PacketFormat::Binary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Xml, PacketFormat::Xml)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, XmlUtf8, PacketFormat::XmlUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWrite_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory_Engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Memory_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
