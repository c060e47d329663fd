// emnesjekk: checks a topic file by the game's own loading rules and reports
// every problem at once, with a line and column an editor can jump to, so
// that a quiz author finds them before the show rather than one at a time
// in error.txt. Given a show folder, it checks every picture, cue and the
// font there first, with the game's loaders (mappe.cpp). With --preview it
// draws each topic's boards with the game's drawing and font code
// (preview.cpp).
//
// Lines and columns count from 1; LF, CR LF and a lone CR each end one line,
// and columns count bytes. The game converts letters only up to the first
// NUL byte in the file and refuses nothing after it, so the checker does the
// same: a NUL is a warning, and the bytes after it are not checked.
#include "emnesjekk.h"
#include "cli.h"
#include "tegn.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <getopt.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

std::string filnavn = emnenavn;        // the topic file as named on the command line
static std::vector<unsigned char> raw; // the file's bytes as read, before conversion
std::vector<int> linestart;
std::vector<melding> meldinger;
std::vector<emne> emnene;
static int answers;          // answer lines that belong to a topic
static int errors, warnings; // problems reported of each kind

static const char *usageline = "usage: emnesjekk [--font FONT] [--preview DIR] [FILE | FOLDER]\n"
                               "       emnesjekk --devices\n";

static void help(void) {
    fputs(usageline, stdout);
    fputs("Checks a topic file of the answer board by the game's own rules and names every\n"
          "problem at once, as FILE:LINE:COL: error|warning: message. Given a show folder,\n"
          "it first loads every picture, cue and the font there as the game does and names\n"
          "each that would stop it or fits its place badly, as FILE: error|warning: message,\n"
          "then checks the folder's emner.txt with the folder's font.bmp.\n"
          "\n"
          "  --font FONT     measure titles and answers in this font sheet (default font.bmp)\n"
          "  --preview DIR   also draw each topic's three boards into DIR as PNG files, with\n"
          "                  a page DIR/index.html that shows them all\n"
          "  --devices       instead, open this machine's display and sound device as the\n"
          "                  game does, and say for each which SDL driver it is on or why\n"
          "                  it does not open (exit status 1)\n" HELPLINES "\n"
          "FILE is emner.txt in the current folder when not given. Exit status: 0 when there\n"
          "are no errors, 1 when there are or a preview cannot be written, 2 when the file,\n"
          "the font or the folder cannot be read or the arguments are wrong.\n",
          stdout);
}

int lineof(int offset) {
    return (int)(std::upper_bound(linestart.begin(), linestart.end(), offset) - linestart.begin());
}

// A file of a few megabytes can hold the same problem a million times (a
// NUL byte in every place, say), and a message for each would cost the
// checker and whoever reads its report hundreds of bytes a time. So a
// problem is told once on a line, counting the places after it there, and
// on this many lines; from the next line on, one message stands for all the
// rest and says how many there are.
static const int listedmax = 1000;
struct repeat {
    int lines = 0;    // lines the text has been told on
    int last = -1;    // index of its last message in meldinger
    int lastline = 0; // the line of that message
};
static std::map<std::string, repeat> seen; // every text told, by its text

// Tells of the problem at offset, and of `again` more like it later on its
// line.
static void add(int offset, int kind, const std::string &text, int again = 0) {
    int line = lineof(offset);
    int col = offset - linestart[line - 1] + 1;
    repeat &r = seen[text];
    if (r.lines > listedmax) {
        meldinger[r.last].more += 1 + again;
    } else if (r.last >= 0 && r.lastline == line) {
        meldinger[r.last].again += 1 + again;
    } else {
        r.lines++;
        r.last = (int)meldinger.size();
        r.lastline = line;
        meldinger.push_back({line, col, kind, text, ""});
        meldinger.back().again = again;
    }
}

// Each message says what it stands for, once every problem is in.
static void countrepeats(void) {
    for (melding &m : meldinger) {
        if (m.again)
            m.text += format(" (and %s on this line)",
                             plural(m.again, "more place", "more places").c_str());
        if (m.more)
            m.text += format("; the same at %s from here on, not listed one by one",
                             plural(m.more, "more place", "more places").c_str());
    }
}

std::string format(const char *f, ...) {
    va_list args, again;
    va_start(args, f);
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, f, args);
    va_end(args);
    std::string text(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0) vsnprintf(&text[0], text.size() + 1, f, again);
    va_end(again);
    return text;
}

