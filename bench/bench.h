// bench.h: what the benchmarks that set the game against its floor share:
// their own options, running every benchmark in random turns with only the
// aggregates in the report, and the median of the timings taken.
#ifndef BENCH_H
#define BENCH_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

struct benchcount {
    const char *name; // the option, "--pairs"
    int *n;           // where its count goes; keeps its value when not given
};

// Takes the benchmark's own options out of the arguments before Google
// Benchmark reads the rest: --fullscreen sets *fullscreen (the display opens
// full screen) and --NAME=N one of the counts. Returns the arguments left,
// the program's name first; a count below 1 ends the process with status 2.
inline std::vector<char *> ownoptions(int argc, char **argv, bool *fullscreen,
                                      std::initializer_list<benchcount> counts) {
    std::vector<char *> rest(argv, argv + 1);
    for (int i = 1; i < argc; i++) {
        bool taken = !strcmp(argv[i], "--fullscreen");
        if (taken) *fullscreen = true;
        for (const benchcount &c : counts) {
            size_t len = strlen(c.name);
            if (taken || strncmp(argv[i], c.name, len) != 0 || argv[i][len] != '=') continue;
            taken = true;
            *c.n = atoi(argv[i] + len + 1);
            if (*c.n < 1) {
                fprintf(stderr, "%s: %s wants a count of at least 1\n", argv[0], c.name);
                exit(2);
            }
        }
        if (!taken) rest.push_back(argv[i]);
    }
    return rest;
}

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
