// The iris record object: creation, freeing, cloning, saving and field access.
#include "biometrics/templates/YIrisRecord.h"

#include "biometrics/templates/IrisRecordInternal.h"
#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"
#include "core/YMemory.h"

#include <cstring>

using namespace y::templates;

namespace {

// Declared ahead because the type definition names it before its body can be given.
void freeIrisRecord(HYObject hRecord);

} // namespace

Y_DEFINE_TYPE(YIrisRecord, YObjectTypeDescriptor, Y_FALSE, YIrisRecord, freeIrisRecord, 0, nullptr, nullptr)

namespace {

// The largest saved record: its size field is 16 bits wide.
constexpr YUInt64 maxSavedSize = 0xFFFF;
// The saved image count is one byte.
constexpr YInt32 maxSavedImages = 255;

void freeIrisRecord(HYObject hRecord)
{
    YIrisRecord* pRecord = irisRecordOf(hRecord);
    // The images of a noCopy record point into a buffer the record does not own, so freeing them
    // would release someone else's memory.
    if (!pRecord->noCopy) {
        for (YInt32 i = 0; i < pRecord->Features.Count; ++i) YMemFree(irisImages(pRecord)[i].pixels);
    }
    // The list goes after the loop, since its storage holds the pixel pointers, and the instance
    // goes last, since the list header lives inside it.
    YListFree(&pRecord->Features);
    YObjectFreeInstance(hRecord);
}

YResult createIrisRecord(YInt16 width, YInt16 height, YTemplateFlags flags, HYObject* pHRecord)
{
    HYObject hRecord = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YIrisRecordTypeDescriptor(), &hRecord));
    YIrisRecord* pRecord = irisRecordOf(hRecord);
    YResult result = YListInit(&pRecord->Features, sizeof(YIrisFeatureImage), Y_LIST_MIN_CAPACITY, L"capacity");
    if (result < 0) {
        // The list was not set up, so only the bare instance is released; freeIrisRecord would
        // walk and free a list that does not exist.
        YObjectFreeInstance(hRecord);
        return result;
    }
    // Each masked bit is turned into exactly Y_TRUE or Y_FALSE, so the stored value does not
    // depend on the flag's bit position.
    pRecord->reusable = (flags & ytfReusable) != 0 ? Y_TRUE : Y_FALSE;
    pRecord->noCopy = (flags & ytfNoCopy) != 0 ? Y_TRUE : Y_FALSE;
    pRecord->width = width;
    pRecord->height = height;
    pRecord->quality = irisRecordDefaultQuality;
    *pHRecord = hRecord;
    // The handle is passed out only once the record is complete, so a failure above leaves the
    // caller's variable as it was.
    return Y_OK;
}

// Appends a copy of every source image to a new record (made with flags 0, so it owns
// what it appends).
YResult cloneImages(const YIrisRecord* pRecord, YIrisRecord* pClonedRecord)
{
    // Room for every image is reserved first, so the list need not grow while the loop appends.
    Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(pClonedRecord->Features, YIrisFeatureImage, pRecord->Features.Count));
    for (YInt32 i = 0; i < pRecord->Features.Count; ++i) {
        const YIrisFeatureImage& source = irisImages(pRecord)[i];
        // The pointer starts as null so that an image of zero width or height is appended without
        // an allocation. A 64 x 32 image gets its own 2048 bytes.
        YIrisFeatureImage image{source.width, source.height, nullptr};
        const YSizeType size = irisImageSize(source.width, source.height);
        if (size > 0) {
            Y_RETURN_IF_FAILED(YMemAlloc(size, reinterpret_cast<void**>(&image.pixels)));
            std::memcpy(image.pixels, source.pixels, size);
        }
        YResult result = Y_LIST_ADD(pClonedRecord->Features, YIrisFeatureImage, &image);
        if (result < 0) {
            // Until the append succeeds, this copy is known only here and must be freed here.
            // Copies appended earlier belong to the clone and are released when the caller frees
            // it.
            YMemFree(image.pixels);
            return result;
        }
    }
    return Y_OK;
}

// The saved size: 16 plus each image with its 4-byte header. A record whose saved
// form cannot state its size in 16 bits, or its image count in a byte, is refused
// rather than written with a wrapped field.
YResult savedSizeOf(const YIrisRecord* pRecord, YSizeType* pSize)
{
    // 255 images pass and 256 are refused, which lets writeIrisRecord narrow the count to a byte
    // without loss.
    if (pRecord->Features.Count > maxSavedImages) return y::raise(Y_ERROR_OVERFLOW);
    // The sum is kept in 64 bits so that it does not wrap before it is compared with the limit.
    // Images of 64 x 32 and 16 x 16 give 16 + (4 + 2048) + (4 + 256) = 2328.
    YUInt64 size = irisRecordHeaderSize;
    for (YInt32 i = 0; i < pRecord->Features.Count; ++i) {
        const YIrisFeatureImage& image = irisImages(pRecord)[i];
        size += irisImageHeaderSize + irisImageSize(image.width, image.height);
    }
    // A total of 65535 is still accepted and 65536 is refused, so the narrowing casts of the size
    // that follow lose nothing.
    if (size > maxSavedSize) return y::raise(Y_ERROR_OVERFLOW);
    *pSize = static_cast<YSizeType>(size);
    return Y_OK;
}

