#include "support.h"
#include <gtest/gtest.h>

TEST(startup, opens_dummy_display) {
    startsdl();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 1024);
    EXPECT_EQ(screen->format->BytesPerPixel, 4);
}
