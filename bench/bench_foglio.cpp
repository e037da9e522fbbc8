// A free-valuation workbook of 5,000 cells (1,000 rows of comparables, a fifth of them formulas): read,
// recomputed after an edit, saved back into its package. Aim: under 100 ms for the whole round.
#include "platform/spreadsheet/workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

namespace {

QString writeWorkbook(const QTemporaryDir &dir)
{
    Workbook w;
    const int s = w.addSheet(QStringLiteral("Comparabili"));
    for (int r = 0; r < 1000; ++r) {
        const QString n = QString::number(r + 1);
        w.setInput(s, r, 0, QStringLiteral("Comparabile ") + n);
        w.setInput(s, r, 1, QString::number(150000 + r * 37));
        w.setInput(s, r, 2, QString::number(80 + r % 40));
        w.setInput(s, r, 3, QStringLiteral("=ARROTONDA(B%1/C%1;2)").arg(n));
        w.setInput(s, r, 4, QStringLiteral("1,0%1").arg(r % 10));
        w.cell(s, r, 1).format.numberFormat = QStringLiteral("#,##0.00");
    }
    w.setInput(s, 1000, 3, QStringLiteral("=MATR.SOMMA.PRODOTTO(D1:D1000;E1:E1000)/SOMMA(E1:E1000)"));
    w.recalculate();
    const QString path = dir.filePath(QStringLiteral("STIMALIBERA1.xlsx"));
    w.saveXlsx(path);
    return path;
}

void LoadEditRecalculateSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeWorkbook(dir);
    const QString saved = dir.filePath(QStringLiteral("salvato.xlsx"));
    double value = 0;
    for (auto _ : state) {
        Workbook w = Workbook::loadXlsx(path);
        w.setInput(0, 10, 1, QStringLiteral("199.000"));
        w.recalculate();
        value = w.numericValue(0, 1000, 3);
        w.saveXlsx(saved);
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(LoadEditRecalculateSave)->Unit(benchmark::kMillisecond);

void Recalculate(benchmark::State &state)
{
    QTemporaryDir dir;
    Workbook w = Workbook::loadXlsx(writeWorkbook(dir));
    for (auto _ : state)
        w.recalculate();
}
BENCHMARK(Recalculate)->Unit(benchmark::kMillisecond);

// The process's resident memory now, after handing freed memory back.
double residentMegabytes()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

// The largest sheet the reader takes: a million cells, every tenth a formula. The cells are kept once, so the
// workbook holds one copy of them.
void LoadMillionCells(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.xlsx"));
    {
        Workbook w;
        const int s = w.addSheet(QStringLiteral("Dati"));
        for (int r = 0; r < 10000; ++r) {
            for (int c = 0; c < 100; ++c) {
                if (c % 10 == 9)
                    w.cell(s, r, c).formula = QStringLiteral("A%1*2").arg(r + 1);
                else
                    w.setNumber(s, r, c, r * 100 + c);
            }
        }
        w.recalculate();
        w.saveXlsx(path);
    }
    const double before = residentMegabytes();
    double value = 0;
    double held = 0;
    for (auto _ : state) {
        const Workbook w = Workbook::loadXlsx(path);
        value = w.numericValue(0, 9999, 99);
        state.PauseTiming();
        held = residentMegabytes() - before;
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(value);
    state.counters["held_MB"] = held;
}
BENCHMARK(LoadMillionCells)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
