// Reading saved face records: into a new or a reusable record, and the checks and
// single-field getters over saved bytes. Saved records come from files and databases:
// every header field is checked against the buffer before anything is read, and no
// offset is computed in a width that can wrap.
#include "biometrics/templates/YFaceRecord.h"

#include "biometrics/templates/FaceRecordInternal.h"
#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"
#include "core/YMemory.h"

#include <cstring>

using namespace y::templates;

namespace {

// From minor version 1 on a reader takes at most this many blocks.
constexpr YInt32 maxBlocksRead = 25;

// The fixed header of each minor version: minor 0 has no quality and no features
// version, minor 1 no features version.
YSizeType fixedHeaderSize(YByte minorVersion)
{
    return minorVersion == 0 ? 15 : minorVersion == 1 ? 16 : faceRecordHeaderWritten;
}

// The fields of a saved record, checked against its buffer.
struct SavedFaceRecord {
    YByte minorVersion;
    YUInt32 size;
    YByte headerSize;
    YByte quality;
    YUInt32 kind;
    YInt32 blockCount; // the blocks that will be read
    YInt32 blockSize;
    YInt16 featuresVersion; // 0 for minor versions without one
    const YByte* blocks;
};

YResult parseFaceRecord(const void* pBuffer, YSizeType bufferSize, SavedFaceRecord* saved)
{
    Y_CHECK_NOT_NULL(pBuffer);
    if (bufferSize < magicSize) return y::raise(Y_ERROR_END_OF_STREAM);
    const auto* buffer = static_cast<const YByte*>(pBuffer);
    if (!hasMagic(buffer, faceRecordMagic)) return y::raise(Y_ERROR_FORMAT, L"Invalid YFaceRecord signature");
    if (bufferSize < faceRecordMinSize) return y::raise(Y_ERROR_END_OF_STREAM);
    if (majorVersionOf(buffer[3]) != faceRecordMajorVersion) {
        return y::raise(Y_ERROR_FORMAT, L"Incompatible YFaceRecord major version");
    }
    YByte headerSize = buffer[8];
    if (headerSize < faceRecordMinSize) {
        return y::raise(Y_ERROR_FORMAT, L"YFaceRecord stored header size is less than minimal possible value");
    }
    if (bufferSize < headerSize) return y::raise(Y_ERROR_END_OF_STREAM);
    YByte minorVersion = minorVersionOf(buffer[3]);
    // A header shorter than its version's fixed fields would have them overlap the
    // blocks or run past the buffer.
    if (headerSize < fixedHeaderSize(minorVersion)) return y::raise(Y_ERROR_END_OF_STREAM);

    YUInt32 blockSize = 0;
    YInt32 storedCount = 0;
    if (minorVersion == 0) {
        blockSize = loadU32(buffer + 9);
        storedCount = buffer[13];
        saved->kind = buffer[14];
        saved->quality = faceRecordDefaultQuality;
        saved->blockCount = storedCount;
    } else {
        saved->quality = buffer[9];
        storedCount = buffer[10];
        saved->kind = buffer[11];
        blockSize = loadU32(buffer + 12);
        saved->blockCount = storedCount < maxBlocksRead ? storedCount : maxBlocksRead;
    }
    saved->featuresVersion = minorVersion >= 2 ? static_cast<YInt16>(loadU16(buffer + 16)) : 0;
    // The object keeps the block size in an int32, and the blocks read must lie in the
    // buffer.
    if (blockSize > static_cast<YUInt32>(Y_INT_MAX)) return y::raise(Y_ERROR_END_OF_STREAM);
    if (headerSize + static_cast<YUInt64>(saved->blockCount) * blockSize > bufferSize) {
        return y::raise(Y_ERROR_END_OF_STREAM);
    }
    saved->minorVersion = minorVersion;
    saved->size = loadU32(buffer + 4);
    saved->headerSize = headerSize;
    saved->blockSize = static_cast<YInt32>(blockSize);
    saved->blocks = buffer + headerSize;
    return Y_OK;
}

// Drops the blocks past count.
YResult shrinkBlocks(YFaceRecord* pRecord, YInt32 count)
{
    while (pRecord->Subrecords.Count > count) {
        if (!pRecord->noCopy) freeFaceBlock(pRecord, faceRecordBlocks(pRecord)[pRecord->Subrecords.Count - 1]);
        Y_RETURN_IF_FAILED(Y_LIST_REMOVE_AT(pRecord->Subrecords, void*, pRecord->Subrecords.Count - 1));
    }
    return Y_OK;
}

// Brings the record to count blocks of blockSize, reusing its blocks: they are only
// ever grown, so a refill from a record no larger than the last allocates nothing.
// The list's room is made first, so only block allocations can fail later; at every
// step each owned block holds at least the record's blockSize bytes, so a failure
// leaves a consistent record. A noCopy record gets NULL entries here, which the fill
// points into the buffer before anything can fail.
YResult prepareBlocks(YFaceRecord* pRecord, YInt32 count, YInt32 blockSize)
{
    Y_RETURN_IF_FAILED(YListEnsureCapacity(&pRecord->Subrecords, sizeof(void*), count));
    Y_RETURN_IF_FAILED(shrinkBlocks(pRecord, count));
    const auto size = static_cast<YSizeType>(blockSize);
    if (!pRecord->noCopy && blockSize > pRecord->blockSize) {
        void** blocks = faceRecordBlocks(pRecord);
        for (YInt32 i = 0; i < pRecord->Subrecords.Count; ++i) {
            Y_RETURN_IF_FAILED(reallocateFaceBlock(pRecord, &blocks[i], size));
        }
    }
    pRecord->blockSize = blockSize;
    while (pRecord->Subrecords.Count < count) {
        void* block = nullptr;
        if (!pRecord->noCopy && size > 0) Y_RETURN_IF_FAILED(allocateFaceBlock(pRecord, size, &block));
        YResult result = Y_LIST_ADD(pRecord->Subrecords, void*, &block);
        if (result < 0) {
            if (!pRecord->noCopy) freeFaceBlock(pRecord, block);
            return result;
        }
    }
    return Y_OK;
}

// Fills a record from a checked saved record.
YResult fillFaceRecord(YFaceRecord* pRecord, const SavedFaceRecord& saved)
{
    // A record of a version without a features version has none: the previous
    // record's value must not survive a refill.
    pRecord->featuresVersion = saved.featuresVersion;
    Y_RETURN_IF_FAILED(prepareBlocks(pRecord, saved.blockCount, saved.blockSize));
    pRecord->quality = saved.quality;
    pRecord->kind = saved.kind;

    void** blocks = faceRecordBlocks(pRecord);
    const auto blockSize = static_cast<YSizeType>(saved.blockSize);
    const YByte* source = saved.blocks;
    for (YInt32 i = 0; i < saved.blockCount; ++i, source += blockSize) {
        if (pRecord->noCopy) blocks[i] = const_cast<YByte*>(source);
        else if (blockSize > 0) std::memcpy(blocks[i], source, blockSize);
    }
    return Y_OK;
}

void reportRead(const SavedFaceRecord& saved, YFaceRecordReadInfo* pReadInfo)
{
    if (pReadInfo == nullptr) return;
    pReadInfo->majorVersion = faceRecordMajorVersion;
    pReadInfo->minorVersion = saved.minorVersion;
    pReadInfo->size = saved.size;
    pReadInfo->headerSize = saved.headerSize;
}

YResult readFaceRecord(YFaceRecord* pRecord, const void* pBuffer, YSizeType bufferSize,
                       YFaceRecordReadInfo* pReadInfo)
{
    SavedFaceRecord saved{};
    Y_RETURN_IF_FAILED(parseFaceRecord(pBuffer, bufferSize, &saved));
    Y_RETURN_IF_FAILED(fillFaceRecord(pRecord, saved));
    reportRead(saved, pReadInfo);
    return Y_OK;
}

// The Mem getters' checks before the header: the buffer, then the out-argument.
template <typename Value>
YResult checkMemArguments(const void* pBuffer, YSizeType bufferSize, Value* pValue)
{
    Y_CHECK_NOT_NULL(pBuffer);
    Y_CHECK_NOT_NULL(pValue);
    return checkFaceRecordMemHeader(static_cast<const YByte*>(pBuffer), bufferSize);
}

} // namespace

