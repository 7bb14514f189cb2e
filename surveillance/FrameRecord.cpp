#include "surveillance/FrameRecord.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YObject.h"

#include <atomic>

YResult FrameRecordCreate(FrameRecord** ppRecord)
{
    Y_CHECK_NOT_NULL(ppRecord);
    *ppRecord = nullptr;
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(FrameRecord), &block));
    FrameRecord* record = static_cast<FrameRecord*>(block);
    record->tag = kFrameRecordTag;
    record->referenceCount = 1;
    *ppRecord = record;
    return 0;
}

void FrameRecordSetReferences(FrameRecord* record, YInt32 count)
{
    std::atomic_ref(record->referenceCount).store(count, std::memory_order_release);
}

void FrameRecordRelease(FrameRecord** ppRecord)
{
    if (ppRecord == nullptr) return;
    FrameRecord* record = *ppRecord;
    *ppRecord = nullptr;
    if (record == nullptr) return;
    // Detection, extraction and tracking threads release one frame at the same time: the
    // decrement must be atomic, and only the thread that takes the count to 0 frees.
    if (std::atomic_ref(record->referenceCount).fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    YObjectFree(record->image);
    YObjectFree(record->grayscaleImage);
    YMemFree(record->faces);
    YMemFree(record);
}
