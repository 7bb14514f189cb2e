// PNG files made in the tests with libpng itself, independent of the codec under test:
// any colour type, bit depth and interlace, with optional PLTE, tRNS and pHYs chunks.
#pragma once

#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace ytest {

struct PngFixture {
    uint32_t width = 1;
    uint32_t height = 1;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_GRAY;
    bool interlaced = false;
    std::vector<uint8_t> rows;    // height rows of PNG row bytes, samples big-endian
    std::vector<uint8_t> palette; // RGB triples
    std::vector<uint8_t> transparency; // tRNS alpha of the palette entries
    int transparentGray = -1;          // tRNS key of a gray image, when 0 or more
    uint32_t pixelsPerMetreX = 0; // with Y: a pHYs chunk in metres when both are set
    uint32_t pixelsPerMetreY = 0;
};

namespace pngfixture {

inline void append(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline void ignore(png_structp, png_const_charp) {}

inline bool encode(const PngFixture& f, std::vector<uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignore);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(f.height);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, append, nullptr);
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colourType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (!f.palette.empty()) {
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(f.palette.data()),
                     static_cast<int>(f.palette.size() / 3));
    }
    if (!f.transparency.empty()) {
        png_set_tRNS(png, info, f.transparency.data(), static_cast<int>(f.transparency.size()), nullptr);
    }
    if (f.transparentGray >= 0) {
        png_color_16 key = {};
        key.gray = static_cast<png_uint_16>(f.transparentGray);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (f.pixelsPerMetreX != 0 && f.pixelsPerMetreY != 0) {
        png_set_pHYs(png, info, f.pixelsPerMetreX, f.pixelsPerMetreY, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    const size_t rowSize = f.rows.size() / f.height;
    for (uint32_t y = 0; y < f.height; ++y) rows[y] = const_cast<png_bytep>(f.rows.data() + y * rowSize);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace pngfixture

// The PNG file of the fixture; fails the test when libpng refuses it.
inline std::vector<uint8_t> encodePng(const PngFixture& fixture)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(pngfixture::encode(fixture, &bytes));
    return bytes;
}

// Bytes that count from seed, for row contents.
inline std::vector<uint8_t> countingBytes(size_t count, uint8_t seed = 0, uint8_t step = 1)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * step);
    return bytes;
}

} // namespace ytest