std::string plural(int n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "U+00E5 'å'"; characters that would not show on a terminal go by number only.
static std::string charname(int cp) {
    std::string s = format("U+%04X", cp);
    bool unseen = cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD || cp == 0xFEFF ||
                  (cp >= 0xD800 && cp <= 0xDFFF);
    if (!unseen) s += " '" + utf8(cp) + "'";
    return s;
}

// The letters beyond ASCII that the game shows, in their ISO-8859-1 order.
static std::string letters(void) {
    std::string s;
    for (int b = 128; b < 256; b++)
        if (fontcode(b) >= 0) s += (s.empty() ? "" : " ") + utf8(b);
    return s;
}

// The folder part of the topic file's name, for a command to run on it.
static std::string folderof(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, std::max<size_t>(slash, 1));
}

// The bytes the game refuses, up to limit, the first NUL or the end. A file
// saved as UTF-8 has its letters, typographic marks and byte-order mark
// named in one message with the command that converts them all; only a
// character that shows in no form is named where it stands. Lines in
// ISO 8859-1 between them are read as they are.
static void checkbytes(int limit) {
    bool listed = false;
    int utf8s = 0, firstutf8 = 0, firstcp = 0;
    for (int i = 0; i < limit; i++) {
        int cp = 0, n = raw[i] >= 128 ? utf8len(&raw[i], limit - i, &cp) : 0;
        bool refused = false;
        for (int k = 0; k < std::max(n, 1); k++) refused = refused || fontcode(raw[i + k]) < 0;
        if (!refused) continue;
        if (n && (cp == 0xFEFF || (cp < 256 && fontcode(cp) >= 0) || asciiform(cp))) {
            if (!utf8s++) firstutf8 = i, firstcp = cp;
            i += n - 1;
            continue;
        }
        if (n) {
            std::string bytes = std::to_string(raw[i]), hex = format("0x%02X", raw[i]);
            for (int k = 1; k < n; k++) {
                bytes += " " + std::to_string(raw[i + k]);
                hex += format(" 0x%02X", raw[i + k]);
            }
            std::string text = "bytes ";
            text += bytes;
            text += " (";
            text += hex;
            text += ") are UTF-8 for ";
            text += charname(cp);
            text += ", a character the game cannot show in any form; replace it";
            add(i, kerror, text);
            i += n - 1;
            continue;
        }
        int b = raw[i], cp1 = b < 160 ? cp1252[b - 128] : b;
        std::string text = format("byte %d (0x%02X) is refused by the game", b, b);
        if (cp1)
            text += "; it is " + charname(cp1) + (b < 160 ? " in Windows-1252" : " in ISO-8859-1");
        if (!listed) text += "; the game shows only ASCII and " + letters();
        listed = true;
        add(i, kerror, text);
    }
    if (!utf8s) return;
    std::string first = firstcp == 0xFEFF ? "a byte-order mark" : charname(firstcp);
    add(firstutf8, kerror,
        format("the file is saved as UTF-8, which the game refuses: %s in UTF-8, the first "
               "here (%s); mkshow --topics %s %s converts the file into the game's "
               "ISO 8859-1",
               plural(utf8s, "character", "characters").c_str(), first.c_str(), filnavn.c_str(),
               folderof(filnavn).c_str()));
}

// The content of the line at offset, after its marker, up to its line end.
int contentlength(int offset) {
    return endofline(offset + 1) - offset - 1;
}

// The file's bytes from..end in UTF-8, ISO 8859-1 read as such.
static std::string astext(int from, int end) {
    std::string s;
    for (int i = from; i < end; i++)
        s += raw[i] >= 128 && raw[i] < 160 ? utf8(0xFFFD) : utf8(raw[i] ? raw[i] : 0xFFFD);
    return s;
}

std::string linetext(int offset) {
    return astext(offset + 1, offset + 1 + contentlength(offset));
}

std::string notetext(int offset) {
    return astext(offset, offset + 1 + contentlength(offset));
}

// The part of n bytes from offset that the game draws: up to a NUL.
static std::string drawn(int offset, int n) {
    const char *s = &emnefilen[offset];
    return std::string(s, strnlen(s, n));
}

// The content of the line at offset as the game shows it on one line.
static std::string shown(int offset) {
    return drawn(offset + 1, contentlength(offset));
}

static int width(const std::string &text) {
    return sdl_font_width(font, "%s", text.c_str());
}

// An answer's line is drawn from textmid - w / 2, left of the box's middle,
// so it leaves the box on the left once its half is wider than the room
// between the box's left edge and textmid, before it is as wide as the box.
// The game fits nothing to its box or bar and plays on with a text too wide,
// so these are warnings.
static const int leftroom = textmid - boxleft;
static const int fitleft = 2 * leftroom + 1;
static const int offmiddle = boxleft + boxw / 2 - textmid;

