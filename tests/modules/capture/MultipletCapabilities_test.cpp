// The capabilities object: names in both widths, and every accessor's bounds.
#include "modules/capture/MultipletCapabilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

using namespace capture;

namespace {

// One row with two formats, the second one current.
MultipletCapabilities* cameraMultiplet()
{
    // The caller owns the returned object; the tests hand it to a Holder, which gives it up
    // through Release.
    auto* caps = new MultipletCapabilities(1, L"Camera Multiplet");
    MultipletRow* row = caps->Row(0);
    row->name = L"USB camera";
    // Each entry lists width, height, frame rate, bit count, compression and planes.
    // GetFormatPixelFormat takes its outputs in another order, with planes before compression.
    row->formats = {{640, 480, 30.0f, 16, 0x32595559u, 1}, {320, 240, 15.0f, 24, 0, 1}};
    // A zero-based index into formats, so the 320 × 240 entry is the current one.
    row->current = 1;
    row->inUse = true;
    return caps;
}

// Gives the object up through its own Release instead of delete, also when an ASSERT leaves the
// test early.
struct Releaser {
    void operator()(IMultipletCapabilities* caps) const { caps->Release(); }
};
using Holder = std::unique_ptr<IMultipletCapabilities, Releaser>;

} // namespace

TEST(MultipletCapabilities, Names)
{
    Holder caps(cameraMultiplet());
    // A null buffer only asks for the size, which counts the terminator: 16 characters + 1 = 17.
    EXPECT_EQ(caps->GetNameW(nullptr), 17);
    wchar_t wide[64];
    EXPECT_EQ(caps->GetNameW(wide), 17);
    EXPECT_STREQ(wide, L"Camera Multiplet");
    char narrow[64];
    EXPECT_EQ(caps->GetNameA(nullptr), 17);
    EXPECT_EQ(caps->GetNameA(narrow), 17);
    EXPECT_STREQ(narrow, "Camera Multiplet");

    EXPECT_EQ(caps->GetRowNameW(0, nullptr), 11);
    EXPECT_EQ(caps->GetRowNameW(0, wide), 11);
    EXPECT_STREQ(wide, L"USB camera");
    EXPECT_EQ(caps->GetRowNameA(0, narrow), 11);
    EXPECT_STREQ(narrow, "USB camera");
    // With a single row, -1 and 1 are the nearest indexes on either side of the valid 0.
    for (int row : {-1, 1}) {
        EXPECT_EQ(caps->GetRowNameW(row, wide), -1) << row;
        EXPECT_EQ(caps->GetRowNameA(row, narrow), -1) << row;
    }
}

// The narrow name fills exactly the size reported, whatever characters the name holds.
TEST(MultipletCapabilities, NarrowNamesKeepTheirSize)
{
    // Ten characters, two of them outside ASCII. Each of those becomes a single '?', so the size
    // stays 10 + 1 = 11; a multi-byte encoding such as UTF-8 would need 14 bytes.
    MultipletCapabilities caps(1, L"Caméra € 1");
    caps.Row(0)->name = L"Kamera \u00fc";
    char narrow[32];
    // The filler makes a write past the reported size visible: the terminator belongs at index 10,
    // and index 11 must still hold 'x'.
    std::memset(narrow, 'x', sizeof narrow);
    int size = caps.GetNameA(narrow);
    EXPECT_EQ(size, 11);
    EXPECT_STREQ(narrow, "Cam?ra ? 1");
    EXPECT_EQ(narrow[size], 'x');
    EXPECT_EQ(caps.GetRowNameA(0, narrow), 9);
    EXPECT_STREQ(narrow, "Kamera ?");
}

TEST(MultipletCapabilities, NamesAreCutToTheirCapacity)
{
    std::wstring longName(100, L'n');
    MultipletCapabilities caps(1, longName.c_str());
    // The capacity includes the terminator, so 63 of the 100 characters remain.
    EXPECT_EQ(caps.GetNameW(nullptr), 64);
    MultipletCapabilities unnamed(1, nullptr);
    // A null name counts as an empty one: only the terminator is left.
    EXPECT_EQ(unnamed.GetNameW(nullptr), 1);
}

TEST(MultipletCapabilities, RowCounts)
{
    // A negative row count is treated as zero.
    EXPECT_EQ(MultipletCapabilities(-3, L"x").GetRowCount(), 0);
    EXPECT_EQ(MultipletCapabilities(0, L"x").GetRowCount(), 0);
    MultipletCapabilities fresh(2, L"x");
    EXPECT_EQ(fresh.GetRowCount(), 2);
    // A new row: no formats, no current one, not in use, no name.
    EXPECT_EQ(fresh.GetFormatCount(1), 0);
    EXPECT_FALSE(fresh.IsRowInUse(1));
    // Having no current format must not make the index -1 count as current.
    EXPECT_FALSE(fresh.IsCurrentFormat(1, -1));
    EXPECT_EQ(fresh.GetRowNameW(1, nullptr), 1);
    EXPECT_EQ(fresh.Row(2), nullptr);
    EXPECT_EQ(fresh.Row(-1), nullptr);
}

