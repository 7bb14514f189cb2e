#include "biometrics/extractors/finger_iris/IrisStripQuality.h"

#include <algorithm>

namespace y::iris {

namespace {

constexpr int64_t maximumQuality = 254; // 255 means "not set" in a record

} // namespace

int IrisStripQuality(const uint8_t* mask, std::size_t size)
{
    const auto usable = int64_t(std::count(mask, mask + size, uint8_t(0)));
    const auto all = int64_t(size);
    return int((usable * maximumQuality + all / 2) / all);
}

} // namespace y::iris