static void checkwidth(int offset, const std::string &text, const char *what) {
    if (!font) return;
    int w = width(text);
    if (w > boxw) {
        add(offset, kwarning,
            format("%s is %d pixels wide; the answer box holds %d, so it runs past both of the "
                   "box's edges",
                   what, w, boxw));
    } else if (w > fitleft) {
        add(offset, kwarning,
            format("%s is %d pixels wide and runs %s past the answer box's left edge (it "
                   "is centred %d pixels left of the middle; %d fit)",
                   what, w, plural(w / 2 - leftroom, "pixel", "pixels").c_str(), offmiddle,
                   fitleft));
    }
}

// The characters of a shown text at offset that the font draws as nothing:
// the sheet gives them a width of 0, so the audience sees a gap, while the
// game plays on. The space is meant to be blank, bytes below 32 are never
// drawn, and a byte the game refuses is reported as such.
static void checkglyphs(int offset, const std::string &text) {
    if (!font) return;
    for (int i = 0; i < (int)text.size(); i++) {
        int code = (unsigned char)text[i], b = raw[offset + i];
        if (code <= ' ' || fontcode(b) < 0 || font->glyphw[code - ' '] > 0) continue;
        add(offset + i, kwarning,
            format("%s has width 0 in the font sheet, so the game draws nothing for it",
                   charname(b).c_str()));
    }
}

// The game stops at a title or an answer over textmax characters, with the
// message stop; such a text is reported, and its topic gets no preview.
static bool checklength(int offset, emne *t, const char *what, const char *stop) {
    int n = contentlength(offset);
    if (n <= textmax) return false;
    add(offset + 1, kerror,
        format("%s is %d characters long; the game stops with \"%s\" above %d", what, n, stop,
               textmax));
    t->toolong = true;
    return true;
}

static void checkanswer(int offset, emne *t, std::map<std::string, int> *seen) {
    if (checklength(offset, t, "answer", "answer too long")) return;
    // The game splits at the last backslash of the whole line, one behind a
    // NUL too, and each of the two lines shows its text up to a NUL.
    int n = contentlength(offset);
    size_t bs = std::string(&emnefilen[offset + 1], n).rfind('\\');
    std::string text;
    if (bs == std::string::npos) {
        text = drawn(offset + 1, n);
        checkglyphs(offset + 1, text);
        checkwidth(offset + 1, text, "answer");
    } else {
        int lower = offset + 2 + (int)bs;
        std::string up = drawn(offset + 1, (int)bs), down = drawn(lower, n - (int)bs - 1);
        checkglyphs(offset + 1, up);
        checkglyphs(lower, down);
        checkwidth(offset + 1, up, "upper line of the answer");
        checkwidth(lower, down, "lower line of the answer");
        text = up + "\\" + down;
    }
    auto first = seen->find(text);
    if (first == seen->end()) {
        (*seen)[text] = offset;
        return;
    }
    std::string where = format("same answer as on line %d", lineof(first->second));
    if (emnefilen[first->second] != emnefilen[offset])
        where += emnefilen[first->second] == '!' ? ", there as a correct answer"
                                                 : ", there as a wrong answer";
    add(offset, kwarning, where);
}

static void checktitle(int offset, emne *t) {
    if (checklength(offset, t, "title", "topic name too large")) return;
    checkglyphs(offset + 1, shown(offset));
    int w = font ? width(shown(offset)) : 0;
    if (w > barw)
        add(offset + 1, kwarning,
            format("title is %d pixels wide; the title bar holds %d, so it runs past the bar's "
                   "ends",
                   w, barw));
}

// Walks the lines as the game does and checks each topic.
static void checktopics(void) {
    std::vector<std::map<std::string, int>> seen;
    int pos = 0;
    while (pos < emnesize) {
        char marker = emnefilen[pos];
        if (marker == '%') {
            emnene.push_back({pos, {}, {}, false, {}});
            seen.emplace_back();
            checktitle(pos, &emnene.back());
        } else if ((marker == '!' || marker == '?') && emnene.empty()) {
            add(pos, kwarning, "answer line above the first topic is never used");
        } else if (marker == '!' || marker == '?') {
            emne *t = &emnene.back();
            (marker == '!' ? t->rettv : t->feilv).push_back(pos);
            answers++;
            checkanswer(pos, t, &seen.back());
        } else if (!emnene.empty()) {
            emnene.back().notes.push_back(pos);
        }
        getnextline(&pos);
    }
    for (const emne &t : emnene)
        if ((int)t.rettv.size() < leastright || (int)t.feilv.size() < leastwrong)
            add(t.header, kerror,
                format("topic has %d correct and %d wrong answers; every topic needs at least "
                       "%d correct and %d wrong",
                       (int)t.rettv.size(), (int)t.feilv.size(), leastright, leastwrong));
}

