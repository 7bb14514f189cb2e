// The iris template over saved bytes: sizing, composing, locating, counting and
// checking. The iris matchers locate the records of stored templates with these.
#include "biometrics/templates/YIrisTemplate.h"

#include "biometrics/templates/IrisRecordInternal.h"
#include "biometrics/templates/IrisTemplateInternal.h"
#include "core/YCheck.h"

namespace y::templates {

// Describes the saved iris template to the shared record-list code and serves the C functions over
// saved bytes by passing that description on. The table holds the template and record magics, the
// functions that read a record's stored size and check its header, the least record size and the
// error texts. It is constant and the functions keep nothing between calls. The initialiser is
// positional, so an entry added or moved must follow the field order of RecordListFormat.
const RecordListFormat irisTemplateFormat{
    "YIT",
    nullptr,
    irisRecordMagic,
    irisRecordStoredSize,
    nullptr,
    checkIrisRecordMemHeader,
    {L"Invalid YIrisTemplate version", L"YIrisTemplate stored header size is less than minimal possible value",
     L"YIrisTemplate stored size is less than expected"},
    {irisRecordHeaderSize, L"Invalid stored YIrisTemplate size: no space for YIrisRecord header",
     L"Invalid stored YIrisTemplate size: no space for YIrisRecord", L"YIrisTemplate size is greater than expected"},
    L"Invalid YIrisTemplate format identifier",
    L"Invalid YIrisTemplate major version",
    L"YIrisTemplate record is not a YIrisRecord",
    L"recordCount is greater than YIRIST_MAX_RECORD_COUNT",
    L"YIrisTemplate size is greater than Y_UINT_MAX",
    L"One of arPRecords elements does not specify a YIrisRecord",
    L"One of arRecordSizes elements value is not equal to corresponding YIrisRecord stored size",
    L"Actual and calculated sizes of saved YIrisTemplate do not match",
    nullptr,
    nullptr,
};

} // namespace y::templates

using y::templates::irisTemplateFormat;

extern "C" {

YResult YIrisTemplateCalculateSize(YInt32 recordCount, const YSizeType* arRecordSizes, YSizeType* pSize)
{
    YErrorClear();
    return y::templates::calculateSize(irisTemplateFormat, recordCount, arRecordSizes, pSize);
}

YResult YIrisTemplateSaveMem(YInt32 recordCount, const void* const* arPRecords, const YSizeType* arRecordSizes,
                             void* pBuffer, YSizeType bufferSize, YSizeType* pSize)
{
    // There is no YErrorClear before this call, unlike in the sizing function above: the header
    // promises that a successful call leaves the error record as it was.
    return y::templates::composeMem(irisTemplateFormat, false, recordCount, arPRecords, arRecordSizes, pBuffer,
                                    bufferSize, pSize);
}

YResult YIrisTemplateGetRecordsMem(const void* pBuffer, YSizeType bufferSize, YByte* pMajorVersion,
                                   YByte* pMinorVersion, YUInt32* pSize, YByte* pHeaderSize, YInt32* pRecordCount,
                                   const void** arRecords, YSizeType* arRecordSizes)
{
    // The error record is not cleared here either, for the same promise in the header.
    return y::templates::locateRecords(irisTemplateFormat, pBuffer, bufferSize, nullptr, pMajorVersion,
                                       pMinorVersion, pSize, pHeaderSize, pRecordCount, arRecords, arRecordSizes);
}

YResult YIrisTemplateGetRecordCountMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue)
{
    YErrorClear();
    return y::templates::getRecordCountMem(irisTemplateFormat, pBuffer, bufferSize, pValue);
}

YResult YIrisTemplateCheck(const void* pBuffer, YSizeType bufferSize)
{
    YErrorClear();
    // YIrisRecordCheck parses a whole record, image headers and pixels included, while the header
    // check in the format table stops at the magic and the major version.
    return y::templates::checkTemplateMem(irisTemplateFormat, YIrisRecordCheck, pBuffer, bufferSize);
}

} // extern "C"
