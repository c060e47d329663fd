// What a dissolve costs beyond the display's own updates: fadein(buffer)
// against the least work any dissolve must do, in the same run. The floor
// walks the same 1024 frames of 768 pixels in the same order, with a lock,
// one constant stored per pixel, an unlock and a whole-display update per
// frame.
//
// Runs on whatever display SDL opens: the dummy driver when there is no
// DISPLAY, or a real window with SDL_VIDEODRIVER=x11, on whichever SDL 1.2
// the loader finds (classic, or sdl12-compat through LD_LIBRARY_PATH). Times
// are wall-clock time, since an X update waits for the server. The Windows
// build has it too (bench_fade.exe, sdl12-compat over SDL 2, on Windows' own
// display, or Wine's), with the game's renderer unless SDL_RENDER_DRIVER
// names another.
//
// Options before Google Benchmark's own: --fullscreen opens the display full
// screen; --pairs=N sets how many dissolves of each kind are timed (40).
#include "bench.h"
#include "tervikal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

struct dissolve {
    bool fadein;    // fadein(buffer), else the floor
    double seconds; // wall-clock time of the whole dissolve
};
static std::vector<dissolve> runs; // every dissolve timed, in the order run

static double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

static void leastwork() {
    int c = 0;
    for (int frame = 0; frame < fadeframes; frame++) {
        SDL_LockSurface(screen);
        uint32_t *to = (uint32_t *)screen->pixels;
        for (int n = 0; n < fadeperframe; n++) {
            to[c] = 0x336699;
            c += fadestep;
            if (c >= screenw * screenh) c -= screenw * screenh;
        }
        SDL_UnlockSurface(screen);
        SDL_UpdateRect(screen, 0, 0, 0, 0);
    }
}

static void bm_floor(benchmark::State &state) {
    for (auto _ : state) {
        double t = now();
        leastwork();
        runs.push_back({false, now() - t});
    }
}

static void bm_fadein(benchmark::State &state) {
    for (auto _ : state) {
        double t = now();
        fadein(buffer);
        runs.push_back({true, now() - t});
    }
}

int main(int argc, char **argv) {
    bool fullscreen = false;
    int each = 40; // dissolves of each kind
    std::vector<char *> args = ownoptions(argc, argv, &fullscreen, {{"--pairs", &each}});
    // One dissolve per repetition, the two taking turns at random, so that
    // drift in the display's speed (other work on the machine, the X server)
    // falls on both alike.
    for (auto *b : {benchmark::RegisterBenchmark("bm_floor", bm_floor),
                    benchmark::RegisterBenchmark("bm_fadein", bm_fadein)})
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(each);

#ifndef _WIN32
    if (!getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
#endif
    // putenv keeps the string it is given; Windows has no setenv.
    if (!getenv("SDL_AUDIODRIVER")) putenv(const_cast<char *>("SDL_AUDIODRIVER=dummy"));
    runtimehints(); // the display as the game opens it, on either runtime
    initsdl(fullscreen ? 2 : 1);
    char driver[32] = "?";
    SDL_VideoDriverName(driver, sizeof driver);
    // Which SDL 1.2 the loader found: classic reports 1.2.15, sdl12-compat
    // its own version, 1.2.50 and up.
    const SDL_version *v = SDL_Linked_Version();
    // The floor's walk indexes the pixels directly, which needs rows of
    // exactly 1024 pixels.
    if (screen->pitch != 4 * screenw || buffer->pitch != 4 * screenw) {
        fprintf(stderr, "bench_fade: rows of %d and %d bytes, not %d\n", screen->pitch,
                buffer->pitch, 4 * screenw);
        return 1;
    }
    uint32_t *p = (uint32_t *)buffer->pixels;
    for (uint32_t i = 0; i < screenw * screenh; i++) p[i] = (i * 2654435761u) >> 8;

    if (runinturns((int)args.size(), args.data())) return 1;

    // Besides the medians of each, every fadein is set against the floor run
    // just before it (or after it, for a leading fadein): the median of these
    // pairs keeps slow spells of the machine out of the ratio.
    std::vector<double> floors, fadeins, pairs;
    for (size_t i = 0; i < runs.size(); i++) {
        (runs[i].fadein ? fadeins : floors).push_back(runs[i].seconds);
        if (!runs[i].fadein) continue;
        size_t j = i;
        while (j > 0 && runs[j].fadein) j--;
        while (j < runs.size() && runs[j].fadein) j++;
        if (j < runs.size()) pairs.push_back(runs[i].seconds / runs[j].seconds);
    }
    double f = median(floors), d = median(fadeins);
    printf("SDL %d.%d.%d, driver %s, %s: floor %.1f ms, fadein %.1f ms per dissolve (medians of "
           "%zu and %zu); ratio of medians %.3f, median of %zu paired ratios %.3f\n",
           v->major, v->minor, v->patch, driver, fullscreen ? "full screen" : "window", f * 1000,
           d * 1000, floors.size(), fadeins.size(), f > 0 ? d / f : 0, pairs.size(), median(pairs));
    SDL_Quit();
    return 0;
}
