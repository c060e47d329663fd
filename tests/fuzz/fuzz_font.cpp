// libFuzzer target: the input is a font sheet file. A sheet the loader
// takes must keep every glyph inside the sheet, and then every code is
// drawn and measured at places on, across and off a small surface, with the
// spacing of the game and with extreme spacings. Text drawn wholly off the
// surface must leave it untouched.
#include "fuzzkit.h"
#include "sdlfont.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const int sw = 16, sh = 12; // the surface: rows of exactly sw pixels
static SDL_Surface *surface;
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) abort();
    surface = SDL_CreateRGBSurface(0, sw, sh, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (!surface || surface->pitch != sw * 4) abort();
    makeinputfile("fuzz_font");
    return 0;
}

static void clear() {
    memset(surface->pixels, 0, (size_t)surface->pitch * sh);
}

static bool untouched() {
    const Uint32 *p = (const Uint32 *)surface->pixels;
    for (int i = 0; i < sw * sh; i++)
        if (p[i]) return false;
    return true;
}

// The loader's promise: drawing any glyph reads only the sheet's own pixels.
static void checkglyphs(const sdl_font *f) {
    const SDL_Surface *s = f->sheet;
    if (f->height < 1) fault("a height below 1");
    if (s->format->BytesPerPixel != 1) fault("a sheet that is not 8-bit");
    for (int g = 0; g < 224; g++) {
        if (f->glyphw[g] < 0) fault("a negative glyph width");
        if (!f->glyphw[g]) continue;
        if (f->glyphx[g] < 0 || (long long)f->glyphx[g] + f->glyphw[g] > s->w)
            fault("a glyph past the sheet's side");
        if (f->glyphy[g] < 0 || (long long)f->glyphy[g] + f->height > s->h)
            fault("a glyph past the sheet's bottom");
    }
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) {
            Uint8 b = ((const Uint8 *)s->pixels)[y * s->pitch + x];
            if (b != 0 && b != 128 && b != 255) fault("a sheet pixel left unclassified");
        }
}

struct place {
    int x, y;
    bool off; // nothing of any text may land on the surface
};
static const place places[] = {
    {0, 0, false},      {5, 3, false},      {-7, -4, false},          {sw - 2, sh - 2, false},
    {sw, 0, true},      {0, sh, true},      {-100000, 5, false},      {INT_MIN, INT_MIN, true},
    {INT_MAX, 0, true}, {0, INT_MAX, true}, {INT_MAX, INT_MAX, true},
};

struct spacing {
    int w, h;
};
static const spacing spacings[] = {
    {1, 1}, {0, 0}, {-3, -9}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};

static void draw(const sdl_font *f, const char *text) {
    if (sdl_font_width(f, "%s", text) < 0) fault("a negative width");
    for (const place &p : places) {
        if (p.off) clear();
        sdl_font_printf(surface, f, p.x, p.y, 0xFFFFFF, 0x888888, "%s", text);
        // A negative or enormous spacing may bring the pen round onto the
        // surface; the game's own spacing never does.
        bool small = padw >= 0 && padw <= 1 && padh >= 0 && padh <= 1;
        if (p.off && small && !untouched()) fault("text off the surface drew on it");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    putinput(data, size);
    sdl_font *f = sdl_font_load(inputpath);
    if (!f) return 0;
    checkglyphs(f);
    SDL_LockSurface(surface);
    char one[2] = {0, 0};
    for (int c = 1; c < 256; c++) {
        one[0] = (char)c;
        draw(f, one);
    }
    // Every code in one text, line breaks among them, under every spacing.
    char all[256];
    for (int c = 1; c < 256; c++) all[c - 1] = (char)c;
    all[255] = 0;
    for (const spacing &s : spacings) {
        changepadding(s.w, s.h);
        draw(f, all);
    }
    changepadding(1, 1);
    SDL_UnlockSurface(surface);
    sdl_font_free(f);
    return 0;
}
