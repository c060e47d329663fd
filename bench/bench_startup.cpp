// How long the show takes from exec to the first frame of its first
// dissolve, and how much memory a show with sixteen pictures needs at its
// peak, against the least any start-up must do: exec, open the display and
// the audio device, and read the same files plainly.
//
// Every start-up is a fresh process (this program run again with --child),
// working in the shipped show folder data/. The child reports the moment of
// its first dissolve frame on a pipe; its peak memory comes from wait4.
// Runs on whatever display SDL opens: the dummy driver when there is no
// DISPLAY, or a real window with SDL_VIDEODRIVER=x11.
#include "bench.h"
#include "kit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>

static long long nanos() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// ---- the child ----

enum mode { none, startup, floorwork, wholeshow };
static mode child = none;
static int reportfd = -1;
static int wholeupdates;
static pthread_t mainthread;

static void report() {
    long long t = nanos();
    if (write(reportfd, &t, sizeof t) != (ssize_t)sizeof t) _exit(3);
}

// The game's display updates come here first (this program's definition
// stands in for SDL's). The selection screen updates the whole display once
// before its dissolve begins, so the dissolve's first frame is the second
// whole-display update.
extern "C" void SDL_UpdateRect(SDL_Surface *s, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static auto real =
        (void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32))dlsym(RTLD_NEXT, "SDL_UpdateRect");
    real(s, x, y, w, h);
    if (child == startup && s == screen && !x && !y && !w && !h && ++wholeupdates == 2) {
        report();
        _exit(0);
    }
}

// The scripted show needs no flash to last: only the game's own thread
// skips its pauses, SDL's threads keep theirs.
extern "C" void SDL_Delay(Uint32 ms) {
    static auto real = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
    if (child == wholeshow && pthread_equal(pthread_self(), mainthread)) return;
    real(ms);
}

static void push(SDL_Event e) {
    if (SDL_PushEvent(&e) != 0) _exit(4);
}

static void clickcell(int c) {
    push(cellevent(c));
}

// Every file the start-up reads, as plain bytes.
static void readfiles() {
    std::vector<std::string> names = {"click1.wav", "click2.wav",   "right.wav",    "wrong.wav",
                                      "font.bmp",   "TER10000.bmp", "TER20000.bmp", "TER30000.bmp"};
    for (int i = 0; i < 16; i++) names.push_back(std::string("COMPET") + (char)('A' + i) + ".bmp");
    static std::vector<std::vector<char>> kept; // held, as the game holds what it loads
    for (const std::string &n : names) {
        FILE *f = fopen(n.c_str(), "rb");
        if (!f) _exit(5);
        fseek(f, 0, SEEK_END);
        std::vector<char> bytes((size_t)ftell(f));
        fseek(f, 0, SEEK_SET);
        if (fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) _exit(5);
        fclose(f);
        kept.push_back(std::move(bytes));
    }
}

static int runchild() {
    mainthread = pthread_self();
    // As SDL_main begins; the floor opens its display with the same settings.
    runtimehints();
    switch (child) {
    case startup:
        // As SDL_main: it ends at the selection's first dissolve frame.
        initsdl(1);
        initaudio();
        initier();
        velgdeltakere();
        return 6;
    case floorwork:
        if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) return 7;
        if (!SDL_SetVideoMode(screenw, screenh, 32, 0)) return 7;
        if (openaudio() < 0) return 7;
        readfiles();
        report();
        return 0;
    case wholeshow: {
        // The selection, the topic file, one whole pass of the five boards
        // (every answer cell clicked in turn) and Escape on the next board.
        initsdl(1);
        initaudio();
        initier();
        if (competn != 16) return 8;
        for (int c = 0; c < 3; c++) clickcell(c);
        if (!velgdeltakere()) return 8;
        loademnefil();
        for (int k : {0, 1, 1, 1, 2})
            for (int i = 0; i < brettene[k].rett + brettene[k].feil; i++)
                clickcell(brettene[k].celle[i]);
        push(keyevent(SDL_KEYDOWN, SDLK_ESCAPE));
        int boards = 0;
        if (runde1()) boards++;
        for (int k = 0; k < 3 && boards == k + 1; k++) boards += mellomrunde();
        if (boards == 4) boards += finale();
        if (boards != 5 || runde1() != 0) return 9;
        report();
        shutdown();
        return 0;
    }
    case none:
        break;
    }
    return 10;
}

