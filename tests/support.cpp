#include "support.h"

#include "filehead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::vector<update> updates;
std::vector<Uint32> delays;
std::vector<Mix_Chunk *> played;
bool realdelay;
void (*onupdate)(void);

extern "C" {
void __real_SDL_UpdateRect(SDL_Surface *s, Sint32 x, Sint32 y, Uint32 w, Uint32 h);
void __real_SDL_Delay(Uint32 ms);
int __real_Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int ticks);

void __wrap_SDL_UpdateRect(SDL_Surface *s, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    updates.push_back({s, (int)x, (int)y, (int)w, (int)h});
    __real_SDL_UpdateRect(s, x, y, w, h);
    if (onupdate) onupdate();
}
void __wrap_SDL_Delay(Uint32 ms) {
    delays.push_back(ms);
    if (realdelay) __real_SDL_Delay(ms);
}
int __wrap_Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int ticks) {
    played.push_back(chunk);
    return __real_Mix_PlayChannelTimed(channel, chunk, loops, ticks);
}
}

void resetlog() {
    updates.clear();
    delays.clear();
    played.clear();
}

void startsdl() {
    if (screen) return;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    initsdl(1);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024), 0) << Mix_GetError();
}

// Death tests run in "threadsafe" style: the child process runs the test
// body again from its start. So that parent and child use the same folders,
// a folder is named after the parent's pid, the test and a count.
std::string tempdir() {
    // The count starts again with each test: the child runs one test only.
    static int made;
    static std::string counting;
    const char *base = getenv("TMPDIR");
    bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
    std::string test = t ? std::string(t->test_suite_name()) + "." + t->name() : "none";
    if (test != counting) {
        counting = test;
        made = 0;
    }
    std::string name = std::string(base ? base : "/tmp") + "/tervikal-test-" +
                       std::to_string(child ? getppid() : getpid()) + "-" + test + "-" +
                       std::to_string(made++);
    if (mkdir(name.c_str(), 0700) != 0 && errno != EEXIST) abort();
    return name;
}

void writefile(const std::string &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

std::string readfile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<uint8_t> glyph_widths(int width) {
    return std::vector<uint8_t>(224, (uint8_t)width);
}

void writefont(const std::string &path, int height, const std::vector<uint8_t> &widths) {
    // Lay the glyphs out in bands no wider than 1000 columns.
    const int maxw = 1000;
    std::vector<std::vector<int>> bands(1);
    int used = 1;
    for (size_t n = 0; n < widths.size(); n++) {
        if (used + widths[n] + 1 > maxw) {
            bands.emplace_back();
            used = 1;
        }
        bands.back().push_back((int)n);
        used += widths[n] + 1;
    }
    int h = (int)bands.size() * (height + 1) + 1;
    SDL_Surface *s = SDL_CreateRGBSurface(0, maxw, h, 8, 0, 0, 0, 0);
    SDL_Color pal[3] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {128, 128, 128, 0}};
    SDL_SetColors(s, pal, 0, 3);
    // index 1 marks and is the main colour, index 0 is background, 2 secondary
    auto px = [&](int x, int y) -> Uint8 & { return ((Uint8 *)s->pixels)[y * s->pitch + x]; };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < maxw; x++) px(x, y) = 0;
    for (size_t b = 0; b < bands.size(); b++) {
        int top = (int)b * (height + 1);
        px(0, top) = 1;
        int col = 1;
        for (int n : bands[b]) {
            for (int k = 0; k < widths[n]; k++)
                for (int j = 0; j < height; j++) px(col + k, top + 1 + j) = j == height - 1 ? 2 : 1;
            col += widths[n];
            px(col, top) = 1;
            col++;
        }
    }
    // the row below the last band stops the height scan of a one-band sheet
    px(0, h - 1) = 2;
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

