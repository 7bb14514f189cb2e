// The frame queue: bounded pushes, selection nearest to an instant, and commits.
#include "modules/capture/FrameQueue.h"

#include <gtest/gtest.h>

#include <vector>

using namespace capture;

namespace {


// A frame that owns a block, so that the queue's drops free it; aux holds its number.
IFrameImageData* frameAt(int number, int64_t microseconds, int64_t frequency = 1000000000)
{
    auto* frame = new FrameImageData;
    frame->SetAuxiliary(number);
    frame->SetTimestamp(frequency == noFrameTime ? noFrameTime : microseconds * (frequency / 1000000));
    frame->SetTimestampFrequency(frequency);
    frame->SetOwnsData(true); // no data: ReleaseFrame deletes the frame alone
    return frame;
}

IFrameImageData* untimed(int number)
{
    return frameAt(number, 0, noFrameTime);
}

int selectedNumber(FrameQueue& queue)
{
    IFrameImageData* frame = queue.Selected();
    return frame == nullptr ? -1 : frame->GetAuxiliary();
}

} // namespace

TEST(FrameQueue, The33rdPushDropsTheOldest)
{
    FrameQueue queue;
    for (int i = 0; i < 33; ++i) queue.Push(frameAt(i, 1000 * i));
    EXPECT_EQ(queue.Count(), 32);
    queue.Select(0, 0); // the oldest left is frame 1 at 1000 µs: too far
    EXPECT_EQ(selectedNumber(queue), -1);
    queue.Select(1000, 0);
    EXPECT_EQ(selectedNumber(queue), 1);
}

TEST(FrameQueue, AnOldestFrameInUseIsKept)
{
    FrameQueue queue;
    for (int i = 0; i < 32; ++i) queue.Push(frameAt(i, 1000 * i));
    queue.Select(0, 10); // selects frame 0, the oldest
    ASSERT_EQ(selectedNumber(queue), 0);
    queue.Push(frameAt(32, 32000));
    EXPECT_EQ(queue.Count(), 33);
    // Given up, the selection may be dropped again.
    queue.Unselect();
    queue.Push(frameAt(33, 33000));
    EXPECT_EQ(queue.Count(), 33);
    queue.Select(0, 1000000);
    EXPECT_EQ(selectedNumber(queue), 1) << "frame 0 was dropped";
}

// Frames without time are taken at once, the newest first, whatever the tolerance.
TEST(FrameQueue, UntimedFramesAreTakenNewestFirst)
{
    FrameQueue queue;
    queue.Push(untimed(1));
    queue.Push(frameAt(2, 5000));
    queue.Push(untimed(3));
    queue.Select(5000, 0);
    EXPECT_EQ(selectedNumber(queue), 3);
    EXPECT_EQ(queue.BestDifference(), 0);
    IFrameImageData* taken = queue.Selected();
    queue.Commit();
    EXPECT_EQ(queue.Count(), 0) << "the older frames were dropped";
    discardFrame(taken);
}

TEST(FrameQueue, SelectionWithinTolerance)
{
    struct Case {
        int64_t target;
        int64_t tolerance;
        int selected;
    };
    // Frames 0..3 at 0, 40,000, 80,000 and 120,000 µs.
    const Case cases[] = {
        {80000, 0, 2},          // exact
        {100000, 20000, 3},     // a tie between 80,000 and 120,000: the newer stays chosen
        {100000, 19999, -1},    // nearest is 20,000 away
        {-50000, 50000, 0},     // before the first frame
        {200000, 80000, 3},     // exactly at the tolerance
        {200001, 80000, -1},
    };
    for (const Case& entry : cases) {
        FrameQueue queue;
        for (int i = 0; i < 4; ++i) queue.Push(frameAt(i, 40000 * i));
        queue.Select(entry.target, entry.tolerance);
        EXPECT_EQ(selectedNumber(queue), entry.selected) << entry.target << " ± " << entry.tolerance;
        EXPECT_TRUE(queue.SelectedEvent().tryTake());
    }
}

// Counts whose microseconds exceed 64 bits before the division still compare right.
TEST(FrameQueue, LargeCountsDoNotWrap)
{
    FrameQueue queue;
    const int64_t frequency = 1000000000000; // 1e12 ticks per second
    const int64_t seconds = 3000000;         // about 35 days
    auto* frame = new FrameImageData;
    frame->SetTimestamp(seconds * frequency);
    frame->SetTimestampFrequency(frequency);
    frame->SetOwnsData(true);
    queue.Push(frame);
    queue.Select(seconds * 1000000, 10);
    EXPECT_EQ(queue.Selected(), frame);
}

// A frame whose frequency is not positive has no time to compare and is passed over.
TEST(FrameQueue, FramesWithoutFrequencyArePassedOver)
{
    FrameQueue queue;
    queue.Push(frameAt(1, 1000));
    auto* noFrequency = new FrameImageData;
    noFrequency->SetTimestamp(1000);
    noFrequency->SetOwnsData(true);
    queue.Push(noFrequency);
    queue.Select(1000, 0);
    EXPECT_EQ(selectedNumber(queue), 1);
}

TEST(FrameQueue, CommitHandsOverTheSelectedAndDropsOlder)
{
    FrameQueue queue;
    for (int i = 0; i < 5; ++i) queue.Push(frameAt(i, 1000 * i));
    queue.Select(2000, 0);
    IFrameImageData* selected = queue.Selected();
    ASSERT_NE(selected, nullptr);
    queue.Commit();
    EXPECT_EQ(queue.Count(), 2);
    EXPECT_EQ(queue.Selected(), nullptr);
    queue.Commit(); // nothing selected: nothing happens
    EXPECT_EQ(queue.Count(), 2);
    discardFrame(selected);

    queue.Select(0, 10); // nothing within tolerance
    queue.Commit();
    EXPECT_EQ(queue.Count(), 2);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    queue.Select(0, 100);
    EXPECT_EQ(queue.Selected(), nullptr);
    EXPECT_TRUE(queue.SelectedEvent().tryTake()) << "an empty pass still ends with the event";
}
