// A whole show played as a host plays it, in a real window: three
// participants marked, one pass of round one, three middle rounds and the
// final, and the end when the topics run out.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

static void wholeshow(bool compat) {
    startx();
    show m;
    game g = startshow(m, topicfile(5), compat);
    playshow(g, m);
}

TEST(show, whole_show_to_the_end_of_its_topics) {
    wholeshow(false);
}

// Distributions that ship SDL 1.2 only as sdl12-compat on SDL 2.
TEST(show, whole_show_on_sdl12_compat) {
    wholeshow(true);
}

// Any argument selects full screen: on a screen of the show's own size the
// picture covers the whole root window.
TEST(show, full_screen_with_an_argument) {
    startx(1024, 768);
    std::string dir = datashow(topicfile(5));
    show m = loadshow(dir, {0, 7, 13});
    game g = startgame(dir, {"-f"});
    findwindow(g);
    EXPECT_EQ(g.ox, 0);
    EXPECT_EQ(g.oy, 0);
    playfirstround(g, m);
}

// On sdl12-compat the game draws through SDL 2's software renderer, with no
// OpenGL library in the process, unless the host chose a renderer: the
// host's own SDL_RENDER_DRIVER reaches SDL 2 as set. (The test runner puts
// the environment back when the test ends.)
TEST(show, compat_draws_in_software_unless_the_host_chose_opengl) {
    startx();
    std::string dir = datashow(topicfile(5));
    show m = loadshow(dir, {0, 7, 13});
    static const struct {
        const char *host; // the host's SDL_RENDER_DRIVER; null: not set
        bool opengl;      // whether OpenGL is then loaded in the game
    } cases[] = {{nullptr, false}, {"opengl", true}};
    for (const auto &c : cases) {
        if (c.host)
            setenv("SDL_RENDER_DRIVER", c.host, 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        game g = startgame(dir, {}, true);
        waitready(g, m);
        std::string maps = readfile("/proc/" + std::to_string(g.run.pid) + "/maps");
        ASSERT_NE(maps.find("libSDL2"), std::string::npos) << "the game is not on sdl12-compat";
        EXPECT_EQ(maps.find("/libGL") != std::string::npos, c.opengl)
            << "SDL_RENDER_DRIVER set by the host to " << (c.host ? c.host : "nothing");
        presskey(g, "Escape");
        EXPECT_EQ(waitexit(g, 30), 0);
    }
}
