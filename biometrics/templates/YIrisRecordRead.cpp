// Reading saved iris records: into a new or a reusable record, and the checks and
// single-field getters over saved bytes. Saved records come from files and databases
// and are read in place on the identification path: the whole record, every image's
// header and pixels included, is checked against its buffer before anything is
// allocated, copied or pointed at, and no offset is computed in a width that can wrap.
#include "biometrics/templates/YIrisRecord.h"

#include "biometrics/templates/IrisRecordInternal.h"
#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"
#include "core/YMemory.h"

#include <cstring>

using namespace y::templates;

namespace {

// A saved record carries no image or two; a reader takes any larger count as 2.
constexpr YInt32 maxImagesRead = 2;

struct ImageShape {
    YUInt16 width;
    YUInt16 height;
};

// The shapes of the two images of a record that has them: the fine and the coarse
// iris code.
constexpr ImageShape twoImageShapes[maxImagesRead] = {{64, 32}, {16, 16}};

struct SavedIrisImage {
    YUInt16 width;
    YUInt16 height;
    const YByte* pixels;
};

// The fields of a saved record, checked against its buffer.
struct SavedIrisRecord {
    YByte minorVersion;
    YUInt16 size;
    YByte headerSize;
    YInt16 width;
    YInt16 height;
    YByte position;
    YByte quality;
    YInt16 featuresVersion;
    YInt32 imageCount;
    SavedIrisImage images[maxImagesRead];
};

// Locates the images from offset headerSize; each one's header and pixels must lie in
// the buffer.
YResult parseImages(const YByte* buffer, YSizeType bufferSize, SavedIrisRecord* saved)
{
    YUInt64 offset = saved->headerSize;
    for (YInt32 i = 0; i < saved->imageCount; ++i) {
        if (offset + irisImageHeaderSize > bufferSize) return y::raise(Y_ERROR_END_OF_STREAM);
        SavedIrisImage& image = saved->images[i];
        image.width = loadU16(buffer + offset);
        image.height = loadU16(buffer + offset + 2);
        offset += irisImageHeaderSize;
        const YUInt64 pixels = irisImageSize(image.width, image.height);
        if (offset + pixels > bufferSize) return y::raise(Y_ERROR_END_OF_STREAM);
        image.pixels = buffer + offset;
        offset += pixels;
    }
    if (saved->imageCount != maxImagesRead) return Y_OK;
    for (YInt32 i = 0; i < maxImagesRead; ++i) {
        if (saved->images[i].width != twoImageShapes[i].width || saved->images[i].height != twoImageShapes[i].height)
            return y::raise(Y_ERROR_FORMAT);
    }
    return Y_OK;
}

YResult parseIrisRecord(const void* pBuffer, YSizeType bufferSize, SavedIrisRecord* saved)
{
    Y_CHECK_NOT_NULL(pBuffer);
    if (bufferSize < magicSize) return y::raise(Y_ERROR_END_OF_STREAM);
    const auto* buffer = static_cast<const YByte*>(pBuffer);
    if (!hasMagic(buffer, irisRecordMagic)) return y::raise(Y_ERROR_FORMAT, L"Invalid YIrisRecord signature");
    if (bufferSize < irisRecordHeaderSize) return y::raise(Y_ERROR_END_OF_STREAM);
    if (majorVersionOf(buffer[3]) != irisRecordMajorVersion) {
        return y::raise(Y_ERROR_FORMAT, L"Incompatible YIrisRecord major version");
    }
    const YByte headerSize = buffer[6];
    if (headerSize < irisRecordHeaderSize) {
        return y::raise(Y_ERROR_FORMAT, L"YIrisRecord stored header size is less than minimal possible value");
    }
    if (bufferSize < headerSize) return y::raise(Y_ERROR_END_OF_STREAM);
    saved->minorVersion = minorVersionOf(buffer[3]);
    saved->size = loadU16(buffer + 4);
    saved->headerSize = headerSize;
    saved->width = static_cast<YInt16>(loadU16(buffer + 7));
    saved->height = static_cast<YInt16>(loadU16(buffer + 9));
    saved->position = buffer[11];
    if (saved->position > irisMaxPosition) {
        return y::raise(Y_ERROR_FORMAT, L"Invalid eye position stored in YIrisRecord");
    }
    saved->quality = buffer[12];
    saved->featuresVersion = static_cast<YInt16>(loadU16(buffer + 13));
    const YByte imageCount = buffer[15];
    if (imageCount == 1) return y::raise(Y_ERROR_FORMAT);
    saved->imageCount = imageCount < maxImagesRead ? imageCount : maxImagesRead;
    return parseImages(buffer, bufferSize, saved);
}

// Drops the images past count.
YResult shrinkImages(YIrisRecord* pRecord, YInt32 count)
{
    while (pRecord->Features.Count > count) {
        if (!pRecord->noCopy) YMemFree(irisImages(pRecord)[pRecord->Features.Count - 1].pixels);
        Y_RETURN_IF_FAILED(Y_LIST_REMOVE_AT(pRecord->Features, YIrisFeatureImage, pRecord->Features.Count - 1));
    }
    return Y_OK;
}

// Brings the record to the saved record's images, reusing its pixel blocks: a block is
// reallocated only when its image grows, so a refill from images no larger than the
// last allocates nothing. The list's room is made first, so that only pixel
// allocations can fail later; each entry's size names its block at every step, so a
// failure leaves a consistent record.
YResult prepareImages(YIrisRecord* pRecord, const SavedIrisRecord& saved)
{
    Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(pRecord->Features, YIrisFeatureImage, saved.imageCount));
    Y_RETURN_IF_FAILED(shrinkImages(pRecord, saved.imageCount));
    while (pRecord->Features.Count < saved.imageCount) {
        const YIrisFeatureImage empty{0, 0, nullptr};
        Y_RETURN_IF_FAILED(Y_LIST_ADD(pRecord->Features, YIrisFeatureImage, &empty));
    }
    if (pRecord->noCopy) return Y_OK;
    for (YInt32 i = 0; i < saved.imageCount; ++i) {
        YIrisFeatureImage& image = irisImages(pRecord)[i];
        const YSizeType size = irisImageSize(saved.images[i].width, saved.images[i].height);
        if (irisImageSize(image.width, image.height) < size) {
            Y_RETURN_IF_FAILED(YMemRealloc(reinterpret_cast<void**>(&image.pixels), size));
            image.width = saved.images[i].width;
            image.height = saved.images[i].height;
        }
    }
    return Y_OK;
}

