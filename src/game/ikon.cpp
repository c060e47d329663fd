// The window's icon, so that a host finds the show in the task bar: the
// menu entry's picture (tools/desktop/tervikal.svg) drawn at 32 x 32, a
// board of four answer boxes under the title bar, one found correct and one
// found wrong. Built into the program, so the game reads no extra file.
#include "tervikal.h"

// One letter a pixel, row by row from the top; '.' is transparent.
static const char *const ikonbilde[32] = {
    "................................", "...kkkkkkkkkkkkkkkkkkkkkkkkkk...",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..", ".kkkkkkkkbbbbbbbbbbbbbbkkkkkkkk.",
    ".kkkkkkkkbbbbbbbbbbbbbbkkkkkkkk.", ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.", ".kkkwwwwwwwwwwkkkksssssssssskkk.",
    ".kkwggggggggggwkksuuuuuuuuuuskk.", ".kkwgggggggwwgwkksuuuuuuuuuuskk.",
    ".kkwggggggwwwgwkksuuuuuuuuuuskk.", ".kkwgwwggwwwggwkksuuwwwwwwuuskk.",
    ".kkwgwwwwwwgggwkksuuuuuuuuuuskk.", ".kkwggwwwwggggwkksuuuuuuuuuuskk.",
    ".kkwgggwwgggggwkksuuuuuuuuuuskk.", ".kkwggggggggggwkksuuuuuuuuuuskk.",
    ".kkkwwwwwwwwwwkkkksssssssssskkk.", ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.", ".kkksssssssssskkkkwwwwwwwwwwkkk.",
    ".kksuuuuuuuuuuskkwrrrrrrrrrrwkk.", ".kksuuuuuuuuuuskkwrrwwrrwwrrwkk.",
    ".kksuuuuuuuuuuskkwrrwwwwwwrrwkk.", ".kksuuwwwwwwuuskkwrrrwwwwrrrwkk.",
    ".kksuuuuuuuuuuskkwrrrwwwwrrrwkk.", ".kksuuuuuuuuuuskkwrrwwwwwwrrwkk.",
    ".kksuuuuuuuuuuskkwrrwwrrwwrrwkk.", ".kksuuuuuuuuuuskkwrrrrrrrrrrwkk.",
    ".kkksssssssssskkkkwwwwwwwwwwkkk.", "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "...kkkkkkkkkkkkkkkkkkkkkkkkkk...", "................................",
};

struct ikonfarge {
    char tegn;    // the letter in ikonbilde
    uint32_t rgb; // 0xRRGGBB, the colour of the icon's picture
};

static const ikonfarge ikonfarger[] = {
    {'k', 0x101018}, // the board
    {'b', 0x0000FF}, // the title bar
    {'g', 0x1FA83A}, // the correct answer's tile
    {'r', 0xC81E1E}, // the wrong answer's tile
    {'u', 0x1C2EE8}, // an answer box still covered
    {'s', 0xCFCFCF}, // its edge
    {'w', 0xFFFFFF}, // the marks, the answers' lines and the tiles' edges
};

// Transparent pixels hold this colour, which the picture never uses, and
// the surface's colour key says so.
static const uint32_t gjennomsiktig = 0xFF00FF;

SDL_Surface *lagikon(void) {
    SDL_Surface *s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, ikonw, ikonw, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < ikonw; y++) {
        uint32_t *row = (uint32_t *)((uint8_t *)s->pixels + y * s->pitch);
        for (int x = 0; x < ikonw; x++) {
            row[x] = gjennomsiktig;
            for (const ikonfarge &f : ikonfarger)
                if (ikonbilde[y][x] == f.tegn) row[x] = f.rgb;
        }
    }
    SDL_UnlockSurface(s);
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, gjennomsiktig);
    return s;
}
