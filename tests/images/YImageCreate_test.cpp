/*
 * Creates images with their own pixels, wrappers around caller memory and views into other images,
 * then reads the fields behind the handle to check layout, ownership, palette and resolution.
 * Refused calls are made with a marker in the handle variable, which shows whether a failure
 * cleared it or left it alone; that depends on how far the call got. Handles that were created go
 * into an owning object that frees them, often a temporary that lasts just for one check.
 */
#include "core/YMemory.h"
#include "core/YStopwatch.h"
#include "images/pixels/YBuiltInPalettes.h"
#include "images/YImage.h"
#include "images/images.h"
#include "support/error_assertions.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using ytest::fieldsOf;
using ytest::Image;

// Differs from both NULL and a real handle, so a cleared variable can be told from an untouched
// one. It must never be dereferenced or freed.
HYImage const sentinel = reinterpret_cast<HYImage>(0x1);

TEST(YImageCreate, EveryValidFormat)
{
    // The strides are those of a row of 5 pixels rounded up to a multiple of 4 bytes: 5 bits take
    // 1 byte and become 4, 5 gray bytes become 8, 15 RGB bytes become 16. For planar formats the
    // stride is that of one plane. Monochrome, grayscale and RGB have type descriptors of their
    // own; the other formats share the general one.
    const struct {
        YPixelFormat format;
        HYType (*type)();
        YUInt32 planes;
        YUInt32 paletteLength;
        YUInt32 strideOfWidth5;
    } cases[] = {
        {0x1001, YMonochromeImageTypeDescriptor, 1, 0, 4}, {0x101001, YImageTypeDescriptor, 1, 0, 4},
        {0x201001, YImageTypeDescriptor, 1, 0, 4},         {0x301001, YGrayscaleImageTypeDescriptor, 1, 0, 8},
        {0x311001, YImageTypeDescriptor, 1, 0, 8},         {0x401001, YImageTypeDescriptor, 1, 0, 12},
        {0x521001, YImageTypeDescriptor, 1, 0, 20},        {0x302101, YImageTypeDescriptor, 1, 0, 12},
        {0x402101, YImageTypeDescriptor, 1, 0, 20},        {0x303000, YImageTypeDescriptor, 1, 0, 16},
        {0x303003, YRgbImageTypeDescriptor, 1, 0, 16},     {0x403003, YImageTypeDescriptor, 1, 0, 32},
        {0x304103, YImageTypeDescriptor, 1, 0, 20},        {0x304203, YImageTypeDescriptor, 1, 0, 20},
        {0x404103, YImageTypeDescriptor, 1, 0, 40},        {0x404203, YImageTypeDescriptor, 1, 0, 40},
        {0x1303003, YImageTypeDescriptor, 1, 2, 4},        {0x2303003, YImageTypeDescriptor, 1, 4, 4},
        {0x3303003, YImageTypeDescriptor, 1, 16, 4},       {0x4303003, YImageTypeDescriptor, 1, 256, 8},
        {0x1304103, YImageTypeDescriptor, 1, 2, 4},        {0x3304103, YImageTypeDescriptor, 1, 16, 4},
        {0x4304103, YImageTypeDescriptor, 1, 256, 8},      {0x10303003, YImageTypeDescriptor, 3, 0, 8},
        {0x10304103, YImageTypeDescriptor, 4, 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format);
        HYImage handle = nullptr;
        // Stride 0 leaves the choice of the stride to the call.
        ASSERT_EQ(YImageCreate(c.format, 5, 3, 0, 72, 96, &handle), 0);
        Image image(handle);
        const YImage& fields = fieldsOf(image);
        EXPECT_EQ(handle->type, c.type());
        EXPECT_EQ(handle->owner, nullptr);
        EXPECT_EQ(fields.pixelFormat, c.format);
        EXPECT_EQ(fields.stride, c.strideOfWidth5);
        EXPECT_EQ(fields.paletteLength, c.paletteLength);
        EXPECT_EQ(fields.palette != nullptr, c.paletteLength != 0);
        EXPECT_TRUE(fields.ownsPixels);
        EXPECT_EQ(fields.horzResolution, 72.0f);
        EXPECT_EQ(fields.vertResolution, 96.0f);
        // There are 16 plane slots whatever the format, and the unused ones have to be NULL.
        for (YUInt32 k = 0; k < 16; ++k) EXPECT_EQ(fields.planes[k] != nullptr, k < c.planes);
        // New pixel memory, row padding included, holds zeros rather than old heap bytes.
        for (YUInt32 k = 0; k < c.planes; ++k) {
            const auto* bytes = static_cast<const YByte*>(fields.planes[k]);
            EXPECT_TRUE(std::all_of(bytes, bytes + fields.stride * fields.height, [](YByte b) { return b == 0; }));
        }
    }
}

