// The window-test harness: a private Xvfb per test process, the real game
// run in a show folder, the host's mouse and keys through XTest, the
// audience's picture through XGetImage and what it hears through SDL's disk
// audio driver. Every wait is a bounded poll; a failed wait throws
// std::runtime_error with a message that names the screen, the pixel or cue
// and what was seen, which GoogleTest reports as the test's failure.
#ifndef TESTS_E2E_HARNESS_H
#define TESTS_E2E_HARNESS_H

#include <sys/types.h>
#include <tervikal.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- material ----

std::string tempdir();
// A new empty folder under the system's temporary folder.

void writefile(const std::string &path, const std::string &bytes);
std::string readfile(const std::string &path); // "" for a missing file
bool exists(const std::string &path);

struct image {
    int w, h;
    std::vector<uint32_t> px; // 0xRRGGBB, row by row
};

image loadbmp(const std::string &path);
// The BMP's pixels as the audience sees them on a 24-bit display.

void writebmp(const std::string &path, const image &picture);
image plain(int w, int h, uint32_t rgb, uint32_t stripe);
// A picture of one colour with a diagonal stripe, so that its placement shows.

enum { cueclick1, cueclick2, cueright, cuewrong }; // the four cues, in the game's order
extern const char *const cuenames[4];              // their files

void writetone(const std::string &path, int cue);
// Writes the cue as a short pure tone of the cue's own frequency, which the
// analysis of the recording tells apart from the other three.

std::string topics(int n, int correct = 11, int wrong = 6);
// A topic file of n topics "Emne 1" to "Emne n"; answer i of topic t reads
// "Rett t.i" when correct and "Feil t.i" when wrong, so that a box's text
// tells the test which kind of tile it must uncover.

std::string datashow(const std::string &emner);
// A folder holding a copy of the shipped data/ with its cues replaced by the
// tones and emner.txt by the text given. Returns the show folder; the test's
// other files (recording, output) go in its parent.

// ---- the X server ----

struct xvfb {
    pid_t pid;             // the server process, 0 when none runs
    int display;           // its display number
    struct _XDisplay *dpy; // our connection to it (an Xlib Display)
    int w, h;              // its screen size
};
extern xvfb xs; // this process's server

void startx(int w = 1280, int h = 1024);
// Starts a server of that size unless one of that size already runs.

// ---- the game ----

struct heard {
    int cue;    // which cue's tone, cueclick1 to cuewrong
    long start; // first and last frame of the recording in which it sounds
    long end;
};

struct game {
    pid_t pid;                 // the game process
    std::string dir;           // the show folder, its working directory
    std::string audio;         // where the disk driver records the mix
    std::string output;        // the game's standard output and error
    int status;                // exit status once ended, -1 while running
    unsigned long win;         // its top-level X window, once found
    int ox, oy;                // where the picture's (0, 0) lies on the root window
    long analysed;             // frames of the recording analysed so far
    long on[4], off[4];        // per cue: frame where its current sound began, or -1;
                               // and frames of silence since it last sounded
    std::vector<heard> cues;   // cues heard so far, in order of their start
    std::vector<int> expected; // cues the clicks so far must have caused, in order
};

game startgame(const std::string &dir, const std::vector<std::string> &args = {},
               bool compat = false);
// Runs the game in dir on the X server, with its audio recorded. With
// compat, it runs on the sdl12-compat runtime.

void findwindow(game &g, double seconds = 10);
// Waits for the game's 1024 x 768 window to be mapped.

int waitexit(game &g, double seconds);
// Waits for the game to end and returns its exit status; a game still
// running at the end of the wait is killed and the wait fails.

void stopgame(game &g);
// Kills the game if it still runs.

// ---- looking ----

struct shot {
    int w, h;
    std::vector<uint32_t> px; // 0xRRGGBB of the picture, from its (0, 0)
    uint32_t at(int x, int y) const { return px[(size_t)y * w + x]; }
};

shot grab(const game &g);
// The game's 1024 x 768 picture as the root window shows it.

