// emnesjekk, the topic file checker, run as a quiz author runs it: in a
// folder with the topic file and a font whose glyphs are all 4 pixels wide,
// so that a text of n characters measures 5 n - 1 pixels.
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

static const char *checker = TERVIKAL_BUILD "/tools/emnesjekk/emnesjekk";

struct sjekk {
    int status; // exit status, -1 when the checker did not exit
    std::string out, err;
};

static sjekk runcheck(const std::string &dir, const std::vector<std::string> &args = {}) {
    program p;
    p.argv = {checker};
    p.argv.insert(p.argv.end(), args.begin(), args.end());
    p.dir = dir;
    p.out = dir + "/stdout.log";
    p.err = dir + "/stderr.log";
    start(p);
    finish(p);
    EXPECT_FALSE(p.timedout) << "emnesjekk was still running after a minute";
    return {p.status, readfile(p.out), readfile(p.err)};
}

struct message {
    int line, col;
    std::string kind, text;
};

static std::vector<message> messages(const std::string &out) {
    static const std::regex form("emner\\.txt:([0-9]+):([0-9]+): (error|warning|note): (.*)");
    std::vector<message> found;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        std::smatch m;
        if (std::regex_match(line, m, form))
            found.push_back({std::stoi(m[1]), std::stoi(m[2]), m[3], m[4]});
        start = end + 1;
    }
    return found;
}

