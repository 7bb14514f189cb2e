// Pieces of the iris record shared between its object functions and its readers.
#pragma once

#include "biometrics/templates/YIrisRecord.h"
#include "core/YObjectInternal.h"

namespace y::templates {

constexpr const char* irisRecordMagic = "YIR";
constexpr YByte irisRecordMajorVersion = 1;
constexpr YByte irisRecordVersionWritten = 0x10; // 1.0
constexpr YSizeType irisRecordHeaderSize = 16;   // as written, and the least a reader accepts
constexpr YSizeType irisImageHeaderSize = 4;     // width and height before each image's pixels
constexpr YByte irisRecordDefaultQuality = 255;  // not set
constexpr YInt32 irisMaxPosition = 2;

inline YIrisRecord* irisRecordOf(HYObject hRecord) { return instanceOf<YIrisRecord>(hRecord); }

inline YIrisFeatureImage* irisImages(const YIrisRecord* pRecord)
{
    return static_cast<YIrisFeatureImage*>(pRecord->Features.Items);
}

inline YSizeType irisImageSize(YUInt16 width, YUInt16 height)
{
    // At most 65535 x 65535, which fits the 32-bit size type.
    return static_cast<YSizeType>(width) * height;
}

// A saved record's size field (bytes 4-5).
YUInt32 irisRecordStoredSize(const YByte* record);

// The header check of the record's Mem functions: at least 3 bytes, "YIR", at least
// 16 bytes, major version 1 (default messages).
YResult checkIrisRecordMemHeader(const YByte* buffer, YSizeType bufferSize);

} // namespace y::templates
