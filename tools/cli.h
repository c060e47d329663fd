// cli.h: what the show's tools say to --version, so that every program of
// the package names one version, the one the build was configured with
// (TERVIKAL_VERSION, from the top CMakeLists.txt).
#ifndef TOOLS_CLI_H
#define TOOLS_CLI_H

#include <cstdio>

// Prints "NAME (Tervikal) VERSION" and the copyright and licence lines to
// stdout; the caller then exits 0.
static inline void printversion(const char *name) {
    printf("%s (Tervikal) %s\n"
           "Copyright (C) 2026 The Tervikal developers\n"
           "This is free software under the MIT licence; there is NO WARRANTY.\n",
           name, TERVIKAL_VERSION);
}

#endif
