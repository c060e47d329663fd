// The screens: placeholder until the show lands.
#include "tervikal.h"

int valgt[16];

int velgdeltakere(void) { return 0; }
int runde1(void) { return 0; }
int mellomconv(int i) { return i; }
int backconv(int c) { return c; }
int mellomrunde(void) { return 0; }
int finale(void) { return 0; }
