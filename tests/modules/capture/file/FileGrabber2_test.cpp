// FileGrabber2 over the counting video: playback in real time, single frames on seeks
// and steps, the checks on what it opens, and its description of the file.
#include "file_test_support.h"

#include "platform/media/ffmpeg/ffmpeg_classes.h"

#include <thread>

using namespace filetest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Tests a file grabber over the counting video, whose frames show their own number, so the
// recorded numbers tell which frames arrived and in what order. The fixture's grabber is already
// open but not started. In running mode frames arrive over time and the tests wait for them; after
// suspend() a seek or step delivers its frame before it returns, so the numbers are read at once.
// The tests without the fixture make their own grabber and must release it themselves.
TEST_F(OpenedGrabberTest, RunningModeDeliversEveryFrameInOrderInRealTimeTiming)
{
    auto start = Clock::now();
    ASSERT_EQ(grabber->StartGrabbing(), 0);
    ASSERT_TRUE(callback.waitForFrames(ytest::countingFrames, 10s));
    auto elapsed = Clock::now() - start;
    // At 25 frames a second the 75 frames are 40 ms apart, so the last is due 74 × 40 = 2960 ms
    // after the first. The bound leaves 60 ms of slack; the 10 s above is only a cap for a stalled
    // run.
    EXPECT_GE(elapsed, 2900ms);
    std::vector<int> expected(ytest::countingFrames);
    for (int i = 0; i < ytest::countingFrames; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(callback.numbers(), expected);
    for (int64_t source : callback.sources()) EXPECT_EQ(source, 0);
    EXPECT_EQ(grabber->StopGrabbing(), 0);
}

TEST_F(OpenedGrabberTest, StopGrabbingRewindsToTheStart)
{
    ASSERT_EQ(grabber->StartGrabbing(), 0);
    // Some frames must have played first, or a position of 0 after the stop would prove nothing.
    ASSERT_TRUE(callback.waitForFrames(3, 5s));
    EXPECT_EQ(grabber->StopGrabbing(), 0);
    EXPECT_EQ(grabber->GetCurrentPosition(), 0);
    // Drops the numbers of the first run, so that entries 0 and 1 below belong to the second.
    callback.clear();
    ASSERT_EQ(grabber->StartGrabbing(), 0);
    ASSERT_TRUE(callback.waitForFrames(2, 5s));
    EXPECT_EQ(callback.numbers().at(0), 0);
    EXPECT_EQ(callback.numbers().at(1), 1);
    EXPECT_EQ(grabber->StopGrabbing(), 0);
}

TEST_F(OpenedGrabberTest, SuspendedSeekDeliversExactlyTheFrameAtThePosition)
{
    suspend();
    // For the forward and backward modes the position is a distance, given as a positive amount in
    // both. The cases run in order and build on each other: 40, then 40 + 10 = 50, then 50 - 33 =
    // 17.
    struct Case {
        int64_t position;
        int mode;
        int frame;
    };
    // Absolute (truncated n × 10,000,000 / rate), forward, backward across a keyframe,
    // and a position between two frames, which gives the nearer one.
    const Case cases[] = {
        {40 * ytest::countingFrameTime, mediaFileSeekAbsolute, 40},
        {10 * ytest::countingFrameTime, mediaFileSeekForward, 50},
        {33 * ytest::countingFrameTime, mediaFileSeekBackward, 17},
        {60 * ytest::countingFrameTime + 150000, mediaFileSeekAbsolute, 60},
        {60 * ytest::countingFrameTime + 250000, mediaFileSeekAbsolute, 61},
        {0, mediaFileSeekAbsolute, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison also fails when a seek hands over frames it
        // passed on its way.
        callback.clear();
        EXPECT_EQ(grabber->SetPosition(c.position, c.mode), 0);
        EXPECT_EQ(callback.numbers(), std::vector<int>{c.frame}) << "position " << c.position << " mode " << c.mode;
        // The position becomes that of the delivered frame, not the one asked for. A frame lasts
        // 400,000 units, so 60 frames + 150,000 is below the half of 200,000 and reads back as
        // 24,000,000, while + 250,000 gives frame 61 and reads back as 24,400,000.
        EXPECT_EQ(grabber->GetCurrentPosition(), c.frame * ytest::countingFrameTime);
    }
}

TEST_F(OpenedGrabberTest, SteppingThroughEveryFrameDecodesEachOnce)
{
    suspend();
    // The counter is not reset here, so only the difference counts. The seek delivers frame 0 and
    // the 74 steps the rest: 75 pictures for 75 frames, which leaves no room for a step that
    // decodes a picture again.
    int64_t decodedBefore = media::ffmpeg::decodedPictureCount();
    ASSERT_EQ(grabber->SetPosition(0, mediaFileSeekAbsolute), 0);
    for (int i = 1; i < ytest::countingFrames; ++i) ASSERT_EQ(grabber->StepForward(1), 0) << i;
    std::vector<int> expected(ytest::countingFrames);
    for (int i = 0; i < ytest::countingFrames; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(callback.numbers(), expected);
    EXPECT_EQ(media::ffmpeg::decodedPictureCount() - decodedBefore, ytest::countingFrames);

    callback.clear();
    // Done after the decode count is checked, so its own decoding does not matter. From frame 74
    // five steps back give 69, and the frames between are not delivered.
    ASSERT_EQ(grabber->StepBackward(5), 0);
    EXPECT_EQ(callback.numbers(), std::vector<int>{69});
}

TEST_F(OpenedGrabberTest, ASeekPastTheEndReturnsWhenTheStreamCompletes)
{
    suspend();
    auto start = Clock::now();
    // The last frame is 74, so position 100 has no frame to show. The call still succeeds and
    // returns within the limit, without a callback.
    EXPECT_EQ(grabber->SetPosition(100 * ytest::countingFrameTime, mediaFileSeekAbsolute), 0);
    EXPECT_LT(Clock::now() - start, 1500ms);
    EXPECT_TRUE(callback.numbers().empty());
    // The file still plays from a position inside it.
    EXPECT_EQ(grabber->SetPosition(74 * ytest::countingFrameTime, mediaFileSeekAbsolute), 0);
    EXPECT_EQ(callback.numbers(), std::vector<int>{74});
}

TEST_F(OpenedGrabberTest, WrongModesAndUnknownSeekModesAreRaised)
{
    // Steps are refused because running mode is on, not because grabbing was never started:
    // elsewhere they work without StartGrabbing once suspend() was called. An unknown seek mode
    // raises its own code in either mode.
    EXPECT_EQ(raisedCode([&] { grabber->StepForward(1); }), mediaFileRefused);
    EXPECT_EQ(raisedCode([&] { grabber->StepBackward(1); }), mediaFileRefused);
    EXPECT_EQ(raisedCode([&] { grabber->SetPosition(0, 2); }), mediaFileCallFailed);
    suspend();
    EXPECT_EQ(raisedCode([&] { grabber->SetPosition(0, 2); }), mediaFileCallFailed);
}

TEST_F(OpenedGrabberTest, OpeningAgainOrAnotherFormatFails)
{
    // The fixture has already opened the grabber. These calls report failure by returning -1,
    // where the seek and step calls raise a code.
    EXPECT_EQ(grabber->Open(0, 0, 25, 0, 0, &callback), -1);
    EXPECT_EQ(grabber->OpenFormat(0, 0, 1, 25, 0, 0, &callback), -1);
    EXPECT_EQ(grabber->Open(1, 0, 25, 0, 0, &callback), -1);
}

TEST_F(OpenedGrabberTest, DescribesTheFile)
{
    EXPECT_EQ(grabber->GetDuration(), 3 * media::UNITS);
    EXPECT_DOUBLE_EQ(grabber->GetRate(), 1.0);
    wchar_t name[512];
    std::wstring expected = wide(ytest::countingVideo());
    // The result is the length without the terminator. A buffer size of 0 gives -1.
    EXPECT_EQ(grabber->GetFileNameW(name, 512), static_cast<int>(expected.size()));
    EXPECT_EQ(std::wstring(name), expected);
    EXPECT_EQ(grabber->GetFileNameW(name, 0), -1);
    char narrow[512];
    EXPECT_EQ(grabber->GetFileNameA(narrow, 512), static_cast<int>(expected.size()));
    EXPECT_EQ(std::string(narrow), ytest::countingVideo());

    ASSERT_EQ(grabber->GetDeviceCount(), 1);
    EXPECT_EQ(grabber->GetDeviceCapabilities(1), nullptr);
    IMultipletCapabilities* caps = grabber->GetDeviceCapabilities(0);
    ASSERT_NE(caps, nullptr);
    wchar_t text[128];
    caps->GetNameW(text);
    EXPECT_EQ(std::wstring(text), L"Media File Multiplet");
    ASSERT_EQ(caps->GetRowCount(), 1);
    EXPECT_FALSE(caps->IsRowInUse(0));
    EXPECT_FALSE(caps->IsCurrentFormat(0, 0));
    // The last three start at values other than the expected 0, so the checks fail if the call
    // leaves them untouched.
    int width = 0, height = 0, bits = -1, planes = -1;
    uint32_t compression = 1;
    float rate = 0;
    EXPECT_EQ(caps->GetFormatSize(0, 0, &width, &height), 0);
    EXPECT_EQ(caps->GetFormatFrameRate(0, 0, &rate), 0);
    EXPECT_EQ(caps->GetFormatPixelFormat(0, 0, &bits, &planes, &compression), 0);
    EXPECT_EQ(width, ytest::countingWidth);
    EXPECT_EQ(height, ytest::countingHeight);
    EXPECT_FLOAT_EQ(rate, 25.0f);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(planes, 0);
    EXPECT_EQ(compression, 0u);
    // The capabilities object is released separately from the grabber, once the last value has
    // been read from it.
    caps->Release();
}

TEST(FileGrabber2, NamesItselfWithoutTheTwo)
{
    auto* grabber = new FileGrabber2;
    EXPECT_STREQ(grabber->GetName(), "IVideoGrabber");
    EXPECT_STREQ(grabber->GetVersion(), "1.0");
    EXPECT_STREQ(grabber->GetLastErrorDescription(), "Err on retreiving err description");
    // GetName answers with a name that QueryInterface does not accept; the interface is found only
    // with the 2 at the end.
    EXPECT_EQ(grabber->QueryInterface("IVideoGrabber"), nullptr);
    EXPECT_EQ(grabber->QueryInterface("IVideoGrabber2"), static_cast<IVideoGrabber2*>(grabber));
    for (const char* name : {"IVideoGrabber2Properties", "IVideoGrabber2Capabilities", "IVideoGrabber2Utilities",
                             "IFileGrabber", "Enumerator"}) {
        EXPECT_NE(grabber->QueryInterface(name), nullptr) << name;
    }
    // Before a file is open: no current record.
    EXPECT_EQ(grabber->StartGrabbing(), -2);
    EXPECT_EQ(grabber->GetFileNameW(nullptr, 10), -1);
    EXPECT_EQ(raisedCode([&] { grabber->GetCurrentPosition(); }), mediaFileNotReady);
    EXPECT_EQ(raisedCode([&] { grabber->SetRunningMode(false); }), mediaFileNotReady);
    grabber->Release();
}

TEST(FileGrabber2, ReleasingARunningGrabberStopsItsFramesFirst)
{
    RecordingCallback callback;
    auto* grabber = new FileGrabber2;
    ASSERT_EQ(raisedCode([&] { grabber->SetFileW(wide(ytest::countingVideo()).c_str()); }), 0);
    ASSERT_EQ(grabber->Open(0, 0, 25, 0, 0, &callback), 0);
    ASSERT_EQ(grabber->StartGrabbing(), 0);
    ASSERT_TRUE(callback.waitForFrames(2, 5s));
    // Released without StopGrabbing on purpose: Release itself has to end the delivery, since the
    // callback is a local that goes away at the end of the test.
    grabber->Release();
    size_t delivered = callback.numbers().size();
    // 100 ms is two and a half frame times, so a grabber still playing would add to the count.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(callback.numbers().size(), delivered);
}

TEST(FileGrabber2, FramesTooLargeToDescribeAreRefused)
{
    // The first pair is too large in width alone and the second in height alone, so each limit is
    // tested by itself. A refused file leaves the grabber without a device.
    for (auto [width, height] : {std::pair{21846, 2}, std::pair{2, 65536}}) {
        auto* grabber = new FileGrabber2;
        std::string path = ytest::rawFrameFile(width, height);
        EXPECT_EQ(raisedCode([&] { grabber->SetFileW(wide(path).c_str()); }), mediaFileCallFailed) << path;
        EXPECT_EQ(grabber->GetDeviceCount(), 0);
        grabber->Release();
    }
    // The largest that fits is read.
    auto* grabber = new FileGrabber2;
    // Only two pixels narrower than the refused width of 21846, which keeps the limit between the
    // two.
    EXPECT_EQ(raisedCode([&] { grabber->SetFileW(wide(ytest::rawFrameFile(21844, 2)).c_str()); }), 0);
    grabber->Release();
}

} // namespace