// Writes the saved form into a buffer of at least its size; gives the bytes written.
YSizeType writeIrisRecord(const YIrisRecord* pRecord, YSizeType size, YByte* buffer)
{
    storeMagic(buffer, irisRecordMagic);
    buffer[3] = irisRecordVersionWritten;
    // The cast relies on savedSizeOf having refused larger sizes, so the size passed in must come
    // from there. The 16-bit fields at 7, 9 and 13 sit at odd offsets, which is why the header is
    // written by offset and not through a struct.
    storeU16(buffer + 4, static_cast<YUInt16>(size));
    buffer[6] = static_cast<YByte>(irisRecordHeaderSize);
    storeU16(buffer + 7, static_cast<YUInt16>(pRecord->width));
    storeU16(buffer + 9, static_cast<YUInt16>(pRecord->height));
    buffer[11] = static_cast<YByte>(pRecord->position);
    buffer[12] = pRecord->quality;
    storeU16(buffer + 13, static_cast<YUInt16>(pRecord->featuresVersion));
    buffer[15] = static_cast<YByte>(pRecord->Features.Count);
    // With images of 64 x 32 and 16 x 16, the first image header is at 16, the second at 16 + 4 +
    // 2048 = 2068, and the end is at 2328.
    YByte* out = buffer + irisRecordHeaderSize;
    for (YInt32 i = 0; i < pRecord->Features.Count; ++i) {
        const YIrisFeatureImage& image = irisImages(pRecord)[i];
        storeU16(out, image.width);
        storeU16(out + 2, image.height);
        out += irisImageHeaderSize;
        const YSizeType pixels = irisImageSize(image.width, image.height);
        // An image without area may have a null pixel pointer, which memcpy must not be given even
        // for zero bytes.
        if (pixels > 0) std::memcpy(out, image.pixels, pixels);
        out += pixels;
    }
    // The distance actually covered, not the size passed in, so the caller can compare the two.
    return static_cast<YSizeType>(out - buffer);
}

// The field getters and setters: clear the error record, check the handle (and the
// out-argument, default message), then read or write the field.
template <typename Value, typename Read>
YResult getField(HYIrisRecord hRecord, Value* pValue, Read read)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YIrisRecordTypeDescriptor());
    // Both checks come before the read, so a failing getter writes nothing.
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = read(*irisRecordOf(hRecord));
    return Y_OK;
}

// The write function returns the result itself, which lets a setter refuse a value; it must do so
// before it changes the record.
template <typename Write>
YResult setField(HYIrisRecord hRecord, Write write)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YIrisRecordTypeDescriptor());
    return write(*irisRecordOf(hRecord));
}

} // namespace

