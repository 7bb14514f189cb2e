#include "images/pixels/YDirectRowConverters.h"

#include "images/pixels/YPixelFormatInternal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace y::images;

TEST(YDirectRowConverters, TableFindsFourPairsWhateverTheLayout)
{
    const struct {
        YPixelFormat dst, src;
        y::images::DirectRowProc expected;
    } cases[] = {
        {ypfGrayscale, ypfRgb, YRowGrayFromRgb},
        {ypfGrayscale, ypfPlanarRgb, YRowGrayFromRgb},
        {ypfGrayscale, ypfIndexed8, YRowGrayFromIndexed8},
        {ypfRgb, ypfGrayscale, YRowRgbFromGray},
        {ypfPlanarRgb, ypfGrayscale, YRowRgbFromGray},
        {ypfRgb, ypfIndexed8, YRowRgbFromIndexed8},
        {ypfPlanarRgb, ypfIndexed8, YRowRgbFromIndexed8},
        {ypfGrayscale, ypfRgba, nullptr},
        {ypfGrayscale16, ypfRgb, nullptr},
        {ypfGrayscale, ypfIndexed4, nullptr},
        {ypfGrayscale, 0x4304103, nullptr}, // indexed RGBA entries
        {ypfRgb, ypfRgb, nullptr},
    };
    for (const auto& c : cases) {
        const DirectRowConverter* found = findDirectRowConverter(c.dst, c.src);
        EXPECT_EQ(found != nullptr ? found->convert : nullptr, c.expected) << std::hex << c.dst << " from " << c.src;
    }
}

TEST(YDirectRowConverters, GrayFromRgbRoundsTheWeightedSum)
{
    const struct {
        YByte red, green, blue, gray;
    } cases[] = {
        {255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 29}, {255, 255, 255, 255},
        {1, 1, 1, 1},    {128, 128, 128, 128}, {0, 0, 0, 0}, {10, 20, 30, 18},
    };
    std::vector<YByte> interleaved, red, green, blue;
    for (const auto& c : cases) {
        interleaved.insert(interleaved.end(), {c.red, c.green, c.blue});
        red.push_back(c.red), green.push_back(c.green), blue.push_back(c.blue);
    }
    const auto width = static_cast<YUInt32>(red.size());
    std::vector<YByte> fromInterleaved(width), fromPlanar(width);
    YByte* dst[1] = {fromInterleaved.data()};
    const YByte* interleavedChannels[3] = {interleaved.data(), interleaved.data() + 1, interleaved.data() + 2};
    YRowGrayFromRgb(dst, 1, nullptr, 0, interleavedChannels, 3, nullptr, 0, width);
    dst[0] = fromPlanar.data();
    const YByte* planes[3] = {red.data(), green.data(), blue.data()};
    YRowGrayFromRgb(dst, 1, nullptr, 0, planes, 1, nullptr, 0, width);
    for (size_t i = 0; i < red.size(); ++i) {
        EXPECT_EQ(fromInterleaved[i], cases[i].gray) << i;
        EXPECT_EQ(fromPlanar[i], cases[i].gray) << i;
    }
}

TEST(YDirectRowConverters, IndexedSourcesGiveBlackBeyondThePalette)
{
    const YByte palette[] = {9, 9, 9, 255, 0, 0, 0, 0, 255};
    const YByte indices[] = {1, 2, 3, 0, 200};
    const YByte* src[1] = {indices};

    YByte gray[5] = {};
    YByte* grayDst[1] = {gray};
    YRowGrayFromIndexed8(grayDst, 1, nullptr, 0, src, 1, palette, 3, 5);
    EXPECT_EQ(std::vector<YByte>(gray, gray + 5), (std::vector<YByte>{76, 29, 0, 9, 0}));

    YByte rgb[15] = {};
    YByte* rgbDst[3] = {rgb, rgb + 1, rgb + 2};
    YRowRgbFromIndexed8(rgbDst, 3, nullptr, 0, src, 1, palette, 3, 5);
    EXPECT_EQ(std::vector<YByte>(rgb, rgb + 15),
              (std::vector<YByte>{255, 0, 0, 0, 0, 255, 0, 0, 0, 9, 9, 9, 0, 0, 0}));
}

TEST(YDirectRowConverters, RgbFromGrayIntoPlanes)
{
    const YByte gray[] = {0, 77, 255};
    const YByte* src[1] = {gray};
    YByte red[3] = {}, green[3] = {}, blue[3] = {};
    YByte* dst[3] = {red, green, blue};
    YRowRgbFromGray(dst, 1, nullptr, 0, src, 1, nullptr, 0, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(red[i], gray[i]);
        EXPECT_EQ(green[i], gray[i]);
        EXPECT_EQ(blue[i], gray[i]);
    }
}

} // namespace
