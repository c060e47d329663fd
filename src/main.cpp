// Process entry: SDL 1.2 leaves main alone on this platform, so hand the
// command line to the game and its result to the exit status.
#include "tervikal.h"

int main(int argc, char **argv) {
    return SDL_main(argc, argv);
}
