// A long show in a real window: twelve whole passes (60 boards) and one more
// round one, to the end of its 61 topics. Every board frees its answer
// lists, so the game's memory once the 60th board is over stays within
// 1 MB of what it was once the first was over (once the first pass was over
// in a sanitizer build, see below).
//
// The host here clicks only the correct answers of each board, all at once
// as soon as the board shows: the game flashes them one after the other
// from its event queue, which keeps the show to a few minutes.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The game's resident memory in kB, from /proc.
static long residentkb(const game &g) {
    FILE *f = fopen(("/proc/" + std::to_string(g.run.pid) + "/status").c_str(), "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, "VmRSS:", 6)) kb = atol(line + 6);
    fclose(f);
    return kb;
}

// Waits for the board, clicks its correct answers, and returns the memory
// the game held while the board waited for them.
static long quickboard(game &g, show &m, board b) {
    deal d = waitboard(g, m, b);
    long kb = residentkb(g);
    for (int c = 0; c < 16; c++)
        if (!d.line[c].empty() && d.line[c][0] == '!') clickcell(g, c);
    return kb;
}

TEST(LongShow, SixtyBoardsKeepTheirMemory) {
    const int passes = 12;
    startx();
    std::string dir = datashow(topicfile(5 * passes + 1));
    show m = loadshow(dir, {0, 7, 13});
    // In a sanitizer build AddressSanitizer holds freed memory back from
    // reuse (its quarantine, up to 256 MB), so the game's memory would grow
    // with every block SDL and Xlib free on each update; without it, freed
    // memory is reused as in the game's own build, and a block kept per
    // board still shows.
    const char *asan = getenv("ASAN_OPTIONS");
    std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "");
    setenv("ASAN_OPTIONS", (options + "quarantine_size_mb=0").c_str(), 1);
    game g = startgame(dir);
    findwindow(g);
    playselection(g, m);
    // memory[k] is measured while board k + 1 waits, so after board k is over
    std::vector<long> memory;
    const board order[5] = {roundone, middleround, middleround, middleround, finalround};
    for (int n = 0; n < 5 * passes + 1; n++) memory.push_back(quickboard(g, m, order[n % 5]));
    EXPECT_EQ(waitexit(g, 30), 0) << "the show did not end when its topics ran out";
    EXPECT_FALSE(exists(dir + "/error.txt")) << readfile(dir + "/error.txt");
    for (bool shown : m.shown) EXPECT_TRUE(shown) << "a topic never came up";
        // AddressSanitizer's own allocator grows the game by about 1 MB over the
        // first dozen boards before it settles (seen: +948 to +996 kB by board
        // 12, then flat within 50 kB to board 60, where the game's own build
        // stays flat from board 1). A board that kept memory would still grow
        // it after that, so the sanitizer build counts from the first whole pass.
#ifdef __SANITIZE_ADDRESS__
    const int from = 5;
#else
    const int from = 1;
#endif
    long first = memory[from], last = memory[5 * passes];
    ASSERT_GT(first, 0);
    ASSERT_GT(last, 0);
    std::string all;
    for (long kb : memory) all += " " + std::to_string(kb);
    EXPECT_LE(labs(last - first), 1024) << "resident kB while each board waited:" << all;
    printf("resident memory after board %d: %ld kB, after board %d: %ld kB (%+ld kB); while "
           "each board waited:%s\n",
           from, first, 5 * passes, last, last - first, all.c_str());
}
