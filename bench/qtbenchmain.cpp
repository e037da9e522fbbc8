// main() of the benchmarks that need a Qt application object (widgets, fonts), on the offscreen platform, with
// the heap set up as the program sets it.
#include "platform/core/heap.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    keepFreedHeapForReuse();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