void writebmp(const std::string &path, int w, int h, uint32_t rgb) {
    SDL_Surface *s = SDL_CreateRGBSurface(0, w, h, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, rgb);
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

void writewav(const std::string &path, int frames) {
    std::string d;
    wavhead(d, (unsigned)frames);
    for (int i = 0; i < frames * 2; i++) put16(d, (unsigned)((i * 37) % 200));
    writefile(path, d);
}

void makeshow(const std::string &dir, int pictures) {
    writebmp(dir + "/TER10000.bmp", 248, 176, 0x00A000);
    writebmp(dir + "/TER20000.bmp", 248, 176, 0xC00000);
    writebmp(dir + "/TER30000.bmp", 240, 164, 0xE0C000);
    for (int i = 0; i < pictures; i++) {
        char name[32];
        snprintf(name, sizeof name, "/COMPET%c.bmp", 'A' + i);
        writebmp(dir + name, 240, 164, 0x101010u * (unsigned)(i + 1));
    }
    for (const char *cue : {"click1", "click2", "right", "wrong"})
        writewav(dir + "/" + cue + ".wav", 441);
    writefont(dir + "/font.bmp", 8, glyph_widths(4));
}

std::string topicfile(int topics, int correct, int wrong) {
    std::string s;
    for (int t = 0; t < topics; t++) {
        s += "%Topic " + std::to_string(t) + "\n";
        for (int i = 0; i < correct; i++)
            s += "!right " + std::to_string(t) + "." + std::to_string(i) + "\n";
        for (int i = 0; i < wrong; i++)
            s += "?wrong " + std::to_string(t) + "." + std::to_string(i) + "\n";
    }
    return s;
}

runresult runtervikal(const std::string &dir, const std::vector<std::string> &args, int seconds) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char *> argv;
        argv.push_back((char *)TERVIKAL_BIN);
        for (const std::string &a : args) argv.push_back((char *)a.c_str());
        argv.push_back(nullptr);
        execv(TERVIKAL_BIN, argv.data());
        _exit(127);
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {-1, true};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, false};
}

void deadline(int seconds) {
    signal(SIGALRM, SIG_DFL);
    alarm((unsigned)seconds);
}

void releaseshow() {
    for (Mix_Chunk *&c : lyd) {
        Mix_FreeChunk(c);
        c = nullptr;
    }
    for (SDL_Surface *&t : tile) {
        SDL_FreeSurface(t);
        t = nullptr;
    }
    for (int i = 0; i < competn; i++) {
        SDL_FreeSurface(compet[i]);
        compet[i] = nullptr;
    }
    competn = 0;
    if (font) sdl_font_free(font);
    font = nullptr;
}

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Death tests start the binary afresh rather than fork a process whose
    // SDL audio thread is running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

SDL_Event pressevent(int x, int y, int button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = (Uint8)button;
    e.button.state = SDL_PRESSED;
    e.button.x = (Uint16)x;
    e.button.y = (Uint16)y;
    return e;
}

SDL_Event cellevent(int c) {
    return pressevent(cellx(c) + 128, celly(c) + 100);
}

SDL_Event keyevent(Uint8 type, SDLKey k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

int queued() {
    SDL_Event e[128];
    SDL_PumpEvents();
    return SDL_PeepEvents(e, 128, SDL_PEEKEVENT, SDL_ALLEVENTS);
}

void flushevents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

void openshow(int pictures, const std::string &topics) {
    startsdl();
    std::string dir = tempdir();
    makeshow(dir, pictures);
    writefile(dir + "/emner.txt", topics);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    releaseshow();
    initaudio();
    initier();
    loademnefil();
    flushevents();
    memset(key, 0, sizeof key);
    resetlog();
}

bool correct(int i) {
    return emnefilen[stokk[i]] == '!';
}

void hostenv::keep(const char *name) {
    const char *v = getenv(name);
    saved.push_back({name, v != nullptr, v ? v : ""});
}

void hostenv::TearDown() {
    // Last kept first, so a variable kept twice ends as it was before the first.
    for (auto h = saved.rbegin(); h != saved.rend(); ++h) {
        if (h->set)
            setenv(h->name.c_str(), h->value.c_str(), 1);
        else
            unsetenv(h->name.c_str());
    }
    saved.clear();
}
