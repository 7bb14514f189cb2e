// The camera lists of the Axis and PiXORD modules read by the shared core in-process:
// the cameras each line gives, their ids and formats, refused lines, full host lists.
#include "modules/axis/AxisProfile.h"
#include "modules/ipcamera/ipcamera_host.h"
#include "images/YImageCopy.h"
#include "modules/pixord/PixordProfile.h"
#include "modules/rtsp/RtspCameraInternal.h"
#include "support/error_assertions.h"

#include <cstring>

namespace {

using ipcameratest::InProcessHost;

struct ListCase {
    const char* name;
    const RtspCameraProfile* profile;
    std::string line;
    std::wstring id; // empty: the line is refused
    std::string streamUrl;
    std::string userName;
    std::string password;
};

const char* listFileOf(const RtspCameraProfile* profile)
{
    return profile->listPaths[0];
}

class ListLines : public InProcessHost, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListLines, GiveTheirCamera)
{
    const ListCase& c = GetParam();
    writeList(listFileOf(c.profile), c.line + "\n");
    ASSERT_EQ(initialize(*c.profile), 0);
    if (c.id.empty()) {
        EXPECT_EQ(devices.Count, 0);
        EXPECT_TRUE(ytest::hasError(-10, L"Config file contains invalid URL"));
        return;
    }
    ASSERT_EQ(devices.Count, 1);
    Camera* camera = listed(0);
    EXPECT_EQ(std::wstring(camera->Id), c.id);
    auto* data = static_cast<RtspCamera*>(camera->ModuleData);
    EXPECT_STREQ(data->streamUrl, c.streamUrl.c_str());
    EXPECT_STREQ(RtspCameraField(data, 0), c.userName.c_str());
    EXPECT_STREQ(RtspCameraField(data, 1), c.password.c_str());
    // One format, decided by the stream; the slots of a capturing camera.
    ASSERT_EQ(camera->VideoFormats.Count, 1);
    const VideoFormat decided = {-1, -1, -1.0f};
    EXPECT_EQ(std::memcmp(camera->VideoFormats.Items, &decided, sizeof decided), 0);
    EXPECT_EQ(std::memcmp(&camera->CurrentVideoFormat, &decided, sizeof decided), 0);
    EXPECT_FALSE(camera->IsCapturing);
    EXPECT_NE(camera->StartCapturing, nullptr);
    EXPECT_NE(camera->StopCapturing, nullptr);
    EXPECT_NE(camera->GetFrame, nullptr);
    EXPECT_NE(camera->FreeCamera, nullptr);
    EXPECT_EQ(camera->GetGain, nullptr);
}

const std::string cut1023 = "rtsp://" + std::string(1016, 'h');