std::string hex(uint32_t v);
std::string expectpixel(const shot &s, int x, int y, uint32_t rgb);
// "" when the pixel holds rgb, otherwise a description of what it holds.

std::string expectpicture(const shot &s, const image &picture, int x, int y, const char *what);
// "" when the picture shows whole at (x, y) (checked on a grid of its pixels).

bool anywhite(const shot &s, int x1, int y1, int x2, int y2);
// Whether any pixel of the rectangle is white: text is drawn there.

using check = std::function<std::string(const shot &)>;

shot waitscreen(game &g, const std::string &what, const check &ok, double seconds = 30);
// Polls the picture until ok returns "", and returns that picture. Fails
// with what, the last mismatch and the time waited, or when the game ends.

// ---- acting as the host ----

void click(game &g, int x, int y, int button = 1);
// Moves the pointer to (x, y) of the picture and presses and releases the button.

void presskey(game &g, const char *keysym);
// Presses and releases the key with that X keysym name ("Escape", "a").

void closewindow(game &g);
// Asks the window to close as a window manager does (WM_DELETE_WINDOW).

// ---- listening ----

void listen(game &g);
// Analyses what has been recorded since the last call, adding to g.cues.

void waitcue(game &g, int cue, const std::string &what, double seconds = 10);
// Waits until the next cue has sounded and ended, and fails unless it is
// the cue given. Adds the cue to g.expected.

void checkcues(game &g);
// Fails unless the whole recording holds exactly the expected cues, in order.

// ---- the show as the host plays it ----

extern const uint32_t framecolour[3]; // frame colour by selection state: none, white, grey

std::string expectframe(const shot &s, int cell, int state);
// "" when the selection frame of the cell shows in its state's colour (the
// part of it on the screen) or, for state 0, is erased.

enum board { roundone, middleround, finalround };

struct show {
    std::string dir;                 // the show folder
    std::vector<image> pictures;     // competitor pictures A to P as loaded
    image tile[3];                   // correct tile, wrong tile, emblem
    sdl_font *font;                  // the show's font, to draw the texts the screen must show
    std::vector<int> chosen;         // the three participants, ascending
    std::vector<std::string> titles; // topic titles, in file order
    std::vector<std::vector<std::string>> answers; // each topic's answer lines, marker first
    std::vector<bool> shown;                       // topics already played
};

void playselection(game &g, const show &m);
// Marks the pictures 13, 0 and 7 (13 in the bottom row) as a host does who
// changes their mind on the way: 13 white then grey, 2 white, grey and
// erased, 0 white, and 7 white, which ends the screen.

show loadshow(const std::string &dir, const std::vector<int> &chosen);
// The pictures, font and topics of the show in dir, as the test expects to
// see them, with the participants the test will mark.

std::string expecttext(const shot &s, const sdl_font *font, const std::string &text, int x, int y,
                       int x1, int x2, int y2, uint32_t background);
// "" when columns x1 to x2 of rows y to y2 show the text drawn at (x, y) in
// the game's colours over the background.

void waitselection(game &g, const show &m);
// Waits until the selection screen shows its caption and every picture.

void mark(game &g, int cell, int state, bool last = false);
// Clicks the picture in the cell on the selection screen and waits for its
// frame to show the new state and for its cue. The last mark ends the screen,
// so its frame is only seen as the screen dissolves.

// What one board deals: the topic shown and the answer line in each cell.
struct deal {
    int topic;            // index into the show's titles
    std::string line[16]; // by cell, marker first; "" for cells without an answer
};

deal waitboard(game &g, show &m, board b);
// Waits until the board is shown and checks its title bar, boxes, texts,
// participants and emblem, and returns what it dealt.

int playboard(game &g, show &m, board b);
// Waits for the board as waitboard does, then clicks the answer boxes one by
// one, checking each tile and cue, until the board's last correct answer.
// Clicks the emblem and one uncovered box again on the way, which must do
// nothing. Returns the number of clicks made.

#endif