static std::string summary(const std::string &out) {
    size_t at = out.rfind("emner.txt: ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// A folder with the test font and this topic file.
static std::string folder(const std::string &topics) {
    std::string dir = tempdir();
    writefont(dir + "/font.bmp", 8, glyph_widths(4));
    writefile(dir + "/emner.txt", topics);
    return dir;
}

// A topic the game can play, header on its first line, the extra lines
// right below it, then 11 correct and 6 wrong answers.
static std::string topic(const std::string &title, const std::string &extra = "") {
    std::string s = "%" + title + "\n" + extra;
    for (int i = 1; i <= 11; i++) s += "!r" + std::to_string(i) + "\n";
    for (int i = 1; i <= 6; i++) s += "?w" + std::to_string(i) + "\n";
    return s;
}

// Four more sound topics, so that a file holds one whole pass.
static std::string fill(void) {
    return topic("B") + topic("C") + topic("D") + topic("E");
}

static std::string chars(int n) {
    return std::string(n, 'W');
}

static std::string answers(const std::string &marker, int n) {
    std::string s;
    for (int i = 1; i <= n; i++)
        s += marker + (marker == "!" ? "c" : "f") + std::to_string(i) + "\n";
    return s;
}

struct want {
    int line, col;
    std::string kind, has;
};

struct sak {
    const char *name;
    std::string text;
    std::vector<want> wants;
};

TEST(emnesjekk, table_of_files_gives_each_message_at_its_place) {
    const std::string nul(1, '\0');
    const std::vector<sak> saker = {
        {"one whole pass of sound topics", topic("A") + fill(), {}},
        {"a topic with exactly the minimum",
         "%A\n" + answers("!", 11) + answers("?", 6) + fill(),
         {}},
        {"too few correct answers",
         "%A\n" + answers("!", 10) + answers("?", 6) + fill(),
         {{1, 1, "error", "10 correct and 6 wrong"}}},
        {"too few wrong answers",
         "%A\n" + answers("!", 11) + answers("?", 5) + fill(),
         {{1, 1, "error", "11 correct and 5 wrong"}}},
        {"a header on the last line, without a line end",
         topic("A") + fill() + "%Last",
         {{91, 1, "error", "0 correct and 0 wrong"}}},
        {"a letter the game lacks, in ISO-8859-1",
         topic("A", "!bl\xE4r\n") + fill(),
         {{2, 4, "error", "byte 228 (0xE4) is refused by the game; it is U+00E4 '\xC3\xA4'"}}},
        {"a Windows-1252 dash",
         topic("A", "!a \x96 b\n") + fill(),
         {{2, 4, "error", "byte 150 (0x96) is refused by the game; it is U+2013"}}},
        {"a UTF-8 letter that converts",
         topic("A", "!bl\xC3\xA5\n") + fill(),
         {{2, 4, "error",
           "U+00E5 '\xC3\xA5', which the game refuses; convert the file with "
           "iconv -f UTF-8 -t ISO-8859-1"}}},
        {"a UTF-8 character that does not convert",
         topic("A", "!a \xE2\x80\x93 b\n") + fill(),
         {{2, 4, "error", "bytes 226 128 147 (0xE2 0x80 0x93) are UTF-8 for U+2013"}}},
        {"a UTF-8 byte-order mark",
         "\xEF\xBB\xBF# material\n" + topic("A") + fill(),
         {{1, 1, "error", "byte-order mark"}}},
        {"a refused byte before a NUL, and none after it",
         topic("A", "!x\xE4\n!a" + nul + "b\xE4\n") + fill(),
         {{2, 3, "error", "byte 228"}, {3, 3, "warning", "1 byte of 128 or more"}}},
        {"CR LF, lone CR, LF CR LF and blank lines count as the editor counts",
         "%A\r\n\r\n!x\xE4\r\r!y\xE4\n\r\n!z\xE4\n" + answers("!", 11) + answers("?", 6) + fill(),
         {{3, 3, "error", "228"}, {5, 3, "error", "228"}, {7, 3, "error", "228"}}},
        {"a title that just fits the bar", topic(chars(85)) + fill(), {}},
        {"a title one character too wide",
         topic(chars(86)) + fill(),
         {{1, 2, "error", "title is 429 pixels wide; the title bar holds 424"}}},
        {"answers around the width of the box",
         topic("A", "!" + chars(49) + "\n!" + chars(47) + "\n!" + chars(46) + "\n") + fill(),
         {{2, 2, "error", "answer is 244 pixels wide; the answer box holds 240"},
          {3, 2, "warning", "234 pixels wide and runs 1 pixel past the answer box's left edge"}}},
        {"each side of the last backslash on its own",
         topic("A", "!" + chars(49) + "\\x\n!x\\" + chars(49) + "\n!" + chars(40) + "\\" +
                        chars(40) + "\n!" + chars(30) + "\\" + chars(30) + "\\x\n") +
             fill(),
         {{2, 2, "error", "upper line of the answer is 244"},
          {3, 4, "error", "lower line of the answer is 244"},
          {5, 2, "error", "upper line of the answer is 304"}}},
        {"a title over 4095 characters",
         topic(chars(4096)) + fill(),
         {{1, 2, "error", "title is 4096 characters long"}}},
        {"an answer of 4095 characters is long enough only to be too wide",
         topic("A", "!" + chars(4095) + "\n") + fill(),
         {{2, 2, "error", "answer is 20474 pixels wide"}}},
        {"an answer over 4095 characters",
         topic("A", "!" + chars(4096) + "\n") + fill(),
         {{2, 2, "error", "answer is 4096 characters long"}}},
        {"the same answer twice, and as the other kind",
         topic("A", "!Oslo\n!Oslo\n?Oslo\n") + fill(),
         {{3, 1, "warning", "same answer as on line 2"},
          {4, 1, "warning", "same answer as on line 2, there as a correct answer"}}},
        {"answer lines above the first topic",
         "# intro\n!stray\n?stray\n" + topic("A") + fill(),
         {{2, 1, "warning", "never used"}, {3, 1, "warning", "never used"}}},
        {"a marker after a blank is a comment; a lone % is a topic with no title",
         topic("A", " %not a topic\n") + "%\n" + answers("!", 11) + answers("?", 6) + fill(),
         {}},
        {"fewer topics than one pass",
         topic("A") + topic("B"),
         {{1, 1, "warning", "only 2 topics; one whole pass of the show plays 5 boards"}}},
        {"an empty file", "", {{1, 1, "warning", "no topics"}}},
    };
    for (const sak &s : saker) {
        SCOPED_TRACE(s.name);
        std::string dir = folder(s.text);
        sjekk r = runcheck(dir);
        std::vector<message> got = messages(r.out);
        EXPECT_EQ(got.size(), s.wants.size()) << r.out << r.err;
        if (got.size() != s.wants.size()) continue;
        bool errors = false;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].line, s.wants[i].line) << got[i].text;
            EXPECT_EQ(got[i].col, s.wants[i].col) << got[i].text;
            EXPECT_EQ(got[i].kind, s.wants[i].kind) << got[i].text;
            EXPECT_NE(got[i].text.find(s.wants[i].has), std::string::npos) << got[i].text;
            errors = errors || got[i].kind == "error";
        }
        EXPECT_EQ(r.status, errors ? 1 : 0) << r.out;
        EXPECT_NE(summary(r.out), "") << r.out;
    }
}