TEST(YImageCreate, BuiltInPaletteOfIndexedFormats)
{
    Image image = ytest::makeImage(ypfIndexed1, 4, 1);
    const auto builtIn = y::images::builtInPalette(1, false);
    // Two entries of 3 bytes each.
    EXPECT_EQ(std::memcmp(fieldsOf(image).palette, builtIn.entries, 6), 0);
}

TEST(YImageCreate, InvalidFormatsAreRefusedWithANullHandle)
{
    for (YPixelFormat format : {0x2001u, 0x1303001u, 0x10301001u, 0x211001u, 0x421001u, 0x5303003u, 0x303002u,
                                0x302001u, 0x303103u, 0x304303u, 0u}) {
        SCOPED_TRACE(testing::Message() << std::hex << format);
        HYImage handle = sentinel;
        // The width of 0 is wrong as well, but would give the out-of-range code. The code expected
        // here shows that the format is checked first.
        EXPECT_Y_ERROR(YImageCreate(format, 0, 1, 0, 0, 0, &handle), Y_ERROR_ARGUMENT, L"Invalid argument");
        EXPECT_EQ(handle, nullptr);
    }
}

TEST(YImageCreate, RefusedSizesAndResolutions)
{
    // The last three rows overflow at successive products. 0x8000000 pixels of 64 bits make 2^33
    // bits; 0x10000 * 0x10000 is exactly 2^32 bytes; and 0x6000 * 0x10000 still fits for one plane
    // but not for three. The strides are refused for being one byte short: 2 for 3 gray pixels, 1
    // for 9 single bits.
    const struct {
        const char* name;
        YPixelFormat format;
        YUInt32 width, height, stride;
        float horz, vert;
        YResult code;
        // NULL where only the code is compared.
        const wchar_t* message;
    } cases[] = {
        {"width 0", ypfGrayscale, 0, 1, 0, 0, 0, Y_ERROR_ARGUMENT_OUT_OF_RANGE, nullptr},
        {"height 0", ypfGrayscale, 1, 0, 0, 0, 0, Y_ERROR_ARGUMENT_OUT_OF_RANGE, nullptr},
        {"negative horizontal resolution", ypfGrayscale, 1, 1, 0, -1, 0, Y_ERROR_ARGUMENT_OUT_OF_RANGE, nullptr},
        {"negative vertical resolution", ypfGrayscale, 1, 1, 0, 0, -0.5f, Y_ERROR_ARGUMENT_OUT_OF_RANGE, nullptr},
        {"stride below the row", ypfGrayscale, 3, 1, 2, 0, 0, Y_ERROR_ARGUMENT, nullptr},
        {"1-bit stride below the row", ypfMonochrome, 9, 1, 1, 0, 0, Y_ERROR_ARGUMENT, nullptr},
        {"row bits beyond 32 bits", 0x404103, 0x8000000, 1, 0, 0, 0, Y_ERROR_ARGUMENT,
         L"width * bitsPerPixel is greater than Y_SIZE_TYPE_MAX"},
        {"plane beyond 32 bits", ypfGrayscale, 1, 0x10000, 0x10000, 0, 0, Y_ERROR_ARGUMENT,
         L"stride * height is greater than Y_SIZE_TYPE_MAX"},
        {"planes together beyond 32 bits", ypfPlanarRgb, 4, 0x6000, 0x10000, 0, 0, Y_ERROR_ARGUMENT,
         L"stride * height * planeCount is greater than Y_SIZE_TYPE_MAX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYImage handle = sentinel;
        EXPECT_EQ(YImageCreate(c.format, c.width, c.height, c.stride, c.horz, c.vert, &handle), c.code);
        if (c.message != nullptr) {
            EXPECT_TRUE(ytest::hasError(c.code, c.message));
        }
        // Each of these failures must replace the marker with NULL.
        EXPECT_EQ(handle, nullptr);
    }
}

TEST(YImageCreate, AcceptedEdges)
{
    HYImage handle = nullptr;
    // A stride given by the caller may equal the row's length exactly and is kept at 3, not
    // rounded up to 4.
    ASSERT_EQ(YImageCreate(ypfGrayscale, 3, 2, 3, 0, 0, &handle), 0);
    // The temporary frees the image at the end of the statement, so the variable can be used
    // again.
    EXPECT_EQ(fieldsOf(Image(handle)).stride, 3u);
    EXPECT_EQ(YImageCreate(ypfMonochrome, 33, 1, 0, 0, 0, &handle), 0);
    // 33 bits need 5 bytes, which become 8.
    EXPECT_EQ(fieldsOf(Image(handle)).stride, 8u);
}

TEST(YImageCreate, NullHandleVariable)
{
    EXPECT_Y_ERROR(YImageCreate(ypfGrayscale, 1, 1, 0, 0, 0, nullptr), Y_ERROR_ARGUMENT_NULL, L"pHImage is NULL",
                   L"pHImage");
    // The format, size and resolution checks come first.
    EXPECT_EQ(YImageCreate(ypfGrayscale, 0, 1, 0, 0, 0, nullptr), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
}

TEST(YImageCreateEx, ValueBlocksAndPalettes)
{
    const YByte two = 2, one = 1, zero = 0;
    const YByte palette[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // A 1-bit value can be at most 1, so a minimum of 2 is refused, while a minimum above the
    // maximum is accepted. A palette may be shorter than the index range (3 entries for 8 bits)
    // but not longer (3 for 1 bit, which has 2 values). It needs a length above 0 and an indexed
    // format.
    const struct {
        const char* name;
        YPixelFormat format;
        const void* minValue;
        const void* maxValue;
        const void* palette;
        YUInt32 paletteLength;
        YResult code;
    } cases[] = {
        {"1-bit minimum of 2", ypfMonochrome, &two, nullptr, nullptr, 0, Y_ERROR_ARGUMENT},
        {"1-bit reversed range", ypfMonochrome, &one, &zero, nullptr, 0, 0},
        {"three entries for 1-bit indices", ypfIndexed1, nullptr, nullptr, palette, 3, Y_ERROR_ARGUMENT_OUT_OF_RANGE},
        {"palette of length 0", ypfIndexed8, nullptr, nullptr, palette, 0, Y_ERROR_ARGUMENT_OUT_OF_RANGE},
        {"palette for a plain format", ypfRgb, nullptr, nullptr, palette, 1, Y_ERROR_ARGUMENT_OUT_OF_RANGE},
        {"three entries for 8-bit indices", ypfIndexed8, nullptr, nullptr, palette, 3, 0},
        {"length without entries", ypfIndexed8, nullptr, nullptr, nullptr, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYImage handle = sentinel;
        ASSERT_EQ(YImageCreateEx(c.format, c.minValue, c.maxValue, c.palette, c.paletteLength, 4, 2, 0, 0, 0, &handle),
                  c.code);
        // Errors are negative and success is 0; a refused case has no image to look into.
        if (c.code < 0) {
            EXPECT_EQ(handle, nullptr);
            continue;
        }
        Image image(handle);
        const YImage& fields = fieldsOf(image);
        // A short palette keeps its own length and is not extended to 256 entries.
        EXPECT_EQ(fields.paletteLength, c.paletteLength);
        // A length without entries gives a palette of zeros, 15 bytes for length 5.
        const std::vector<YByte> zeros(3 * c.paletteLength);
        const void* entries = c.palette != nullptr ? c.palette : zeros.data();
        if (c.paletteLength != 0) {
            EXPECT_EQ(std::memcmp(fields.palette, entries, 3 * c.paletteLength), 0);
        }
        const YByte minimum = c.minValue != nullptr ? *static_cast<const YByte*>(c.minValue) : 0;
        // Without a given minimum the stored one is 0. In the reversed case it is 1, so the two
        // ends are not swapped.
        EXPECT_EQ(*static_cast<YByte*>(fields.minValue), minimum);
    }
}

TEST(YImageCreateWrapper, UsesTheCallersMemory)
{
    // Two rows of stride 6, while the image is only 3 wide.
    std::vector<YByte> buffer(12, 0x5A);
    HYImage handle = nullptr;
    ASSERT_EQ(YImageCreateWrapper(ypfGrayscale, 3, 2, 6, 0, 0, buffer.data(), Y_FALSE, &handle), 0);
    Image image(handle);
    EXPECT_EQ(fieldsOf(image).planes[0], buffer.data());
    EXPECT_FALSE(fieldsOf(image).ownsPixels);
    image.reset();
    // Releasing the wrapper must neither free nor change memory it does not own; the vector frees
    // it later.
    EXPECT_EQ(buffer, std::vector<YByte>(12, 0x5A));

    // An owned block is freed with the image (the sanitizer build reports a leak otherwise).
    void* block = nullptr;
    // Comes from the library's allocator because the image will free it. No YMemFree may follow,
    // as the temporary below already releases the block together with the image.
    ASSERT_EQ(YMemAlloc(8, &block), 0);
    ASSERT_EQ(YImageCreateWrapper(ypfGrayscale, 4, 2, 4, 0, 0, block, Y_TRUE, &handle), 0);
    EXPECT_TRUE(fieldsOf(Image(handle)).ownsPixels);
}

TEST(YImageCreateWrapper, RefusedArguments)
{
    YByte buffer[64] = {};
    void* planes[3] = {buffer, nullptr, buffer};
    // The last column tells when a refusal happens: false means before the handle variable is
    // cleared, true means after it. Callers can therefore not rely on NULL after every failure.
    const struct {
        const char* name;
        YResult code;
        // Lambdas without captures convert to this plain function pointer, which is why the buffer
        // and the plane array are passed in as arguments.
        YResult (*call)(YByte*, void**, HYImage*);
        bool handleCleared;
    } cases[] = {
        {"stride 0", Y_ERROR_ARGUMENT,
         [](YByte* b, void**, HYImage* h) { return YImageCreateWrapper(ypfGrayscale, 2, 2, 0, 0, 0, b, 0, h); }, false},
        {"planar format", Y_ERROR_ARGUMENT,
         [](YByte* b, void**, HYImage* h) { return YImageCreateWrapper(ypfPlanarRgb, 2, 2, 2, 0, 0, b, 0, h); }, false},
        {"indexed format without palette", Y_ERROR_ARGUMENT,
         [](YByte* b, void**, HYImage* h) { return YImageCreateWrapper(ypfIndexed8, 2, 2, 2, 0, 0, b, 0, h); }, false},
        {"NULL pixels", Y_ERROR_ARGUMENT_NULL,
         [](YByte*, void**, HYImage* h) { return YImageCreateWrapper(ypfGrayscale, 2, 2, 2, 0, 0, nullptr, 0, h); },
         false},
        {"NULL plane array", Y_ERROR_ARGUMENT_NULL,
         [](YByte*, void**, HYImage* h) {
             // The array itself is missing here, which gives the NULL code; an array with a NULL
             // entry gives the general argument code.
             return YImageCreateWrapperEx(ypfPlanarRgb, nullptr, nullptr, nullptr, 0, 2, 2, 2, 0, 0, nullptr, 0, h);
         },
         false},
        {"NULL plane in the array", Y_ERROR_ARGUMENT,
         [](YByte*, void** p, HYImage* h) {
             return YImageCreateWrapperEx(ypfPlanarRgb, nullptr, nullptr, nullptr, 0, 2, 2, 2, 0, 0, p, 0, h);
         },
         true},
        {"stride below the row", Y_ERROR_ARGUMENT,
         [](YByte* b, void**, HYImage* h) { return YImageCreateWrapper(ypfRgb, 2, 2, 5, 0, 0, b, 0, h); }, true},
        {"unaligned 1-bit left edge", Y_ERROR_ARGUMENT,
         [](YByte* b, void**, HYImage* h) {
             // A plane pointer can address only whole bytes, so a 1-bit rectangle has to start at
             // a multiple of 8; 3 is not one.
             return YImageCreateWrapperForRect(ypfMonochrome, 8, 1, 4, 0, 0, b, 3, 0, h);
         },
         false},
        {"rectangle over a planar format", Y_ERROR_ARGUMENT,
         [](YByte* b, void**, HYImage* h) {
             // One pointer cannot describe three planes.
             return YImageCreateWrapperForRect(ypfPlanarRgb, 2, 2, 2, 0, 0, b, 0, 0, h);
         },
         false},
        {"NULL plane in a rectangle's array", Y_ERROR_ARGUMENT,
         [](YByte*, void** p, HYImage* h) {
             // The same array as above, but this call refuses it without touching the handle
             // variable.
             return YImageCreateWrapperForRectEx(ypfPlanarRgb, nullptr, nullptr, nullptr, 0, 2, 2, 2, 0, 0, p, 0, 0, h);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYImage handle = sentinel;
        EXPECT_EQ(c.call(buffer, planes, &handle), c.code);
        EXPECT_EQ(handle, c.handleCleared ? nullptr : sentinel);
    }
    // Both pointers are NULL, and the pixels are the ones reported.
    EXPECT_Y_ERROR(YImageCreateWrapper(ypfGrayscale, 2, 2, 2, 0, 0, nullptr, 0, nullptr), Y_ERROR_ARGUMENT_NULL,
                   L"pixels is NULL", L"pixels");
}

TEST(YImageCreateWrapperForRect, StartsAtTheRectangle)
{
    YByte buffer[32] = {};
    HYImage handle = nullptr;
    ASSERT_EQ(YImageCreateWrapperForRect(ypfMonochrome, 8, 2, 4, 0, 0, buffer, 8, 1, &handle), 0);
    // One row of 4 bytes down and 8 pixels, or 1 byte, to the right.
    EXPECT_EQ(fieldsOf(Image(handle)).planes[0], buffer + 4 + 1);
    ASSERT_EQ(YImageCreateWrapperForRect(ypfRgb, 2, 2, 12, 0, 0, buffer, 1, 1, &handle), 0);
    // One row of 12 bytes down and one pixel of 3 bytes to the right.
    EXPECT_EQ(fieldsOf(Image(handle)).planes[0], buffer + 12 + 3);
}

TEST(YImageCreateWrapperForImageRect, ViewsTheSourcesPixels)
{
    HYImage source = nullptr;
    ASSERT_EQ(YImageCreate(ypfIndexed8, 6, 4, 0, 300, 200, &source), 0);
    Image sourceImage(source);
    const YImage& src = fieldsOf(sourceImage);
    HYImage handle = nullptr;
    ASSERT_EQ(YImageCreateWrapperForImageRect(source, 2, 1, 4, 3, &handle), 0);
    // Declared after the source, so it is released first, while the pixels it points into still
    // exist.
    Image view(handle);
    const YImage& v = fieldsOf(view);
    // Row 1, column 2 at one byte per pixel: with a width of 6 the stride is 8, so the view starts
    // at byte 10. It keeps the source's stride, since stepping by its own width of 4 would miss
    // the next row.
    EXPECT_EQ(v.planes[0], static_cast<YByte*>(src.planes[0]) + src.stride + 2);
    EXPECT_EQ(v.stride, src.stride);
    EXPECT_EQ(v.width, 4u);
    EXPECT_EQ(v.height, 3u);
    EXPECT_FALSE(v.ownsPixels);
    EXPECT_EQ(v.horzResolution, 300.0f);
    EXPECT_EQ(v.vertResolution, 200.0f);
    ASSERT_EQ(v.paletteLength, 256u);
    // Pixels are shared, but the palette is a copy at another address, 256 entries of 3 bytes.
    // Changing the palette of one image does not reach the other.
    EXPECT_NE(v.palette, src.palette);
    EXPECT_EQ(std::memcmp(v.palette, src.palette, 768), 0);

    // This variant takes the resolution from its arguments instead of inheriting the source's 300
    // by 200.
    ASSERT_EQ(YImageCreateWrapperForImageRectEx(source, 0, 0, 6, 4, 1, 2, &handle), 0);
    EXPECT_EQ(fieldsOf(Image(handle)).vertResolution, 2.0f);
}

TEST(YImageCreateWrapperForImageRect, RefusedRectanglesAndHandles)
{
    Image source = ytest::makeImage(ypfGrayscale, 6, 4);
    HYImage handle = sentinel;
    EXPECT_Y_ERROR(YImageCreateWrapperForImageRect(source.get(), 3, 0, 4, 1, &handle), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"Argument is out of range");
    // Left plus width wraps around to 1 in 32 bits, and so does top plus height in the next call;
    // both must still be refused.
    EXPECT_EQ(YImageCreateWrapperForImageRect(source.get(), 0xFFFFFFFF, 0, 2, 1, &handle),
              Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(YImageCreateWrapperForImageRect(source.get(), 0, 0xFFFFFFFF, 1, 2, &handle),
              Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    // A rectangle outside the source is refused before the handle variable is cleared.
    EXPECT_EQ(handle, sentinel);
    // Here 6 + 0 lies within the source, so the rectangle passes and the width of 0 is refused
    // later, after the variable was cleared. An image copy, by contrast, accepts an empty
    // rectangle.
    EXPECT_EQ(YImageCreateWrapperForImageRect(source.get(), 6, 0, 0, 1, &handle), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(handle, nullptr);

    EXPECT_Y_ERROR(YImageCreateWrapperForImageRect(nullptr, 0, 0, 1, 1, &handle), Y_ERROR_ARGUMENT_NULL,
                   L"hSrcImage is NULL", L"hSrcImage");
    // A valid object of another kind, to show that the handle's type is checked and not just
    // whether it is NULL.
    HYStopwatch stopwatch = nullptr;
    ASSERT_EQ(YStopwatchCreate(&stopwatch), 0);
    EXPECT_Y_ERROR(YImageCreateWrapperForImageRect(stopwatch, 0, 0, 1, 1, &handle), Y_ERROR_ARGUMENT,
                   L"hSrcImage type is not the one that is expected", L"hSrcImage");
    YObjectFree(stopwatch);
}

} // namespace
