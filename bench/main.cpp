// The benchmark table: runs every registered benchmark (or those --benchmark_filter names),
// then prints the figures they recorded as Markdown tables.
#include <benchmark/benchmark.h>

#include <iostream>
#include <string_view>

#include "bench/child_process.h"
#include "bench/table.h"

int main(int argc, char** argv) {
    if (const int status = bench::runChildMode(argc, argv); status >= 0) return status;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::recordMachine("before");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::recordMachine("after");
    bench::printTables(std::cout);
    return 0;
}
