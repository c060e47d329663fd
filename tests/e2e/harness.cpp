#include "harness.h"

#include "filehead.h"

// GoogleTest before Xlib, whose macros clash with its names.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

xvfb xs;
const char *const cuenames[4] = {"click1.wav", "click2.wav", "right.wav", "wrong.wav"};
const uint32_t framecolour[3] = {black, white, framegrey};

static std::vector<pid_t> games;         // every game this process started, killed at exit
static std::vector<std::string> folders; // every temporary folder made, removed at exit

[[noreturn]] static void fail(const std::string &message) {
    throw std::runtime_error(message);
}

static double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

static void nap() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

static std::string seconds(double s) {
    char text[32];
    snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

std::string hex(uint32_t v) {
    char text[16];
    snprintf(text, sizeof text, "0x%06X", v);
    return text;
}

// ---- material ----

std::string tempdir() {
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base ? base : "/tmp") + "/tervikal-e2e-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) fail("cannot make a temporary folder");
    folders.push_back(name.data());
    return name.data();
}

void writefile(const std::string &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
    if (!f) fail("cannot write " + path);
}

std::string readfile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool exists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

image loadbmp(const std::string &path) {
    SDL_Surface *loaded = SDL_LoadBMP(path.c_str());
    if (!loaded) fail("cannot load " + path + ": " + SDL_GetError());
    SDL_Surface *rgb = SDL_CreateRGBSurface(0, loaded->w, loaded->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_BlitSurface(loaded, nullptr, rgb, nullptr);
    image picture{rgb->w, rgb->h, {}};
    for (int y = 0; y < rgb->h; y++)
        for (int x = 0; x < rgb->w; x++)
            picture.px.push_back(((uint32_t *)((char *)rgb->pixels + y * rgb->pitch))[x] &
                                 0xFFFFFF);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(loaded);
    return picture;
}

void writebmp(const std::string &path, const image &picture) {
    SDL_Surface *s = SDL_CreateRGBSurface(0, picture.w, picture.h, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    for (int y = 0; y < picture.h; y++)
        for (int x = 0; x < picture.w; x++) {
            uint32_t v = picture.px[(size_t)y * picture.w + x];
            Uint8 *p = (Uint8 *)s->pixels + y * s->pitch + x * 3;
            p[0] = v & 255;
            p[1] = (v >> 8) & 255;
            p[2] = v >> 16;
        }
    if (SDL_SaveBMP(s, path.c_str()) != 0) fail("cannot write " + path);
    SDL_FreeSurface(s);
}

image plain(int w, int h, uint32_t rgb, uint32_t stripe) {
    image picture{w, h, std::vector<uint32_t>((size_t)w * h, rgb)};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if ((x + y) % 40 < 6) picture.px[(size_t)y * w + x] = stripe;
    return picture;
}

// Each cue sounds at a frequency that falls exactly on one bin of the
// analysis window, so its energy stays in that bin whatever its phase.
static const int window = 256;
static const int cuebin[4] = {6, 12, 20, 30};
static const int toneframes = 2646; // 60 ms
static const int toneamplitude = 8000;

void writetone(const std::string &path, int cue) {
    std::string d;
    wavhead(d, toneframes);
    for (int i = 0; i < toneframes; i++) {
        int v = (int)lround(toneamplitude * sin(2 * M_PI * cuebin[cue] * i / window));
        put16(d, (unsigned)(v & 0xFFFF));
        put16(d, (unsigned)(v & 0xFFFF));
    }
    writefile(path, d);
}

std::string topics(int n, int correct, int wrong) {
    std::string s;
    for (int t = 1; t <= n; t++) {
        s += "%Emne " + std::to_string(t) + "\n";
        for (int i = 0; i < correct; i++)
            s += "!Rett " + std::to_string(t) + "." + std::to_string(i) + "\n";
        for (int i = 0; i < wrong; i++)
            s += "?Feil " + std::to_string(t) + "." + std::to_string(i) + "\n";
    }
    return s;
}

std::string datashow(const std::string &emner) {
    std::string data = std::string(TERVIKAL_SOURCE) + "/data";
    if (!exists(data + "/COMPETA.bmp") || !exists(data + "/font.bmp"))
        fail("data/ holds no show material yet (no COMPETA.bmp or font.bmp)");
    std::string dir = tempdir() + "/show";
    fs::create_directory(dir);
    for (const fs::directory_entry &e : fs::directory_iterator(data))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
    for (int cue = 0; cue < 4; cue++) writetone(dir + "/" + cuenames[cue], cue);
    writefile(dir + "/emner.txt", emner);
    return dir;
}

// ---- the X server ----

static void stopx() {
    if (xs.dpy) XCloseDisplay(xs.dpy);
    if (xs.pid > 0) {
        kill(xs.pid, SIGTERM);
        waitpid(xs.pid, nullptr, 0);
    }
    xs = xvfb{};
}

static void stopall() {
    for (pid_t pid : games) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    games.clear();
    stopx();
}

static void leave() {
    stopall();
    // A failed test leaves its folders for a look at the show, the output
    // and the recording.
    const testing::UnitTest *run = testing::UnitTest::GetInstance();
    if (run->Failed()) {
        for (const std::string &f : folders) fprintf(stderr, "kept %s\n", f.c_str());
    } else {
        std::error_code ignored;
        for (const std::string &f : folders) fs::remove_all(f, ignored);
    }
    folders.clear();
}

// Windows come and go while the game starts (SDL 2 makes passing ones), so a
// request about a window that has just gone is no reason to end the test.
static int xerror(Display *, XErrorEvent *) {
    return 0;
}

void startx(int w, int h) {
    static bool registered;
    if (!registered) {
        atexit(leave);
        registered = true;
    }
    if (xs.pid && xs.w == w && xs.h == h) return;
    stopall();
    int fds[2];
    if (pipe(fds) != 0) fail("cannot make a pipe for Xvfb");
    std::string size = std::to_string(w) + "x" + std::to_string(h) + "x24";
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        dup2(fds[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", size.c_str(), "-noreset",
               "-nolisten", "tcp", (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    double end = now() + 15;
    for (;;) {
        struct pollfd p = {fds[0], POLLIN, 0};
        int left = (int)((end - now()) * 1000);
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        fail("Xvfb " + size + " did not report a display within 15 s (is xvfb installed?)");
    }
    xs.pid = pid;
    xs.display = atoi(number.c_str());
    xs.w = w;
    xs.h = h;
    xs.dpy = XOpenDisplay((":" + number).c_str());
    if (!xs.dpy) fail("cannot open Xvfb display :" + number);
    XSetErrorHandler(xerror);
    int event, error, major, minor;
    if (!XTestQueryExtension(xs.dpy, &event, &error, &major, &minor))
        fail("Xvfb :" + number + " has no XTest extension");
}

// ---- the game ----

static const char *compatdir = "/usr/lib/x86_64-linux-gnu/sdl12-compat";

game startgame(const std::string &dir, const std::vector<std::string> &args, bool compat) {
    if (!xs.pid) startx();
    for (pid_t pid : games) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    games.clear();
    if (compat && !exists(std::string(compatdir) + "/libSDL-1.2.so.0"))
        fail(std::string("no sdl12-compat runtime in ") + compatdir +
             " (is libsdl1.2-compat installed?)");
    game g{};
    g.dir = dir;
    std::string parent = fs::path(dir).parent_path().string();
    g.audio = parent + "/audio.raw";
    g.output = parent + "/output.txt";
    g.status = -1;
    for (int c = 0; c < 4; c++) g.on[c] = -1;
    writefile(g.audio, "");
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(dir.c_str()) != 0) _exit(127);
        int out = open(g.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        setenv("DISPLAY", (":" + std::to_string(xs.display)).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", g.audio.c_str(), 1);
        // A little faster than the 23 ms that a 1024-frame chunk lasts, so
        // that the recording keeps pace with the game.
        setenv("SDL_DISKAUDIODELAY", "20", 1);
        if (compat) {
            setenv("LD_LIBRARY_PATH", compatdir, 1);
            // In a sanitizer build: SDL 2 unloads the libraries it opened before
            // the leak check runs, so their leaks cannot be told from the game's.
            // The same show on SDL 1.2 checks the game's own for leaks.
            std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
            setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(),
                   1);
        }
        std::vector<char *> argv;
        argv.push_back((char *)TERVIKAL_BIN);
        for (const std::string &a : args) argv.push_back((char *)a.c_str());
        argv.push_back(nullptr);
        execv(TERVIKAL_BIN, argv.data());
        _exit(127);
    }
    g.pid = pid;
    games.push_back(pid);
    return g;
}

// Whether the game still runs; sets g.status once it has ended.
static bool running(game &g) {
    if (g.status >= 0) return false;
    int status;
    if (waitpid(g.pid, &status, WNOHANG) == 0) return true;
    if (WIFSIGNALED(status))
        fail("the game was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
             strsignal(WTERMSIG(status)) + ")");
    g.status = WEXITSTATUS(status);
    return false;
}

static std::string ended(const game &g) {
    std::string out = readfile(g.output);
    std::string text = "the game ended with status " + std::to_string(g.status);
    if (!out.empty()) text += "; it wrote: " + out.substr(0, 400);
    return text;
}

void findwindow(game &g, double seconds) {
    double start = now();
    while (now() - start < seconds) {
        if (!running(g)) fail(ended(g) + " before its window showed");
        Window root = DefaultRootWindow(xs.dpy), parent, *children = nullptr;
        unsigned n = 0;
        XQueryTree(xs.dpy, root, &root, &parent, &children, &n);
        for (unsigned i = 0; i < n; i++) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(xs.dpy, children[i], &a)) continue;
            if (a.map_state != IsViewable || a.width != 1024 || a.height != 768) continue;
            Window child;
            if (XTranslateCoordinates(xs.dpy, children[i], root, 0, 0, &g.ox, &g.oy, &child))
                g.win = children[i];
        }
        if (children) XFree(children);
        if (g.win) return;
        nap();
    }
    fail("no 1024 x 768 window of the game showed within " + ::seconds(seconds));
}

int waitexit(game &g, double seconds) {
    double start = now();
    while (running(g)) {
        if (now() - start > seconds) {
            kill(g.pid, SIGKILL);
            waitpid(g.pid, nullptr, 0);
            g.status = 255;
            fail("the game did not end within " + ::seconds(seconds));
        }
        nap();
    }
    return g.status;
}

void stopgame(game &g) {
    if (g.status >= 0 || !g.pid) return;
    kill(g.pid, SIGKILL);
    waitpid(g.pid, nullptr, 0);
    g.status = 255;
}

// ---- looking ----

shot grab(const game &g) {
    XImage *x =
        XGetImage(xs.dpy, DefaultRootWindow(xs.dpy), g.ox, g.oy, 1024, 768, AllPlanes, ZPixmap);
    if (!x) fail("cannot read the picture from the X server");
    if (x->bits_per_pixel != 32) fail("the X server's picture is not 32 bits per pixel");
    shot s{1024, 768, std::vector<uint32_t>(1024 * 768)};
    for (int y = 0; y < 768; y++)
        for (int i = 0; i < 1024; i++)
            s.px[(size_t)y * 1024 + i] =
                ((uint32_t *)(x->data + (size_t)y * x->bytes_per_line))[i] & 0xFFFFFF;
    XDestroyImage(x);
    return s;
}

std::string expectpixel(const shot &s, int x, int y, uint32_t rgb) {
    uint32_t v = s.at(x, y);
    if (v == rgb) return "";
    return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") expected " + hex(rgb) +
           ", saw " + hex(v);
}

// 0, step, 2 * step and so on below n, and n - 1.
static std::vector<int> grid(int n, int step) {
    std::vector<int> v;
    for (int i = 0; i < n - 1; i += step) v.push_back(i);
    if (n > 0) v.push_back(n - 1);
    return v;
}

std::string expectpicture(const shot &s, const image &picture, int x, int y, const char *what) {
    for (int j : grid(picture.h, 7))
        for (int i : grid(picture.w, 7)) {
            if (x + i >= s.w || y + j >= s.h) continue;
            std::string bad = expectpixel(s, x + i, y + j, picture.px[(size_t)j * picture.w + i]);
            if (!bad.empty()) return std::string(what) + ": " + bad;
        }
    return "";
}

bool anywhite(const shot &s, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (s.at(x, y) == 0xFFFFFF) return true;
    return false;
}

shot waitscreen(game &g, const std::string &what, const check &ok, double seconds) {
    double start = now();
    std::string last;
    for (;;) {
        bool alive = running(g);
        shot s = grab(g);
        last = ok(s);
        if (last.empty()) return s;
        if (!alive) fail(what + ": " + last + "; " + ended(g));
        if (now() - start > seconds) fail(what + ": " + last + " after " + ::seconds(seconds));
        nap();
    }
}

// ---- acting as the host ----

void click(game &g, int x, int y, int button) {
    XTestFakeMotionEvent(xs.dpy, -1, g.ox + x, g.oy + y, CurrentTime);
    XTestFakeButtonEvent(xs.dpy, button, True, CurrentTime);
    XTestFakeButtonEvent(xs.dpy, button, False, CurrentTime);
    XFlush(xs.dpy);
}

void presskey(game &g, const char *keysym) {
    KeyCode code = XKeysymToKeycode(xs.dpy, XStringToKeysym(keysym));
    if (!code) fail(std::string("no key for the keysym ") + keysym);
    // Keys go to the window under the pointer and to the focus.
    XTestFakeMotionEvent(xs.dpy, -1, g.ox + 512, g.oy + 4, CurrentTime);
    XSetInputFocus(xs.dpy, g.win, RevertToPointerRoot, CurrentTime);
    XTestFakeKeyEvent(xs.dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(xs.dpy, code, False, CurrentTime);
    XFlush(xs.dpy);
}

void closewindow(game &g) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = g.win;
    e.xclient.message_type = XInternAtom(xs.dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(xs.dpy, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(xs.dpy, g.win, False, NoEventMask, &e);
    XFlush(xs.dpy);
}

// ---- listening ----

static const char *const cuetitle[4] = {"click1", "click2", "right", "wrong"};

static void addcue(game &g, int cue, long start, long end) {
    heard h{cue, start, end};
    auto at = g.cues.end();
    while (at != g.cues.begin() && (at - 1)->start > start) --at;
    g.cues.insert(at, h);
}

void listen(game &g) {
    std::ifstream f(g.audio, std::ios::binary);
    f.seekg(0, std::ios::end);
    long frames = (long)f.tellg() / 4;
    std::vector<int16_t> chunk(window * 2);
    // A cue counts as ended after two windows of silence in its bin.
    const long quiet = 2 * window;
    const double threshold = toneamplitude / 4.0;
    while (g.analysed + window <= frames) {
        f.seekg(g.analysed * 4);
        f.read((char *)chunk.data(), window * 4);
        for (int c = 0; c < 4; c++) {
            double coeff = 2 * cos(2 * M_PI * cuebin[c] / window), s1 = 0, s2 = 0;
            for (int i = 0; i < window; i++) {
                double s0 = chunk[i * 2] + coeff * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            double magnitude =
                2 * sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2)) / window;
            if (magnitude > threshold) {
                if (g.on[c] < 0) g.on[c] = g.analysed;
                g.off[c] = 0;
            } else if (g.on[c] >= 0) {
                g.off[c] += window;
                if (g.off[c] >= quiet) {
                    addcue(g, c, g.on[c], g.analysed + window - g.off[c] - 1);
                    g.on[c] = -1;
                }
            }
        }
        g.analysed += window;
    }
}

void waitcue(game &g, int cue, const std::string &what, double seconds) {
    size_t n = g.expected.size();
    g.expected.push_back(cue);
    double start = now();
    for (;;) {
        bool alive = running(g);
        listen(g);
        if (g.cues.size() > n) {
            if (g.cues[n].cue != cue)
                fail(what + ": expected the cue " + cuetitle[cue] + ", heard " +
                     cuetitle[g.cues[n].cue] + " at " + ::seconds(g.cues[n].start / 44100.0) +
                     " of the recording");
            return;
        }
        std::string heardnothing = what + ": expected the cue " + cuetitle[cue] +
                                   ", heard no further cue in " + ::seconds(g.analysed / 44100.0) +
                                   " of recording";
        if (!alive) fail(heardnothing + "; " + ended(g));
        if (now() - start > seconds) fail(heardnothing + " after " + ::seconds(seconds));
        nap();
    }
}

static std::string cuelist(const std::vector<int> &cues) {
    std::string s;
    for (int c : cues) s += std::string(s.empty() ? "" : " ") + cuetitle[c];
    return s.empty() ? "(none)" : s;
}

void checkcues(game &g) {
    listen(g);
    for (int c = 0; c < 4; c++)
        if (g.on[c] >= 0) addcue(g, c, g.on[c], g.analysed);
    std::vector<int> got;
    for (const heard &h : g.cues) got.push_back(h.cue);
    if (got != g.expected)
        fail("cues heard: " + cuelist(got) + "; the clicks called for: " + cuelist(g.expected));
}

// ---- the show as the host plays it ----

std::string expecttext(const shot &s, const sdl_font *font, const std::string &text, int x, int y,
                       int x1, int x2, int y2, uint32_t background) {
    int w = x2 - x1 + 1, h = y2 - y + 1;
    SDL_Surface *want = SDL_CreateRGBSurface(0, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            ((uint32_t *)((char *)want->pixels + j * want->pitch))[i] = background;
    sdl_font_printf(want, font, x - x1, 0, white, textgrey, "%s", text.c_str());
    std::string bad;
    for (int j = 0; j < h && bad.empty(); j++)
        for (int i = 0; i < w && bad.empty(); i++)
            bad = expectpixel(s, x1 + i, y + j,
                              ((uint32_t *)((char *)want->pixels + j * want->pitch))[i]);
    SDL_FreeSurface(want);
    if (bad.empty()) return "";
    return "text \"" + text + "\": " + bad;
}

std::string expectframe(const shot &s, int cell, int state) {
    int x1 = cellx(cell) + 4, y1 = celly(cell) + 12;
    int x2 = x1 + 248, y2 = std::min(y1 + 184, s.h - 1);
    uint32_t c = framecolour[state];
    std::string what = "frame of cell " + std::to_string(cell) + ": ";
    for (int i : grid(x2 - x1 + 1, 8)) {
        std::string bad = expectpixel(s, x1 + i, y1, c);
        if (bad.empty() && y1 + 184 == y2) bad = expectpixel(s, x1 + i, y2, c);
        if (!bad.empty()) return what + bad;
    }
    for (int j : grid(y2 - y1 + 1, 8)) {
        std::string bad = expectpixel(s, x1, y1 + j, c);
        if (bad.empty()) bad = expectpixel(s, x2, y1 + j, c);
        if (!bad.empty()) return what + bad;
    }
    return "";
}

static const char *caption = "Velg tre deltakere:";

void waitselection(game &g, const show &m) {
    waitscreen(g, "selection screen", [&](const shot &s) {
        int w = sdl_font_width(m.font, "%s", caption);
        std::string bad =
            expecttext(s, m.font, caption, 0, 0, 0, w + 8, std::min(m.font->height, 16) - 1, 0);
        for (int j = 0; j < 16 && bad.empty(); j++) {
            int x = cellx(j) + 8, y = celly(j) + 16;
            std::string what = "competitor picture " + std::to_string(j);
            if (j < (int)m.pictures.size())
                bad = expectpicture(s, m.pictures[j], x, y, what.c_str());
            else if (!(bad = expectpixel(s, x + 120, y + 80, 0)).empty())
                bad = "cell " + std::to_string(j) + " without a picture: " + bad;
        }
        return bad;
    });
}

void mark(game &g, int cell, int state, bool last) {
    std::string what = "selection screen, click on picture " + std::to_string(cell);
    click(g, cellx(cell) + 128, celly(cell) + 100);
    if (!last) waitscreen(g, what, [&](const shot &s) { return expectframe(s, cell, state); });
    if (state) waitcue(g, state == 1 ? cueclick1 : cueclick2, what);
}

void playselection(game &g, const show &m) {
    waitselection(g, m);
    mark(g, 13, 1);
    mark(g, 13, 2);
    mark(g, 2, 1);
    mark(g, 2, 2);
    mark(g, 2, 0);
    mark(g, 0, 1);
    mark(g, 7, 1, true);
}

show loadshow(const std::string &dir, const std::vector<int> &chosen) {
    show m{};
    m.dir = dir;
    for (int i = 0; i < 16; i++) {
        std::string name = dir + "/COMPET" + std::string(1, (char)('A' + i)) + ".bmp";
        if (!exists(name)) break;
        m.pictures.push_back(loadbmp(name));
    }
    for (int i = 0; i < 3; i++)
        m.tile[i] = loadbmp(dir + "/TER" + std::to_string(i + 1) + "0000.bmp");
    m.font = sdl_font_load((dir + "/font.bmp").c_str());
    if (!m.font) fail("cannot load the font of " + dir);
    // A show is a plain record, copied freely; its font is freed when the
    // test process ends.
    static std::vector<sdl_font *> fonts;
    if (fonts.empty())
        atexit([] {
            for (sdl_font *f : fonts) sdl_font_free(f);
        });
    fonts.push_back(m.font);
    m.chosen = chosen;
    std::istringstream text(readfile(dir + "/emner.txt"));
    std::string line;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '%') {
            m.titles.push_back(line.substr(1));
            m.answers.emplace_back();
        } else if (!m.answers.empty() && (line[0] == '!' || line[0] == '?')) {
            m.answers.back().push_back(line);
        }
    }
    m.shown.assign(m.titles.size(), false);
    return m;
}

static std::string expectboard(const shot &s, show &m, const brett &l, deal &d) {
    std::string bad;
    // The title bar, blue from column 300 to 723 in rows 0 to 14.
    for (int x : {300, 723})
        for (int y : {0, 14})
            if (!(bad = expectpixel(s, x, y, 255)).empty()) return "title bar: " + bad;
    for (int p : {299, 724})
        if (!(bad = expectpixel(s, p, 0, 0)).empty()) return "beside the title bar: " + bad;
    if (!(bad = expectpixel(s, 512, 15, 0)).empty()) return "below the title bar: " + bad;
    int dealt = l.rett + l.feil;
    int fh = m.font->height;
    // The boxes, blue where their text does not reach.
    for (int i = 0; i < dealt; i++) {
        int c = l.celle[i], x = cellx(c), y = celly(c);
        for (int px : {x + 8, x + 128, x + 247})
            for (int py = y + 24; py <= y + 187; py += 9)
                if ((py < y + 104 || py >= y + 104 + fh) &&
                    !(bad = expectpixel(s, px, py, 255)).empty())
                    return "box of cell " + std::to_string(c) + ": " + bad;
        if (!(bad = expectpixel(s, x + 7, y + 100, 0)).empty() ||
            !(bad = expectpixel(s, x + 248, y + 100, 0)).empty() ||
            !(bad = expectpixel(s, x + 128, y + 23, 0)).empty())
            return "beside the box of cell " + std::to_string(c) + ": " + bad;
    }
    for (int j = 0; j < 3; j++) {
        if (l.plass[j] < 0) continue;
        int c = l.plass[j];
        std::string what =
            "participant " + std::to_string(m.chosen[j]) + " in cell " + std::to_string(c);
        bad = expectpicture(s, m.pictures[m.chosen[j]], cellx(c) + 8, celly(c) + 24, what.c_str());
        if (!bad.empty()) return bad;
    }
    if (l.emblem >= 0) {
        int c = l.emblem;
        bad = expectpicture(s, m.tile[2], cellx(c) + 8, celly(c) + 24, "emblem");
        if (!bad.empty()) return bad;
    }
    // The title names a topic not played before; the boxes hold its answers.
    d.topic = -1;
    std::string titlebad;
    for (size_t t = 0; t < m.titles.size() && d.topic < 0; t++) {
        if (m.shown[t]) continue;
        int w = sdl_font_width(m.font, "%s", m.titles[t].c_str());
        std::string b =
            expecttext(s, m.font, m.titles[t], 512 - w / 2, 0, 300, 723, std::min(fh, 15) - 1, 255);
        if (b.empty())
            d.topic = (int)t;
        else if (titlebad.empty())
            titlebad = b;
    }
    if (d.topic < 0) return "title bar shows no topic not yet played (" + titlebad + ")";
    int correct = 0, wrong = 0;
    std::vector<bool> used(m.answers[d.topic].size());
    for (int i = 0; i < dealt; i++) {
        int c = l.celle[i], x = cellx(c), y = celly(c);
        std::string first;
        d.line[c] = "";
        for (size_t a = 0; a < used.size() && d.line[c].empty(); a++) {
            std::string text = m.answers[d.topic][a].substr(1);
            int w = sdl_font_width(m.font, "%s", text.c_str());
            std::string b = expecttext(s, m.font, text, x + 124 - w / 2, y + 104, x + 8, x + 247,
                                       std::min(y + 104 + fh - 1, y + 187), 255);
            if (!b.empty()) {
                if (first.empty()) first = b;
                continue;
            }
            if (used[a]) return "cell " + std::to_string(c) + " repeats the answer " + text;
            used[a] = true;
            d.line[c] = m.answers[d.topic][a];
            (d.line[c][0] == '!' ? correct : wrong)++;
        }
        if (d.line[c].empty())
            return "box of cell " + std::to_string(c) + " shows no answer of \"" +
                   m.titles[d.topic] + "\" (" + first + ")";
    }
    if (correct != l.rett || wrong != l.feil)
        return "the boxes hold " + std::to_string(correct) + " correct and " +
               std::to_string(wrong) + " wrong answers";
    return "";
}

// The share of a grid over the picture at (x, y) that shows the picture.
static double shows(const shot &s, const image &picture, int x, int y) {
    int n = 0, hits = 0;
    for (int j = 3; j < picture.h; j += 11)
        for (int i = 3; i < picture.w; i += 11) {
            n++;
            hits += s.at(x + i, y + j) == picture.px[(size_t)j * picture.w + i];
        }
    return n ? (double)hits / n : 0;
}

// Whether the picture at (x, y) shows where it has not yet dissolved to
// black: every non-black grid point shows the picture, and enough of them do.
static bool fading(const shot &s, const image &picture, int x, int y) {
    int hits = 0;
    for (int j = 3; j < picture.h; j += 11)
        for (int i = 3; i < picture.w; i += 11) {
            uint32_t want = picture.px[(size_t)j * picture.w + i], saw = s.at(x + i, y + j);
            if (saw == 0 || want == 0) continue;
            if (saw != want) return false;
            hits++;
        }
    return hits >= 8;
}

deal waitboard(game &g, show &m, board b) {
    const brett &l = brettene[b];
    deal d{};
    // Long enough for the dissolves out of the last screen and into this one
    // on a slow runtime.
    waitscreen(
        g, l.navn + std::string(" board"), [&](const shot &s) { return expectboard(s, m, l, d); },
        60);
    m.shown[d.topic] = true;
    return d;
}

int playboard(game &g, show &m, board b) {
    const brett &l = brettene[b];
    deal d = waitboard(g, m, b);
    int clicks = 0, correct = 0;
    std::string where = std::string(l.navn) + " \"" + m.titles[d.topic] + "\"";
    // A click on the emblem uncovers nothing and sounds nothing.
    if (l.emblem >= 0) {
        click(g, cellx(l.emblem) + 128, celly(l.emblem) + 100);
        clicks++;
    }
    for (int i = 0; i < l.rett + l.feil && correct < l.rett; i++) {
        int c = l.celle[i], x = cellx(c), y = celly(c);
        bool right = d.line[c][0] == '!';
        click(g, x + 128, y + 100);
        clicks++;
        if (right) correct++;
        bool last = correct == l.rett;
        const image &want = m.tile[right ? 0 : 1], &other = m.tile[right ? 1 : 0];
        std::string what = where + ", cell " + std::to_string(c) + " (" + d.line[c] + ")";
        waitscreen(g, what, [&](const shot &s) {
            // A tile once shown stays, so the other tile settles the matter.
            if (shows(s, other, x + 8, y + 16) > 0.5)
                fail(what + ": " + (right ? "the wrong tile" : "the correct tile") + " showed");
            // The last tile is seen as the board dissolves away.
            if (last) return std::string(fading(s, want, x + 8, y + 16) ? "" : "no tile yet");
            return expectpicture(s, want, x + 8, y + 16, right ? "correct tile" : "wrong tile");
        });
        waitcue(g, right ? cueright : cuewrong, what);
        // A second click on an uncovered box does nothing.
        if (i == 0 && !last) {
            click(g, x + 128, y + 100);
            clicks++;
        }
    }
    return clicks;
}