// ---- the parent ----

static std::string self;

struct run {
    double seconds; // exec to the child's report
    long peakkb;    // the child's peak resident memory
};

static run runone(const char *what) {
    int p[2];
    if (pipe(p) != 0) abort();
    program c;
    c.argv = {self, "--child", what, "3"};
    c.fd3 = p[1];
    long long begun = nanos();
    start(c);
    close(p[1]);
    long long at = 0;
    ssize_t got = read(p[0], &at, sizeof at);
    close(p[0]);
    finish(c);
    if (got != (ssize_t)sizeof at || c.status != 0) {
        fprintf(stderr, "bench_startup: the %s child failed (status %d)\n", what, c.status);
        exit(1);
    }
    return {(at - begun) / 1e9, c.peakkb};
}

static std::vector<run> startups, floors, shows;

static void bm_startup(benchmark::State &state) {
    for (auto _ : state) {
        run r = runone("startup");
        startups.push_back(r);
        state.SetIterationTime(r.seconds);
    }
}

static void bm_floor(benchmark::State &state) {
    for (auto _ : state) {
        run r = runone("floor");
        floors.push_back(r);
        state.SetIterationTime(r.seconds);
    }
}

static void bm_show(benchmark::State &state) {
    for (auto _ : state) {
        run r = runone("show");
        shows.push_back(r);
        state.SetIterationTime(r.seconds);
        state.counters["peak_MiB"] = r.peakkb / 1024.0;
    }
}

// One start-up per repetition, the kinds taking turns at random, so that
// drift in the machine's speed falls on all alike.
BENCHMARK(bm_floor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(20);
BENCHMARK(bm_startup)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20);
BENCHMARK(bm_show)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

template <class F> static double median(const std::vector<run> &v, F f) {
    std::vector<double> x;
    for (const run &r : v) x.push_back(f(r));
    return median(x);
}

int main(int argc, char **argv) {
    if (argc == 4 && !strcmp(argv[1], "--child")) {
        child = !strcmp(argv[2], "startup") ? startup
                : !strcmp(argv[2], "floor") ? floorwork
                : !strcmp(argv[2], "show")  ? wholeshow
                                            : none;
        reportfd = atoi(argv[3]);
        return runchild();
    }
    if (!getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return 1;
    path[n] = 0;
    self = path;
    if (chdir(TERVIKAL_SOURCE "/data") != 0) {
        fprintf(stderr, "bench_startup: no show folder at %s\n", TERVIKAL_SOURCE "/data");
        return 1;
    }

    if (runinturns(argc, argv)) return 1;

    auto secs = [](const run &r) { return r.seconds; };
    auto peak = [](const run &r) { return (double)r.peakkb; };
    const char *driver = getenv("SDL_VIDEODRIVER");
    double s = median(startups, secs), f = median(floors, secs);
    double m = median(shows, peak), fm = median(floors, peak);
    printf("driver %s: exec to the first dissolve frame %.1f ms, floor (exec, display, audio, "
           "plain reads of the same files) %.1f ms, ratio %.2f (medians of %zu and %zu)\n",
           driver ? driver : "default", s * 1000, f * 1000, f > 0 ? s / f : 0, startups.size(),
           floors.size());
    printf("driver %s: peak memory of a show with %d pictures through one whole pass %.1f MiB, "
           "floor %.1f MiB, ratio %.2f (medians of %zu and %zu)\n",
           driver ? driver : "default", 16, m / 1024, fm / 1024, fm > 0 ? m / fm : 0, shows.size(),
           floors.size());
    return 0;
}
