#include "modules/mobotix/MobotixCameraLine.h"

#include "core/YErrors.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LineCase {
    const char* line;
    const char* id;
    const char* streamUrl;
};

class MobotixCameraLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MobotixCameraLineTest, GivesIdAndStreamRequest)
{
    std::string line = GetParam().line;
    MobotixCameraSettings settings;
    ASSERT_EQ(Y_OK, MobotixParseCameraLine(line.data(), &settings));
    EXPECT_EQ(GetParam().id, MobotixCameraIdText(3, settings));
    EXPECT_EQ(GetParam().streamUrl, MobotixStreamUrl(settings));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MobotixCameraLineTest,
    ::testing::Values(
        LineCase{"http://127.0.0.1:8080", "[3] Mobotix http://127.0.0.1:8080 camera=live",
                 "http://127.0.0.1:8080/control/faststream.jpg?stream=full&camera=live&error=current"},
        LineCase{"http://cam/ left mxpeg", "[3] Mobotix http://cam camera=left",
                 "http://cam/control/faststream.jpg?stream=MxPEG&camera=left&error=current"},
        LineCase{"http://cam\tright\tMJPEG", "[3] Mobotix http://cam camera=right",
                 "http://cam/control/faststream.jpg?stream=full&camera=right&error=current"},
        // The format field keeps the rest of the line: "MxPEG x" is not MxPEG.
        LineCase{"http://cam live MxPEG x", "[3] Mobotix http://cam camera=live",
                 "http://cam/control/faststream.jpg?stream=full&camera=live&error=current"},
        // An empty camera field (two blanks) takes the default name.
        LineCase{"http://cam  MXPEG", "[3] Mobotix http://cam camera=live",
                 "http://cam/control/faststream.jpg?stream=MxPEG&camera=live&error=current"},
        // The password reaches the request (libcurl sends it) but never the id.
        LineCase{"http://user:secret@cam:81/", "[3] Mobotix http://user:***@cam:81 camera=live",
                 "http://user:secret@cam:81/control/faststream.jpg?stream=full&camera=live&error=current"}));

TEST(MobotixCameraLine, RefusesALineWithoutHttp)
{
    for (const char* text : {"rtsp://cam", "", "cam live MxPEG"}) {
        std::string line = text;
        MobotixCameraSettings settings;
        EXPECT_EQ(Y_ERROR_ARGUMENT, MobotixParseCameraLine(line.data(), &settings)) << text;
        EXPECT_EQ(L"Config file contains invalid URL", ytest::lastMessage());
    }
}

} // namespace
