// A test program for the test runner itself, run by test_kit.cpp and never
// by CTest: its tests change what the runner must put back, one of them
// failing on purpose, and report the folders they made on standard output.
#include "kit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

TEST(probe, changes_the_process_and_fails) {
    printf("folder %s\n", tempdir().c_str());
    ASSERT_EQ(chdir("/"), 0);
    setenv("TERVIKAL_PROBE_SET", "by the probe", 1);
    unsetenv("TERVIKAL_PROBE_KEPT");
    changepadding(4, 5);
    ADD_FAILURE() << "failing on purpose: what the test changed must come back all the same";
}

TEST(probe, finds_the_process_as_it_started) {
    printf("folder %s\n", tempdir().c_str());
    char *here = getcwd(nullptr, 0);
    const char *home = getenv("TERVIKAL_PROBE_HOME");
    EXPECT_STREQ(here, home ? home : "(no TERVIKAL_PROBE_HOME)");
    free(here);
    EXPECT_EQ(getenv("TERVIKAL_PROBE_SET"), nullptr);
    EXPECT_STREQ(getenv("TERVIKAL_PROBE_KEPT"), "by the caller");
    EXPECT_EQ(padw, 1);
    EXPECT_EQ(padh, 1);
}
