// Shared helpers for the tests: a headless SDL, a log of the display
// updates, delays and cues the game makes, and small show material written
// on the fly.
#ifndef TESTS_SUPPORT_H
#define TESTS_SUPPORT_H

#include "tervikal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct update {
    SDL_Surface *surface;
    int x, y, w, h;
};

extern std::vector<update> updates;     // every SDL_UpdateRect the code made, in order
extern std::vector<Uint32> delays;      // every SDL_Delay, in order
extern std::vector<Mix_Chunk *> played; // every cue started, in order
extern bool realdelay;                  // when false (the default) SDL_Delay returns at once
extern void (*onupdate)(void);          // when set, called after each SDL_UpdateRect is logged

void resetlog();
// Empties updates, delays and played.

void startsdl();
// Opens the dummy display and audio once per process (initsdl(1) and the
// mixer); screen and buffer are then set.

std::string tempdir();
// Returns a new folder under the system's temporary folder; a death test's
// child gets the same folders as its parent.

void writefile(const std::string &path, const std::string &bytes);
std::string readfile(const std::string &path);
// readfile returns "" for a missing file.

std::vector<uint8_t> glyph_widths(int width);
// 224 glyph widths, all the same.

void writefont(const std::string &path, int height, const std::vector<uint8_t> &widths);
// Writes an 8-bit font sheet whose glyph for code 32 + n has widths[n]
// columns; every glyph pixel is main colour except the bottom row, which is
// secondary colour.

void writebmp(const std::string &path, int w, int h, uint32_t rgb);
// Writes a 24-bit BMP of one colour.

void writewav(const std::string &path, int frames);
// Writes a 44.1 kHz 16-bit stereo PCM WAV of quiet noise.

void makeshow(const std::string &dir, int pictures);
// Fills dir with a complete show: tiles, the first `pictures` competitor
// pictures, the four cues and a test font (height 8, widths 4), but no topic file.

std::string topicfile(int topics, int correct = 11, int wrong = 6);
// Returns a topic file of that many topics, each with that many answers.

struct runresult {
    int status; // exit status, or -1 when killed by a signal or the time ran out
    bool timedout;
};

runresult runtervikal(const std::string &dir, const std::vector<std::string> &args = {},
                      int seconds = 20);
// Runs the real game in dir on the dummy drivers and waits for it.

void deadline(int seconds);
// Ends this process with SIGALRM after that many seconds. A death test's
// child that would hang (blocked on a FIFO) then fails instead.

void releaseshow();
// Frees what initaudio and initier loaded (cues, tiles, pictures, font) and
// clears their pointers, so that a test may load a show again without
// losing the first one.

SDL_Event pressevent(int x, int y, int button = SDL_BUTTON_LEFT);
// A mouse button press at (x, y).

SDL_Event cellevent(int c);
// A left press in the middle of cell c's answer box.

SDL_Event keyevent(Uint8 type, SDLKey k);
// A key press (SDL_KEYDOWN) or release (SDL_KEYUP).

int queued();
// Returns how many events wait in SDL's queue.

void flushevents();
// Empties SDL's queue.

void openshow(int pictures, const std::string &topics);
// Makes a show folder with `pictures` pictures and this topic file, enters
// it and loads it as the game does (cues, pictures, font, topics); the queue,
// the key table and the log start empty.

bool correct(int i);
// Whether deck entry i of the current board is a correct answer.

// A test that changes environment variables: keep(name) before changing
// one, and the variable is put back as it was (its value, or unset) when the
// test ends.
class hostenv : public testing::Test {
  protected:
    void keep(const char *name);
    void TearDown() override;

  private:
    struct held {
        std::string name;
        bool set;
        std::string value;
    };
    std::vector<held> saved;
};

#endif
