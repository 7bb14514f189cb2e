// Single fields of a saved finger record, read straight from the caller's buffer
// without building a record: the finger template and the matchers read them.
#include "biometrics/templates/YFingerRecord.h"

#include "biometrics/templates/FingerRecordFormats.h"
#include "biometrics/templates/FingerRecordV1.h"
#include "biometrics/templates/FingerRecordV2.h"
#include "biometrics/templates/FingerRecordV3.h"
#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"

using namespace y::templates;

namespace {

// Reads one field of a saved record at a fixed offset, without decoding the rest. A getter passes
// readField one small reader function per major version; readField has checkFingerRecordMem
// identify the version and confirm that the buffer holds its header, then runs the matching
// reader. The readers do no bounds checks of their own, so an offset used here must lie inside the
// header size checked for that version. The output value is written only on success.
constexpr YSizeType shortestRecord = 3;
// Bits 4-7 of a version-1 record's first byte must be clear: 0x07 is accepted, 0x17 is refused.
constexpr YByte v1UnknownFlags = 0xF0;

// The least a buffer of this version must hold for the getters.
YSizeType headerSizeOf(const SavedFingerRecordVersion& version)
{
    if (version.major == 3) return fingerRecordV3HeaderSize;
    return version.minor == 0 ? fingerRecordV20HeaderSize : fingerRecordV2HeaderSize;
}

// Where each version keeps one field: version 1 keeps none of them but G, and
// reading gives the record's defaults.
template <typename Value, typename V1, typename V2, typename V3>
YResult readField(const YWChar* getterName, const void* pBuffer, YSizeType bufferSize, Value* pValue, V1 v1, V2 v2,
                  V3 v3)
{
    if (pValue == nullptr) return y::raiseNull(L"pValue");
    SavedFingerRecordVersion version{};
    Y_RETURN_IF_FAILED(checkFingerRecordMem(pBuffer, bufferSize, &version));
    const auto* record = static_cast<const YByte*>(pBuffer);
    switch (version.major) {
    case 1:
        *pValue = static_cast<Value>(v1(record));
        return Y_OK;
    case 2:
        *pValue = static_cast<Value>(v2(record, version.minor));
        return Y_OK;
    case 3:
        *pValue = static_cast<Value>(v3(record));
        return Y_OK;
    // Reached only if checkFingerRecordMem starts to accept a major version that has no case here.
    default:
        return y::raiseComposed(Y_ERROR_NOT_IMPLEMENTED, getterName, L" for specific major version is not implemented",
                                nullptr);
    }
}

// A field version 1 does not store: its default.
template <typename Value>
auto constant(Value value)
{
    // Takes the record pointer just to have the same shape as the real readers, and ignores it.
    return [value](const YByte*) { return value; };
}

auto byteAt(YSizeType offset)
{
    // The offset is captured by value, since the returned function runs after byteAt has ended.
    return [offset](const YByte* record) { return record[offset]; };
}

auto u16At(YSizeType offset)
{
    // Goes through loadU16 on a byte pointer because fields may start at odd offsets, such as the
    // version-2 width at 7.
    return [offset](const YByte* record) { return loadU16(record + offset); };
}

// The version-2 form of a getter that ignores the minor version.
template <typename Read>
auto anyMinor(Read read)
{
    return [read](const YByte* record, YByte) { return read(record); };
}

} // namespace

namespace y::templates {

// Success promises that the header of the reported version is present, not that the rest of the
// record is complete or valid. *pVersion is written only on success.
YResult checkFingerRecordMem(const void* pBuffer, YSizeType bufferSize, SavedFingerRecordVersion* pVersion)
{
    Y_CHECK_NOT_NULL(pBuffer);
    const auto* buffer = static_cast<const YByte*>(pBuffer);
    // The length is tested in stages: enough for the magic first, then for the version byte at
    // offset 3, then for the header that this version calls for.
    if (bufferSize < shortestRecord) return raise(Y_ERROR_END_OF_STREAM);
    if (hasMagic(buffer, fingerRecordMagic)) {
        if (bufferSize < signedFingerRecordMinSize) return raise(Y_ERROR_END_OF_STREAM);
        const SavedFingerRecordVersion version{majorVersionOf(buffer[3]), minorVersionOf(buffer[3])};
        if (version.major != 2 && version.major != 3)
            return raise(Y_ERROR_FORMAT, L"Invalid YFingerRecord major version");
        if (bufferSize < headerSizeOf(version)) return raise(Y_ERROR_END_OF_STREAM);
        *pVersion = version;
        return Y_OK;
    }
    // Without the magic the buffer is taken as version 1, which has no version byte; its length
    // and the upper bits of its first byte are the only tests left.
    if (bufferSize < fingerRecordV1FixedSize) return raise(Y_ERROR_END_OF_STREAM);
    if ((buffer[0] & v1UnknownFlags) != 0) return raise(Y_ERROR_FORMAT);
    *pVersion = {1, 0};
    return Y_OK;
}

} // namespace y::templates