// The topic file's bytes into raw. A FIFO or a device is refused before a
// byte is read, as the game refuses it, with *found set; a file that does
// not open leaves errno saying why.
static bool readtopics(const char *path, int *found) {
    FILE *f = openfile(path, found);
    if (!f) return false;
    raw.clear();
    unsigned char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        raw.insert(raw.end(), chunk, chunk + n);
        if (raw.size() > 0x7FFFFFF0u) {
            fclose(f);
            errno = EFBIG;
            return false;
        }
    }
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// Holds the file in emnefilen in font codes as the game does; a refused byte
// keeps its value so that a preview still shows something in its place.
static int loadtext(void) {
    emnesize = (int)raw.size();
    emnefilen.assign(raw.begin(), raw.end());
    emnefilen.push_back(0);
    int nul = 0;
    while (nul < emnesize && raw[nul]) nul++;
    for (int i = 0; i < nul; i++)
        if (fontcode(raw[i]) >= 0) emnefilen[i] = (char)fontcode(raw[i]);
    linestart.assign(1, 0);
    for (int i = 0; i < emnesize; i++)
        if (breaksline(i)) linestart.push_back(i + 1);
    return nul;
}

// A NUL is told once on its line, with the count of those after it there,
// in one pass over the line.
static void checknul(int nul) {
    int later = 0;
    for (int i = nul; i < emnesize; i++) later += raw[i] >= 128;
    for (int i = nul; i < emnesize;) {
        if (raw[i]) {
            i++;
            continue;
        }
        int end = i + 1, more = 0;
        while (end < emnesize && !breaksline(end)) more += !raw[end++];
        std::string text = "NUL byte: the game shows nothing after it on this line";
        if (i == nul && later)
            text += format(" and converts no letters after it, so %s are shown unconverted",
                           plural(later, "byte of 128 or more", "bytes of 128 or more").c_str());
        add(i, kwarning, text, more);
        i = end;
    }
}

// A short file is a matter of the whole file, so it is reported after the
// lines.
static void checkcount(void) {
    if (emnene.size() < 5) {
        meldinger.push_back({1, 1, kwarning,
                             emnene.empty()
                                 ? "no topics; the show ends as soon as the participants are chosen"
                                 : "only " + plural((int)emnene.size(), "topic", "topics") +
                                       "; one whole pass of the show plays 5 boards",
                             ""});
        meldinger.back().whole = true;
    }
}

// The files of a folder first, in the order the game loads them, then the
// topic file's lines in order, then the count of topics.
static void report(const std::string &name, int files, const char *dir, int drawn) {
    countrepeats();
    std::stable_sort(meldinger.begin(), meldinger.end(), [](const melding &a, const melding &b) {
        if (a.file.empty() != b.file.empty()) return !a.file.empty();
        if (a.whole != b.whole) return b.whole;
        return a.line != b.line ? a.line < b.line : a.col < b.col;
    });
    static const char *kinds[] = {"error", "warning", "note"};
    for (const melding &m : meldinger) {
        if (m.file.empty())
            printf("%s:%d:%d: %s: %s\n", filnavn.c_str(), m.line, m.col, kinds[m.kind],
                   m.text.c_str());
        else
            printf("%s: %s: %s\n", m.file.c_str(), kinds[m.kind], m.text.c_str());
        errors += (m.kind == kerror) * (1 + m.again + m.more);
        warnings += (m.kind == kwarning) * (1 + m.again + m.more);
    }
    int n = (int)emnene.size();
    printf("%s: ", name.c_str());
    if (files >= 0) printf("%s, ", plural(files, "file", "files").c_str());
    printf("%s, %s, %s; %s, %s", plural(n, "topic", "topics").c_str(),
           plural(answers, "answer", "answers").c_str(),
           plural(n / 5, "whole pass", "whole passes").c_str(),
           plural(errors, "error", "errors").c_str(),
           plural(warnings, "warning", "warnings").c_str());
    if (dir) printf("; %s in %s", plural(drawn, "preview", "previews").c_str(), dir);
    printf("\n");
}