namespace y::templates {

YUInt32 faceRecordStoredSize(const YByte* record) { return loadU32(record + 4); }

YResult checkFaceRecordMemHeader(const YByte* buffer, YSizeType bufferSize)
{
    if (bufferSize < magicSize) return raise(Y_ERROR_END_OF_STREAM);
    if (!hasMagic(buffer, faceRecordMagic)) return raise(Y_ERROR_FORMAT);
    if (bufferSize < faceRecordMinSize) return raise(Y_ERROR_END_OF_STREAM);
    if (majorVersionOf(buffer[3]) != faceRecordMajorVersion) return raise(Y_ERROR_FORMAT);
    return Y_OK;
}

} // namespace y::templates

extern "C" {

YResult YFaceRecordCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                    YFaceRecordReadInfo* pReadInfo, HYFaceRecord* pHRecord)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pBuffer);
    Y_CHECK_NOT_NULL(pHRecord);
    *pHRecord = nullptr;
    HYObject hRecord = nullptr;
    Y_RETURN_IF_FAILED(YFaceRecordCreate(flags, &hRecord));
    YResult result = readFaceRecord(faceRecordOf(hRecord), pBuffer, bufferSize, pReadInfo);
    if (result < 0) {
        YObjectFree(hRecord);
        return result;
    }
    *pHRecord = hRecord;
    return Y_OK;
}

