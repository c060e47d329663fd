// The start of both test programs, the unit tests and the window tests.
// Each test gets folders named after it and finds the process as the last
// one found it: whatever it changes of the working folder, the font padding
// or the environment is put back when it ends, passed or failed. A passing
// run removes its folders; a failing one keeps them and says where.
#include "kit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

extern char **environ;

namespace {

std::map<std::string, std::string> environment() {
    std::map<std::string, std::string> vars;
    for (char **e = environ; *e; e++) {
        std::string v = *e;
        size_t at = v.find('=');
        if (at != std::string::npos) vars[v.substr(0, at)] = v.substr(at + 1);
    }
    return vars;
}

bool deathchild() {
    return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

// What each test finds as it starts, put back as it ends.
struct restore : testing::EmptyTestEventListener {
    std::string home;                       // the working folder
    int padwidth = 1, padheight = 1;        // the font padding
    std::map<std::string, std::string> env; // the environment

    void OnTestStart(const testing::TestInfo &t) override {
        newfolders(std::string(t.test_suite_name()) + "." + t.name(), 0);
        char *here = getcwd(nullptr, 0);
        home = here ? here : "/";
        free(here);
        padwidth = padw;
        padheight = padh;
        env = environment();
    }

    void OnTestEnd(const testing::TestInfo &) override {
        if (chdir(home.c_str()) != 0) fprintf(stderr, "cannot go back to %s\n", home.c_str());
        changepadding(padwidth, padheight);
        for (const auto &v : environment())
            if (!env.count(v.first)) unsetenv(v.first.c_str());
        for (const auto &v : env) {
            const char *now = getenv(v.first.c_str());
            if (!now || v.second != now) setenv(v.first.c_str(), v.second.c_str(), 1);
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Death tests start the binary afresh rather than fork a process whose
    // SDL audio thread is running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    if (deathchild()) {
        // A death test's child runs one test, named by its filter, again
        // from its start, and hears no test events: it makes its parent's
        // folders for that test.
        newfolders(GTEST_FLAG_GET(filter), getppid());
        return RUN_ALL_TESTS();
    }
    testing::UnitTest::GetInstance()->listeners().Append(new restore);
    int status = RUN_ALL_TESTS();
    endfolders(status != 0);
    return status;
}
