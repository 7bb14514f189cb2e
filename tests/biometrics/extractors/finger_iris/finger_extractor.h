// Finger extractors, records and images of generated prints for the tests of the
// extractor's public functions.
#pragma once

#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "biometrics/templates/synthetic_minutiae.h"
#include "images/images.h"
#include "support/error_assertions.h"
#include "support/synthetic_prints.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// Whole extractions of generated prints take seconds under the sanitizers: such tests
// run in the optimised build only.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_EXTRACTION_UNDER_SANITIZERS() GTEST_SKIP() << "too slow under the sanitizers; the optimised build runs it"
#else
#define SKIP_EXTRACTION_UNDER_SANITIZERS() (void)0
#endif

namespace ytest {

struct ObjectFree {
    void operator()(HYObject hObject) const { YObjectFree(hObject); }
};
using Object = std::unique_ptr<YObject, ObjectFree>;

inline Object MakeFingerExtractor(bool palm = false)
{
    HYFingerExtractor extractor = nullptr;
    EXPECT_EQ(YFingerExtractorCreateEx(palm ? Y_TRUE : Y_FALSE, &extractor), 0);
    return Object(extractor);
}

inline FingerExtractor& SettingsOf(const Object& extractor) { return *fingerExtractorOf(extractor.get()); }

inline YFingerRecord& RecordOf(const Object& record) { return *y::templates::fingerRecordOf(record.get()); }

// A grayscale image of w x h bytes (row-major) at the resolution, in both directions.
inline Image GrayImage(int w, int h, const std::vector<uint8_t>& pixels, YSingle resolution)
{
    HYImage handle = nullptr;
    EXPECT_EQ(YImageCreate(ypfGrayscale, YUInt32(w), YUInt32(h), 0, resolution, resolution, &handle), 0);
    Image image(handle);
    for (int y = 0; y < h; ++y)
        std::memcpy(rowBytes(image, YUInt32(y)), pixels.data() + std::size_t(y) * std::size_t(w), std::size_t(w));
    return image;
}

inline Image WhiteImage(int w, int h, YSingle resolution)
{
    return GrayImage(w, h, std::vector<uint8_t>(std::size_t(w) * std::size_t(h), 255), resolution);
}

inline Image ImageOf(const Impression& impression)
{
    return GrayImage(impression.width, impression.height, impression.pixels, YSingle(impression.resolution));
}

// The impression of the shared loop print at a resolution.
inline Impression LoopImpression(int resolution, uint64_t seed = 1, double rotationDegrees = 0)
{
    ImpressionSettings settings;
    settings.seed = seed;
    settings.resolution = resolution;
    settings.rotationDegrees = rotationDegrees;
    return MakeImpression(SharedSyntheticPrint(PrintPattern::Loop), settings);
}

// The w x h pixels of the impression from (left, top) on.
inline std::vector<uint8_t> PrintCorner(const Impression& impression, int w, int h, int left, int top)
{
    std::vector<uint8_t> pixels(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                impression.pixels[std::size_t(top + y) * std::size_t(impression.width) + std::size_t(left + x)];
    return pixels;
}

struct Extraction {
    YResult result = 0;
    YExtractionStatus status = yesNone;
    Object record;
};

inline Extraction Extract(const Object& extractor, const Image& image, YInt32 position = 1, YInt32 impressionType = 0)
{
    Extraction out;
    HYFingerRecord record = nullptr;
    out.result = YFingerExtractorExtract(extractor.get(), image.get(), position, impressionType, &out.status, &record);
    out.record.reset(record);
    return out;
}

inline std::vector<YFingerMinutia> MinutiaeOf(const YFingerSubRecord& subRecord)
{
    const YFingerMinutia* m = y::templates::minutiaeOf(subRecord);
    return std::vector<YFingerMinutia>(m, m + subRecord.Minutiae.Count);
}

} // namespace ytest
