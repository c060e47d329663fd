// bench.h: what the benchmarks that set the game against its floor share:
// running every benchmark in random turns with only the aggregates in the
// report, and the median of the timings taken.
#ifndef BENCH_H
#define BENCH_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Runs the benchmarks with their repetitions interleaved at random, so that
// drift in the machine's speed falls on the game and its floor alike.
// Returns 1 for an argument the library does not know, else 0.
inline int runinturns(int argc, char **argv) {
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {interleave, aggregates});
    int n = (int)args.size();
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The middle value, the upper one of an even count; 0 for none.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

#endif
