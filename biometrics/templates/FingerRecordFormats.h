// Saved finger and palm records: how a buffer's version is told, and the reading and
// saving that the public functions (and the finger template) run over every version.
//
// A buffer that begins with "YFR" holds version 2 or 3, with the major version in the
// high nibble of byte 3 and the minor version in the low nibble (FingerRecordV2.h,
// FingerRecordV3.h); any other buffer holds version 1 (FingerRecordV1.h).
#pragma once

#include "biometrics/templates/FingerRecordInternal.h"

namespace y::templates {

constexpr const char* fingerRecordMagic = "YFR";
// The shortest buffer read as a version-2 or version-3 record: the version-2.0 header.
constexpr YSizeType signedFingerRecordMinSize = 19;

struct SavedFingerRecordVersion {
    YByte major;
    YByte minor;
};

// The buffer check of the Mem getters, which also tells the version: pBuffer NULL -11
// "pBuffer is NULL"; fewer than 3 bytes -15; "YFR" with fewer than 19 bytes -15, a
// major version other than 2 or 3 -13 "Invalid YFingerRecord major version", fewer
// bytes than the version's header (19 for 2.0, 22 for 2.1 on, 32 for 3) -15; any
// other buffer is version 1 and needs 7 bytes (-15) and a first byte below 16 (-13).
YResult checkFingerRecordMem(const void* pBuffer, YSizeType bufferSize, SavedFingerRecordVersion* pVersion);

// Fills the record from a saved record of any version: the record is reset first and,
// when the read fails, reset again with the kind it had. refill says the record is
// being refilled (its grid storage is then made large enough for every later refill).
// pReadInfo (may be NULL) is filled on success.
YResult readFingerRecord(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags,
                         bool refill, YFingerRecordReadInfo* pReadInfo);

// Saves the record in the version that flags ask for (buffer NULL: the size only);
// the checks of YFingerRecordSaveToMemory but those of its arguments.
YResult saveFingerRecord(YFingerRecord& record, YByte* buffer, YSizeType bufferSize, YTemplateFlags flags,
                         YSizeType* pSize);

} // namespace y::templates
