// fuzzkit.h: what the fuzz targets share: the file of this process's own
// that a target writes each input into, for a loader that reads a path,
// and the one way a target reports a broken promise.
#ifndef FUZZKIT_H
#define FUZZKIT_H

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

static char inputpath[4096]; // this process's own file for the input

static inline void removeinput() {
    unlink(inputpath);
}

// Makes inputpath a new file under TMPDIR (or /tmp) named after the target,
// removed when the process ends. Aborts when it cannot.
static inline void makeinputfile(const char *target) {
    const char *base = getenv("TMPDIR");
    snprintf(inputpath, sizeof inputpath, "%s/%s-XXXXXX", base ? base : "/tmp", target);
    int fd = mkstemp(inputpath);
    if (fd < 0) abort();
    close(fd);
    atexit(removeinput);
}

// Writes one input whole into inputpath. Aborts when it cannot.
static inline void putinput(const uint8_t *data, size_t size) {
    FILE *file = fopen(inputpath, "wb");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) abort();
}

// Reports a broken promise of the code under test as a crash: says what,
// after the target's name, and aborts.
[[noreturn]] static inline void fault(const char *what) {
    fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    abort();
}

#endif
