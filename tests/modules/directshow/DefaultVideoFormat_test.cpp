#include "modules/directshow/DefaultVideoFormat.h"

#include <gtest/gtest.h>

#include <vector>

using directshow::VideoFormatChoice;

namespace {

struct Case {
    const char* what;
    std::vector<VideoFormat> offered;
    VideoFormat expected;
};

TEST(VideoFormatChoice, ChoosesTheDefaultFormat)
{
    const Case cases[] = {
        {"640 x 480 wins, at the rate of the last one", {{1280, 720, 30}, {640, 480, 30}, {640, 480, 15}}, {640, 480, 15}},
        {"640 x 480 met first stays", {{640, 480, 30}, {1920, 1080, 30}}, {640, 480, 30}},
        {"else the largest area", {{320, 240, 30}, {1280, 720, 15}, {800, 600, 30}}, {1280, 720, 15}},
        {"of equal areas the higher rate", {{800, 600, 15}, {600, 800, 25}, {800, 600, 10}}, {800, 600, 25}},
        {"one format", {{176, 144, 0}}, {176, 144, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        VideoFormatChoice choice;
        for (const VideoFormat& format : test.offered) choice.offer(format);
        ASSERT_TRUE(choice.hasDefault());
        EXPECT_EQ(choice.defaultFormat().Width, test.expected.Width);
        EXPECT_EQ(choice.defaultFormat().Height, test.expected.Height);
        EXPECT_EQ(choice.defaultFormat().FrameRate, test.expected.FrameRate);
    }
}

TEST(VideoFormatChoice, ListsEachDistinctFormatOnceInOrder)
{
    VideoFormatChoice choice;
    EXPECT_FALSE(choice.hasDefault());
    EXPECT_TRUE(choice.offer({640, 480, 30}));
    EXPECT_TRUE(choice.offer({640, 480, 15}));
    EXPECT_FALSE(choice.offer({640, 480, 30}));
    EXPECT_TRUE(choice.offer({320, 240, 30}));
    ASSERT_EQ(choice.formats().size(), 3u);
    EXPECT_EQ(choice.formats()[1].FrameRate, 15.0f);
    EXPECT_EQ(choice.formats()[2].Width, 320);
}

} // namespace
