/*
 * Exercises the reference counting of frame records: each release lowers the count, and the one
 * that takes it to zero frees the record. Frees are seen through the test helpers' counter, which
 * rises by two per frame, for its image and its grayscale image. The fixture zeroes that counter
 * before each test so that exact totals can be compared.
 */
#include "surveillance/FrameRecord.h"

#include "pipeline_records.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using ytest::makeFrame;

class FrameRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ytest::resetCountedObjectFrees(); }
};

TEST_F(FrameRecordTest, StartsWithOneReferenceAndItsTag)
{
    FrameRecord* frame = makeFrame(0);
    EXPECT_EQ(frame->tag, 48);
    EXPECT_EQ(frame->referenceCount, 1);
    // A frame without faces: the one release frees it at once.
    FrameRecordRelease(&frame);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(ytest::countedObjectFrees(), 2);
}

TEST_F(FrameRecordTest, ReleasingNothingDoesNothing)
{
    FrameRecord* frame = nullptr;
    FrameRecordRelease(&frame);
    FrameRecordRelease(nullptr);
    EXPECT_EQ(frame, nullptr);
}

TEST_F(FrameRecordTest, FreesAThreeFaceFrameOnceWhenThreeThreadsReleaseItTogether)
{
    constexpr int kFrames = 2000;
    std::vector<FrameRecord*> frames;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back(makeFrame(3));
        FrameRecordSetReferences(frames.back(), 3);
    }
    // Each thread releases its own copy of every frame pointer, in the same order, so
    // that the three releases of one frame meet.
    std::vector<std::thread> holders;
    for (int holder = 0; holder < 3; ++holder) {
        holders.emplace_back([frames]() mutable {
            for (FrameRecord*& frame : frames) FrameRecordRelease(&frame);
        });
    }
    for (std::thread& holder : holders) holder.join();
    // A frame freed twice would push the total over 4000; a leaked one would leave it below.
    EXPECT_EQ(ytest::countedObjectFrees(), 2 * kFrames);
}

TEST_F(FrameRecordTest, KeepsTheFrameUntilTheLastHolderReleases)
{
    FrameRecord* frame = makeFrame(3);
    FrameRecordSetReferences(frame, 3);
    // Release clears the pointer it is given, so three copies stand for the holders, and frame
    // stays usable for reading the count.
    FrameRecord* holders[3] = {frame, frame, frame};
    FrameRecordRelease(&holders[0]);
    FrameRecordRelease(&holders[1]);
    EXPECT_EQ(ytest::countedObjectFrees(), 0);
    EXPECT_EQ(frame->referenceCount, 1);
    FrameRecordRelease(&holders[2]);
    EXPECT_EQ(ytest::countedObjectFrees(), 2);
}

} // namespace
