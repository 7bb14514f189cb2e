/*
 * Checks the byte form of faces matching details and the limits on its fields. A record is a
 * 12-byte header (version 1, double score, 2-byte probe index, 1-byte item count) followed by 10
 * bytes per item (double score, 2-byte gallery index). The tests hold scores to 0 to 1 and indices
 * to -1 to 255. Records built in memory feed the round trips and the refused writes, while bad
 * input for the reader is made by altering or cutting a valid save.
 */
#include "biometrics/matchers/FacesMatchingDetailsInternal.h"

#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace y::matchers;

namespace {

using Bytes = std::vector<YByte>;

struct DetailsFree {
    void operator()(YfacesMatchingDetails* details) const { YfacesMatchingDetailsFree(details); }
};
using Details = std::unique_ptr<YfacesMatchingDetails, DetailsFree>;

// Create makes room for the items and sets itemCount; the loop then fills them. No range is
// checked here, so invalid records for the writer can be made this way.
Details makeDetails(YDouble score, YInt32 probeRecordIndex, std::vector<YfacesMatchingDetailsItem> items)
{
    YfacesMatchingDetails* details = nullptr;
    EXPECT_EQ(YfacesMatchingDetailsCreate(static_cast<YInt32>(items.size()), &details), 0);
    details->score = score;
    details->probeRecordIndex = probeRecordIndex;
    for (size_t i = 0; i < items.size(); ++i) details->items[i] = items[i];
    return Details(details);
}

Bytes save(const YfacesMatchingDetails* details)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YfacesMatchingDetailsSaveToMemory(details, &buffer, &size), 0);
    Bytes bytes(static_cast<const YByte*>(buffer), static_cast<const YByte*>(buffer) + size);
    YMemFree(buffer);
    return bytes;
}

// Copies the bit pattern unchanged, which also makes the bytes of a NaN usable as input.
Bytes doubleBytes(YDouble value)
{
    Bytes bytes(8);
    std::memcpy(bytes.data(), &value, 8); // the machine is little-endian, as the saved form
    return bytes;
}

TEST(FacesMatchingDetailsStream, SavesTheLayoutAndReadsItBack)
{
    const Details details = makeDetails(0.75, 2, {{0.5, -1}, {0.0, 255}, {0.75, 0}});
    const Bytes bytes = save(details.get());
    ASSERT_EQ(bytes.size(), 12u + 3 * 10);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(Bytes(bytes.begin() + 1, bytes.begin() + 9), doubleBytes(0.75));
    EXPECT_EQ(bytes[9], 2);
    EXPECT_EQ(bytes[10], 0);
    EXPECT_EQ(bytes[11], 3);
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 20), doubleBytes(0.5));
    EXPECT_EQ(bytes[20], 0xFF); // -1 as int16
    EXPECT_EQ(bytes[21], 0xFF);
    // Item 1 starts at 22, so its index is at 30 and 31. 255 is FF 00 and -1 is FF FF: the high
    // byte alone tells them apart, so the index needs its full 16 bits.
    EXPECT_EQ(bytes[30], 0xFF); // 255
    EXPECT_EQ(bytes[31], 0x00);

    YfacesMatchingDetails* read = nullptr;
    ASSERT_EQ(YfacesMatchingDetailsCreateFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), &read), 0);
    EXPECT_EQ(read->score, 0.75);
    EXPECT_EQ(read->probeRecordIndex, 2);
    ASSERT_EQ(read->itemCount, 3);
    EXPECT_EQ(read->items[0].galleryRecordIndex, -1);
    EXPECT_EQ(read->items[1].galleryRecordIndex, 255);
    EXPECT_EQ(read->items[2].score, 0.75);
    YfacesMatchingDetailsFree(read);
}

TEST(FacesMatchingDetailsStream, RecordsFollowEachOtherOnOneStream)
{
    const Details empty = makeDetails(0.0, -1, {});
    const Details one = makeDetails(1.0, 0, {{1.0, 4}});
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreate(&stream), 0);
    EXPECT_EQ(YfacesMatchingDetailsWriteToStream(empty.get(), stream), 0);
    EXPECT_EQ(YfacesMatchingDetailsWriteToStream(one.get(), stream), 0);
    YInt64 length = 0;
    EXPECT_EQ(YStreamGetLength(stream, &length), 0);
    EXPECT_EQ(length, 12 + 22); // an empty record is 12 bytes
    // Writing left the position at the end, so it has to go back before the reads.
    ASSERT_EQ(YStreamSetPosition(stream, 0), 0);
    YfacesMatchingDetails* first = nullptr;
    YfacesMatchingDetails* second = nullptr;
    // The first read must take exactly 12 bytes, or the second would start in the wrong place.
    ASSERT_EQ(YfacesMatchingDetailsReadFromStream(stream, &first), 0);
    ASSERT_EQ(YfacesMatchingDetailsReadFromStream(stream, &second), 0);
    EXPECT_EQ(first->itemCount, 0);
    EXPECT_EQ(second->items[0].galleryRecordIndex, 4);
    YfacesMatchingDetailsFree(first);
    YfacesMatchingDetailsFree(second);
    YObjectFree(stream);
}

