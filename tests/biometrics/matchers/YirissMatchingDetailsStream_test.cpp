#include "biometrics/matchers/IrissMatchingDetailsInternal.h"

#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<YByte>;

// Two items: the first with record details of score 300 from gallery record 2, the
// second without a match and without details.
const Bytes twoItems = {1, 44, 1, 0, 0, 2, //
                        44, 1, 0, 0, 2, 0, 1, 1, 44, 1, 0, 0, //
                        0, 0, 0, 0, 0xFF, 0xFF, 0};

YResult read(const Bytes& bytes, YirissMatchingDetails** ppDetails)
{
    return YirissMatchingDetailsCreateFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), ppDetails);
}

Bytes save(const YirissMatchingDetails* pDetails)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YirissMatchingDetailsSaveToMemory(pDetails, &buffer, &size), 0);
    Bytes bytes(static_cast<const YByte*>(buffer), static_cast<const YByte*>(buffer) + size);
    YMemFree(buffer);
    return bytes;
}

TEST(YirissMatchingDetailsStream, ReadsAndSavesTheSameBytes)
{
    YirissMatchingDetails* details = nullptr;
    ASSERT_EQ(read(twoItems, &details), 0);
    EXPECT_EQ(details->score, 300);
    ASSERT_EQ(details->itemCount, 2);
    EXPECT_EQ(details->items[0].score, 300);
    EXPECT_EQ(details->items[0].galleryRecordIndex, 2);
    ASSERT_NE(details->items[0].details, nullptr);
    EXPECT_EQ(details->items[0].details->score, 300);
    EXPECT_EQ(details->items[1].galleryRecordIndex, -1);
    EXPECT_EQ(details->items[1].details, nullptr);
    EXPECT_EQ(save(details), twoItems);

    y::matchers::YirissMatchingDetailsClear(details);
    EXPECT_EQ(details->score, 0);
    EXPECT_EQ(details->items[0].galleryRecordIndex, -1);
    EXPECT_EQ(details->items[0].details->score, 0);
    YirissMatchingDetailsFree(details);
    YirissMatchingDetailsFree(nullptr);

    // On a stream the reader stops after its record.
    Bytes twice = twoItems;
    twice.insert(twice.end(), twoItems.begin(), twoItems.end());
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(twice.data(), twice.size(), &stream), 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(YirissMatchingDetailsReadFromStream(stream, &details), 0);
        EXPECT_EQ(details->itemCount, 2);
        YirissMatchingDetailsFree(details);
    }
    YObjectFree(stream);
}

TEST(YirissMatchingDetailsStream, RefusesFieldsOutOfRange)
{
    struct Case {
        const char* name;
        size_t offset;
        YByte value;
    };
    const Case cases[] = {
        {"version 0", 0, 0},           {"version 2", 0, 2},         {"negative score", 4, 0x80},
        {"negative item score", 9, 0x80}, {"index 256", 10, 0},      {"index -2", 22, 0xFE},
        {"has-details 2", 12, 2},      {"nested version", 13, 2}, {"negative nested score", 17, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = twoItems;
        bytes[c.offset] = c.value;
        if (c.offset == 10) bytes[11] = 1;
        YirissMatchingDetails* details = reinterpret_cast<YirissMatchingDetails*>(&bytes);
        EXPECT_Y_ERROR(read(bytes, &details), Y_ERROR_FORMAT, L"Argument is of invalid format");
        EXPECT_EQ(details, nullptr);
    }
    for (size_t size = 0; size < twoItems.size(); ++size) {
        YirissMatchingDetails* details = nullptr;
        EXPECT_LT(read(Bytes(twoItems.begin(), twoItems.begin() + static_cast<long>(size)), &details), 0) << size;
        EXPECT_EQ(details, nullptr);
    }
    EXPECT_EQ(YirissMatchingDetailsReadFromStream(nullptr, nullptr), Y_ERROR_ARGUMENT_NULL);
}

TEST(YirissMatchingDetailsStream, WritingRefusesFieldsOutOfRange)
{
    YirissMatchingDetails* details = nullptr;
    ASSERT_EQ(read(twoItems, &details), 0);
    void* buffer = nullptr;
    YSizeType size = 0;
    details->items[1].galleryRecordIndex = 256;
    EXPECT_EQ(YirissMatchingDetailsSaveToMemory(details, &buffer, &size), Y_ERROR_ARGUMENT);
    details->items[1].galleryRecordIndex = -1;
    details->items[0].details->score = -1;
    EXPECT_EQ(YirissMatchingDetailsSaveToMemory(details, &buffer, &size), Y_ERROR_ARGUMENT);
    details->items[0].details->score = 0;
    details->score = -5;
    EXPECT_EQ(YirissMatchingDetailsSaveToMemory(details, &buffer, &size), Y_ERROR_ARGUMENT);
    details->score = 0;
    EXPECT_EQ(YirissMatchingDetailsSaveToMemory(details, nullptr, &size), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YirissMatchingDetailsSaveToMemory(nullptr, &buffer, &size), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YirissMatchingDetailsWriteToStream(details, nullptr), Y_ERROR_ARGUMENT_NULL);
    YirissMatchingDetailsFree(details);
}

} // namespace
