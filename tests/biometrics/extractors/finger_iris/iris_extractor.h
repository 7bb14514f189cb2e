// A test fixture over one iris extractor, and generated eyes as grayscale images of the
// sizes the extractor works on.
#pragma once

#include "biometrics/extractors/finger_iris/IrisExtractorInternal.h"
#include "biometrics/extractors/finger_iris/YIrisExtractor.h"
#include "biometrics/templates/IrisRecordInternal.h"
#include "images/images.h"
#include "support/object_parameters.h"
#include "support/synthetic_eyes.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace ytest {

class IrisExtractorTest : public ObjectParametersTest<YIrisExtractorCreate> {
protected:
    IrisExtractor& instance() const { return *irisExtractorOf(object); }

    HYIrisExtractor& extractor = object;
};

struct RecordFree {
    void operator()(HYObject hRecord) const { YObjectFree(hRecord); }
};
using IrisRecordHolder = std::unique_ptr<YObject, RecordFree>;

inline YIrisRecord& recordOf(const IrisRecordHolder& record) { return *y::templates::irisRecordOf(record.get()); }

inline Image grayImage(YUInt32 width, YUInt32 height, YByte value)
{
    Image image = makeImage(ypfGrayscale, width, height);
    for (YUInt32 y = 0; y < height; ++y) std::fill_n(rowBytes(image, y), width, value);
    return image;
}

inline Image grayImageOf(const SyntheticEye& eye)
{
    Image image = makeImage(ypfGrayscale, YUInt32(eye.truth.width), YUInt32(eye.truth.height));
    for (int y = 0; y < eye.truth.height; ++y)
        std::memcpy(rowBytes(image, YUInt32(y)), eye.pixels.data() + std::size_t(y) * std::size_t(eye.truth.width),
                    std::size_t(eye.truth.width));
    return image;
}

// A seeded eye of 640 x 480 whose pupil (24 to 60 pixels) and iris (80 to 140 pixels)
// fit the extractor's default ranges: the 320 x 240 eye of the seed at twice its size.
inline SyntheticEyeSpec LargeEyeSpec(uint64_t seed)
{
    SyntheticEyeSpec spec = RandomEyeSpec(seed);
    spec.width = 640;
    spec.height = 480;
    for (double* v : {&spec.irisX, &spec.irisY, &spec.irisRadius, &spec.pupilX, &spec.pupilY, &spec.pupilRadius})
        *v *= 2;
    return spec;
}

} // namespace ytest