// Fills a record from a checked saved record.
YResult fillIrisRecord(YIrisRecord* pRecord, const SavedIrisRecord& saved)
{
    Y_RETURN_IF_FAILED(prepareImages(pRecord, saved));
    pRecord->width = saved.width;
    pRecord->height = saved.height;
    pRecord->position = saved.position;
    pRecord->quality = saved.quality;
    pRecord->featuresVersion = saved.featuresVersion;
    for (YInt32 i = 0; i < saved.imageCount; ++i) {
        YIrisFeatureImage& image = irisImages(pRecord)[i];
        const SavedIrisImage& source = saved.images[i];
        image.width = source.width;
        image.height = source.height;
        const YSizeType size = irisImageSize(source.width, source.height);
        if (pRecord->noCopy) image.pixels = const_cast<YByte*>(source.pixels);
        else if (size > 0) std::memcpy(image.pixels, source.pixels, size);
    }
    return Y_OK;
}

void reportRead(const SavedIrisRecord& saved, YIrisRecordReadInfo* pReadInfo)
{
    if (pReadInfo == nullptr) return;
    pReadInfo->majorVersion = irisRecordMajorVersion;
    pReadInfo->minorVersion = saved.minorVersion;
    pReadInfo->size = saved.size;
    pReadInfo->headerSize = saved.headerSize;
}

YResult readIrisRecord(YIrisRecord* pRecord, const void* pBuffer, YSizeType bufferSize,
                       YIrisRecordReadInfo* pReadInfo)
{
    SavedIrisRecord saved{};
    Y_RETURN_IF_FAILED(parseIrisRecord(pBuffer, bufferSize, &saved));
    Y_RETURN_IF_FAILED(fillIrisRecord(pRecord, saved));
    reportRead(saved, pReadInfo);
    return Y_OK;
}

