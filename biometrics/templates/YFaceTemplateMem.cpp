// The face template over saved bytes: sizing, composing, locating, counting and
// checking. These read saved templates from the watch-list database in place.
#include "biometrics/templates/YFaceTemplate.h"

#include "biometrics/templates/FaceRecordInternal.h"
#include "biometrics/templates/FaceTemplateInternal.h"
#include "core/YCheck.h"

namespace y::templates {

const RecordListFormat faceTemplateFormat{
    "YAT",
    nullptr,
    faceRecordMagic,
    faceRecordStoredSize,
    nullptr,
    checkFaceRecordMemHeader,
    {L"Invalid YFaceTemplate version", L"YFaceTemplate stored header size is less than minimal possible value",
     L"YFaceTemplate stored size is less than expected"},
    {faceRecordMinSize, L"Invalid stored YFaceTemplate size: no space for YFaceRecord header",
     L"Invalid stored YFaceTemplate size: no space for YFaceRecord", L"YFaceTemplate size is greater than expected"},
    L"Invalid YFaceTemplate format identifier",
    L"Invalid YFaceTemplate major version",
    L"YFaceTemplate record is not a YFaceRecord",
    L"recordCount is greater than YFACET_MAX_RECORD_COUNT",
    L"YFaceTemplate size is greater than Y_UINT_MAX",
    L"One of arPRecords elements does not specify a YFaceRecord",
    L"One of arRecordSizes elements value is not equal to corresponding YFaceRecord stored size",
    L"Actual and calculated sizes of saved YFaceTemplate do not match",
    nullptr,
    nullptr,
};

} // namespace y::templates

using y::templates::faceTemplateFormat;

extern "C" {

YResult YFaceTemplateCalculateSize(YInt32 recordCount, const YSizeType* arRecordSizes, YSizeType* pSize)
{
    YErrorClear();
    return y::templates::calculateSize(faceTemplateFormat, recordCount, arRecordSizes, pSize);
}

YResult YFaceTemplateSaveMem(YInt32 recordCount, const void* const* arPRecords, const YSizeType* arRecordSizes,
                             void* pBuffer, YSizeType bufferSize, YSizeType* pSize)
{
    return y::templates::composeMem(faceTemplateFormat, false, recordCount, arPRecords, arRecordSizes, pBuffer,
                                    bufferSize, pSize);
}

YResult YFaceTemplateGetRecordsMem(const void* pBuffer, YSizeType bufferSize, YByte* pMajorVersion,
                                   YByte* pMinorVersion, YUInt32* pSize, YByte* pHeaderSize, YInt32* pRecordCount,
                                   const void** arRecords, YSizeType* arRecordSizes)
{
    return y::templates::locateRecords(faceTemplateFormat, pBuffer, bufferSize, nullptr, pMajorVersion,
                                       pMinorVersion, pSize, pHeaderSize, pRecordCount, arRecords, arRecordSizes);
}

YResult YFaceTemplateGetRecordCountMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue)
{
    YErrorClear();
    return y::templates::getRecordCountMem(faceTemplateFormat, pBuffer, bufferSize, pValue);
}

YResult YFaceTemplateCheck(const void* pBuffer, YSizeType bufferSize)
{
    YErrorClear();
    return y::templates::checkTemplateMem(faceTemplateFormat, YFaceRecordCheck, pBuffer, bufferSize);
}

} // extern "C"
