// The eight built-in palettes of 24-bit RGB entries (default range 0..255) that a new
// indexed image gets when neither its creator nor its source gives one: for 1-, 2-, 4-
// and 8-bit indices a gray variant (for images made from grayscale) and a colour one.
#pragma once

#include "core/YTypes.h"

namespace y::images {

struct BuiltInPalette {
    const YByte* entries; // red, green, blue per entry
    YUInt32 length;       // 0 when there is no palette for the index size
};

BuiltInPalette builtInPalette(YUInt32 indexBits, bool grayVariant);

} // namespace y::images
