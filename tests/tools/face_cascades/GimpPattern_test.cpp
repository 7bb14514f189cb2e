/*
 * Builds pattern files in memory, byte by byte, and parses them, so that each header field can be
 * damaged separately. Good files show how each pixel depth becomes grey, bad ones must throw an
 * error that names the file, and a small parsed tile is then repeated over a larger picture.
 */
#include "tools/face_cascades/training/GimpPattern.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace facecascades;

// Most significant byte first, the order of the header's numbers.
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A pattern file: header (with its name), then `pixels` as given.
std::vector<uint8_t> patternBytes(uint32_t width, uint32_t height, uint32_t depth, const std::vector<uint8_t>& pixels,
                                  uint32_t version = 1, const std::string& magic = "GPAT")
{
    const std::string name = "Test pattern";
    std::vector<uint8_t> b;
    // The header size counts five 32-bit numbers and the four magic bytes, 24 in all, then the
    // name with its closing zero: 24 + 12 + 1 = 37 here.
    put32(b, static_cast<uint32_t>(24 + name.size() + 1));
    put32(b, version);
    put32(b, width);
    put32(b, height);
    put32(b, depth);
    b.insert(b.end(), magic.begin(), magic.end());
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

TEST(GimpPattern, ReadsEveryDepthInGrey)
{
    struct Case {
        uint32_t depth;
        std::vector<uint8_t> pixels; // two pixels
        uint8_t first, second;
    };
    // Worked values: grey 100 at alpha 128 gives (100 x 128 + 255 x 127) / 255 = 177.2, so 177.
    // Pure red gives 0.299 x 255 = 76.2, and 30, 60, 90 gives 8.97 + 35.22 + 10.26 = 54.45, so 54.
    const Case cases[] = {
        {1, {0, 200}, 0, 200},
        // Grey and alpha: laid over white, so transparent is white and half is between.
        {2, {0, 255, 0, 0}, 0, 255},
        {2, {100, 128, 100, 255}, 177, 100},
        // RGB: OpenCV's weights of red, green and blue.
        {3, {255, 0, 0, 0, 255, 0}, 76, 150},
        {3, {0, 0, 255, 90, 90, 90}, 29, 90},
        // RGBA over white.
        {4, {255, 255, 255, 0, 0, 0, 0, 0}, 255, 255},
        {4, {0, 0, 0, 255, 30, 60, 90, 255}, 0, 54},
    };
    for (const Case& c : cases) {
        const GrayImage image = parseGimpPattern(patternBytes(2, 1, c.depth, c.pixels), "p");
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 1);
        EXPECT_EQ(image.at(0, 0), c.first) << "depth " << c.depth;
        EXPECT_EQ(image.at(1, 0), c.second) << "depth " << c.depth;
    }
}

TEST(GimpPattern, RejectsDamagedFiles)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<uint8_t> four(4, 7);
    std::vector<uint8_t> shortHeader = patternBytes(2, 2, 1, four);
    // Byte 3 is the lowest byte of the header size, so this turns 37 into 20, less than the 24
    // bytes of fixed fields.
    shortHeader[3] = 20;
    // Each case spoils one thing: the five-byte case carries all 2 x 2 x 5 = 20 bytes, so only its
    // depth is wrong, and the cut one has 11 of 12.
    const Case cases[] = {
        {"shorter than a header", {0, 0, 0, 30, 0, 0}},
        {"wrong magic", patternBytes(2, 2, 1, four, 1, "GIMP")},
        {"version 2", patternBytes(2, 2, 1, four, 2)},
        {"header size below its fields", shortHeader},
        {"zero width", patternBytes(0, 2, 1, four)},
        {"huge height", patternBytes(2, 100000, 1, four)},
        {"five bytes per pixel", patternBytes(2, 2, 5, std::vector<uint8_t>(20, 7))},
        {"pixels cut short", patternBytes(2, 2, 3, std::vector<uint8_t>(11, 7))},
    };
    for (const Case& c : cases) {
        try {
            parseGimpPattern(c.bytes, "bad.pat");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("bad.pat"), std::string::npos) << c.what;
        }
    }
    EXPECT_THROW(readGimpPattern("/nonexistent/pattern.pat"), std::runtime_error);
}

TEST(GimpPattern, TilingRepeatsTheTileFromTheCorner)
{
    const GrayImage tile = parseGimpPattern(patternBytes(3, 2, 1, {1, 2, 3, 4, 5, 6}), "p");
    // Neither 7 nor 5 is a multiple of the tile's 3 x 2, so the last column and row come from
    // tiles cut off at the edge.
    const GrayImage picture = tiled(tile, 7, 5);
    ASSERT_EQ(picture.width, 7);
    ASSERT_EQ(picture.height, 5);
    ASSERT_EQ(picture.pixels.size(), 35u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(picture.at(x, y), tile.at(x % 3, y % 2)) << x << ", " << y;
}

} // namespace