YResult YFaceRecordReadFromMemory(HYFaceRecord hRecord, const void* pBuffer, YSizeType bufferSize, YTemplateFlags,
                                  YFaceRecordReadInfo* pReadInfo)
{
    Y_CHECK_HANDLE(hRecord, YFaceRecordTypeDescriptor());
    Y_CHECK_NOT_NULL(pBuffer);
    YFaceRecord* pRecord = faceRecordOf(hRecord);
    if (!pRecord->reusable) return y::raise(Y_ERROR_INVALID_OPERATION);
    return readFaceRecord(pRecord, pBuffer, bufferSize, pReadInfo);
}

YResult YFaceRecordCheck(const void* pBuffer, YSizeType bufferSize)
{
    YErrorClear();
    // Building the record could fail only where the parse fails (or for want of
    // memory), so checking is the parse alone.
    SavedFaceRecord saved{};
    return parseFaceRecord(pBuffer, bufferSize, &saved);
}

YResult YFaceRecordGetQualityMem(const void* pBuffer, YSizeType bufferSize, YByte* pValue)
{
    Y_RETURN_IF_FAILED(checkMemArguments(pBuffer, bufferSize, pValue));
    const auto* buffer = static_cast<const YByte*>(pBuffer);
    // Byte 9 of a minor-0 record belongs to its block size; such a record has no
    // quality, which readers take as 255.
    *pValue = minorVersionOf(buffer[3]) == 0 ? faceRecordDefaultQuality : buffer[9];
    return Y_OK;
}

YResult YFaceRecordGetFeaturesVersionMem(const void* pBuffer, YSizeType bufferSize, YInt16* pValue)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkMemArguments(pBuffer, bufferSize, pValue));
    const auto* buffer = static_cast<const YByte*>(pBuffer);
    if (minorVersionOf(buffer[3]) < 2) {
        *pValue = 0; // minor versions 0 and 1 have no features version
        return Y_OK;
    }
    if (bufferSize < faceRecordHeaderWritten) return y::raise(Y_ERROR_END_OF_STREAM);
    *pValue = static_cast<YInt16>(loadU16(buffer + 16));
    return Y_OK;
}

} // extern "C"
