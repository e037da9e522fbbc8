// main() of the benchmarks without a Qt application object: the heap set up as the program sets it.
#include "platform/core/heap.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    keepFreedHeapForReuse();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
