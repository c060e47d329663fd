// cli.h: the command-line conventions the show's tools share: --help on
// stdout with exit status 0, --version naming the package's one version (the
// one the build was configured with, TERVIKAL_VERSION from the top
// CMakeLists.txt), and a wrong argument named before the usage line on
// stderr with exit status 2.
#ifndef TOOLS_CLI_H
#define TOOLS_CLI_H

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

// The lines of --help for the two options every tool has, in the column
// layout of the tools' other options; a tool's help text puts them among
// its own.
#define HELPLINES                                                                                  \
    "  -h, --help      show this help and exit\n"                                                  \
    "      --version   show the version and exit\n"

// Prints "NAME (Tervikal) VERSION" and the copyright and licence lines to
// stdout; the caller then exits 0.
static inline void printversion(const char *name) {
    printf("%s (Tervikal) %s\n"
           "Copyright (C) 2026 The Tervikal developers\n"
           "This is free software under the MIT licence; there is NO WARRANTY.\n",
           name, TERVIKAL_VERSION);
}

// Prints "NAME: problem" and then the usage line to stderr, and exits 2.
[[noreturn]] static inline void usageerror(const char *name, const char *usage, const char *format,
                                           ...) __attribute__((format(printf, 3, 4)));
static inline void usageerror(const char *name, const char *usage, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    fprintf(stderr, "%s: ", name);
    vfprintf(stderr, format, ap);
    fprintf(stderr, "\n%s", usage);
    va_end(ap);
    exit(2);
}

// On Windows, has stdout and stderr write their bytes as they are, each
// line ending in LF as on Linux rather than in the C library's CR LF, so a
// tool's report and messages read alike on both in a console, a pipe or a
// file. Does nothing elsewhere; each tool calls it before it writes.
static inline void plainoutput(void) {
#ifdef _WIN32
    for (FILE *f : {stdout, stderr})
        if (_fileno(f) >= 0) _setmode(_fileno(f), _O_BINARY);
#endif
}

// Names the wrong option getopt_long returned c ('?' or ':') for, in the
// words of GNU getopt_long (glibc), which every system's getopt_long then
// says alike, and exits through usageerror. The C libraries agree on what
// they leave behind, if not on their words: optopt is 0 for an unknown or
// ambiguous long option, the option's val for a long option whose value is
// missing or not allowed (c is then ':' or '?' as the library pleases), and
// the letter for a short one; argv[optind - 1] is the long option as given.
[[noreturn]] static inline void wrongoption(const char *name, const char *usage,
                                            const option *options, int c, char **argv) {
    const char *given = argv[optind - 1];
    if (strncmp(given, "--", 2) == 0) {
        const char *word = given + 2;
        size_t len = strcspn(word, "=");
        const option *found = nullptr;
        std::string all; // every option the abbreviation could be
        int matches = 0;
        for (const option *o = options; o->name; o++) {
            if (strncmp(o->name, word, len) != 0) continue;
            if (strlen(o->name) == len) {
                found = o;
                matches = 1;
                break;
            }
            if (!found) found = o;
            matches++;
            all += std::string(" '--") + o->name + "'";
        }
        if (optopt == 0 && matches > 1)
            usageerror(name, usage, "option '%s' is ambiguous; possibilities:%s", given,
                       all.c_str());
        if (optopt == 0) usageerror(name, usage, "unrecognized option '%s'", given);
        // Otherwise, argv[optind - 1] may be the option before a cluster
        // of short ones that holds the wrong letter.
        if (matches == 1 && found->val == optopt) {
            if (word[len] == '=' && found->has_arg == no_argument)
                usageerror(name, usage, "option '--%s' doesn't allow an argument", found->name);
            if (word[len] != '=' && found->has_arg == required_argument)
                usageerror(name, usage, "option '--%s' requires an argument", found->name);
        }
    }
    if (c == ':') usageerror(name, usage, "option requires an argument -- '%c'", optopt);
    usageerror(name, usage, "invalid option -- '%c'", optopt);
}

// The next option of argv, which getopt_long reads with the short option -h
// and the long options in options (each with a null flag and its own val):
// returns the option's val, or -1 after the last option, optind then
// indexing the first operand. A wrong option is named, then the usage line,
// on stderr, and the process ends with exit status 2.
static inline int nextoption(int argc, char **argv, const char *name, const char *usage,
                             const option *options) {
    // getopt_long's own messages differ between C libraries.
    opterr = 0;
    int c = getopt_long(argc, argv, ":h", options, nullptr);
    if (c == '?' || c == ':') wrongoption(name, usage, options, c, argv);
    return c;
}

// Reads the options of a tool whose only options are --help (-h) and
// --version: each prints to stdout and exits 0; any other option is named,
// then the usage line, and exits 2 (nextoption). usage is the usage line,
// about what --help adds below it, both ending in a newline. Returns the
// index in argv of the first operand.
static inline int standardoptions(int argc, char **argv, const char *name, const char *usage,
                                  const char *about) {
    static const option options[] = {{"help", no_argument, nullptr, 'h'},
                                     {"version", no_argument, nullptr, 'V'},
                                     {nullptr, 0, nullptr, 0}};
    int c;
    while ((c = nextoption(argc, argv, name, usage, options)) != -1) {
        if (c == 'h') {
            fputs(usage, stdout);
            fputs(about, stdout);
            exit(0);
        }
        if (c == 'V') {
            printversion(name);
            exit(0);
        }
    }
    return optind;
}

#endif
