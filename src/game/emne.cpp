// Topic file and dealing: placeholder until the loader lands.
#include "tervikal.h"

std::vector<char> emnefilen;
int emnesize;
int emner;
std::vector<int> emneptr;
std::vector<int> emnetaken;
int emneleft;
char curtopic[4096];
std::vector<int> rett;
int rettn;
std::vector<int> feil;
int feiln;
int stokk[16];

int fontcode(int byte) { return byte < 128 ? byte : -1; }
void loademnefil(void) {}
int getnextline(int *pos) { return *pos; }
int loademne(void) { return 0; }
void plukk(int, int) {}
void freeemne(void) {}
int pick(int *values, int *count) { return values[--*count]; }
