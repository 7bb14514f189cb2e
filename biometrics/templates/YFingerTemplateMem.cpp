// The finger and palm template over saved bytes: sizing, composing, locating, the
// kind and count getters and checking. The finger and palm matchers locate the
// records of stored templates with these.
#include "biometrics/templates/YFingerTemplate.h"

#include "biometrics/templates/FingerRecordFormats.h"
#include "biometrics/templates/FingerTemplateInternal.h"
#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"

using namespace y::templates;

namespace {

// Counted from the record's first byte; the three magic characters fill bytes 0 to 2.
constexpr YSizeType versionOffset = 3;
// The size field starts here in both layouts; only its width differs.
constexpr YSizeType sizeOffset = 4;
constexpr YSizeType impressionTypeOffset = 10; // from version 3 on
constexpr YByte firstWideSizeVersion = 3;      // the first major version with a 32-bit size

// The minor version plays no part in choosing a layout, so callers compare the major version
// alone.
YByte recordMajorVersion(const YByte* record) { return majorVersionOf(record[versionOffset]); }

// Major version 3 and later keep the size in 32 bits, version 2 in 16.
YUInt32 fingerRecordStoredSize(const YByte* record)
{
    // A version 3 record of 70000 bytes needs the wide field, as 16 bits end at 65535. Reading
    // four bytes from a version 2 record would mix the following field into the size. Nothing is
    // checked here: the caller must make sure that bytes 4 to 7 are present.
    return recordMajorVersion(record) >= firstWideSizeVersion ? loadU32(record + sizeOffset)
                                                               : loadU16(record + sizeOffset);
}

YResult checkBareFingerRecord(const YByte* record, YSizeType size)
{
    YInt32 impressionType = 0;
    // Only the result matters: the getter checks the record header on its way to the impression
    // type, and the type itself is dropped.
    return YFingerRecordGetImpressionTypeMem(record, size, &impressionType);
}

} // namespace

namespace y::templates {

bool isPalmFingerRecord(const YByte* record, YSizeType size)
{
    // The length test must stay first, because it keeps the later tests from reading past a short
    // record. With 10 bytes the answer is false without a read; with 11 bytes, version 3 and byte
    // 10 equal to 10 it is true, and with 9 there it is false. A version 2 record gives false
    // whatever byte 10 holds.
    return size > impressionTypeOffset && recordMajorVersion(record) >= firstWideSizeVersion &&
           record[impressionTypeOffset] >= YFINGERR_MIN_PALM_IMPRESSION_TYPE;
}

// The entries are matched by position. Many neighbours are texts of the same type, so two swapped
// lines would still compile and report the wrong message. The three functions give the shared code
// what it cannot know itself: a record's size, its kind, and whether a bare record is acceptable.
const RecordListFormat fingerTemplateFormat{
    "YFT",
    "YPT",
    fingerRecordMagic,
    fingerRecordStoredSize,
    isPalmFingerRecord,
    checkBareFingerRecord,
    {L"Invalid YFingerTemplate version", L"YFingerTemplate stored header size is less than minimal possible value",
     L"YFingerTemplate stored size is less than expected"},
    {signedFingerRecordMinSize, L"Invalid stored YFingerTemplate size: no space for YFingerRecord header",
     L"Invalid stored YFingerTemplate size: no space for YFingerRecord",
     L"YFingerTemplate size is greater than expected"},
    L"Invalid YFingerTemplate format identifier",
    L"Invalid YFingerTemplate major version",
    L"YFingerTemplate record is not a YFingerRecord",
    L"recordCount is greater than YFINGERT_MAX_RECORD_COUNT",
    L"YFingerTemplate size is greater than Y_UINT_MAX",
    L"One of arPRecords elements does not specify a YFingerRecord",
    L"One of arRecordSizes elements value is not equal to corresponding YFingerRecord stored size",
    L"Actual and calculated sizes of saved YFingerTemplate do not match",
    L"Palm YFingerTemplate contains finger YFingerRecord or vice versa",
    L"One of arPRecords elements specifies finger YFingerRecord in palm YFingerTemplate or vice versa",
};

} // namespace y::templates

extern "C" {

YResult YFingerTemplateCalculateSize(YBool, YInt32 recordCount, const YSizeType* arRecordSizes, YSizeType* pSize)
{
    YErrorClear();
    // Two records of 100 and 250 bytes give 10 + 100 + 250 = 360.
    return calculateSize(fingerTemplateFormat, recordCount, arRecordSizes, pSize);
}

YResult YFingerTemplateSaveMem(YBool isPalm, YInt32 recordCount, const void* const* arPRecords,
                               const YSizeType* arRecordSizes, void* pBuffer, YSizeType bufferSize, YSizeType* pSize)
{
    // The error record is not cleared here, unlike in the sizing call above, because this function
    // promises to leave it alone on success.
    return composeMem(fingerTemplateFormat, isPalm != 0, recordCount, arPRecords, arRecordSizes, pBuffer, bufferSize,
                      pSize);
}

YResult YFingerTemplateGetRecordsMem(const void* pBuffer, YSizeType bufferSize, YInt32* pIsPalm,
                                     YByte* pMajorVersion, YByte* pMinorVersion, YUInt32* pSize, YByte* pHeaderSize,
                                     YInt32* pRecordCount, const void** arRecords, YSizeType* arRecordSizes)
{
    // The addresses handed out point into pBuffer, so they are good only while the caller keeps
    // that buffer alive and unchanged. As in the composing call, the error record is not cleared.
    return locateRecords(fingerTemplateFormat, pBuffer, bufferSize, pIsPalm, pMajorVersion, pMinorVersion, pSize,
                         pHeaderSize, pRecordCount, arRecords, arRecordSizes);
}

YResult YFingerTemplateIsPalmMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pValue);
    SavedListKind kind{};
    Y_RETURN_IF_FAILED(classifySavedList(fingerTemplateFormat, pBuffer, bufferSize, &kind));
    // A template's kind is settled by its magic, so its records are not consulted.
    if (kind != SavedListKind::bareRecord) {
        *pValue = kind == SavedListKind::palmTemplate ? 1 : 0;
        return Y_OK;
    }
    // A bare record's kind as its impression type tells, in every record version.
    YInt32 impressionType = 0;
    // This can differ from isPalmFingerRecord, which answers false below version 3: a bare version
    // 2 record whose impression type reads as 10 gives 1 here. Do not replace one with the other.
    Y_RETURN_IF_FAILED(YFingerRecordGetImpressionTypeMem(pBuffer, bufferSize, &impressionType));
    *pValue = impressionType >= YFINGERR_MIN_PALM_IMPRESSION_TYPE ? 1 : 0;
    return Y_OK;
}

YResult YFingerTemplateGetRecordCountMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue)
{
    YErrorClear();
    return getRecordCountMem(fingerTemplateFormat, pBuffer, bufferSize, pValue);
}

YResult YFingerTemplateCheck(const void* pBuffer, YSizeType bufferSize)
{
    YErrorClear();
    // The record check is passed in separately because it is not part of fingerTemplateFormat;
    // locating records with the format alone does not run it.
    return checkTemplateMem(fingerTemplateFormat, YFingerRecordCheck, pBuffer, bufferSize);
}

} // extern "C"