TEST(emnesjekk, a_file_with_several_faults_reports_all_of_them) {
    std::string text = "!stray\n" // 1
                       "%" +
                       chars(90) +
                       "\n" // 2
                       "!bl\xC3\xA5 "
                       "b\xC3\xA6r\n"     // 3
                       "!Oslo\n!Oslo\n" + // 4, 5
                       answers("!", 5) +
                       answers("?", 6) +                                   // 6 to 16
                       "%B\n" + answers("!", 11) + "?s\xF8t \x93ja\x94\n"; // 17, 18 to 29
    std::string dir = folder(text);
    sjekk r = runcheck(dir);
    EXPECT_EQ(r.status, 1);
    std::vector<message> got = messages(r.out);
    std::vector<want> wants = {
        {1, 1, "warning", "never used"},
        {2, 1, "error", "8 correct and 6 wrong"},
        {2, 2, "error", "449 pixels wide"},
        {3, 4, "error", "U+00E5"},
        {3, 8, "error", "U+00E6"},
        {5, 1, "warning", "same answer as on line 4"},
        {17, 1, "error", "11 correct and 1 wrong"},
        {29, 6, "error", "byte 147 (0x93)"},
        {29, 9, "error", "byte 148 (0x94)"},
        {1, 1, "warning", "only 2 topics"},
    };
    ASSERT_EQ(got.size(), wants.size()) << r.out;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].line, wants[i].line) << got[i].text;
        EXPECT_EQ(got[i].col, wants[i].col) << got[i].text;
        EXPECT_EQ(got[i].kind, wants[i].kind) << got[i].text;
        EXPECT_NE(got[i].text.find(wants[i].has), std::string::npos) << got[i].text;
    }
    // The conversion hint and the list of letters come once per file.
    EXPECT_NE(got[3].text.find("iconv -f UTF-8 -t ISO-8859-1"), std::string::npos);
    EXPECT_EQ(got[4].text.find("iconv"), std::string::npos);
    EXPECT_NE(got[7].text.find("the game shows only ASCII and"), std::string::npos);
    EXPECT_EQ(got[8].text.find("the game shows only"), std::string::npos);
    EXPECT_EQ(summary(r.out),
              "emner.txt: 2 topics, 26 answers, 0 whole passes; 7 errors, 3 warnings");
}

