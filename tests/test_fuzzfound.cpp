// Inputs with which the fuzz targets (tests/fuzz) found faults, kept as cases.
#include "support.h"

#include <gtest/gtest.h>

// A BMP's bit count is a 16-bit field. SDL 1.2 keeps only its low byte as the
// surface's bits per pixel but rounds the whole of it up to bytes per pixel,
// so 2049 (0x801) gives a surface of one byte per pixel whose rows are packed
// at one bit per pixel, an eighth of the sheet's width, and 2052 at four bits.
// The loader took every row to hold the sheet's width in bytes, and read and
// rewrote far past the end of the pixels.
TEST(fuzzfound, font_sheet_whose_bit_count_sdl_misreads_is_refused) {
    startsdl();
    std::string dir = tempdir();
    for (int bits : {2049, 2052}) {
        SCOPED_TRACE(bits);
        std::string path = dir + "/font" + std::to_string(bits) + ".bmp";
        writefont(path, 8, glyph_widths(4));
        std::string bmp = readfile(path);
        ASSERT_EQ(bmp[28], 8) << "not the bit count of an 8-bit BMP";
        bmp[28] = (char)(bits & 255);
        bmp[29] = (char)(bits >> 8);
        writefile(path, bmp);
        EXPECT_EQ(sdl_font_load(path.c_str()), nullptr);
    }
}
