// Pieces of the face record shared between its object functions and its readers.
#pragma once

#include "biometrics/templates/YFaceRecord.h"
#include "core/YObjectInternal.h"

namespace y::templates {

constexpr const char* faceRecordMagic = "YAR";
constexpr YByte faceRecordMajorVersion = 3;
constexpr YByte faceRecordVersionWritten = 0x32;  // 3.2
constexpr YSizeType faceRecordHeaderWritten = 18; // the fixed header of minor 2 and later
constexpr YSizeType faceRecordMinSize = 15;       // the fixed header of minor 0
constexpr YByte faceRecordDefaultQuality = 255;   // not measured
constexpr YUInt32 faceRecordDefaultKind = 1;

inline YFaceRecord* faceRecordOf(HYObject hRecord) { return instanceOf<YFaceRecord>(hRecord); }

inline void** faceRecordBlocks(const YFaceRecord* pRecord) { return static_cast<void**>(pRecord->Subrecords.Items); }

// Owned blocks come from the aligned allocator (alignment 16) in a reusable record, so
// that the matchers can compare them with wide vector loads, and from the plain
// allocator otherwise. A noCopy record owns no blocks.
YResult allocateFaceBlock(const YFaceRecord* pRecord, YSizeType size, void** pBlock);
YResult reallocateFaceBlock(const YFaceRecord* pRecord, void** pBlock, YSizeType size);
void freeFaceBlock(const YFaceRecord* pRecord, void* block);

// A saved record's size field (bytes 4-7).
YUInt32 faceRecordStoredSize(const YByte* record);

// The header check of the record's Mem functions: at least 3 bytes, "YAR", at least
// 15 bytes, major version 3 (default messages).
YResult checkFaceRecordMemHeader(const YByte* buffer, YSizeType bufferSize);

} // namespace y::templates
