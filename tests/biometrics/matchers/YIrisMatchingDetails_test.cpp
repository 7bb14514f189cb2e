#include "biometrics/matchers/YIrisMatchingDetails.h"

#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<YByte>;

Bytes save(const YIrisMatchingDetails& details)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YIrisMatchingDetailsSaveToMemory(&details, &buffer, &size), 0);
    Bytes bytes(static_cast<const YByte*>(buffer), static_cast<const YByte*>(buffer) + size);
    YMemFree(buffer);
    return bytes;
}

YResult read(const Bytes& bytes, YIrisMatchingDetails** ppDetails)
{
    return YIrisMatchingDetailsCreateFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), ppDetails);
}

TEST(YIrisMatchingDetails, MakesClearsAndCopies)
{
    YIrisMatchingDetails* details = nullptr;
    ASSERT_EQ(YIrisMatchingDetailsCreate(&details), 0);
    EXPECT_EQ(details->score, 0);
    const YIrisMatchingDetails source{321};
    EXPECT_EQ(YIrisMatchingDetailsCopy(details, &source), 0);
    EXPECT_EQ(details->score, 321);
    EXPECT_EQ(YIrisMatchingDetailsClear(details), 0);
    EXPECT_EQ(details->score, 0);
    YIrisMatchingDetailsFree(details);
    YIrisMatchingDetailsFree(nullptr);
    EXPECT_EQ(YIrisMatchingDetailsCreate(nullptr), -11);
}

TEST(YIrisMatchingDetails, SavesFiveBytesAndReadsThemBack)
{
    const Bytes bytes = save(YIrisMatchingDetails{0x01020304});
    EXPECT_EQ(bytes, (Bytes{1, 4, 3, 2, 1}));
    YIrisMatchingDetails* details = nullptr;
    ASSERT_EQ(read(bytes, &details), 0);
    EXPECT_EQ(details->score, 0x01020304);
    YIrisMatchingDetailsFree(details);

    // On a stream the reader stops after its five bytes.
    const Bytes two = {1, 7, 0, 0, 0, 1, 9, 0, 0, 0};
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(two.data(), 10, &stream), 0);
    for (YInt32 expected : {7, 9}) {
        ASSERT_EQ(YIrisMatchingDetailsReadFromStream(stream, &details), 0);
        EXPECT_EQ(details->score, expected);
        YIrisMatchingDetailsFree(details);
    }
    YObjectFree(stream);
}

TEST(YIrisMatchingDetails, RefusesWhatItCannotStandFor)
{
    const YIrisMatchingDetails negative{-1};
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_Y_ERROR(YIrisMatchingDetailsSaveToMemory(&negative, &buffer, &size), -10, L"Invalid argument");
    EXPECT_EQ(buffer, nullptr);

    const struct {
        const char* name;
        Bytes bytes;
        YResult code;
    } cases[] = {
        {"version 2", {2, 0, 0, 0, 0}, -13},
        {"negative score", {1, 0xFF, 0xFF, 0xFF, 0xFF}, -13},
        {"short score", {1, 0, 0, 0}, -15},
        {"version only", {1}, -15},
    };
    for (const auto& c : cases) {
        YIrisMatchingDetails* details = nullptr;
        EXPECT_EQ(read(c.bytes, &details), c.code) << c.name;
        EXPECT_EQ(details, nullptr) << c.name;
    }
    YIrisMatchingDetails* details = nullptr;
    EXPECT_Y_ERROR(YIrisMatchingDetailsReadFromStream(nullptr, &details), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YIrisMatchingDetailsWriteToStream(nullptr, nullptr), -11, L"Argument is NULL");
}

} // namespace