// The display and the sound device, opened as the game opens them and with
// the same SDL variables, so that the launcher can say which one a show
// would lack: "display: DRIVER" or "display: none (why)", then the same for
// sound. Returns the exit status, 1 when either does not open.
static int devices(void) {
    runtimehints();
    if (SDL_Init(0) < 0) {
        printf("display: none (SDL: %s)\nsound: none (SDL: %s)\n", SDL_GetError(), SDL_GetError());
        return 1;
    }
    atexit(SDL_Quit);
    char name[64];
    int status = 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
        printf("display: none (SDL: %s)\n", SDL_GetError());
        status = 1;
    } else if (blindvideo()) {
        printf("display: none (SDL fell back to its %s driver, which shows nothing on a "
               "screen)\n",
               SDL_VideoDriverName(name, sizeof name));
        status = 1;
    } else {
        printf("display: %s\n", SDL_VideoDriverName(name, sizeof name));
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0 || openaudio() < 0) {
        printf("sound: none (SDL: %s)\n", SDL_GetError());
        status = 1;
    } else {
        printf("sound: %s\n", SDL_AudioDriverName(name, sizeof name));
        Mix_CloseAudio();
    }
    return status;
}

static bool isfolder(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int main(int argc, char **argv) {
    const char *fontpath = nullptr, *dir = nullptr;
    bool device = false;
    enum { kversion = 256, kdevices };
    static const option options[] = {
        {"font", required_argument, nullptr, 'f'},   {"preview", required_argument, nullptr, 'p'},
        {"devices", no_argument, nullptr, kdevices}, {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kversion}, {nullptr, 0, nullptr, 0}};
    plainoutput();
    int c;
    while ((c = nextoption(argc, argv, "emnesjekk", usageline, options)) != -1) {
        switch (c) {
        case 'f':
            fontpath = optarg;
            break;
        case 'p':
            dir = optarg;
            break;
        case 'h':
            help();
            return 0;
        case kversion:
            printversion("emnesjekk");
            return 0;
        case kdevices:
            device = true;
            break;
        }
    }
    if (device) {
        if (fontpath || dir || optind < argc)
            usageerror("emnesjekk", usageline,
                       "--devices checks this machine, and takes no other option or file");
        return devices();
    }
    if (argc - optind > 1)
        usageerror("emnesjekk", usageline,
                   "one topic file or folder at a time; '%s' is one too many", argv[optind + 1]);
    const char *named = optind < argc ? argv[optind] : nullptr;
    // A folder is checked whole, with its own font.
    std::string folder;
    if (named && isfolder(named)) {
        if (fontpath)
            usageerror("emnesjekk", usageline,
                       "--font goes with a topic file; a show folder is checked with its own %s",
                       fontnavn);
        folder = named;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        filnavn = folder + "/" + emnenavn;
    } else if (named) {
        filnavn = named;
    }
    if (!folder.empty() || dir) {
        if (!opendummy()) {
            fprintf(stderr, "emnesjekk: cannot open SDL's dummy display and sound: %s\n",
                    SDL_GetError());
            return 2;
        }
    }
    int files = -1;
    bool topics = true;
    if (!folder.empty()) {
        DIR *d = opendir(folder.c_str());
        if (!d) {
            usageerror("emnesjekk", usageline, "cannot read the folder %s: %s", folder.c_str(),
                       strerror(errno));
        }
        closedir(d);
        files = checkfolder(folder, &topics);
        int found;
        if (topics && !readtopics(filnavn.c_str(), &found)) {
            meldinger.push_back(
                {0, 0, kerror, format("cannot be read: %s", strerror(errno)), filnavn});
            topics = false;
        }
    } else {
        int found;
        if (!readtopics(filnavn.c_str(), &found)) {
            usageerror("emnesjekk", usageline, "cannot read %s: %s", filnavn.c_str(),
                       found ? "not a regular file" : strerror(errno));
        }
        if (!fontpath) fontpath = fontnavn;
        font = readfont(fontpath);
        if (!font) {
            // The same look as the load's, for the reason to give.
            FILE *sheet = openfile(fontpath, &found);
            int why = errno;
            if (sheet) fclose(sheet);
            usageerror("emnesjekk", usageline, "cannot read the font %s: %s", fontpath,
                       sheet   ? SDL_GetError()
                       : found ? "not a regular file"
                               : strerror(why));
        }
    }
    if (topics) {
        int nul = loadtext();
        checkbytes(nul);
        checknul(nul);
        checktopics();
        checkcount();
    }
    int drawn = 0;
    if (dir) {
        if (folder.empty()) loadslots(folderof(filnavn));
        if ((drawn = preview(dir)) < 0) return 1;
    }
    report(folder.empty() ? filnavn : folder, files, dir, drawn);
    return errors ? 1 : 0;
}
