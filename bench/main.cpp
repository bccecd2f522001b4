// The benchmark table: runs every registered benchmark (or those --benchmark_filter names),
// then prints the figures they recorded as Markdown tables.
#include <benchmark/benchmark.h>

#include <iostream>
#include <string_view>

#include "bench/first_frame.h"
#include "bench/table.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == bench::kFirstFrameOption) {
        return bench::runToFirstFrame(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::recordMachine("before");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::recordMachine("after");
    bench::printTables(std::cout);
    return 0;
}
