// Making and testing value blocks inside the image library. The helpers take valid
// formats only and do not clear the calling thread's error record.
#pragma once

#include "images/pixels/YPixelFormat.h"

namespace y::images {

enum class ValueBound { minimum, maximum };

// Writes the format's default minimum or maximum block (value size bytes) to block.
void writeDefaultValue(YPixelFormat format, ValueBound bound, void* block);

// A new block (freed with YMemFree): a copy of the given one, or the default when none
// is given. For a single-channel format of 1, 2 or 4 bits the given byte must be below
// 2^bits (-10 otherwise). The format must be valid.
YResult createValueBlock(YPixelFormat format, const void* given, ValueBound bound, void** ppBlock);

// True when value is NULL or equals the format's default block.
bool isDefaultValue(const void* value, YPixelFormat format, ValueBound bound);

// True when the two blocks of the format are equal byte for byte.
bool valuesEqual(const void* value1, const void* value2, YPixelFormat format);

} // namespace y::images
