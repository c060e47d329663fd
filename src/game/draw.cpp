// Board drawing: placeholder until the drawing lands.
#include "tervikal.h"

int returnerfirkant(int, int) { return 255; }
int returnx(int) { return 0; }
int returny(int) { return 0; }
void clearscr(SDL_Surface *) {}
void putsurface(SDL_Surface *, SDL_Surface *, int, int) {}
void hline(SDL_Surface *, int, int, int, uint32_t) {}
void vline(SDL_Surface *, int, int, int, uint32_t) {}
void rect(SDL_Surface *, int, int, int, int, uint32_t) {}
void box(SDL_Surface *, int, int, int, int, uint32_t) {}
SDL_Rect ramme(SDL_Surface *, int, uint32_t) { return SDL_Rect{0, 0, 0, 0}; }
void fadein(SDL_Surface *) {}
void fadeout(void) {}
void flashbox(SDL_Surface *, int) {}
void skrivtittel(SDL_Surface *) {}
void skrivboks(SDL_Surface *, int, int) {}
void printting(int) {}
