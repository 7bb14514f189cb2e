// The face record object: creation, freeing, cloning, saving and field access.
#include "biometrics/templates/YFaceRecord.h"

#include "biometrics/templates/FaceRecordInternal.h"
#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"
#include "core/YMemory.h"

#include <cstring>

using namespace y::templates;

namespace {

void freeFaceRecord(HYObject hRecord);

} // namespace

Y_DEFINE_TYPE(YFaceRecord, YObjectTypeDescriptor, Y_FALSE, YFaceRecord, freeFaceRecord, 0, nullptr, nullptr)

namespace {

constexpr YSizeType blockAlignment = 16;

void freeFaceRecord(HYObject hRecord)
{
    YFaceRecord* pRecord = faceRecordOf(hRecord);
    if (!pRecord->noCopy) {
        void** blocks = faceRecordBlocks(pRecord);
        for (YInt32 i = 0; i < pRecord->Subrecords.Count; ++i) freeFaceBlock(pRecord, blocks[i]);
    }
    YListFree(&pRecord->Subrecords);
    YObjectFreeInstance(hRecord);
}

YResult createFaceRecord(YTemplateFlags flags, HYObject* pHRecord)
{
    HYObject hRecord = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YFaceRecordTypeDescriptor(), &hRecord));
    YFaceRecord* pRecord = faceRecordOf(hRecord);
    YResult result = YListInit(&pRecord->Subrecords, sizeof(void*), Y_LIST_MIN_CAPACITY, L"capacity");
    if (result < 0) {
        YObjectFreeInstance(hRecord);
        return result;
    }
    pRecord->reusable = (flags & ytfReusable) != 0 ? Y_TRUE : Y_FALSE;
    pRecord->noCopy = (flags & ytfNoCopy) != 0 ? Y_TRUE : Y_FALSE;
    pRecord->quality = faceRecordDefaultQuality;
    pRecord->kind = faceRecordDefaultKind;
    *pHRecord = hRecord;
    return Y_OK;
}

// Copies the first count blocks of the source into a new record made with flags 0.
YResult cloneBlocks(const YFaceRecord* pSource, YInt32 count, YFaceRecord* pClonedRecord)
{
    Y_RETURN_IF_FAILED(YListEnsureCapacity(&pClonedRecord->Subrecords, sizeof(void*), count));
    const YSizeType blockSize = static_cast<YSizeType>(pClonedRecord->blockSize);
    for (YInt32 i = 0; i < count; ++i) {
        void* block = nullptr;
        if (blockSize > 0) {
            Y_RETURN_IF_FAILED(allocateFaceBlock(pClonedRecord, blockSize, &block));
            std::memcpy(block, faceRecordBlocks(pSource)[i], blockSize);
        }
        YResult result = Y_LIST_ADD(pClonedRecord->Subrecords, void*, &block);
        if (result < 0) {
            freeFaceBlock(pClonedRecord, block);
            return result;
        }
    }
    return Y_OK;
}

// The field getters and setters: clear the error record, check the handle (and the
// out-argument), then read or write the field.
template <typename Value, typename Read>
YResult getField(HYFaceRecord hRecord, Value* pValue, Read read)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFaceRecordTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = read(*faceRecordOf(hRecord));
    return Y_OK;
}

template <typename Write>
YResult setField(HYFaceRecord hRecord, Write write)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFaceRecordTypeDescriptor());
    write(*faceRecordOf(hRecord));
    return Y_OK;
}

} // namespace

namespace y::templates {

YResult allocateFaceBlock(const YFaceRecord* pRecord, YSizeType size, void** pBlock)
{
    return pRecord->reusable ? YMemAllocAligned(size, blockAlignment, 0, pBlock) : YMemAlloc(size, pBlock);
}

YResult reallocateFaceBlock(const YFaceRecord* pRecord, void** pBlock, YSizeType size)
{
    return pRecord->reusable ? YMemReallocAligned(pBlock, size, blockAlignment, 0) : YMemRealloc(pBlock, size);
}

void freeFaceBlock(const YFaceRecord* pRecord, void* block)
{
    if (pRecord->reusable) YMemFreeAligned(block);
    else YMemFree(block);
}

} // namespace y::templates

extern "C" {

YResult YFaceRecordCreate(YTemplateFlags flags, HYFaceRecord* pHRecord)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pHRecord);
    *pHRecord = nullptr;
    return createFaceRecord(flags, pHRecord);
}

YResult YFaceRecordClone(HYFaceRecord hRecord, HYFaceRecord* pHClonedRecord)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFaceRecordTypeDescriptor());
    return YFaceRecordCloneEx(hRecord, faceRecordOf(hRecord)->Subrecords.Count, pHClonedRecord);
}

