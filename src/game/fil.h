// fil.h: how the show opens the files it reads. It needs nothing but the C
// library, so that the material tools share it without the game's SDL.
#ifndef FIL_H
#define FIL_H

#include <cstdio>

FILE *openfile(const char *path, int *found);
// Returns path opened for reading, at its start, when it names a regular
// file; the caller closes it. Returns null when path does not open or names
// anything else (a FIFO, a device, a folder), which counts as a file that
// does not load: the look never waits and reads nothing. Every file the
// show and its tools read is opened here. When found is not null, *found is
// set to 1 when path opened at all, regular or not, else to 0.

FILE *newfile(const char *path);
// Returns a new, empty regular file at path, open for writing; the caller
// closes it. Whatever had the name before (a file, a link, a FIFO) is
// removed first and never written through, so a link's target keeps its
// bytes. Returns null, with errno set, when no file can be made there.

#endif
