// The screens of the show: the host's choice of participants, then the three
// kinds of board, which all run one board procedure.
#include "tervikal.h"

#include <cstring>

int valgt[16];

// The colour of a selection frame in each state: erased, white, grey.
static const uint32_t rammefarge[3] = {0, 0xFFFFFF, 0xCFCFCF};

int velgdeltakere(void) {
    memset(valgt, 0, sizeof valgt);
    int marked = 0;
    SDL_LockSurface(screen);
    clearscr(screen);
    SDL_UnlockSurface(screen);
    SDL_LockSurface(buffer);
    clearscr(buffer);
    SDL_UnlockSurface(buffer);
    for (int j = 0; j < competn; j++)
        putsurface(buffer, compet[j], 256 * (j & 3) + 8, 192 * (j >> 2) + 16);
    SDL_LockSurface(buffer);
    sdl_font_printf(buffer, font, 0, 0, 0xFFFFFF, 8947848, "Velg tre deltakere:");
    SDL_UnlockSurface(buffer);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    fadein(buffer);

    int x = 0, y = 0;
    while (marked < 3) {
        int e = klikk(&x, &y);
        if (e < 0) return 0;
        if (e >= competn) continue;
        valgt[e] = (valgt[e] + 1) % 3;
        if (valgt[e] == 1) marked++;
        if (valgt[e] == 0) marked--;
        SDL_LockSurface(screen);
        SDL_Rect area = ramme(screen, e, rammefarge[valgt[e]]);
        SDL_UnlockSurface(screen);
        SDL_UpdateRect(screen, area.x, area.y, area.w, area.h);
        if (valgt[e] == 1) playsound(lyd[0]);
        if (valgt[e] == 2) playsound(lyd[1]);
    }
    fadeout();
    return 1;
}

// What tells one kind of board from another.
struct brett {
    int rett;      // correct answers dealt; the board ends when all are found
    int feil;      // wrong answers dealt
    int celle[16]; // the cell that shows answer i
    int svar[16];  // the answer shown in cell c, or -1 for a cell without one
    int plass[3];  // cells of the participant slots, in slot order
    int emblem;    // cell of the emblem, or -1 for a board without pictures
};

// The picture of a slot sits at the corner of its cell's answer box.
static void putpicture(SDL_Surface *picture, int c) {
    putsurface(buffer, picture, 256 * (c & 3) + 8, 192 * (c >> 2) + 24);
}

static int spill(const brett &b) {
    SDL_LockSurface(buffer);
    clearscr(buffer);
    SDL_UnlockSurface(buffer);
    if (!loademne()) return 0;
    plukk(b.rett, b.feil);
    skrivtittel(buffer);

    int answers = b.rett + b.feil;
    char vist[16] = {0}; // answers uncovered so far
    SDL_LockSurface(buffer);
    for (int i = 0; i < answers; i++) {
        int c = b.celle[i];
        int bx = 256 * (c & 3), by = 192 * (c >> 2);
        box(buffer, bx + 8, by + 24, bx + 247, by + 187, 255);
        skrivboks(buffer, c, i);
    }
    SDL_UnlockSurface(buffer);
    if (b.emblem >= 0) {
        int j = 0;
        for (int k = 0; k < competn && j < 3; k++)
            if (valgt[k]) putpicture(compet[k], b.plass[j++]);
        putpicture(tile[2], b.emblem);
    }
    fadein(buffer);

    int x = 0, y = 0, found = 0;
    while (found < b.rett) {
        int c = klikk(&x, &y);
        if (c < 0) return 0;
        if (c > 15) continue;
        int i = b.svar[c];
        if (i < 0 || vist[i]) continue;
        flashbox(screen, c);
        int tx = 256 * (c & 3) + 8, ty = 192 * (c >> 2) + 16;
        if (emnefilen[stokk[i]] == '!') {
            putsurface(screen, tile[0], tx, ty);
            found++;
            playsound(lyd[2]);
        } else {
            putsurface(screen, tile[1], tx, ty);
            playsound(lyd[3]);
        }
        SDL_UpdateRect(screen, tx, ty, 248, 176);
        vist[i] = 1;
    }
    freeemne();
    fadeout();
    return 1;
}

int runde1(void) {
    brett b = {11, 5, {}, {}, {}, -1};
    for (int i = 0; i < 16; i++) b.celle[i] = b.svar[i] = i;
    return spill(b);
}

int mellomconv(int i) {
    if (i > 6) return i + 4;
    if (i > 4) return i + 2;
    return i;
}

int backconv(int c) {
    if (c > 10) return c - 4;
    if (c > 6) return c - 2;
    return c;
}

int mellomrunde(void) {
    brett b = {8, 4, {}, {}, {5, 6, 9}, 10};
    for (int c = 0; c < 16; c++) b.svar[c] = backconv(c);
    for (int c : {5, 6, 9, 10}) b.svar[c] = -1;
    for (int i = 0; i < 12; i++) b.celle[i] = mellomconv(i);
    return spill(b);
}

int finale(void) {
    brett b = {6, 6, {}, {}, {0, 1, 2}, 3};
    for (int c = 0; c < 16; c++) b.svar[c] = c < 4 ? -1 : c - 4;
    for (int i = 0; i < 12; i++) b.celle[i] = i + 4;
    return spill(b);
}