YResult YFaceRecordCloneEx(HYFaceRecord hRecord, YInt32 leaveSubrecordCount, HYFaceRecord* pHClonedRecord)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFaceRecordTypeDescriptor());
    Y_CHECK_NOT_NULL(pHClonedRecord);
    *pHClonedRecord = nullptr;
    const YFaceRecord* pRecord = faceRecordOf(hRecord);
    if (leaveSubrecordCount > pRecord->Subrecords.Count) return y::raiseOutOfRange(L"subrecordCount");

    HYObject hClone = nullptr;
    Y_RETURN_IF_FAILED(createFaceRecord(0, &hClone));
    YFaceRecord* pClonedRecord = faceRecordOf(hClone);
    pClonedRecord->quality = pRecord->quality;
    pClonedRecord->kind = pRecord->kind;
    pClonedRecord->blockSize = pRecord->blockSize;
    pClonedRecord->featuresVersion = pRecord->featuresVersion;
    pClonedRecord->reusable = pRecord->reusable;
    YResult result = leaveSubrecordCount < 0 ? y::raiseLessThanZero(L"leaveSubrecordCount")
                                             : cloneBlocks(pRecord, leaveSubrecordCount, pClonedRecord);
    if (result < 0) {
        YObjectFree(hClone);
        return result;
    }
    *pHClonedRecord = hClone;
    return Y_OK;
}

YResult YFaceRecordSaveToMemory(HYFaceRecord hRecord, void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                YSizeType* pSize)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFaceRecordTypeDescriptor());
    Y_CHECK_NOT_NULL(pSize);
    if (pBuffer == nullptr && bufferSize != 0) return y::raiseInvalid(L"bufferSize");
    const YFaceRecord* pRecord = faceRecordOf(hRecord);

    YInt32 blockCount = pRecord->Subrecords.Count;
    if ((flags & ytfFirstBlockOnly) != 0 && blockCount > 1) blockCount = 1;
    // The list and the block size are open to the libraries that fill them; a size
    // that a saved record cannot state is refused rather than wrapped.
    if (pRecord->blockSize < 0) return y::raise(Y_ERROR_OVERFLOW);
    const YSizeType blockSize = static_cast<YSizeType>(pRecord->blockSize);
    YUInt64 size = faceRecordHeaderWritten + static_cast<YUInt64>(blockCount) * blockSize;
    if (size > Y_UINT_MAX) return y::raise(Y_ERROR_OVERFLOW);

    if (pBuffer == nullptr) {
        *pSize = static_cast<YSizeType>(size);
        return Y_OK;
    }
    if (bufferSize < size) return y::raiseInvalid(L"bufferSize");
    auto* buffer = static_cast<YByte*>(pBuffer);
    storeMagic(buffer, faceRecordMagic);
    buffer[3] = faceRecordVersionWritten;
    storeU32(buffer + 4, static_cast<YUInt32>(size));
    buffer[8] = static_cast<YByte>(faceRecordHeaderWritten);
    buffer[9] = pRecord->quality;
    buffer[10] = static_cast<YByte>(blockCount);
    buffer[11] = static_cast<YByte>(pRecord->kind);
    storeU32(buffer + 12, blockSize);
    storeU16(buffer + 16, static_cast<YUInt16>(pRecord->featuresVersion));
    YByte* out = buffer + faceRecordHeaderWritten;
    if (blockSize > 0) {
        void** blocks = faceRecordBlocks(pRecord);
        for (YInt32 i = 0; i < blockCount; ++i, out += blockSize) std::memcpy(out, blocks[i], blockSize);
    }
    if (static_cast<YUInt64>(out - buffer) != size) return y::raise(Y_ERROR_FAILED);
    *pSize = static_cast<YSizeType>(size);
    return Y_OK;
}

YResult YFaceRecordGetSize(HYFaceRecord hRecord, YTemplateFlags flags, YSizeType* pSize)
{
    return YFaceRecordSaveToMemory(hRecord, nullptr, 0, flags, pSize);
}

YResult YFaceRecordGetQuality(HYFaceRecord hRecord, YByte* pValue)
{
    return getField(hRecord, pValue, [](const YFaceRecord& record) { return record.quality; });
}

YResult YFaceRecordSetQuality(HYFaceRecord hRecord, YInt32 value)
{
    return setField(hRecord, [value](YFaceRecord& record) { record.quality = static_cast<YByte>(value); });
}

YResult YFaceRecordGetFeaturesVersion(HYFaceRecord hRecord, YInt16* pValue)
{
    return getField(hRecord, pValue, [](const YFaceRecord& record) { return record.featuresVersion; });
}

YResult YFaceRecordSetFeaturesVersion(HYFaceRecord hRecord, YInt32 value)
{
    return setField(hRecord, [value](YFaceRecord& record) { record.featuresVersion = static_cast<YInt16>(value); });
}

YResult YFaceRecordReadInfoDispose(YFaceRecordReadInfo*)
{
    return Y_OK; // a record read info owns nothing
}

} // extern "C"
