// The engine against SQLite in memory on the same work: posting rows into a table with three indexes (and
// SQLite without its redundant row-id index), a range walk over one property's rows, a locate by id, and a
// second cursor on the same rows (SQLite's statement prepared once and reset).
#include "platform/dataset/clientdataset.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <random>
#include <sqlite3.h>

namespace {

// Runs the same work through ClientDataSet and an in-memory SQLite database, on a section table of
// five columns whose 100,000 rows are spread evenly over 1,000 properties. Both sides are filled
// by the same formulas, and their random reads use equal seeds, so paired benchmarks ask for the
// same rows. The append and memory benchmarks build tables of their own, while range walks,
// locates and clones share one filled instance per engine, built on first use. The shared dataset
// keeps its index and range from one benchmark to the next, so those that depend on an index
// select it first and the range is cancelled after use.
constexpr int tableRows = 100000;
constexpr int properties = 1000;

QString description(int i)
{
    // 7919 has no factor in common with 100000, so rows 0 to 99999 get 100,000 different numbers
    // in scattered order: 1 gives 7919, 2 gives 15838, 13 gives 2947. Posts therefore land all
    // over the description index instead of at its end.
    return QStringLiteral("Voce di prova numero %1").arg(i * 7919 % tableRows);
}

void defineSection(ClientDataSet &ds, bool indexes = true)
{
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ds.addField(QStringLiteral("IDIMMOBILE"), ftInteger);
    ds.addField(QStringLiteral("ORDINE"), ftInteger);
    ds.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 50);
    ds.addField(QStringLiteral("VALORE"), ftBCD, 2);
    ds.createDataSet();
    if (!indexes)
        return;
    // IDIMMOBILE leads so that one property's rows lie together for setRange, and ORDINE sorts
    // them within it. IDUNICO closes the key, which keeps it unique even where two rows share
    // property and order.
    ds.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"),
        {IndexOption::Primary, IndexOption::Unique});
    ds.addIndex(QStringLiteral("CodIndex"), QStringLiteral("IDUNICO"));
    ds.addIndex(QStringLiteral("DescrizioneIndex"), QStringLiteral("DESCRIZIONE"));
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
}

void appendRows(ClientDataSet &ds, int from, int count)
{
    // The fields are looked up once and the references reused for every row, so the loop measures
    // posting and not the search by name. IDUNICO is not assigned here, being an auto-increment
    // field.
    Field &idImmobile = ds.fieldByName(QStringLiteral("IDIMMOBILE"));
    Field &ordine = ds.fieldByName(QStringLiteral("ORDINE"));
    Field &descrizione = ds.fieldByName(QStringLiteral("DESCRIZIONE"));
    Field &valore = ds.fieldByName(QStringLiteral("VALORE"));
    for (int i = from; i < from + count; ++i) {
        ds.append();
        // Consecutive rows go to different properties: property 7 receives rows 7, 1007, 2007 and
        // so on, 100 of them in a full table.
        idImmobile.setAsInteger(i % properties);
        ordine.setAsInteger(i);
        descrizione.setAsString(description(i));
        valore.setAsFloat(i * 0.25);
        ds.post();
    }
}

ClientDataSet &filledDataSet()
{
    static std::unique_ptr<ClientDataSet> ds;
    if (!ds) {
        ds = std::make_unique<ClientDataSet>();
        defineSection(*ds);
        appendRows(*ds, 0, tableRows);
    }
    return *ds;
}

// rowIdIndex: the index on IDUNICO as the engine has it; in SQLite the row id is the table's own key, so
// that index is an extra structure it would not need.
struct Sqlite {
    sqlite3 *db = nullptr;
    explicit Sqlite(bool rowIdIndex = true, bool indexes = true)
    {
        sqlite3_open(":memory:", &db);
        exec("CREATE TABLE SEZIONE (IDUNICO INTEGER PRIMARY KEY AUTOINCREMENT, IDIMMOBILE INTEGER, ORDINE INTEGER,"
             " DESCRIZIONE TEXT, VALORE NUMERIC)");
        if (!indexes)
            return;
        exec("CREATE UNIQUE INDEX PRIMARYINDEX ON SEZIONE (IDIMMOBILE, ORDINE, IDUNICO)");
        if (rowIdIndex)
            exec("CREATE INDEX CODINDEX ON SEZIONE (IDUNICO)");
        exec("CREATE INDEX DESCRIZIONEINDEX ON SEZIONE (DESCRIZIONE)");
    }
    // SQLite refuses to close a connection that still has unfinalized statements, so whoever calls
    // prepare must finalize the result before the Sqlite object goes.
    ~Sqlite() { sqlite3_close(db); }
    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        // The length -1 makes SQLite read the text up to its terminating zero. If the SQL does not
        // compile, s stays null.
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        return s;
    }
    void appendRows(int from, int count)
    {
        sqlite3_stmt *s = prepare("INSERT INTO SEZIONE (IDIMMOBILE, ORDINE, DESCRIZIONE, VALORE) VALUES (?, ?, ?, ?)");
        // One transaction holds all the inserts; without it SQLite would commit after every row
        // and the figure would mostly measure commits.
        exec("BEGIN");
        for (int i = from; i < from + count; ++i) {
            const QByteArray d = description(i).toUtf8();
            sqlite3_bind_int(s, 1, i % properties);
            sqlite3_bind_int(s, 2, i);
            // SQLITE_TRANSIENT makes SQLite copy the text: a binding survives sqlite3_reset, while
            // d is freed at the end of each pass.
            sqlite3_bind_text(s, 3, d.constData(), int(d.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 4, i * 0.25);
            sqlite3_step(s);
            // A statement that has been stepped accepts new bindings only after a reset.
            sqlite3_reset(s);
        }
        exec("COMMIT");
        sqlite3_finalize(s);
    }
};

