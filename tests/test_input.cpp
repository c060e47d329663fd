// The host's events: how mouse() classifies each SDL event and keeps the key
// table, and how the screens' loop klikk() reacts to clicks, keys and quit.
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

SDL_Event press(int button, int x, int y) {
    return pressevent(x, y, button);
}

SDL_Event release(int button, int x, int y) {
    SDL_Event e = press(button, x, y);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    return e;
}

SDL_Event motion(int x, int y) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = (Uint16)x;
    e.motion.y = (Uint16)y;
    return e;
}

SDL_Event keysym(bool down, int sym) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Stored as raw bits: symbols past SDLKey's range are no valid enum values.
    Uint32 raw = (Uint32)sym;
    memcpy(&e.key.keysym.sym, &raw, sizeof raw);
    return e;
}

SDL_Event quit() {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    return e;
}

SDL_Event expose() {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_VIDEOEXPOSE;
    return e;
}

// Starts every case from an empty queue and no key held.
void fresh() {
    startsdl();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    memset(key, 0, sizeof key);
}

void push(const SDL_Event &e) {
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 0) << SDL_GetError();
}

} // namespace

struct mousecase {
    const char *name;
    SDL_Event event;
    int code;
    bool stores; // whether the event's position lands in *x, *y
    int x, y;
    bool repaints; // whether the whole display is updated from screen
};

TEST(input, mouse_classifies_each_event) {
    const mousecase cases[] = {
        {"left press", press(1, 300, 200), 0, true, 300, 200, false},
        {"middle press", press(2, 10, 20), 2, true, 10, 20, false},
        {"right press", press(3, 1023, 767), 1, true, 1023, 767, false},
        {"wheel up", press(4, 512, 384), -1, true, 512, 384, false},
        {"wheel down", press(5, 7, 9), -1, true, 7, 9, false},
        {"sixth button", press(6, 100, 101), -1, true, 100, 101, false},
        {"position past 32767 stays positive", press(1, 40000, 65535), 0, true, 40000, 65535,
         false},
        {"left release", release(1, 300, 200), -1, false, 0, 0, false},
        {"right release", release(3, 300, 200), -1, false, 0, 0, false},
        {"motion", motion(600, 500), -1, false, 0, 0, false},
        {"key down", keysym(true, 'a'), 3, false, 0, 0, false},
        {"key up", keysym(false, 'a'), 4, false, 0, 0, false},
        {"quit", quit(), 5, false, 0, 0, false},
        {"window uncovered", expose(), -1, false, 0, 0, true},
    };
    for (const mousecase &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        push(c.event);
        resetlog();
        int x = -7, y = -9;
        EXPECT_EQ(mouse(&x, &y), c.code);
        if (c.repaints) {
            // A window that covered the board may have left its image on the
            // display: all of it is shown again from screen.
            ASSERT_EQ(updates.size(), 1u);
            EXPECT_EQ(updates[0].surface, screen);
            EXPECT_EQ(updates[0].x, 0);
            EXPECT_EQ(updates[0].y, 0);
            EXPECT_EQ(updates[0].w, 0);
            EXPECT_EQ(updates[0].h, 0);
        } else {
            EXPECT_TRUE(updates.empty());
        }
        if (c.stores) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        } else {
            EXPECT_EQ(x, -7);
            EXPECT_EQ(y, -9);
        }
    }
}

TEST(input, mouse_takes_one_event_per_call) {
    fresh();
    push(press(3, 1, 2));
    push(press(1, 30, 40));
    int x = 0, y = 0;
    EXPECT_EQ(mouse(&x, &y), 1);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(mouse(&x, &y), 0);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    SDL_Event e;
    EXPECT_EQ(SDL_PollEvent(&e), 0);
}

TEST(input, key_table_follows_presses_and_releases) {
    fresh();
    int x = 0, y = 0;
    push(keysym(true, SDLK_ESCAPE));
    push(keysym(true, 'q'));
    EXPECT_EQ(mouse(&x, &y), 3);
    EXPECT_EQ(mouse(&x, &y), 3);
    EXPECT_EQ(key[27], 1);
    EXPECT_EQ(key['q'], 1);
    push(keysym(false, SDLK_ESCAPE));
    EXPECT_EQ(mouse(&x, &y), 4);
    EXPECT_EQ(key[27], 0);
    EXPECT_EQ(key['q'], 1);
    // Other events leave the table alone.
    push(press(1, 5, 5));
    push(quit());
    mouse(&x, &y);
    mouse(&x, &y);
    EXPECT_EQ(key['q'], 1);
    for (int i = 0; i < 512; i++) {
        EXPECT_EQ(key[i], i == 'q') << "entry " << i;
    }
}

