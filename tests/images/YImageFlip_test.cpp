/*
 * Checks in-place mirroring and the rotate-and-flip call, mostly against a slow per-pixel model.
 * The model, transformed, reads a four-bit code: the low two bits count clockwise quarter turns, 4
 * mirrors left to right and 8 mirrors top to bottom, with the turns first. The sweeping mirror
 * tests compute the expected pixels before the call, because the call overwrites its input. The
 * rotate tests reuse one source and take a new result image per code. Random content comes from
 * fixed seeds, so a failure repeats.
 */
#include "images/YImageFlip.h"

#include "images/images.h"
#include "support/error_assertions.h"

#include <cstring>
#include <vector>

namespace {

using ytest::fieldsOf;
using ytest::Image;
using ytest::rowBytes;

using Bytes = std::vector<YByte>;
using Pixels = std::vector<Bytes>;

// The pixels of a width × height image turned clockwise by quarter turns and then
// mirrored, computed from the definition: pixel (x, y) goes to (height - 1 - y, x) per
// turn, then x to width - 1 - x and y to height - 1 - y.
Pixels transformed(const Pixels& pixels, YUInt32 width, YUInt32 height, YUInt32 flags, YUInt32* pWidth,
                   YUInt32* pHeight)
{
    Pixels current = pixels;
    YUInt32 w = width, h = height;
    // Only the low two bits count turns, so codes 4, 8 and 12 skip this loop and keep the size.
    for (YUInt32 turn = 0; turn < (flags & 3); ++turn) {
        Pixels turned(current.size());
        for (YUInt32 y = 0; y < h; ++y) {
            // The turned image is h pixels wide, so h is the row step of the target index. For a 2
            // × 1 image A B, A goes to 0 * 1 + 0 = 0 and B to 1 * 1 + 0 = 1, a column with A on
            // top.
            for (YUInt32 x = 0; x < w; ++x) turned[x * h + (h - 1 - y)] = current[y * w + x];
        }
        current = turned;
        // The swap has to follow the copy, which still needs the old width and height; the next
        // turn and the mirror work with the new ones.
        std::swap(w, h);
    }
    Pixels mirrored(current.size());
    for (YUInt32 y = 0; y < h; ++y) {
        for (YUInt32 x = 0; x < w; ++x) {
            // The mirror works on the turned image, with its width. Code 6 on A B gives B A after
            // two turns and A B again after this step.
            const YUInt32 tx = (flags & 4) ? w - 1 - x : x;
            const YUInt32 ty = (flags & 8) ? h - 1 - y : y;
            mirrored[ty * w + tx] = current[y * w + x];
        }
    }
    *pWidth = w;
    *pHeight = h;
    return mirrored;
}

// Formats of every pixel size the mirror moves differently: packed fields, whole pixels
// of 8 to 64 bits, a 128-bit pixel, and planes.
const YPixelFormat mirrorFormats[] = {ypfMonochrome, 0x101001, 0x201001, ypfGrayscale, ypfGrayscale16, ypfRgb,
                                      ypfRgba,       ypfRgb48, 0x404103, 0x504103,     ypfPlanarRgb};

TEST(YImageFlip, InPlaceMirrorsOfEveryPixelSizeAndRowWidth)
{
    for (YPixelFormat format : mirrorFormats) {
        // With one-bit pixels, 7, 8 and 9 fall just short of, on and past a byte's end, and 17
        // leaves one pixel in a third byte.
        for (YUInt32 width : {1u, 2u, 3u, 7u, 8u, 9u, 17u}) {
            for (YUInt32 flags : {4u, 8u, 12u}) {
                SCOPED_TRACE(testing::Message()
                             << std::hex << format << std::dec << " width " << width << " flags " << flags);
                for (YUInt32 height : {1u, 2u, 3u}) {
                    Image image = ytest::makeImage(format, width, height);
                    ytest::fillRandom(image, width * 7 + height);
                    YUInt32 w = 0, h = 0;
                    // This must run before the flip, which changes image itself. w and h just
                    // receive the size, which these codes leave alone.
                    const Pixels expected = transformed(ytest::pixelsOf(image), width, height, flags, &w, &h);
                    const YResult result = flags == 4   ? YImageFlipHorizontally(image.get())
                                           : flags == 8 ? YImageFlipVertically(image.get())
                                                        : YImageFlipBoth(image.get());
                    ASSERT_EQ(result, 0);
                    EXPECT_EQ(ytest::pixelsOf(image), expected) << "height " << height;
                }
            }
        }
    }
}

// A view starts on a byte boundary of its image but may end inside a byte that it
// shares with pixels to its right: a flip of the view moves the view's pixels only.
TEST(YImageFlip, MirrorsOfViewsKeepThePixelsAroundThem)
{
    unsigned state = 12345;
    // Unsigned arithmetic wraps, so the sequence is the same on each run. The result lies in 0 to
    // bound - 1, and bound must not be 0.
    const auto next = [&state](unsigned bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    const YPixelFormat formats[] = {ypfMonochrome, 0x101001, 0x201001, ypfGrayscale};
    for (YPixelFormat format : formats) {
        const YUInt32 bits = y::images::bitsPerPixelOf(format);
        const YUInt32 pixelsPerByte = bits < 8 ? 8 / bits : 1;
        for (int round = 0; round < 40; ++round) {
            const YUInt32 width = 24, height = 5;
            Image image = ytest::makeImage(format, width, height);
            ytest::fillRandom(image, 100 + round);
            // Counting in whole bytes keeps the view's start on a byte boundary: with one-bit
            // pixels left is 0, 8 or 16. As left stays below width, the bound passed for viewWidth
            // is at least 1.
            const YUInt32 left = next(width / pixelsPerByte) * pixelsPerByte;
            const YUInt32 top = next(height);
            const YUInt32 viewWidth = 1 + next(width - left);
            const YUInt32 viewHeight = 1 + next(height - top);
            HYImage viewHandle = nullptr;
            ASSERT_EQ(YImageCreateWrapperForImageRect(image.get(), left, top, viewWidth, viewHeight, &viewHandle), 0);
            Image view(viewHandle);
            for (YUInt32 flags : {4u, 8u, 12u}) {
                SCOPED_TRACE(testing::Message() << std::hex << format << std::dec << " view (" << left << ", " << top
                                                << ") " << viewWidth << "x" << viewHeight << " flags " << flags);
                // Read again for each code, since the flips pile up on the same image: the code 8
                // pass starts from what the code 4 pass left.
                Pixels expected = ytest::pixelsOf(image);
                YUInt32 w = 0, h = 0;
                const Pixels flipped = transformed(ytest::pixelsOf(view), viewWidth, viewHeight, flags, &w, &h);
                for (YUInt32 y = 0; y < viewHeight; ++y) {
                    for (YUInt32 x = 0; x < viewWidth; ++x) {
                        expected[(top + y) * width + left + x] = flipped[y * viewWidth + x];
                    }
                }
                const YResult result = flags == 4   ? YImageFlipHorizontally(viewHandle)
                                       : flags == 8 ? YImageFlipVertically(viewHandle)
                                                    : YImageFlipBoth(viewHandle);
                ASSERT_EQ(result, 0);
                // Comparing the whole image, not just the view, is what catches a change to pixels
                // outside it.
                ASSERT_EQ(ytest::pixelsOf(image), expected);
            }
        }
    }
}

TEST(YImageFlip, EdgeCases)
{
    Image mono = ytest::imageWithRows(ypfMonochrome, 3, 1, {0b10011111}, 1);
    ASSERT_EQ(YImageFlipHorizontally(mono.get()), 0);
    EXPECT_EQ(rowBytes(mono, 0)[0], 0b00111111); // 1, 0, 0 became 0, 0, 1; the spare bits stay

    Image rgb = ytest::imageWithRows(ypfRgb, 2, 1, {1, 2, 3, 4, 5, 6}, 6);
    ASSERT_EQ(YImageFlipHorizontally(rgb.get()), 0);
    EXPECT_EQ(Bytes(rowBytes(rgb, 0), rowBytes(rgb, 0) + 6), (Bytes{4, 5, 6, 1, 2, 3}));

    Image gray = ytest::imageWithRows(ypfGrayscale, 2, 3, {1, 2, 3, 4, 5, 6}, 2);
    ASSERT_EQ(YImageFlipVertically(gray.get()), 0);
    EXPECT_EQ(Bytes(rowBytes(gray, 0), rowBytes(gray, 0) + 2), (Bytes{5, 6}));
    EXPECT_EQ(Bytes(rowBytes(gray, 1), rowBytes(gray, 1) + 2), (Bytes{3, 4}));
    // This starts from the rows 5 6, 3 4, 1 2 left by the vertical flip. Both mirrors together
    // give 2 1, 4 3, 6 5.
    ASSERT_EQ(YImageFlipBoth(gray.get()), 0);
    EXPECT_EQ(Bytes(rowBytes(gray, 1), rowBytes(gray, 1) + 2), (Bytes{4, 3}));
    EXPECT_EQ(Bytes(rowBytes(gray, 2), rowBytes(gray, 2) + 2), (Bytes{6, 5}));
}

TEST(YImageFlip, OnlyTheRowsBytesAreTouched)
{
    HYImage handle = nullptr;
    // Three pixels take 9 bytes and the stride is 12, so each row ends in 3 padding bytes.
    ASSERT_EQ(YImageCreate(ypfRgb, 3, 3, 12, 0, 0, &handle), 0);
    Image image(handle);
    ytest::fillRandom(image, 9);
    Bytes padding;
    for (YUInt32 y = 0; y < 3; ++y) padding.insert(padding.end(), rowBytes(image, y) + 9, rowBytes(image, y) + 12);
    ASSERT_EQ(YImageFlipBoth(handle), 0);
    for (YUInt32 y = 0; y < 3; ++y) {
        EXPECT_EQ(Bytes(rowBytes(image, y) + 9, rowBytes(image, y) + 12),
                  Bytes(padding.begin() + 3 * y, padding.begin() + 3 * y + 3));
    }
}

TEST(YImageRotateFlip, EveryCode)
{
    for (YPixelFormat format : {YPixelFormat{ypfMonochrome}, YPixelFormat{0x201001}, YPixelFormat{ypfRgb},
                                YPixelFormat{ypfPlanarRgb}, YPixelFormat{ypfIndexed4}}) {
        HYImage handle = nullptr;
        ASSERT_EQ(YImageCreate(format, 11, 3, 0, 100, 50, &handle), 0);
        Image source(handle);
        ytest::fillRandom(source, 3);
        for (YUInt32 flags = 0; flags < 16; ++flags) {
            SCOPED_TRACE(testing::Message() << std::hex << format << std::dec << " flags " << flags);
            YUInt32 width = 0, height = 0;
            const Pixels expected = transformed(ytest::pixelsOf(source), 11, 3, flags, &width, &height);
            ASSERT_EQ(YImageRotateFlip(source.get(), flags, &handle), 0);
            Image result(handle);
            const YImage& r = fieldsOf(result);
            EXPECT_EQ(r.width, width);
            EXPECT_EQ(r.height, height);
            // An odd code has one or three quarter turns, which exchange the axes and with them
            // the resolutions. The unequal values make a missed swap visible.
            EXPECT_EQ(r.horzResolution, flags % 2 ? 50.0f : 100.0f);
            EXPECT_EQ(r.vertResolution, flags % 2 ? 100.0f : 50.0f);
            EXPECT_EQ(ytest::pixelsOf(result), expected);
        }
    }
}

TEST(YImageRotateFlip, TwoPixels)
{
    Image source = ytest::imageWithRows(ypfGrayscale, 2, 1, {'A', 'B'}, 2);
    // Code 1 gives a column with A on top, code 3 one with B on top; the width of 1 tells these
    // columns from rows with the same bytes.
    const struct {
        YUInt32 flags;
        YUInt32 width;
        Bytes pixels; // row by row
    } cases[] = {
        {1, 1, {'A', 'B'}}, {3, 1, {'B', 'A'}}, {2, 2, {'B', 'A'}}, {6, 2, {'A', 'B'}}, {4, 2, {'B', 'A'}},
    };
    for (const auto& c : cases) {
        HYImage handle = nullptr;
        ASSERT_EQ(YImageRotateFlip(source.get(), c.flags, &handle), 0);
        Image result(handle);
        Bytes pixels;
        for (const Bytes& pixel : ytest::pixelsOf(result)) pixels.push_back(pixel[0]);
        EXPECT_EQ(fieldsOf(result).width, c.width) << c.flags;
        EXPECT_EQ(pixels, c.pixels) << c.flags;
    }
}

TEST(YImageRotateFlip, Refusals)
{
    Image source = ytest::makeImage(ypfGrayscale, 2, 1);
    // A marker that is compared but not used as an image: a refused call has to leave it in place.
    HYImage handle = reinterpret_cast<HYImage>(0x1);
    EXPECT_Y_ERROR(YImageRotateFlip(source.get(), 16, &handle), Y_ERROR_ARGUMENT, L"Invalid argument");
    EXPECT_Y_ERROR(YImageRotateFlip(source.get(), 1, nullptr), Y_ERROR_ARGUMENT_NULL, L"pHImage is NULL", L"pHImage");
    EXPECT_Y_ERROR(YImageRotateFlip(nullptr, 1, &handle), Y_ERROR_ARGUMENT_NULL, L"hImage is NULL", L"hImage");
    EXPECT_EQ(handle, reinterpret_cast<HYImage>(0x1));
    EXPECT_Y_ERROR(YImageFlipHorizontally(nullptr), Y_ERROR_ARGUMENT_NULL, L"hImage is NULL", L"hImage");
}

} // namespace
