#include "app/DeviceFormText.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraIdForDisplayTest, HidesOnlyThePasswordOfEachAddress)
{
    const std::pair<const char*, const char*> cases[] = {
        {"rtsp://admin:secret@127.0.0.1/", "rtsp://admin:***@127.0.0.1/"},
        {"http://user:p:a@ss@cam.local:8080/video?x=a@b", "http://user:***@cam.local:8080/video?x=a@b"},
        {"Axis (rtsp://a:b@h/one) and rtsp://c:d@h", "Axis (rtsp://a:***@h/one) and rtsp://c:***@h"},
        {"rtsp://admin@127.0.0.1/", "rtsp://admin@127.0.0.1/"},
        {"rtsp://127.0.0.1:554/stream@1", "rtsp://127.0.0.1:554/stream@1"},
        {"rtsp://:@h", "rtsp://:***@h"},
        {"Video File Virtual Camera", "Video File Virtual Camera"},
        {"", ""},
        {"://", "://"},
    };
    for (const auto& [id, shown] : cases) EXPECT_EQ(CameraIdForDisplay(id), shown) << id;
}

TEST(VideoFormatTextTest, ShowsSizeAndRateWithTwoDecimals)
{
    EXPECT_EQ(VideoFormatText({640, 480, 25.0f}), "640x480 @ 25.00 fps");
    EXPECT_EQ(VideoFormatText({-1, -1, -1.0f}), "-1x-1 @ -1.00 fps");
    EXPECT_EQ(VideoFormatText({1920, 1080, 29.97f}), "1920x1080 @ 29.97 fps");
}

TEST(CurrentFormatIndexTest, TakesTheLastEqualFormatElseTheFirst)
{
    const std::vector<VideoFormat> formats = {{640, 480, 25.0f}, {-1, -1, -1.0f}, {640, 480, 25.0f}};
    EXPECT_EQ(CurrentFormatIndex(formats, {-1, -1, -1.0f}), 1);
    EXPECT_EQ(CurrentFormatIndex(formats, {640, 480, 25.0f}), 2);
    EXPECT_EQ(CurrentFormatIndex(formats, {640, 480, 30.0f}), 0);
    EXPECT_EQ(CurrentFormatIndex({}, {640, 480, 25.0f}), -1);
}

} // namespace