TEST(FacesMatchingDetailsStream, WritingRefusesFieldsOutOfRange)
{
    // NaN compares false with both limits, so a plain test for below 0 or above 1 would let it
    // through.
    const YDouble nan = std::numeric_limits<YDouble>::quiet_NaN();
    struct Case {
        const char* name;
        Details details;
    };
    Case cases[] = {
        {"score above 1", makeDetails(1.5, 0, {})},
        {"NaN score", makeDetails(nan, 0, {})},
        {"probe index -2", makeDetails(0.5, -2, {})},
        {"probe index 256", makeDetails(0.5, 256, {})},
        {"negative item score", makeDetails(0.5, 0, {{-0.1, 0}})},
        {"item index 300", makeDetails(0.5, 0, {{0.1, 300}})},
    };
    for (Case& c : cases) {
        void* buffer = nullptr;
        YSizeType size = 0;
        EXPECT_Y_ERROR(YfacesMatchingDetailsSaveToMemory(c.details.get(), &buffer, &size), Y_ERROR_ARGUMENT,
                       L"Invalid argument");
        EXPECT_EQ(buffer, nullptr) << c.name;
    }
    Details tooMany = makeDetails(0.5, 0, {});
    // The count is saved in one byte, where 256 would turn into 0. The array was made for no
    // items, so the writer has to refuse before it touches them.
    tooMany->itemCount = 256;
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YfacesMatchingDetailsSaveToMemory(tooMany.get(), &buffer, &size), Y_ERROR_ARGUMENT);
}

TEST(FacesMatchingDetailsStream, ReadingRefusesBadFieldsAndShortInputAndHandsOutNothing)
{
    const Details valid = makeDetails(0.5, 1, {{0.5, 1}, {0.25, 0}});
    const Bytes good = save(valid.get());
    // Overwrites bytes in place and keeps the length at 32 (12 + 2 * 10). The replacement must fit
    // behind the offset, as nothing here checks it.
    auto changed = [&good](size_t offset, Bytes replacement) {
        Bytes bytes = good;
        std::copy(replacement.begin(), replacement.end(), bytes.begin() + static_cast<long>(offset));
        return bytes;
    };
    // Numbers are little-endian: FE FF is -2, 00 01 is 256 and E8 03 is 3 * 256 + 232 = 1000.
    // Offsets 22 and 30 are the second item's score and index. Claiming 3 items calls for 42 bytes
    // where 32 exist, so that fails as end of stream, not as format. The cut at 10 bytes splits
    // the probe index.
    const struct {
        const char* name;
        Bytes bytes;
        YResult code;
    } cases[] = {
        {"version 2", changed(0, {2}), Y_ERROR_FORMAT},
        {"version 0", changed(0, {0}), Y_ERROR_FORMAT},
        {"score 2", changed(1, doubleBytes(2.0)), Y_ERROR_FORMAT},
        {"NaN score", changed(1, doubleBytes(std::numeric_limits<YDouble>::quiet_NaN())), Y_ERROR_FORMAT},
        {"probe index -2", changed(9, {0xFE, 0xFF}), Y_ERROR_FORMAT},
        {"probe index 256", changed(9, {0x00, 0x01}), Y_ERROR_FORMAT},
        {"item score -1", changed(22, doubleBytes(-1.0)), Y_ERROR_FORMAT},
        {"item index 1000", changed(30, {0xE8, 0x03}), Y_ERROR_FORMAT},
        {"more items than bytes", changed(11, {3}), Y_ERROR_END_OF_STREAM},
        {"cut in the header", Bytes(good.begin(), good.begin() + 10), Y_ERROR_END_OF_STREAM},
        {"empty", Bytes{}, Y_ERROR_END_OF_STREAM},
    };
    for (const auto& c : cases) {
        YfacesMatchingDetails* read = nullptr;
        // An empty vector's data() may be null, which would be reported as a null argument. A real
        // pointer with size 0 tests empty input itself.
        EXPECT_EQ(YfacesMatchingDetailsCreateFromMemory(c.bytes.empty() ? good.data() : c.bytes.data(),
                                                        static_cast<YSizeType>(c.bytes.size()), &read),
                  c.code)
            << c.name;
        EXPECT_EQ(read, nullptr) << c.name;
    }
    YfacesMatchingDetails* read = nullptr;
    const Bytes version2 = changed(0, {2});
    // 12 bytes hold the header but not the 2 items it announces. The format error shows that the
    // version is judged before the items are read.
    EXPECT_Y_ERROR(YfacesMatchingDetailsCreateFromMemory(version2.data(), 12, &read), Y_ERROR_FORMAT,
                   L"Argument is of invalid format");
}

TEST(FacesMatchingDetailsStream, RefusesNullArguments)
{
    const Details details = makeDetails(0.5, 0, {});
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreate(&stream), 0);
    void* buffer = nullptr;
    YSizeType size = 0;
    YfacesMatchingDetails* read = nullptr;
    // Each call below has one null argument and usable others, so the error belongs to that
    // argument.
    EXPECT_Y_ERROR(YfacesMatchingDetailsWriteToStream(nullptr, stream), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
    EXPECT_EQ(YfacesMatchingDetailsWriteToStream(details.get(), nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YfacesMatchingDetailsSaveToMemory(nullptr, &buffer, &size), Y_ERROR_ARGUMENT_NULL);
    EXPECT_Y_ERROR(YfacesMatchingDetailsSaveToMemory(details.get(), nullptr, &size), Y_ERROR_ARGUMENT_NULL,
                   L"ppBuffer is NULL", L"ppBuffer");
    EXPECT_Y_ERROR(YfacesMatchingDetailsSaveToMemory(details.get(), &buffer, nullptr), Y_ERROR_ARGUMENT_NULL,
                   L"pSize is NULL", L"pSize");
    EXPECT_EQ(YfacesMatchingDetailsReadFromStream(nullptr, &read), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YfacesMatchingDetailsReadFromStream(stream, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YfacesMatchingDetailsCreateFromMemory(nullptr, 4, &read), Y_ERROR_ARGUMENT_NULL);
    YObjectFree(stream);
}

} // namespace