TEST(input, key_symbols_past_the_table_are_not_stored) {
    fresh();
    int x = 0, y = 0;
    push(keysym(true, 511));
    EXPECT_EQ(mouse(&x, &y), 3);
    EXPECT_EQ(key[511], 1);
    memset(key, 0, sizeof key);
    // Past the table the event still counts, but nothing is stored: not in
    // the table (no wrapping round) and not beyond it (the sanitizer build
    // sees any write there).
    const std::vector<unsigned char> none(sizeof key, 0);
    for (int sym : {512, 600, 65535}) {
        SCOPED_TRACE(sym);
        push(keysym(true, sym));
        EXPECT_EQ(mouse(&x, &y), 3);
        EXPECT_EQ(std::vector<unsigned char>(key, key + sizeof key), none);
        push(keysym(false, sym));
        EXPECT_EQ(mouse(&x, &y), 4);
    }
}

struct klikkcase {
    const char *name;
    std::vector<SDL_Event> events;
    int result;
    int x, y; // the click position afterwards
};

TEST(input, klikk_runs_the_screen_loop) {
    const klikkcase cases[] = {
        {"left click in cell 5", {press(1, 300, 250)}, 5, 300, 250},
        {"left click in cell 15", {press(1, 1000, 700)}, 15, 1000, 700},
        {"left click in the top strip", {press(1, 300, 195)}, 255, 300, 195},
        {"left click in the gap between boxes", {press(1, 254, 300)}, 255, 254, 300},
        {"right, middle, wheel, keys and motion are ignored",
         {press(3, 10, 30), press(2, 20, 30), press(4, 30, 30), keysym(true, 'a'),
          keysym(false, 'a'), motion(9, 9), release(1, 9, 9), press(1, 520, 20)},
         2,
         520,
         20},
        {"quit ends the screen", {quit(), press(1, 300, 250)}, -1, 0, 0},
        {"escape ends the screen before a later click",
         {keysym(true, 27), press(1, 300, 250)},
         -1,
         0,
         0},
        {"an escape release alone does not end the screen",
         {keysym(false, SDLK_ESCAPE), press(1, 300, 250)},
         5,
         300,
         250},
    };
    for (const klikkcase &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        for (const SDL_Event &e : c.events) push(e);
        int x = 0, y = 0;
        EXPECT_EQ(klikk(&x, &y), c.result);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(input, klikk_ends_on_any_event_while_escape_is_held) {
    // Escape went down on an earlier screen: the next event of any kind ends this one.
    for (const SDL_Event &e : {motion(1, 1), keysym(false, 'b'), press(1, 300, 250)}) {
        fresh();
        key[27] = 1;
        push(e);
        int x = 0, y = 0;
        EXPECT_EQ(klikk(&x, &y), -1) << "event type " << (int)e.type;
    }
}

TEST(input, klikk_quits_without_looking_at_escape) {
    fresh();
    push(quit());
    int x = 0, y = 0;
    EXPECT_EQ(klikk(&x, &y), -1);
    EXPECT_EQ(key[27], 0);
}

TEST(input, playsound_starts_the_cue_once_on_any_channel) {
    startsdl();
    Mix_HaltChannel(-1);
    resetlog();
    // A second of silence: long enough to be still playing when looked at.
    static std::vector<Uint8> samples(44100 * 4);
    Mix_Chunk *chunk = Mix_QuickLoad_RAW(samples.data(), (Uint32)samples.size());
    ASSERT_NE(chunk, nullptr);
    playsound(chunk);
    playsound(chunk);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1], chunk);
    // The second start does not cut the first: both play, each on its own channel.
    EXPECT_EQ(Mix_Playing(-1), 2);
    Mix_HaltChannel(-1);
    Mix_FreeChunk(chunk);
}
