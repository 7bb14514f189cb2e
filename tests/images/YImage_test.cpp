/*
 * Checks the image type descriptors, the attribute getters, access to pixel memory and the common
 * handle checks. Getter results are compared with the creation arguments or with the image's own
 * fields. Failures are checked by code and mostly also by message and parameter name, which come
 * from a last-error record that the next call clears.
 */
#include "images/YImage.h"

#include "core/YStopwatch.h"
#include "images/images.h"
#include "support/error_assertions.h"

#include <cwchar>

namespace {

using ytest::fieldsOf;
using ytest::Image;

// The three subtypes derive directly from YImage, and YImage from YObject. None is abstract or has
// a parameter block.
TEST(YImage, TypeNamesAndBases)
{
    const struct {
        HYType type;
        const wchar_t* name;
    } cases[] = {
        {YImageTypeDescriptor(), L"YImage"},
        {YGrayscaleImageTypeDescriptor(), L"YGrayscaleImage"},
        {YRgbImageTypeDescriptor(), L"YRgbImage"},
        {YMonochromeImageTypeDescriptor(), L"YMonochromeImage"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.type->name, c.name);
        EXPECT_FALSE(c.type->isAbstract);
        EXPECT_EQ(c.type->parameterBlock, nullptr);
        const HYType base = c.type == YImageTypeDescriptor() ? YObjectTypeDescriptor() : YImageTypeDescriptor();
        EXPECT_EQ(c.type->getBaseType(), base);
    }
}

TEST(YImage, Attributes)
{
    HYImage handle = nullptr;
    ASSERT_EQ(YImageCreate(ypfPlanarRgb, 5, 3, 12, 150, 75, &handle), 0);
    Image image(handle);
    YPixelFormat format = 0;
    YUInt32 width = 0, height = 0, stride = 0, planeSize = 0, size = 0;
    YSingle horz = 0, vert = 0;
    EXPECT_EQ(YImageGetPixelFormat(handle, &format), 0);
    EXPECT_EQ(YImageGetWidth(handle, &width), 0);
    EXPECT_EQ(YImageGetHeight(handle, &height), 0);
    EXPECT_EQ(YImageGetStride(handle, &stride), 0);
    EXPECT_EQ(YImageGetPlaneSize(handle, &planeSize), 0);
    EXPECT_EQ(YImageGetSize(handle, &size), 0);
    EXPECT_EQ(YImageGetHorzResolution(handle, &horz), 0);
    EXPECT_EQ(YImageGetVertResolution(handle, &vert), 0);
    EXPECT_EQ(format, ypfPlanarRgb);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    EXPECT_EQ(stride, 12u);
    // A plane is stride times height, 12 * 3 = 36, padding included; three planes make 108.
    EXPECT_EQ(planeSize, 36u);
    EXPECT_EQ(size, 108u);
    EXPECT_EQ(horz, 150.0f);
    EXPECT_EQ(vert, 75.0f);

    // The start values are the opposite of the expected defaults, so a getter that wrote nothing
    // fails. The OR is 0 only if all minimum channels are 0, and the AND is 255 only if all
    // maximum channels are 255.
    YByte minValue[3] = {9, 9, 9}, maxValue[3] = {};
    EXPECT_EQ(YImageGetMinValue(handle, minValue), 0);
    EXPECT_EQ(YImageGetMaxValue(handle, maxValue), 0);
    EXPECT_EQ(minValue[0] | minValue[1] | minValue[2], 0);
    EXPECT_EQ(maxValue[0] & maxValue[1] & maxValue[2], 255);
}

// A planar image has no single pixel block, so YImageGetPixels refuses it and the planes must be
// fetched. The array needs room for a pointer per plane, here three.
TEST(YImage, PixelsAndPlanes)
{
    Image planar = ytest::makeImage(ypfPlanarRgb, 2, 2);
    void* pixels = nullptr;
    EXPECT_Y_ERROR(YImageGetPixels(planar.get(), &pixels), Y_ERROR_INVALID_OPERATION,
                   L"Attempted to execute operation that is not valid for the object");
    void* planes[3] = {};
    ASSERT_EQ(YImageGetPlanes(planar.get(), planes), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(planes[k], fieldsOf(planar).planes[k]);
    EXPECT_Y_ERROR(YImageGetPlanes(planar.get(), nullptr), Y_ERROR_ARGUMENT_NULL, L"arPlanes is NULL", L"arPlanes");

    Image gray = ytest::makeImage(ypfGrayscale, 2, 2);
    ASSERT_EQ(YImageGetPixels(gray.get(), &pixels), 0);
    // With a single plane, the pixels are that plane.
    EXPECT_EQ(pixels, fieldsOf(gray).planes[0]);
}

TEST(YImage, HandleAndValueChecks)
{
    YUInt32 value = 0;
    EXPECT_Y_ERROR(YImageGetWidth(nullptr, &value), Y_ERROR_ARGUMENT_NULL, L"hImage is NULL", L"hImage");
    // A live object of another type. The compiler accepts its handle as an image handle, so the
    // type has to be checked at run time, with a different error than for null.
    HYStopwatch stopwatch = nullptr;
    ASSERT_EQ(YStopwatchCreate(&stopwatch), 0);
    EXPECT_Y_ERROR(YImageGetHeight(stopwatch, &value), Y_ERROR_ARGUMENT, L"hImage type is not the one that is expected",
                   L"hImage");
    // No wrapper holds the stopwatch, so it is freed by hand.
    YObjectFree(stopwatch);
    Image image = ytest::makeImage(ypfGrayscale, 2, 2);
    EXPECT_Y_ERROR(YImageGetStride(image.get(), nullptr), Y_ERROR_ARGUMENT_NULL, L"pValue is NULL", L"pValue");
    // Every subtype is an image.
    Image mono = ytest::makeImage(ypfMonochrome, 2, 2);
    EXPECT_EQ(YImageGetWidth(mono.get(), &value), 0);
}

TEST(YImage, ErrorRecordIsClearedOnEntry)
{
    Image image = ytest::makeImage(ypfGrayscale, 2, 2);
    YUInt32 value = 0;
    // The result is ignored on purpose: the call just has to leave an error record for the next
    // one to clear.
    YImageGetWidth(nullptr, &value);
    ASSERT_NE(YErrorGetLast(), nullptr);
    EXPECT_EQ(YImageGetWidth(image.get(), &value), 0);
    EXPECT_EQ(YErrorGetLast(), nullptr);
}

} // namespace