Sqlite &filledSqlite()
{
    static std::unique_ptr<Sqlite> db;
    if (!db) {
        db = std::make_unique<Sqlite>();
        db->appendRows(0, tableRows);
    }
    return *db;
}

void BM_AppendPost100k_Engine(benchmark::State &state)
{
    for (auto _ : state) {
        // The dataset is created and destroyed inside the timed loop, so the figure covers
        // defining the table, its indexes and freeing everything, as the SQLite counterpart covers
        // opening and closing its database.
        ClientDataSet ds;
        defineSection(ds);
        appendRows(ds, 0, tableRows);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * tableRows);
}
BENCHMARK(BM_AppendPost100k_Engine)->Unit(benchmark::kMillisecond);

void BM_AppendPost100k_Sqlite(benchmark::State &state)
{
    for (auto _ : state) {
        Sqlite db;
        db.appendRows(0, tableRows);
    }
    state.SetItemsProcessed(state.iterations() * tableRows);
}
BENCHMARK(BM_AppendPost100k_Sqlite)->Unit(benchmark::kMillisecond);

void BM_AppendPost100k_SqliteNoRowIdIndex(benchmark::State &state)
{
    for (auto _ : state) {
        // Leaves out CODINDEX only. Searches by IDUNICO still have a key, because an INTEGER
        // PRIMARY KEY column is SQLite's row id itself.
        Sqlite db(false);
        db.appendRows(0, tableRows);
    }
    state.SetItemsProcessed(state.iterations() * tableRows);
}
BENCHMARK(BM_AppendPost100k_SqliteNoRowIdIndex)->Unit(benchmark::kMillisecond);

// One post into tables of growing size: the cost grows with log n.
void BM_PostOne_Engine(benchmark::State &state)
{
    ClientDataSet ds;
    defineSection(ds);
    appendRows(ds, 0, int(state.range(0)));
    // Numbering goes on where the fill stopped, so ORDINE keeps growing. The table gains a row per
    // iteration, making the argument its starting size, and each timed call also repeats the four
    // field lookups of appendRows.
    int i = int(state.range(0));
    for (auto _ : state)
        appendRows(ds, i++, 1);
}
BENCHMARK(BM_PostOne_Engine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_RangeWalk_Engine(benchmark::State &state)
{
    ClientDataSet &ds = filledDataSet();
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    std::mt19937 random(1);
    Field &descrizione = ds.fieldByName(QStringLiteral("DESCRIZIONE"));
    Field &valore = ds.fieldByName(QStringLiteral("VALORE"));
    for (auto _ : state) {
        const int property = int(random() % properties);
        // Only the first field of the key is given, with equal bounds, so the range holds all the
        // rows of that property, 100 in the filled table, in the order of ORDINE.
        ds.setRange({property}, {property});
        double total = 0;
        qsizetype chars = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            total += valore.asFloat();
            chars += descrizione.asString().size();
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(chars);
    }
    // The dataset is shared: a range left in place would hide the other properties' rows from the
    // benchmarks that follow.
    ds.cancelRange();
}
BENCHMARK(BM_RangeWalk_Engine)->Unit(benchmark::kMicrosecond);

void BM_RangeWalk_Sqlite(benchmark::State &state)
{
    Sqlite &db = filledSqlite();
    // The ORDER BY repeats the columns of PRIMARYINDEX, so SQLite can return the rows in index
    // order without a sort, as the engine's range does.
    sqlite3_stmt *s = db.prepare("SELECT DESCRIZIONE, VALORE FROM SEZIONE WHERE IDIMMOBILE = ?"
                                 " ORDER BY IDIMMOBILE, ORDINE, IDUNICO");
    std::mt19937 random(1);
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, int(random() % properties));
        double total = 0;
        qsizetype chars = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            total += sqlite3_column_double(s, 1);
            // The text is turned into a QString so that both sides pay for producing one. This has
            // to happen before the next step, which invalidates the pointer SQLite returned.
            chars += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))).size();
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(chars);
    }
    sqlite3_finalize(s);
}
BENCHMARK(BM_RangeWalk_Sqlite)->Unit(benchmark::kMicrosecond);

