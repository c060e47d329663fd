// A whole show played as a host plays it, in a real window: three
// participants marked, one pass of round one, three middle rounds and the
// final, and the end when the topics run out.
#include "harness.h"

#include <gtest/gtest.h>

static void wholeshow(bool compat) {
    startx();
    std::string dir = datashow(topicfile(5));
    show m = loadshow(dir, {0, 7, 13});
    game g = startgame(dir, {}, compat);
    findwindow(g);
    playselection(g, m);
    playboard(g, m, roundone);
    for (int i = 0; i < 3; i++) playboard(g, m, middleround);
    playboard(g, m, finalround);
    EXPECT_EQ(waitexit(g, 30), 0);
    EXPECT_FALSE(exists(dir + "/error.txt")) << readfile(dir + "/error.txt");
    checkcues(g);
}

TEST(Show, WholeShowToTheEndOfItsTopics) {
    wholeshow(false);
}

// Distributions that ship SDL 1.2 only as sdl12-compat on SDL 2.
TEST(Show, WholeShowOnSdl12Compat) {
    wholeshow(true);
}

// Any argument selects full screen: on a screen of the show's own size the
// picture covers the whole root window.
TEST(Show, FullScreenWithAnArgument) {
    startx(1024, 768);
    std::string dir = datashow(topicfile(5));
    show m = loadshow(dir, {0, 7, 13});
    game g = startgame(dir, {"-f"});
    findwindow(g);
    EXPECT_EQ(g.ox, 0);
    EXPECT_EQ(g.oy, 0);
    playselection(g, m);
    playboard(g, m, roundone);
    waitboard(g, m, middleround);
    presskey(g, "Escape");
    EXPECT_EQ(waitexit(g, 30), 0);
    checkcues(g);
}
