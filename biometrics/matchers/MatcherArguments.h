// Argument checks shared by the record and template matchers.
#pragma once

#include "core/YCheck.h"

namespace y::matchers {

// The saved bytes' size argument of the matchers as a buffer size: a negative one is
// refused (-12 "<name> is less than zero") before it could turn into a huge unsigned
// size.
inline YResult bufferSizeOf(YInt32 size, YSizeType* pSize, const YWChar* name = L"templateSize")
{
    if (size < 0) return raiseLessThanZero(name);
    *pSize = static_cast<YSizeType>(size);
    return Y_OK;
}

} // namespace y::matchers
