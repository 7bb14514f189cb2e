/*
 * Feeds scanToFirstFrame streams put together from marker segments and checks the marker it
 * reports, the bytes it keeps and where it leaves the stream. The helpers build these streams from
 * a start-of-image marker, segments and a frame header, with stray bytes between them where a case
 * needs it. Finding no frame is a success with marker 0, while a failing read is an error.
 */
#include "images/formats/jpeg/YJpegMarkerScan.h"
#include "images/formats/jpeg/jpeg_fixtures.h"
#include "support/error_assertions.h"

using namespace ytest;
using namespace ytest::jpeg;
using y::images::jpeg::MarkerScan;
using y::images::jpeg::scanToFirstFrame;

namespace {

std::vector<YByte> concat(std::initializer_list<std::vector<YByte>> parts)
{
    std::vector<YByte> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<YByte> soi = {0xFF, 0xD8};
// A segment of the marker with payload bytes; a frame header of a 1×1 gray image.
std::vector<YByte> segment(YByte code, size_t payload)
{
    // Payload bytes that look like fill bytes. Sized once and then filled in: growing a
    // vector made from a brace list trips a false -Warray-bounds in GCC 12 at -O3.
    std::vector<YByte> bytes(4 + payload, 0xFF);
    bytes[1] = code;
    // The big-endian length counts its own two bytes but not the marker: 5000 payload bytes give
    // 5002, stored as 0x13 0x8A.
    bytes[2] = static_cast<YByte>((payload + 2) >> 8);
    bytes[3] = static_cast<YByte>(payload + 2);
    return bytes;
}
std::vector<YByte> frame(YByte code)
{
    return {0xFF, code, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00};
}

TEST(JpegMarkerScan, FindsTheFirstFrameHeaderAndKeepsWhatItRead)
{
    struct Case {
        const char* name;
        std::vector<YByte> bytes;
        int frameMarker;
    } cases[] = {
        {"baseline from libjpeg", encodeWithLibjpeg({}), 0xC0},
        {"progressive from libjpeg", encodeWithLibjpeg({.progressive = true}), 0xC2},
        {"lossless after segments", concat({soi, segment(0xE0, 14), segment(0xFE, 5000), frame(0xC3)}), 0xC3},
        {"fill bytes and stray bytes", concat({soi, {0x12, 0xFF, 0xFF}, frame(0xC1)}), 0xC1},
        {"restart and zero codes skipped", concat({soi, {0xFF, 0xD3, 0xFF, 0x00}, frame(0xC3)}), 0xC3},
        {"tables are no frame", concat({soi, segment(0xC4, 3), segment(0xCC, 2), frame(0xCF)}), 0xCF},
        {"no start of image", concat({{0xFF, 0xD9}, frame(0xC3)}), 0},
        {"scan before any frame", concat({soi, segment(0xDA, 8), frame(0xC3)}), 0},
        {"segment length below 2", concat({soi, {0xFF, 0xE1, 0x00, 0x01}, frame(0xC3)}), 0},
        {"cut inside a segment", concat({soi, segment(0xE0, 14)}), 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        Stream stream = memoryStreamOver(c.bytes);
        MarkerScan scan;
        // Preset to a value no case expects, so a case expecting 0 passes only if the scan wrote
        // it.
        scan.frameMarker = 77;
        ASSERT_EQ(scanToFirstFrame(stream.get(), &scan), 0) << c.name;
        EXPECT_EQ(scan.frameMarker, c.frameMarker) << c.name;
        // Whole 4096-byte blocks up to the one that held the end of the scan.
        ASSERT_LE(scan.bytes.size(), c.bytes.size()) << c.name;
        // The size check before this must stay fatal: this form of std::equal reads as many bytes
        // of c.bytes as the scan holds.
        EXPECT_TRUE(std::equal(scan.bytes.begin(), scan.bytes.end(), c.bytes.begin())) << c.name;
        YInt64 position = -1;
        ASSERT_EQ(YStreamGetPosition(stream.get(), &position), 0);
        // The stream stands right behind the kept bytes, so replaying them and then reading on
        // neither skips nor repeats a byte.
        EXPECT_EQ(static_cast<size_t>(position), scan.bytes.size()) << c.name;
    }
}

TEST(JpegMarkerScan, ReadsBlockByBlockAsFarAsNeeded)
{
    PiecewiseStream piecewise;
    piecewise.source = concat({soi, segment(0xE1, 9000), frame(0xC3), std::vector<YByte>(10000, 7)});
    Stream stream = piecewise.create();
    MarkerScan scan;
    ASSERT_EQ(scanToFirstFrame(stream.get(), &scan), 0);
    EXPECT_EQ(scan.frameMarker, 0xC3);
    // The frame header ends after 2 + 9004 + 13 = 9019 bytes, within the third block, so the
    // remaining blocks of the 19019 bytes stay unread.
    EXPECT_EQ(scan.bytes.size(), 3 * 4096u);
}

TEST(JpegMarkerScan, AFailingReadFails)
{
    PiecewiseStream piecewise;
    piecewise.source = concat({soi, segment(0xE1, 9000), frame(0xC3)});
    // The first block ends inside the 9004-byte segment, so the scan has to read again; the stream
    // refuses with -14, which comes back as -1.
    piecewise.failAt = 4096;
    Stream stream = piecewise.create();
    MarkerScan scan;
    EXPECT_Y_ERROR(scanToFirstFrame(stream.get(), &scan), -1, L"Operation failed");
}

} // namespace
