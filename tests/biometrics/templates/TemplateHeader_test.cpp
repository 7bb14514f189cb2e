/*
 * Checks reading a template header, writing one, and walking the items that follow it. The header
 * helper builds buffers for readTemplateHeader, which must find that header size, stored size and
 * buffer length fit inside one another. The walk takes count and sizes from a TemplateHeader, asks
 * a callback for the size of each item, and must land exactly on the stored end. Error texts for
 * both come from the caller.
 */
#include "biometrics/templates/TemplateHeader.h"

#include "support/error_assertions.h"
#include "saved_bytes.h"

#include <algorithm>

namespace {

using namespace y::templates;
using ytest::Bytes;

// Texts for the three -13 refusals, in the order version, header size, total size; a buffer that
// is too short gets the general end of stream text instead.
const TemplateHeaderMessages messages{L"Invalid YTemplate version",
                                      L"YTemplate stored header size is less than minimal possible value",
                                      L"YTemplate stored size is less than expected"};

// A container-like header: "YT", a zero byte, then the given fields and size bytes.
Bytes header(YByte version, uint32_t size, YByte headerSize, YByte count, size_t bufferSize)
{
    // At least ten bytes exist while the fields are set, so the nine-byte buffer is made by
    // cutting it afterwards.
    Bytes bytes(std::max<size_t>(bufferSize, 10), 0);
    bytes[0] = 'Y';
    bytes[1] = 'T';
    bytes[3] = version;
    ytest::putU32(bytes, 4, size);
    bytes[8] = headerSize;
    bytes[9] = count;
    bytes.resize(bufferSize);
    return bytes;
}

TEST(TemplateHeader, ReadingRule)
{
    // The sizes must satisfy 10 <= header size <= size <= buffer length, and the high half of the
    // version byte must be 1. The nine-byte case also has size 9 below header size 10, yet gives
    // -15: the buffer's length is checked first.
    const ytest::RefusalCase cases[] = {
        {"version 1.5", header(0x15, 10, 10, 0, 10), 0, nullptr},
        {"longer header is skipped", header(0x10, 12, 12, 0, 12), 0, nullptr},
        {"buffer longer than size", header(0x10, 10, 10, 0, 20), 0, nullptr},
        {"version 2.0", header(0x20, 10, 10, 0, 10), -13, L"Invalid YTemplate version"},
        {"header size 9", header(0x10, 10, 9, 0, 10), -13,
         L"YTemplate stored header size is less than minimal possible value"},
        {"size below header size", header(0x10, 11, 12, 0, 12), -13, L"YTemplate stored size is less than expected"},
        {"buffer shorter than size", header(0x10, 11, 10, 0, 10), -15, L"Unexpected end of stream"},
        {"nine bytes", header(0x10, 9, 10, 0, 9), -15, L"Unexpected end of stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateHeader read{};
        auto exact = ytest::exactCopy(c.bytes);
        YResult result = readTemplateHeader(exact.get(), static_cast<YSizeType>(c.bytes.size()), messages, &read);
        if (c.code == 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(read.minorVersion, c.bytes[3] & 0x0F);
            EXPECT_EQ(read.headerSize, c.bytes[8]);
            // Each accepted case stores a size equal to its header size, so one value serves for
            // both; the 20-byte buffer still reads as 10.
            EXPECT_EQ(read.size, c.bytes[8]);
        } else {
            EXPECT_Y_ERROR(result, c.code, c.message);
        }
    }
}

TEST(TemplateHeader, WritersWriteVersionOneAndTenBytes)
{
    Bytes bytes(10);
    writeTemplateHeader(bytes.data(), "YAT", 0x01020304, 7);
    // The size goes low byte first, so 0x01020304 is stored as 4, 3, 2, 1.
    EXPECT_EQ(bytes, (Bytes{'Y', 'A', 'T', 0x10, 4, 3, 2, 1, 10, 7}));
}

// Items of the walk below: one byte of kind ('I' accepted) and a size byte.
TEST(TemplateHeader, ItemWalkMustEndAtTheStoredSize)
{
    const ItemFraming framing{2, L"no room for header", L"no room for item", L"greater than expected"};
    // Reading item[1] relies on the walk having first made sure of the two bytes that the framing
    // asks for.
    auto examine = [](const YByte* item, YUInt32* pSize) -> YResult {
        if (item[0] != 'I') return y::raise(Y_ERROR_FORMAT, L"not an item");
        *pSize = item[1];
        return Y_OK;
    };
    // With five item bytes, sizes 3 and 2 end exactly; 3 and 1 leave one over, 3 and 3 need six,
    // and 4 leaves one byte where a header needs two. A size of 0 does not move the walk, so it
    // ends three bytes early.
    const struct {
        const char* name;
        Bytes items;
        YByte count;
        YResult code;
        const wchar_t* message;
    } cases[] = {
        {"exact", {'I', 3, 0, 'I', 2}, 2, 0, nullptr},
        {"items shorter than size", {'I', 3, 0, 'I', 1}, 2, -13, L"greater than expected"},
        {"item longer than what is left", {'I', 3, 0, 'I', 3}, 2, -13, L"no room for item"},
        {"no room for the next header", {'I', 4, 0, 0, 'I'}, 2, -13, L"no room for header"},
        {"wrong kind", {'I', 2, 'X', 3, 0}, 2, -13, L"not an item"},
        {"size 0 stops nowhere", {'I', 0, 0}, 1, -13, L"greater than expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes(12, 0);
        bytes.insert(bytes.end(), c.items.begin(), c.items.end());
        TemplateHeader read{0, static_cast<YUInt32>(bytes.size()), 12, c.count};
        const void* items[2] = {};
        YSizeType sizes[2] = {};
        YResult result = walkItems(bytes.data(), read, framing, examine, items, sizes);
        if (c.code == 0) {
            ASSERT_EQ(result, 0);
            EXPECT_EQ(items[0], bytes.data() + 12);
            // The second item starts at 12 + 3 = 15; the walk returns addresses inside the buffer,
            // not copies.
            EXPECT_EQ(items[1], bytes.data() + 15);
            EXPECT_EQ(sizes[0], 3u);
            EXPECT_EQ(sizes[1], 2u);
        } else {
            EXPECT_Y_ERROR(result, c.code, c.message);
        }
    }
}

} // namespace