extern "C" {

YResult YIrisRecordCreate(YInt16 width, YInt16 height, YTemplateFlags flags, HYIrisRecord* pHRecord)
{
    YErrorClear();
    if (pHRecord == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pHRecord = nullptr;
    // The out-argument is already null at this point, so a failed creation leaves null there and
    // not an old handle.
    return createIrisRecord(width, height, flags, pHRecord);
}

YResult YIrisRecordClone(HYIrisRecord hRecord, HYIrisRecord* pHClonedRecord)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YIrisRecordTypeDescriptor());
    if (pHClonedRecord == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pHClonedRecord = nullptr;
    const YIrisRecord* pRecord = irisRecordOf(hRecord);
    HYObject hClone = nullptr;
    // Flags 0 makes a record that owns its images, whatever the source was created with.
    Y_RETURN_IF_FAILED(createIrisRecord(pRecord->width, pRecord->height, 0, &hClone));
    YIrisRecord* pClonedRecord = irisRecordOf(hClone);
    // Copied by hand because the flags were 0. noCopy must not be copied along with it:
    // freeIrisRecord would then skip the pixels that cloneImages allocated, and they would leak.
    pClonedRecord->reusable = pRecord->reusable;
    pClonedRecord->quality = pRecord->quality;
    pClonedRecord->featuresVersion = pRecord->featuresVersion;
    pClonedRecord->position = pRecord->position;
    pClonedRecord->InnerCircle = pRecord->InnerCircle;
    pClonedRecord->OuterCircle = pRecord->OuterCircle;
    pClonedRecord->HasBoundaries = pRecord->HasBoundaries;
    // The whole array is copied whether or not HasBoundaries is set, so the clone's values match
    // the source in either case.
    std::memcpy(pClonedRecord->Boundaries, pRecord->Boundaries, sizeof pRecord->Boundaries);
    YResult result = cloneImages(pRecord, pClonedRecord);
    if (result < 0) {
        // Frees the half-filled clone together with the images already appended to it; the
        // caller's handle is still null.
        YObjectFree(hClone);
        return result;
    }
    *pHClonedRecord = hClone;
    return Y_OK;
}

YResult YIrisRecordSaveToMemory(HYIrisRecord hRecord, void* pBuffer, YSizeType bufferSize, YTemplateFlags,
                                YSizeType* pSize)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YIrisRecordTypeDescriptor());
    if (pSize == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    // A null buffer is accepted only with size 0, the form of a size query; a null buffer that
    // claims some length is refused.
    if (pBuffer == nullptr && bufferSize != 0) return y::raise(Y_ERROR_ARGUMENT);
    const YIrisRecord* pRecord = irisRecordOf(hRecord);
    YSizeType size = 0;
    // The size is worked out before the buffer is looked at, so a record too large to save fails
    // in a size query too.
    Y_RETURN_IF_FAILED(savedSizeOf(pRecord, &size));
    if (pBuffer == nullptr) {
        *pSize = size;
        return Y_OK;
    }
    // A larger buffer is fine. When it is too small, pSize is not written, so the caller has to
    // ask for the needed size in a separate call.
    if (bufferSize < size) return y::raise(Y_ERROR_ARGUMENT);
    // Compares the written length with the computed one, so a change to either savedSizeOf or
    // writeIrisRecord without the other is reported. The buffer has been written by then, but
    // pSize is not set.
    if (writeIrisRecord(pRecord, size, static_cast<YByte*>(pBuffer)) != size) return y::raise(Y_ERROR_FAILED);
    *pSize = size;
    return Y_OK;
}

YResult YIrisRecordGetSize(HYIrisRecord hRecord, YTemplateFlags flags, YSizeType* pSize)
{
    // Goes through the save path without a buffer, so the size and the 16-bit limit are the same
    // as for a real save.
    return YIrisRecordSaveToMemory(hRecord, nullptr, 0, flags, pSize);
}

YResult YIrisRecordGetWidth(HYIrisRecord hRecord, YInt16* pValue)
{
    return getField(hRecord, pValue, [](const YIrisRecord& record) { return record.width; });
}

YResult YIrisRecordGetHeight(HYIrisRecord hRecord, YInt16* pValue)
{
    return getField(hRecord, pValue, [](const YIrisRecord& record) { return record.height; });
}

YResult YIrisRecordGetPosition(HYIrisRecord hRecord, YInt32* pValue)
{
    return getField(hRecord, pValue, [](const YIrisRecord& record) { return record.position; });
}

YResult YIrisRecordSetPosition(HYIrisRecord hRecord, YInt32 value)
{
    return setField(hRecord, [value](YIrisRecord& record) {
        // Taken as unsigned, negative values become very large, so one comparison covers both
        // ends: -1 turns into 4294967295 and is refused, while 0, 1 and 2 pass.
        if (static_cast<YUInt32>(value) > static_cast<YUInt32>(irisMaxPosition))
            return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
        record.position = value;
        return Y_OK;
    });
}

YResult YIrisRecordGetQuality(HYIrisRecord hRecord, YByte* pValue)
{
    return getField(hRecord, pValue, [](const YIrisRecord& record) { return record.quality; });
}

YResult YIrisRecordSetQuality(HYIrisRecord hRecord, YInt32 value)
{
    return setField(hRecord, [value](YIrisRecord& record) {
        // No value is refused: 300 is stored as 44, and -1 as 255, the value that stands for a
        // quality not set.
        record.quality = static_cast<YByte>(value);
        return Y_OK;
    });
}

YResult YIrisRecordGetFeaturesVersion(HYIrisRecord hRecord, YInt16* pValue)
{
    return getField(hRecord, pValue, [](const YIrisRecord& record) { return record.featuresVersion; });
}

YResult YIrisRecordSetFeaturesVersion(HYIrisRecord hRecord, YInt16 value)
{
    return setField(hRecord, [value](YIrisRecord& record) {
        // Any 16-bit value is accepted, negative ones included; saving writes the same 16 bits, so
        // -1 goes out as 0xFFFF.
        record.featuresVersion = value;
        return Y_OK;
    });
}

YResult YIrisRecordReadInfoDispose(YIrisRecordReadInfo*)
{
    return Y_OK; // a record read info owns nothing
}

} // extern "C"
