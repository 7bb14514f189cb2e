// The video file reader over the counting video: opening, its checks and states,
// stepping frame by frame and real-time playback.
#include "modules/videofile/YVideoReader.h"
#include "modules/videofile/YVideoReaderInternal.h"

#include "support/error_assertions.h"
#include "support/media_file_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::wstring wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The frame number an image of the counting video shows (-1: not one of its frames).
int frameNumberOf(HYImage image)
{
    YUInt32 width = 0, height = 0, stride = 0;
    YPixelFormat format{};
    void* pixels = nullptr;
    EXPECT_EQ(YImageGetWidth(image, &width), 0);
    EXPECT_EQ(YImageGetHeight(image, &height), 0);
    EXPECT_EQ(YImageGetStride(image, &stride), 0);
    EXPECT_EQ(YImageGetPixelFormat(image, &format), 0);
    EXPECT_EQ(YImageGetPixels(image, &pixels), 0);
    if (width != ytest::countingWidth || height != ytest::countingHeight || format != ypfRgb) return -1;
    return ytest::countingFrameNumber(static_cast<const uint8_t*>(pixels), static_cast<int>(stride), false);
}

class ReaderTest : public ::testing::Test {
protected:
    void TearDown() override { YObjectFree(reader); }

    HYVideoReader reader = nullptr;
};

TEST_F(ReaderTest, OpensTheFileWithItsSizeRateAndFrameCount)
{
    ASSERT_EQ(YVideoReaderOpen(wide(ytest::countingVideo()).c_str(), &reader), 0);
    videofile::VideoReader* instance = videofile::readerOf(reader);
    EXPECT_EQ(instance->width, ytest::countingWidth);
    EXPECT_EQ(instance->height, ytest::countingHeight);
    EXPECT_DOUBLE_EQ(instance->frameRate, 25.0);
    EXPECT_EQ(instance->frameCount, static_cast<YUInt32>(ytest::countingFrames));
    EXPECT_EQ(instance->nextFrame, 0u);
}

TEST_F(ReaderTest, AMissingFileIsNotFoundAndLeavesNoReader)
{
    reader = reinterpret_cast<HYVideoReader>(1);
    EXPECT_Y_ERROR(YVideoReaderOpen(L"/nonexistent/video.mp4", &reader), -21, L"Video file either not found or invalid");
    EXPECT_EQ(reader, nullptr);
    reader = reinterpret_cast<HYVideoReader>(1);
    EXPECT_Y_ERROR(YVideoReaderOpenSuspended(L"/nonexistent/video.mp4", &reader), -21,
                   L"Video file either not found or invalid");
    EXPECT_EQ(reader, nullptr);
}

TEST_F(ReaderTest, ChecksItsArgumentsAndHandles)
{
    EXPECT_Y_ERROR(YVideoReaderOpen(nullptr, &reader), -11, L"fileName is NULL", L"fileName");
    EXPECT_Y_ERROR(YVideoReaderOpen(L"x.mp4", nullptr), -11, L"pHReader is NULL", L"pHReader");
    EXPECT_Y_ERROR(YVideoReaderStart(nullptr), -11, L"hReader is NULL", L"hReader");
    HYImage image = nullptr;
    ASSERT_EQ(YImageCreate(ypfRgb, 4, 4, 0, 72, 72, &image), 0);
    EXPECT_Y_ERROR(YVideoReaderStop(image), -10, L"hReader type is not the one that is expected", L"hReader");
    EXPECT_Y_ERROR(YVideoReaderSeekNextFrame(image), -10, L"hReader type is not the one that is expected",
                   L"hReader");
    HYImage frame = nullptr;
    EXPECT_Y_ERROR(YVideoReaderReadFrame(image, &frame), -10, L"hReader type is not the one that is expected",
                   L"hReader");
    YObjectFree(image);
}

TEST_F(ReaderTest, ModesRefuseTheOtherModesOperations)
{
    ASSERT_EQ(YVideoReaderOpen(wide(ytest::countingVideo()).c_str(), &reader), 0);
    EXPECT_Y_ERROR(YVideoReaderSeekNextFrame(reader), -7, L"Video reader is in an inappropriate state");
    YObjectFree(reader);
    reader = nullptr;
    ASSERT_EQ(YVideoReaderOpenSuspended(wide(ytest::countingVideo()).c_str(), &reader), 0);
    EXPECT_Y_ERROR(YVideoReaderStart(reader), -7, L"Video reader is in an inappropriate state");
}

TEST_F(ReaderTest, ReadingRightAfterOpeningGivesNoImage)
{
    ASSERT_EQ(YVideoReaderOpen(wide(ytest::countingVideo()).c_str(), &reader), 0);
    HYImage image = reinterpret_cast<HYImage>(1);
    EXPECT_EQ(YVideoReaderReadFrame(reader, &image), 0);
    EXPECT_EQ(image, nullptr);
}

TEST_F(ReaderTest, StepsThroughEveryFrameInTurnThenEndsTheStream)
{
    ASSERT_EQ(YVideoReaderOpenSuspended(wide(ytest::countingVideo()).c_str(), &reader), 0);
    for (int n = 0; n < ytest::countingFrames; ++n) {
        ASSERT_EQ(YVideoReaderSeekNextFrame(reader), 0) << n;
        HYImage image = nullptr;
        ASSERT_EQ(YVideoReaderReadFrame(reader, &image), 0) << n;
        ASSERT_NE(image, nullptr) << n;
        EXPECT_EQ(frameNumberOf(image), n);
        YObjectFree(image);
    }
    EXPECT_Y_ERROR(YVideoReaderSeekNextFrame(reader), -15, L"Reached the end of stream");
    EXPECT_EQ(videofile::readerOf(reader)->nextFrame, static_cast<YUInt32>(ytest::countingFrames));
}

TEST_F(ReaderTest, TimingPlaysInRealTimeAndEndsTheStreamAtTheEnd)
{
    ASSERT_EQ(YVideoReaderOpen(wide(ytest::countingVideo()).c_str(), &reader), 0);
    ASSERT_EQ(YVideoReaderStart(reader), 0);
    auto started = std::chrono::steady_clock::now();
    int frames = 0;
    YResult result = 0;
    int lastNumber = -1;
    bool inOrder = true;
    while (std::chrono::steady_clock::now() - started < 10s) {
        HYImage image = nullptr;
        result = YVideoReaderReadFrame(reader, &image);
        if (result == -15) break;
        if (result < 0 || image == nullptr) continue;
        int number = frameNumberOf(image);
        inOrder = inOrder && number > lastNumber;
        lastNumber = number;
        ++frames;
        YObjectFree(image);
    }
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result, -15);
    EXPECT_TRUE(inOrder);
    EXPECT_GE(frames, ytest::countingFrames * 9 / 10);
    EXPECT_GE(elapsed, 2500ms); // 3 s of video, no faster than its rate
    EXPECT_EQ(YVideoReaderStop(reader), 0);
}

} // namespace