INSTANTIATE_TEST_SUITE_P(
    Axis, ListLines,
    ::testing::Values(
        ListCase{"TrailingSlash", &AxisProfile, "rtsp://127.0.0.1:8554/", L"[0] Axis rtsp://127.0.0.1:8554",
                 "rtsp://127.0.0.1:8554/axis-media/media.amp", "", ""},
        ListCase{"UserAndPassword", &AxisProfile, "rtsp://cam u p", L"[0] Axis rtsp://cam",
                 "rtsp://cam/axis-media/media.amp", "u", "p"},
        ListCase{"PasswordTakesTheRest", &AxisProfile, "rtsp://cam u pass\tword more", L"[0] Axis rtsp://cam",
                 "rtsp://cam/axis-media/media.amp", "u", "pass\tword more"},
        ListCase{"TwoBlanksMakeAnEmptyUser", &AxisProfile, "rtsp://cam  u", L"[0] Axis rtsp://cam",
                 "rtsp://cam/axis-media/media.amp", "", "u"},
        ListCase{"SchemeInAnyCase", &AxisProfile, "RTSP://Cam/live", L"[0] Axis RTSP://Cam/live",
                 "RTSP://Cam/live/axis-media/media.amp", "", ""},
        ListCase{"PasswordInTheUrlMasked", &AxisProfile, "rtsp://u:secret@cam:554/x", L"[0] Axis rtsp://u:***@cam:554/x",
                 "rtsp://u:secret@cam:554/x/axis-media/media.amp", "", ""},
        ListCase{"HttpRefused", &AxisProfile, "http://cam/rtsp u p", L"", "", "", ""},
        ListCase{"RtspNotAtTheStartRefused", &AxisProfile, "xrtsp://cam", L"", "", "", ""},
        ListCase{"EmptyLineRefused", &AxisProfile, "", L"", "", "", ""},
        ListCase{"LongUrlCutInTheId", &AxisProfile, cut1023 + "x", L"[0] Axis " + std::wstring(cut1023.begin(), cut1023.begin() + 118),
                 (cut1023 + "/axis-media/media.amp").substr(0, 1023), "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Pixord, ListLines,
    ::testing::Values(ListCase{"CommentAfterTheUrl", &PixordProfile, "rtsp://cam/live front door",
                               L"[0] PiXORD rtsp://cam/live", "rtsp://cam/live", "", ""},
                      ListCase{"TrailingSlash", &PixordProfile, "rtsp://cam/\tx", L"[0] PiXORD rtsp://cam",
                               "rtsp://cam", "", ""},
                      ListCase{"HttpRefused", &PixordProfile, "http://cam", L"", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InProcessHost, TheIndexIsTheHostListsCount)
{
    listOthers(3);
    writeList("VidmodAxisIpCameras.ini", "http://first\r\nrtsp://second\r\nrtsp://third\n");
    ASSERT_EQ(initialize(AxisProfile), 0);
    ASSERT_EQ(devices.Count, 5);
    EXPECT_EQ(std::wstring(listed(3)->Id), L"[3] Axis rtsp://second");
    EXPECT_EQ(std::wstring(listed(4)->Id), L"[4] Axis rtsp://third");
}

TEST_F(InProcessHost, AnOverlongLinesRestIsNoNewLine)
{
    std::string rest = "rtsp://hidden";
    writeList("VidmodPixordIpCameras.ini", cut1023 + rest + "\nrtsp://next\n");
    ASSERT_EQ(initialize(PixordProfile), 0);
    ASSERT_EQ(devices.Count, 2);
    EXPECT_STREQ(static_cast<RtspCamera*>(listed(0)->ModuleData)->url, cut1023.c_str());
    EXPECT_EQ(std::wstring(listed(1)->Id), L"[1] PiXORD rtsp://next");
}

TEST_F(InProcessHost, AFullHostListKeepsWhatFits)
{
    listOthers(10);
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += "rtsp://cam" + std::to_string(i) + "\n";
    writeList("VidmodAxisIpCameras.ini", lines);
    ASSERT_EQ(initialize(AxisProfile), 0);
    ASSERT_EQ(devices.Count, 16);
    EXPECT_EQ(std::wstring(listed(15)->Id), L"[15] Axis rtsp://cam5");
}

TEST_F(InProcessHost, NoListFailsTheModule)
{
    EXPECT_Y_ERROR(initialize(PixordProfile), -1, L"No camera list found");
    EXPECT_EQ(devices.Count, 0);
}

TEST_F(InProcessHost, CreateChecksItsArguments)
{
    char line[] = "rtsp://cam";
    HCamera camera = nullptr;
    EXPECT_Y_ERROR(RtspCameraCreate(AxisProfile, line, createCamera, 0, nullptr), -11, L"pHCamera is NULL", L"pHCamera");
    EXPECT_Y_ERROR(RtspCameraCreate(AxisProfile, nullptr, createCamera, 0, &camera), -11, L"config is NULL", L"config");
}

TEST_F(InProcessHost, AFrameRequestOfAStoppedCameraFailsAtOnce)
{
    writeList("VidmodAxisIpCameras.ini", "rtsp://127.0.0.1:1/\n");
    ASSERT_EQ(initialize(AxisProfile), 0);
    ASSERT_EQ(devices.Count, 1);
    HYImage image = nullptr;
    EXPECT_Y_ERROR(listed(0)->GetFrame(reinterpret_cast<HCamera>(listed(0)), &image, YImageCreateFromData), -7,
                   L"There was some error while decoding the stream. Probably the connection with the camera was "
                   L"terminated.");
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(listed(0)->StopCapturing(reinterpret_cast<HCamera>(listed(0))), 0);
}

TEST(RtspCameraMaskUrl, HidesOnlyThePassword)
{
    const std::pair<const char*, const char*> cases[] = {
        {"rtsp://u:p@cam/a", "rtsp://u:***@cam/a"},
        {"rtsp://user@cam/a", "rtsp://user@cam/a"},
        {"rtsp://cam:554/a@b", "rtsp://cam:554/a@b"},
        {"rtsp://u:p:q@x@cam", "rtsp://u:***@cam"},
        {"rtsp://", "rtsp://"},
    };
    for (const auto& [url, masked] : cases) {
        char text[128];
        RtspCameraMaskUrl(url, text, sizeof text);
        EXPECT_STREQ(text, masked) << url;
    }
}

} // namespace
