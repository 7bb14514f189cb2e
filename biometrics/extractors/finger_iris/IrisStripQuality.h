// The quality of an iris record: the share of the strip left usable after encoding.
// Internal to the iris extractor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace y::iris {

// The share of zero (usable) bytes of the strip's mask, 0 to 254, rounded half up.
int IrisStripQuality(const uint8_t* mask, std::size_t size);

} // namespace y::iris