TEST(emnesjekk, unreadable_input_and_wrong_arguments_exit_2_naming_the_problem_then_the_usage) {
    std::string dir = folder(topic("A") + fill());
    writebmp(dir + "/picture.bmp", 16, 16, 0xFFFFFF);
    const std::string usage = "usage: emnesjekk [--font FONT] [--preview DIR] [FILE]\n";
    // A FIFO without a writer and a device that never ends are refused at
    // once, before a byte is read; the time limit of runcheck catches a wait.
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    const std::string notregular = "not a regular file";
    const struct {
        std::vector<std::string> args;
        std::string names;     // what the line before the usage line must name
        std::string says = ""; // and what else it must say, if anything
    } calls[] = {
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "x"},
        {{"emner.txt", "second.txt"}, "second.txt"},
        {{"--font"}, "--font"},
        {{"--preview"}, "--preview"},
        {{"--version=1"}, "--version"},
        {{"missing.txt"}, "missing.txt"},
        {{"--font", "missing.bmp"}, "missing.bmp"},
        {{"--font", "picture.bmp"}, "picture.bmp"},
        {{dir}, dir, notregular},
        {{"pipe"}, "pipe", notregular},
        {{"/dev/zero"}, "/dev/zero", notregular},
        {{"--font", "pipe"}, "the font pipe", notregular},
        {{"--font", "/dev/zero"}, "the font /dev/zero", notregular},
        {{"--font", "."}, "the font .", notregular},
    };
    for (const auto &k : calls) {
        SCOPED_TRACE(k.args[0] + (k.args.size() > 1 ? " " + k.args[1] : ""));
        sjekk r = runcheck(dir, k.args);
        EXPECT_EQ(r.status, 2);
        size_t at = r.err.find(usage);
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(at + usage.size(), r.err.size()) << "the usage line comes last: " << r.err;
        std::string before = r.err.substr(0, at);
        EXPECT_EQ(before.rfind("emnesjekk: ", 0), 0u) << r.err;
        EXPECT_NE(before.find(k.names), std::string::npos) << r.err;
        EXPECT_NE(before.find(k.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 1) << "one message: " << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Options may follow the file, and -- ends them, as everywhere else.
    writefile(dir + "/-odd.txt", topic("A") + fill());
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"emner.txt", "--font", "font.bmp"},
          std::vector<std::string>{"--font=font.bmp", "--", "-odd.txt"}}) {
        sjekk r = runcheck(dir, args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_NE(r.out.find("5 topics, 85 answers"), std::string::npos) << r.out;
    }
    // The defaults are the show's own file names in the current folder.
    sjekk r = runcheck(dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(summary(r.out),
              "emner.txt: 5 topics, 85 answers, 1 whole pass; 0 errors, 0 warnings");
}

TEST(emnesjekk, the_shipped_topic_file_is_clean) {
    std::string dir = tempdir();
    sjekk r = runcheck(
        dir, {"--font", TERVIKAL_SOURCE "/data/font.bmp", TERVIKAL_SOURCE "/data/emner.txt"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find(": error: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(": warning: "), std::string::npos) << r.out;
}

// The picture's pixels as 0xRRGGBB, row by row.
static std::vector<uint32_t> picture(const std::string &path, int *w, int *h) {
    SDL_Surface *s = SDL_LoadBMP(path.c_str());
    if (!s) return {};
    *w = s->w;
    *h = s->h;
    std::vector<uint32_t> px;
    int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) {
            const Uint8 *p = (const Uint8 *)s->pixels + y * s->pitch + x * bpp;
            Uint32 v = 0;
            for (int k = 0; k < bpp; k++) v |= (Uint32)p[k] << (8 * k);
            Uint8 r, g, b;
            SDL_GetRGB(v, s->format, &r, &g, &b);
            px.push_back((uint32_t)r << 16 | g << 8 | b);
        }
    SDL_FreeSurface(s);
    return px;
}

TEST(emnesjekk, preview_draws_each_topics_round_one_board) {
    std::string dir = folder(topic("A") + topic(std::string(10, 'A')));
    sjekk r = runcheck(dir, {"--preview", "out/boards"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(summary(r.out).find("2 previews in out/boards"), std::string::npos) << r.out;
    ASSERT_EQ(listing(dir + "/out/boards"),
              (std::set<std::string>{"emne-001.bmp", "emne-002.bmp"}));
    for (int t = 0; t < 2; t++) {
        SCOPED_TRACE(t);
        int w = 0, h = 0;
        std::vector<uint32_t> px =
            picture(dir + "/out/boards/emne-00" + std::to_string(t + 1) + ".bmp", &w, &h);
        ASSERT_EQ(w, 1024);
        ASSERT_EQ(h, 768);
        auto at = [&](int x, int y) { return px[(size_t)y * 1024 + x]; };
        // The bar: blue below the 8 rows of text and left of it, black around it.
        for (int x = 300; x <= 723; x++) {
            for (int y = 8; y <= 14; y++) ASSERT_EQ(at(x, y), 255u) << x << "," << y;
            ASSERT_EQ(at(x, 15), 0u) << x;
        }
        for (int y = 0; y <= 14; y++) {
            for (int x = 300; x < 488; x++) ASSERT_EQ(at(x, y), 255u) << x << "," << y;
            ASSERT_EQ(at(299, y), 0u);
            ASSERT_EQ(at(724, y), 0u);
        }
        // The title is centred on column 512: "A" is 4 pixels wide, ten of them 49.
        EXPECT_EQ(at(509, 0), t == 0 ? 255u : 0xFFFFFFu);
        EXPECT_EQ(at(510, 0), 0xFFFFFFu);
        EXPECT_EQ(at(513, 0), 0xFFFFFFu);
        EXPECT_EQ(at(490, 0), t == 0 ? 255u : 0xFFFFFFu);
        EXPECT_EQ(at(536, 0), t == 0 ? 255u : 0xFFFFFFu);
        for (int c = 0; c < 16; c++) {
            SCOPED_TRACE(c);
            int x0 = cellx(c), y0 = celly(c);
            for (int x = x0 + 8; x <= x0 + 247; x++) {
                ASSERT_EQ(at(x, y0 + 24), 255u) << x;
                ASSERT_EQ(at(x, y0 + 187), 255u) << x;
                ASSERT_EQ(at(x, y0 + 23), 0u) << x;
                ASSERT_EQ(at(x, y0 + 188), 0u) << x;
            }
            for (int y = y0 + 24; y <= y0 + 187; y++) {
                ASSERT_EQ(at(x0 + 8, y), 255u) << y;
                ASSERT_EQ(at(x0 + 247, y), 255u) << y;
                ASSERT_EQ(at(x0 + 7, y), 0u) << y;
                ASSERT_EQ(at(x0 + 248, y), 0u) << y;
            }
            // Every answer is a short line of text on row Y + 104 around
            // column X + 124, and nothing above it.
            int white = 0;
            for (int x = x0 + 110; x <= x0 + 138; x++) {
                white += at(x, y0 + 104) == 0xFFFFFFu;
                EXPECT_EQ(at(x, y0 + 103), 255u) << x;
            }
            EXPECT_GE(white, 8);
        }
    }
}

TEST(emnesjekk, preview_skips_topics_the_game_cannot_deal_and_never_stops_on_one) {
    std::string dir = folder(topic("A") + "%Short\n" + answers("!", 10) + answers("?", 5) +
                             topic("C", "!" + chars(4096) + "\n") + topic("D"));
    sjekk r = runcheck(dir, {"--preview", "boards"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(listing(dir + "/boards"), (std::set<std::string>{"emne-001.bmp", "emne-004.bmp"}));
    std::vector<message> notes;
    for (const message &m : messages(r.out))
        if (m.kind == "note") notes.push_back(m);
    ASSERT_EQ(notes.size(), 2u) << r.out;
    EXPECT_EQ(notes[0].line, 19);
    EXPECT_NE(notes[0].text.find("no preview"), std::string::npos);
    EXPECT_EQ(notes[1].line, 35);
    EXPECT_NE(notes[1].text.find("no preview"), std::string::npos);
    // The game's own stop for an over-long answer would have left error.txt.
    EXPECT_FALSE(fileexists((dir + "/error.txt").c_str()));
    EXPECT_NE(summary(r.out).find("2 previews in boards"), std::string::npos) << r.out;
}
