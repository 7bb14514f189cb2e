#include "biometrics/templates/RecordListBytes.h"

#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"

#include <cstring>

namespace y::templates {

namespace {

constexpr YSizeType versionOffset = 3;
constexpr YSizeType countOffset = 9;

// A record of the other kind than the template's, of which size bytes are at hand.
bool isOtherKind(const RecordListFormat& format, bool palm, const YByte* record, YSizeType size)
{
    return format.isPalmRecord != nullptr && format.isPalmRecord(record, size) != palm;
}

bool hasPalmTemplateMagic(const RecordListFormat& format, const YByte* buffer)
{
    return format.palmTemplateMagic != nullptr && hasMagic(buffer, format.palmTemplateMagic);
}

} // namespace

YResult calculateSize(const RecordListFormat& format, YInt32 recordCount, const YSizeType* arRecordSizes,
                      YSizeType* pSize)
{
    if (recordCount < 0) return raiseLessThanZero(L"recordCount");
    if (recordCount > maxRecordCount) return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE, format.tooManyRecords);
    if (recordCount > 0) Y_CHECK_NOT_NULL(arRecordSizes);
    Y_CHECK_NOT_NULL(pSize);
    YUInt64 size = templateHeaderSize;
    for (YInt32 i = 0; i < recordCount; ++i) {
        if (arRecordSizes[i] < format.framing.minItemSize) {
            return raise(Y_ERROR_ARGUMENT, L"One of arRecordSizes elements is less than minimal possible value");
        }
        size += arRecordSizes[i];
        if (size > Y_UINT_MAX) return raise(Y_ERROR_OVERFLOW, format.sizeAboveUIntMax);
    }
    *pSize = static_cast<YSizeType>(size);
    return Y_OK;
}

YResult composeMem(const RecordListFormat& format, bool palm, YInt32 recordCount, const void* const* arPRecords,
                   const YSizeType* arRecordSizes, void* pBuffer, YSizeType bufferSize, YSizeType* pSize)
{
    YSizeType size = 0;
    Y_RETURN_IF_FAILED(calculateSize(format, recordCount, arRecordSizes, &size));
    if (recordCount > 0) Y_CHECK_NOT_NULL(arPRecords);
    Y_CHECK_NOT_NULL(pBuffer);
    Y_CHECK_NOT_NULL(pSize);
    if (bufferSize < size) return raise(Y_ERROR_ARGUMENT, L"bufferSize is less than required");

    auto* buffer = static_cast<YByte*>(pBuffer);
    writeTemplateHeader(buffer, templateMagicOf(format, palm), size, static_cast<YByte>(recordCount));
    YSizeType offset = templateHeaderSize;
    for (YInt32 i = 0; i < recordCount; ++i) {
        // calculateSize has checked that every given size covers a record's header.
        const auto* record = static_cast<const YByte*>(arPRecords[i]);
        if (record == nullptr) return raise(Y_ERROR_ARGUMENT, L"One of arPRecords elements is NULL");
        if (!hasMagic(record, format.recordMagic)) return raise(Y_ERROR_ARGUMENT, format.composeNotARecord);
        if (isOtherKind(format, palm, record, arRecordSizes[i])) {
            return raise(Y_ERROR_ARGUMENT, format.composeOtherKindRecord);
        }
        if (format.recordSize(record) != arRecordSizes[i]) return raise(Y_ERROR_ARGUMENT, format.composeSizeMismatch);
        if (record != buffer + offset) std::memmove(buffer + offset, record, arRecordSizes[i]);
        offset += arRecordSizes[i];
    }
    if (offset != size) return raise(Y_ERROR_FAILED, format.composeTotalMismatch);
    *pSize = size;
    return Y_OK;
}

