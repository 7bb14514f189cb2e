/*
 * Builds frames and track entries directly, so a test decides how many references a frame carries.
 * Every appended entry borrows its frame's two image pointers, so entries that share a frame share
 * those images too.
 */
#include "pipeline_records.h"

#include "core/YMemory.h"

namespace ytest {

FrameRecord* makeFrame(YInt32 faceCount, YInt32 references)
{
    FrameRecord* frame = nullptr;
    EXPECT_EQ(FrameRecordCreate(&frame), 0);
    frame->image = makeCountedObject();
    frame->grayscaleImage = makeCountedObject();
    void* faces = nullptr;
    EXPECT_EQ(YMemAllocZeroed(sizeof(YDetectedFace) * static_cast<YSizeType>(faceCount), &faces), 0);
    frame->faces = static_cast<YDetectedFace*>(faces);
    frame->faceCount = faceCount;
    FrameRecordSetReferences(frame, references);
    return frame;
}

void appendEntry(TrackRecord* track, FrameRecord* frame, YInt32 frameIndex, HYObject faceTemplate)
{
    // Room is made before the entry reference is taken, and the capacity assert returns from the
    // helper before anything is written past the array.
    ASSERT_EQ(TrackRecordGrow(track), 0);
    const YInt32 index = track->entryCount;
    ASSERT_LT(index, track->capacity);
    TrackEntry& entry = track->entries[index];
    entry.frameIndex = frameIndex;
    entry.frame = frame;
    entry.image = frame->image;
    entry.grayscaleImage = frame->grayscaleImage;
    entry.faceTemplate = faceTemplate != nullptr ? faceTemplate : makeCountedObject();
    entry.extractionStatus = 1;
    track->entryCount = index + 1;
}

} // namespace ytest
