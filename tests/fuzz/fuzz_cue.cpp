// libFuzzer target: the input is a cue file. The header check must leave
// the file at its start and say why whenever it refuses; a cue it passes
// goes on to SDL_mixer, which must then load it or refuse it without
// crashing, as the game loads its cues into a mixer opened as the game
// opens it.
#include "fuzzkit.h"
#include "lydsjekk.h"
#include "tervikal.h"

#include <cstdio>
#include <cstdlib>

static int rate, channels;
static Uint16 format;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) < 0 || openaudio() < 0) abort();
    if (!Mix_QuerySpec(&rate, &format, &channels)) abort();
    makeinputfile("fuzz_cue");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    putinput(data, size);
    FILE *file = fopen(inputpath, "rb");
    if (!file) abort();
    const char *why = lydsjekk(file, rate, format, channels);
    if (ftell(file) != 0) fault("the file is not left at its start");
    fclose(file);
    if (why && !*why) fault("a refusal that says nothing");
    if (why) return 0;
    Mix_FreeChunk(readcue(inputpath));
    return 0;
}