YResult locateRecords(const RecordListFormat& format, const void* pBuffer, YSizeType bufferSize, YInt32* pIsPalm,
                      YByte* pMajorVersion, YByte* pMinorVersion, YUInt32* pSize, YByte* pHeaderSize,
                      YInt32* pRecordCount, const void** arRecords, YSizeType* arRecordSizes)
{
    Y_CHECK_NOT_NULL(pBuffer);
    if (bufferSize < magicSize) return raise(Y_ERROR_END_OF_STREAM);
    const auto* buffer = static_cast<const YByte*>(pBuffer);

    TemplateHeader header{};
    YByte majorVersion = 0;
    bool palm = false;
    if (hasMagic(buffer, format.recordMagic)) {
        // A bare record is a template of one record of its own kind; the record itself
        // is its own reader's to check.
        palm = format.isPalmRecord != nullptr && format.isPalmRecord(buffer, bufferSize);
        header.count = 1;
        if (arRecords != nullptr) arRecords[0] = pBuffer;
        if (arRecordSizes != nullptr) arRecordSizes[0] = bufferSize;
    } else {
        palm = hasPalmTemplateMagic(format, buffer);
        if (!palm && !hasMagic(buffer, format.templateMagic)) return raise(Y_ERROR_FORMAT, format.invalidFormat);
        Y_RETURN_IF_FAILED(readTemplateHeader(buffer, bufferSize, format.header, &header));
        majorVersion = templateMajorVersion;
    }
    if (pMajorVersion != nullptr) *pMajorVersion = majorVersion;
    if (pMinorVersion != nullptr) *pMinorVersion = header.minorVersion;
    if (pSize != nullptr) *pSize = header.size;
    if (pHeaderSize != nullptr) *pHeaderSize = header.headerSize;
    if (pRecordCount != nullptr) *pRecordCount = header.count;
    if (majorVersion == 0 || (arRecords == nullptr && arRecordSizes == nullptr)) {
        if (pIsPalm != nullptr) *pIsPalm = palm ? 1 : 0;
        return Y_OK;
    }

    // The walk leaves every record room for the smallest record header.
    auto examineRecord = [&format, palm](const YByte* record, YUInt32* pRecordSize) -> YResult {
        if (!hasMagic(record, format.recordMagic)) return raise(Y_ERROR_FORMAT, format.notARecord);
        if (isOtherKind(format, palm, record, format.framing.minItemSize)) {
            return raise(Y_ERROR_FORMAT, format.otherKindRecord);
        }
        *pRecordSize = format.recordSize(record);
        return Y_OK;
    };
    Y_RETURN_IF_FAILED(walkItems(buffer, header, format.framing, examineRecord, arRecords, arRecordSizes));
    if (pIsPalm != nullptr) *pIsPalm = palm ? 1 : 0;
    return Y_OK;
}

YResult classifySavedList(const RecordListFormat& format, const void* pBuffer, YSizeType bufferSize,
                          SavedListKind* pKind)
{
    Y_CHECK_NOT_NULL(pBuffer);
    if (bufferSize < magicSize) return raise(Y_ERROR_END_OF_STREAM);
    const auto* buffer = static_cast<const YByte*>(pBuffer);
    if (hasMagic(buffer, format.recordMagic)) {
        *pKind = SavedListKind::bareRecord;
        return Y_OK;
    }
    const bool palm = hasPalmTemplateMagic(format, buffer);
    if (!palm && !hasMagic(buffer, format.templateMagic)) return raise(Y_ERROR_FORMAT, format.invalidFormat);
    if (bufferSize <= versionOffset) return raise(Y_ERROR_END_OF_STREAM);
    if (majorVersionOf(buffer[versionOffset]) != templateMajorVersion) {
        return raise(Y_ERROR_FORMAT, format.invalidMajorVersion);
    }
    *pKind = palm ? SavedListKind::palmTemplate : SavedListKind::plainTemplate;
    return Y_OK;
}

YResult getRecordCountMem(const RecordListFormat& format, const void* pBuffer, YSizeType bufferSize,
                          YInt32* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    SavedListKind kind{};
    Y_RETURN_IF_FAILED(classifySavedList(format, pBuffer, bufferSize, &kind));
    const auto* buffer = static_cast<const YByte*>(pBuffer);
    if (kind == SavedListKind::bareRecord) {
        Y_RETURN_IF_FAILED(format.checkBareRecord(buffer, bufferSize));
        *pValue = 1;
        return Y_OK;
    }
    if (bufferSize <= countOffset) return raise(Y_ERROR_END_OF_STREAM);
    *pValue = buffer[countOffset];
    return Y_OK;
}

YResult checkTemplateMem(const RecordListFormat& format, YResult (*checkRecord)(const void*, YSizeType),
                         const void* pBuffer, YSizeType bufferSize)
{
    const void* arRecords[maxRecordCount];
    YSizeType arRecordSizes[maxRecordCount];
    YInt32 count = 0;
    Y_RETURN_IF_FAILED(
        locateRecords(format, pBuffer, bufferSize, nullptr, nullptr, nullptr, nullptr, nullptr, &count, arRecords,
                      arRecordSizes));
    for (YInt32 i = 0; i < count; ++i) Y_RETURN_IF_FAILED(checkRecord(arRecords[i], arRecordSizes[i]));
    return Y_OK;
}

} // namespace y::templates