void BM_Locate_Engine(benchmark::State &state)
{
    ClientDataSet &ds = filledDataSet();
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    std::mt19937 random(2);
    Field &valore = ds.fieldByName(QStringLiteral("VALORE"));
    for (auto _ : state) {
        // Ids are expected to run from 1 to 100000, hence the 1 added to a remainder of 0 to
        // 99999; an id not found is reported as an error and not timed silently as a miss.
        const int id = 1 + int(random() % tableRows);
        // The current index starts with IDIMMOBILE, so its order does not lead to an IDUNICO; the
        // search is by a field other than the leading one.
        if (!ds.locate(QStringLiteral("IDUNICO"), {id}))
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(valore.asFloat());
    }
}
BENCHMARK(BM_Locate_Engine)->Unit(benchmark::kMicrosecond);

void BM_Locate_Sqlite(benchmark::State &state)
{
    Sqlite &db = filledSqlite();
    sqlite3_stmt *s = db.prepare("SELECT VALORE FROM SEZIONE WHERE IDUNICO = ?");
    std::mt19937 random(2);
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, 1 + int(random() % tableRows));
        if (sqlite3_step(s) != SQLITE_ROW)
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(sqlite3_column_double(s, 0));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}
BENCHMARK(BM_Locate_Sqlite)->Unit(benchmark::kMicrosecond);

// A second cursor with its own index, positioned on its first row.
void BM_Clone_Engine(benchmark::State &state)
{
    ClientDataSet &ds = filledDataSet();
    for (auto _ : state) {
        ClientDataSet clone;
        clone.cloneCursor(ds);
        // The index is chosen on the clone, so the shared dataset stays on its own.
        clone.setIndexName(QStringLiteral("DescrizioneIndex"));
        clone.first();
        benchmark::DoNotOptimize(clone.fieldByName(QStringLiteral("IDUNICO")).asInteger());
    }
}
BENCHMARK(BM_Clone_Engine)->Unit(benchmark::kMicrosecond);

// Like for like: the statement is prepared once, as a program keeps its second cursor's query, and each
// iteration starts it again on its first row.
void BM_Clone_Sqlite(benchmark::State &state)
{
    Sqlite &db = filledSqlite();
    // DESCRIZIONEINDEX already holds this order and carries the row id, which is IDUNICO, so the
    // first step needs neither a sort of 100,000 rows nor a read of the table.
    sqlite3_stmt *s = db.prepare("SELECT IDUNICO FROM SEZIONE ORDER BY DESCRIZIONE");
    for (auto _ : state) {
        sqlite3_step(s);
        benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}
BENCHMARK(BM_Clone_Sqlite)->Unit(benchmark::kMicrosecond);

// What the old comparison measured: the SQL compiled on every iteration.
void BM_Clone_SqliteCompiledEachTime(benchmark::State &state)
{
    Sqlite &db = filledSqlite();
    for (auto _ : state) {
        sqlite3_stmt *s = db.prepare("SELECT IDUNICO FROM SEZIONE ORDER BY DESCRIZIONE");
        sqlite3_step(s);
        benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
        sqlite3_finalize(s);
    }
}
BENCHMARK(BM_Clone_SqliteCompiledEachTime)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Blocks in the heap and blocks the allocator maps on their own (large arrays, above its mapping threshold).
size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

} // namespace

// Heap held by the filled section table, per value (100,000 x 5): with its three indexes (1) or the rows alone (0).
void BM_Memory_Engine(benchmark::State &state)
{
    double perValue = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = heapInUse();
        auto ds = std::make_unique<ClientDataSet>();
        defineSection(*ds, state.range(0) != 0);
        appendRows(*ds, 0, tableRows);
        malloc_trim(0);
        // Taken while the dataset is still alive. Whatever was on the heap before, such as the
        // shared dataset, is in both readings and cancels out: a growth of 20,000,000 bytes over
        // 500,000 values would give 40.
        perValue = double(heapInUse() - before) / (double(tableRows) * ds->fieldCount());
        ds.reset();
    }
    state.counters["bytes_per_value"] = perValue;
}
BENCHMARK(BM_Memory_Engine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same rows and indexes in SQLite in memory (sqlite3_memory_used: page cache and everything else).
void BM_Memory_Sqlite(benchmark::State &state)
{
    double perValue = 0;
    for (auto _ : state) {
        const sqlite3_int64 before = sqlite3_memory_used();
        // With argument 0 the constructor returns before creating any index, so the true for the
        // row-id index then has no effect.
        auto db = std::make_unique<Sqlite>(true, state.range(0) != 0);
        db->appendRows(0, tableRows);
        // The counter covers every SQLite database in the process, so only the difference counts.
        // appendRows has finalized its statement by now, which leaves the database alone in the
        // figure.
        perValue = double(sqlite3_memory_used() - before) / (double(tableRows) * 5);
        db.reset();
    }
    state.counters["bytes_per_value"] = perValue;
}
BENCHMARK(BM_Memory_Sqlite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
