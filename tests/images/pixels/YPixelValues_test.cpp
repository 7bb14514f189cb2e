#include "images/pixels/YPixelValues.h"

#include "core/YMemory.h"
#include "images/pixels/YPixelFormatInternal.h"
#include "images/pixels/YPixelValuesInternal.h"
#include "support/error_assertions.h"

#include <cstring>
#include <vector>

namespace {

using namespace y::images;

std::vector<YByte> defaultBlock(YPixelFormat format, ValueBound bound)
{
    std::vector<YByte> block(valueSizeOf(format), 0xCD);
    writeDefaultValue(format, bound, block.data());
    return block;
}

TEST(YPixelValues, DefaultBlocks)
{
    using B = std::vector<YByte>;
    const struct {
        YPixelFormat format;
        B minimum, maximum;
    } cases[] = {
        {ypfMonochrome, {0}, {1}},
        {0x101001, {0}, {3}},
        {0x201001, {0}, {15}},
        {ypfGrayscale, {0}, {255}},
        {ypfGrayscale16, {0, 0}, {0xFF, 0xFF}},
        {0x501001, {0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0x601001, B(8, 0), B(8, 0xFF)},
        {0x311001, {0x80}, {0x7F}},
        {0x411001, {0x00, 0x80}, {0xFF, 0x7F}},
        {0x511001, {0, 0, 0, 0x80}, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x611001, {0, 0, 0, 0, 0, 0, 0, 0x80}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {0x521001, {0, 0, 0, 0}, {0x00, 0x00, 0x80, 0x3F}},             // 1.0f
        {0x621001, B(8, 0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},           // 1.0
        {ypfRgb, {0, 0, 0}, {255, 255, 255}},
        {0x404103, B(8, 0), B(8, 0xFF)},
        {ypfIndexed8, {0, 0, 0}, {255, 255, 255}},                      // one RGB entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format);
        EXPECT_EQ(defaultBlock(c.format, ValueBound::minimum), c.minimum);
        EXPECT_EQ(defaultBlock(c.format, ValueBound::maximum), c.maximum);
        EXPECT_TRUE(isDefaultValue(c.minimum.data(), c.format, ValueBound::minimum));
        EXPECT_TRUE(isDefaultValue(c.maximum.data(), c.format, ValueBound::maximum));
        EXPECT_FALSE(isDefaultValue(c.maximum.data(), c.format, ValueBound::minimum));
    }
}

TEST(YPixelValues, GivenBlocksAreCopiedAndSubByteValuesChecked)
{
    void* block = nullptr;
    const YByte rgb[3] = {10, 20, 30};
    ASSERT_EQ(createValueBlock(ypfRgb, rgb, ValueBound::minimum, &block), 0);
    EXPECT_EQ(std::memcmp(block, rgb, 3), 0);
    YMemFree(block);

    ASSERT_EQ(createValueBlock(ypfGrayscale16, nullptr, ValueBound::maximum, &block), 0);
    EXPECT_EQ(std::memcmp(block, "\xFF\xFF", 2), 0);
    YMemFree(block);

    const struct {
        YPixelFormat format;
        YByte value;
        YResult expected;
    } subByte[] = {
        {ypfMonochrome, 1, 0}, {ypfMonochrome, 2, -10}, {0x101001, 3, 0},
        {0x101001, 4, -10},    {0x201001, 15, 0},       {0x201001, 16, -10},
    };
    for (const auto& c : subByte) {
        block = nullptr;
        EXPECT_EQ(createValueBlock(c.format, &c.value, ValueBound::maximum, &block), c.expected)
            << std::hex << c.format << " " << int(c.value);
        YMemFree(block);
    }
    EXPECT_TRUE(ytest::hasError(-10, L"Invalid argument"));
}

TEST(YPixelValues, PublicTests)
{
    YBool result = -1;
    const YByte white[3] = {255, 255, 255}, gray[3] = {255, 128, 255};
    ASSERT_EQ(YPixelFormatValuesEqual(white, white, ypfRgb, &result), 0);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(YPixelFormatValuesEqual(white, gray, ypfRgb, &result), 0);
    EXPECT_EQ(result, 0);
    // Only the format's block size is compared.
    ASSERT_EQ(YPixelFormatValuesEqual(white, gray, ypfGrayscale, &result), 0);
    EXPECT_EQ(result, 1);

    ASSERT_EQ(YPixelFormatIsDefaultMaxValue(white, ypfRgb, &result), 0);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(YPixelFormatIsDefaultMaxValue(gray, ypfRgb, &result), 0);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(YPixelFormatIsDefaultMinValue(nullptr, ypfRgb, &result), 0);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(YPixelFormatIsDefaultMinValue(white, ypfRgb, &result), 0);
    EXPECT_EQ(result, 0);

    EXPECT_Y_ERROR(YPixelFormatValuesEqual(nullptr, white, ypfRgb, &result), -11, L"pValue1 is NULL", L"pValue1");
    EXPECT_Y_ERROR(YPixelFormatValuesEqual(white, white, ypfRgb, nullptr), -11, L"pResult is NULL", L"pResult");
    EXPECT_Y_ERROR(YPixelFormatIsDefaultMinValue(white, ypfRgb, nullptr), -11, L"pResult is NULL", L"pResult");
    EXPECT_Y_ERROR(YPixelFormatIsDefaultMaxValue(white, 0x303002, &result), -10, L"Invalid argument");
}

} // namespace
