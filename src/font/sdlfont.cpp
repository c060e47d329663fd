// Bitmap font: placeholder until the font lands.
#include "sdlfont.h"

int padw = 1;
int padh = 1;

sdl_font *sdl_font_load(const char *) { return nullptr; }
void sdl_font_free(sdl_font *) {}
void sdl_font_printf(SDL_Surface *, const sdl_font *, int, int, uint32_t, uint32_t, const char *, ...) {}
int sdl_font_width(const sdl_font *, const char *, ...) { return 0; }
void changepadding(int w, int h) {
    padw = w;
    padh = h;
}