// Every accessor answers -1 (or false) for a row or format outside the object.
TEST(MultipletCapabilities, AccessorBounds)
{
    Holder caps(cameraMultiplet());
    struct Case {
        int row;
        int format;
        bool valid;
    };
    const Case cases[] = {{0, 0, true}, {0, 1, true}, {0, 2, false}, {0, -1, false},
                          {1, 0, false}, {-1, 0, false}, {1, 1, false}};
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.row << ", " << entry.format);
        // The value -7 is neither a result nor the error code, so finding it afterwards shows that
        // a failed call left the output alone.
        int width = -7, height = -7, bitCount = -7, planes = -7;
        float rate = -7;
        uint32_t compression = 7;
        int expected = entry.valid ? 0 : -1;
        EXPECT_EQ(caps->GetFormatSize(entry.row, entry.format, &width, &height), expected);
        EXPECT_EQ(caps->GetFormatFrameRate(entry.row, entry.format, &rate), expected);
        EXPECT_EQ(caps->GetFormatPixelFormat(entry.row, entry.format, &bitCount, &planes, &compression), expected);
        if (!entry.valid) {
            EXPECT_EQ(width, -7);
            EXPECT_EQ(rate, -7);
            EXPECT_EQ(bitCount, -7);
            EXPECT_FALSE(caps->IsCurrentFormat(entry.row, entry.format));
        }
    }
    EXPECT_EQ(caps->GetFormatCount(0), 2);
    // An unknown row gives -1, which keeps it apart from an existing row without formats, which
    // gives 0.
    EXPECT_EQ(caps->GetFormatCount(1), -1);
    EXPECT_EQ(caps->GetFormatCount(-1), -1);
    EXPECT_TRUE(caps->IsRowInUse(0));
    EXPECT_FALSE(caps->IsRowInUse(1));
    EXPECT_FALSE(caps->IsCurrentFormat(0, 0));
    EXPECT_TRUE(caps->IsCurrentFormat(0, 1));
}

TEST(MultipletCapabilities, FormatValuesAndNullOutputs)
{
    Holder caps(cameraMultiplet());
    int width = 0, height = 0, bitCount = 0, planes = 0;
    float rate = 0;
    uint32_t compression = 0;
    ASSERT_EQ(caps->GetFormatSize(0, 0, &width, &height), 0);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    ASSERT_EQ(caps->GetFormatFrameRate(0, 1, &rate), 0);
    EXPECT_EQ(rate, 15.0f);
    ASSERT_EQ(caps->GetFormatPixelFormat(0, 0, &bitCount, &planes, &compression), 0);
    EXPECT_EQ(bitCount, 16);
    EXPECT_EQ(planes, 1);
    EXPECT_EQ(compression, 0x32595559u);

    // Row and format are valid from here on and one output at a time is null, so each -1 can only
    // come from that pointer.
    EXPECT_EQ(caps->GetFormatSize(0, 0, nullptr, &height), -1);
    EXPECT_EQ(caps->GetFormatSize(0, 0, &width, nullptr), -1);
    EXPECT_EQ(caps->GetFormatFrameRate(0, 0, nullptr), -1);
    EXPECT_EQ(caps->GetFormatPixelFormat(0, 0, nullptr, &planes, &compression), -1);
    EXPECT_EQ(caps->GetFormatPixelFormat(0, 0, &bitCount, nullptr, &compression), -1);
    EXPECT_EQ(caps->GetFormatPixelFormat(0, 0, &bitCount, &planes, nullptr), -1);
}

TEST(MultipletCapabilities, DestroyWithoutFreeing)
{
    // Placement new needs storage aligned for the class, which a plain byte array does not
    // promise.
    alignas(MultipletCapabilities) unsigned char storage[sizeof(MultipletCapabilities)];
    auto* caps = new (storage) MultipletCapabilities(1, L"Media File Multiplet");
    // 200 characters are too long for the string's internal buffer in the usual libraries, so the
    // name takes heap memory that only the destructor gives back.
    caps->Row(0)->name = std::wstring(200, L'f'); // owned by the row, freed by Destroy
    caps->Row(0)->formats.resize(3);
    // With 0, Destroy ends the object but must not free its memory, which lies on the stack here.
    // There is no expectation to check: a wrong free or a leak shows up as a crash or a sanitizer
    // report.
    static_cast<IMultipletCapabilities*>(caps)->Destroy(0);
}