extern "C" {

YResult YFingerRecordGetWidthMem(const void* pBuffer, YSizeType bufferSize, YUInt16* pValue)
{
    // Version 2 keeps the width in bytes 7-8, version 3 in bytes 12-13.
    return readField(L"YFingerRecordGetWidthMem", pBuffer, bufferSize, pValue, constant(1), anyMinor(u16At(7)),
                     u16At(12));
}

YResult YFingerRecordGetHeightMem(const void* pBuffer, YSizeType bufferSize, YUInt16* pValue)
{
    return readField(L"YFingerRecordGetHeightMem", pBuffer, bufferSize, pValue, constant(1), anyMinor(u16At(9)),
                     u16At(14));
}

YResult YFingerRecordGetHorzResolutionMem(const void* pBuffer, YSizeType bufferSize, YUInt16* pValue)
{
    return readField(L"YFingerRecordGetHorzResolutionMem", pBuffer, bufferSize, pValue, constant(500),
                     anyMinor(u16At(11)), u16At(16));
}

YResult YFingerRecordGetVertResolutionMem(const void* pBuffer, YSizeType bufferSize, YUInt16* pValue)
{
    return readField(L"YFingerRecordGetVertResolutionMem", pBuffer, bufferSize, pValue, constant(500),
                     anyMinor(u16At(13)), u16At(18));
}

YResult YFingerRecordGetPositionMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue)
{
    return readField(L"YFingerRecordGetPositionMem", pBuffer, bufferSize, pValue, constant(0), anyMinor(byteAt(15)),
                     byteAt(11));
}

YResult YFingerRecordGetImpressionTypeMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue)
{
    // Version 2 packs two fields into byte 16: the upper four bits hold the impression type and
    // the lower four the pattern class. 0x35 gives type 3 here and class 5 in
    // YFingerRecordGetPatternClassMem. Version 3 gives each its own byte.
    return readField(
        L"YFingerRecordGetImpressionTypeMem", pBuffer, bufferSize, pValue, constant(0),
        [](const YByte* record, YByte) { return record[16] >> 4; }, byteAt(10));
}

YResult YFingerRecordGetPatternClassMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue)
{
    return readField(
        L"YFingerRecordGetPatternClassMem", pBuffer, bufferSize, pValue, constant(0),
        [](const YByte* record, YByte) { return record[16] & 0x0F; }, byteAt(20));
}

YResult YFingerRecordGetQualityMem(const void* pBuffer, YSizeType bufferSize, YByte* pValue)
{
    return readField(L"YFingerRecordGetQualityMem", pBuffer, bufferSize, pValue, constant(255), anyMinor(byteAt(17)),
                     byteAt(21));
}

YResult YFingerRecordGetGMem(const void* pBuffer, YSizeType bufferSize, YByte* pValue)
{
    // The one getter that reads version-1 data, from byte 1, instead of supplying a default.
    return readField(L"YFingerRecordGetGMem", pBuffer, bufferSize, pValue, byteAt(1), anyMinor(byteAt(18)), byteAt(22));
}

YResult YFingerRecordGetCbeffProductTypeMem(const void* pBuffer, YSizeType bufferSize, YUInt16* pValue)
{
    // A 2.0 record has no such field and gives 0 without touching byte 19; later version-2 records
    // keep it in bytes 19-20. Version 3 reads bytes 24-25, the furthest offset used here, so its
    // header size must be at least 26.
    return readField(
        L"YFingerRecordGetCbeffProductTypeMem", pBuffer, bufferSize, pValue, constant(0),
        [](const YByte* record, YByte minor) { return minor == 0 ? 0 : loadU16(record + 19); }, u16At(24));
}

} // extern "C"