// The Mem getters' checks: the out-argument (with the message the caller names, or
// the default one), then the buffer and the saved header.
template <typename Value>
YResult checkMemArguments(const void* pBuffer, YSizeType bufferSize, Value* pValue,
                          const YWChar* valueName = nullptr)
{
    if (pValue == nullptr) return valueName != nullptr ? y::raiseNull(valueName) : y::raise(Y_ERROR_ARGUMENT_NULL);
    if (pBuffer == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    return checkIrisRecordMemHeader(static_cast<const YByte*>(pBuffer), bufferSize);
}

// A single field of a saved record after the header check.
template <typename Value, typename Read>
YResult readMemField(const void* pBuffer, YSizeType bufferSize, Value* pValue, Read read,
                     const YWChar* valueName = nullptr)
{
    Y_RETURN_IF_FAILED(checkMemArguments(pBuffer, bufferSize, pValue, valueName));
    *pValue = read(static_cast<const YByte*>(pBuffer));
    return Y_OK;
}

} // namespace

namespace y::templates {

YUInt32 irisRecordStoredSize(const YByte* record) { return loadU16(record + 4); }

YResult checkIrisRecordMemHeader(const YByte* buffer, YSizeType bufferSize)
{
    if (bufferSize < magicSize) return raise(Y_ERROR_END_OF_STREAM);
    if (!hasMagic(buffer, irisRecordMagic)) return raise(Y_ERROR_FORMAT);
    if (bufferSize < irisRecordHeaderSize) return raise(Y_ERROR_END_OF_STREAM);
    if (majorVersionOf(buffer[3]) != irisRecordMajorVersion) return raise(Y_ERROR_FORMAT);
    return Y_OK;
}

} // namespace y::templates

extern "C" {

YResult YIrisRecordCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                    YIrisRecordReadInfo* pReadInfo, HYIrisRecord* pHRecord)
{
    YErrorClear();
    if (pHRecord != nullptr) *pHRecord = nullptr;
    if (pBuffer == nullptr || pHRecord == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    HYObject hRecord = nullptr;
    Y_RETURN_IF_FAILED(YIrisRecordCreate(1, 1, flags, &hRecord));
    YResult result = readIrisRecord(irisRecordOf(hRecord), pBuffer, bufferSize, pReadInfo);
    if (result < 0) {
        YObjectFree(hRecord);
        return result;
    }
    *pHRecord = hRecord;
    return Y_OK;
}

YResult YIrisRecordReadFromMemory(HYIrisRecord hRecord, const void* pBuffer, YSizeType bufferSize, YTemplateFlags,
                                  YIrisRecordReadInfo* pReadInfo)
{
    Y_CHECK_HANDLE(hRecord, YIrisRecordTypeDescriptor());
    if (pBuffer == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    YIrisRecord* pRecord = irisRecordOf(hRecord);
    if (!pRecord->reusable) return y::raise(Y_ERROR_INVALID_OPERATION);
    return readIrisRecord(pRecord, pBuffer, bufferSize, pReadInfo);
}

YResult YIrisRecordCheck(const void* pBuffer, YSizeType bufferSize)
{
    YErrorClear();
    // Building the record could fail only where the parse fails (or for want of
    // memory), so checking is the parse alone.
    if (pBuffer == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    SavedIrisRecord saved{};
    return parseIrisRecord(pBuffer, bufferSize, &saved);
}

YResult YIrisRecordGetWidthMem(const void* pBuffer, YSizeType bufferSize, YInt16* pValue)
{
    return readMemField(pBuffer, bufferSize, pValue,
                        [](const YByte* record) { return static_cast<YInt16>(loadU16(record + 7)); });
}

YResult YIrisRecordGetHeightMem(const void* pBuffer, YSizeType bufferSize, YInt16* pValue)
{
    return readMemField(pBuffer, bufferSize, pValue,
                        [](const YByte* record) { return static_cast<YInt16>(loadU16(record + 9)); });
}

YResult YIrisRecordGetPositionMem(const void* pBuffer, YSizeType bufferSize, YByte* pValue)
{
    return readMemField(pBuffer, bufferSize, pValue, [](const YByte* record) { return record[11]; });
}

YResult YIrisRecordGetQualityMem(const void* pBuffer, YSizeType bufferSize, YByte* pValue)
{
    return readMemField(pBuffer, bufferSize, pValue, [](const YByte* record) { return record[12]; });
}

YResult YIrisRecordGetFeaturesVersionMem(const void* pBuffer, YSizeType bufferSize, YInt16* pValue)
{
    return readMemField(
        pBuffer, bufferSize, pValue, [](const YByte* record) { return static_cast<YInt16>(loadU16(record + 13)); },
        L"pValue");
}

} // extern "C"
