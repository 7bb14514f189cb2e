// The Vista MT camera's creation through the module's Initialize: its id, video formats,
// the serial appended to the name, and the failures that offer no camera.
#include "modules/vistamt/VistaMTCamera.h"
#include "support/camera_module_host.h"
#include "support/error_assertions.h"
#include "support/fake_vcimt.h"

namespace {

namespace fake = ytest::fake_vcimt;
using y::vistamt::initializeModule;

class VistaMTCameraTest : public ::testing::Test {
protected:
    void SetUp() override { fake::plugIn(); }
    // Every successful VcOpen was matched by a VcClose.
    void TearDown() override { EXPECT_EQ(fake::openCount(), 0); }

    YResult initialize() { return initializeModule(host.devices(), ytest::ModuleHost::createCamera); }

    ytest::ModuleHost host;
};

std::vector<VideoFormat> formatsOf(const Camera* camera)
{
    const auto* items = Y_LIST_ITEMS(camera->VideoFormats, VideoFormat);
    return std::vector<VideoFormat>(items, items + camera->VideoFormats.Count);
}

TEST_F(VistaMTCameraTest, OffersTheDeviceWithItsResolutions)
{
    ASSERT_EQ(initialize(), 0);
    ASSERT_EQ(host.devices()->Count, 1);
    Camera* camera = host.listed(0);
    EXPECT_STREQ(camera->Id, L"[0] Vista MT SN0042");
    const std::vector<VideoFormat> formats = formatsOf(camera);
    ASSERT_EQ(formats.size(), 13u);
    EXPECT_EQ(formats.front().Width, 160);
    EXPECT_EQ(formats.front().Height, 120);
    EXPECT_EQ(formats.back().Width, 2560);
    EXPECT_EQ(formats.back().Height, 1920);
    for (const VideoFormat& format : formats) EXPECT_EQ(format.FrameRate, -1.0f);
    EXPECT_EQ(camera->CurrentVideoFormat.Width, 640);
    EXPECT_EQ(camera->CurrentVideoFormat.Height, 480);
    EXPECT_EQ(camera->CurrentVideoFormat.FrameRate, -1.0f);
    EXPECT_FALSE(camera->IsCapturing);
    EXPECT_NE(camera->StartCapturing, nullptr);
    EXPECT_NE(camera->StopCapturing, nullptr);
    EXPECT_NE(camera->GetFrame, nullptr);
    EXPECT_NE(camera->FreeCamera, nullptr);
    EXPECT_NE(camera->SetAutomaticSettings, nullptr);
    EXPECT_EQ(camera->GetGain, nullptr);
    EXPECT_EQ(camera->GetExposure, nullptr);
}

TEST_F(VistaMTCameraTest, TheIdCarriesTheIndexInTheHostList)
{
    HCamera other = nullptr;
    for (int i = 0; i < 2; ++i) ASSERT_EQ(YListAdd(host.devices(), sizeof(HCamera), &other, L"Count"), 0);
    ASSERT_EQ(initialize(), 0);
    ASSERT_EQ(host.devices()->Count, 3);
    EXPECT_STREQ(host.listed(2)->Id, L"[2] Vista MT SN0042");
}

TEST_F(VistaMTCameraTest, AFullHostListGetsNoCamera)
{
    HCamera other = nullptr;
    for (int i = 0; i < 16; ++i) ASSERT_EQ(YListAdd(host.devices(), sizeof(HCamera), &other, L"Count"), 0);
    EXPECT_EQ(initialize(), 0);
    EXPECT_EQ(host.devices()->Count, 16);
    EXPECT_EQ(host.createdCount(), 0u);
}

TEST_F(VistaMTCameraTest, ResolutionCountsGiveTheFormats)
{
    struct Case {
        int32_t resolutions;
        size_t formats; // 0: no camera
    } cases[] = {{13, 13}, {20, 13}, {6, 6}, {5, 0}, {0, 0}, {-3, 0}};
    for (const Case& c : cases) {
        fake::Device device;
        device.resolutionCount = c.resolutions;
        fake::plugIn(device);
        ytest::ModuleHost local;
        YResult result = initializeModule(local.devices(), ytest::ModuleHost::createCamera);
        if (c.formats == 0) {
            EXPECT_EQ(result, -1) << c.resolutions;
            EXPECT_TRUE(ytest::hasError(-1, L"Failed to select default video format")) << c.resolutions;
            EXPECT_EQ(local.devices()->Count, 0);
        } else {
            ASSERT_EQ(result, 0) << c.resolutions;
            EXPECT_EQ(formatsOf(local.listed(0)).size(), c.formats) << c.resolutions;
        }
        EXPECT_EQ(fake::openCount(), 0) << c.resolutions;
    }
}

TEST_F(VistaMTCameraTest, TheSerialIsAppendedWhenTheDeviceReportsOne)
{
    const std::wstring longName(505, L'n');
    struct Case {
        std::wstring name;
        std::wstring serial;
        int32_t serialBytes;
        std::wstring id; // empty: "Failed to append serial"
    } cases[] = {
        {L"Vista MT", L"SN1", -1, L"[0] Vista MT SN1"},
        {L"Vista MT", L"", -1, L"[0] Vista MT"},
        {L"Vista MT", L"X", 2, L"[0] Vista MT"},  // less than one character reported
        {L"Vista MT", L"X", 4, L"[0] Vista MT X"}, // one character without its terminator
        {longName, L"12345", -1, L"[0] " + longName + L" 12345"}, // 512 characters with the terminator
        {longName, L"123456", -1, L""},
        {std::wstring(600, L'm'), L"", -1, L"[0] " + std::wstring(511, L'm')}, // cut at the buffer's end
    };
    for (const Case& c : cases) {
        fake::Device device;
        device.name = c.name;
        device.serial = c.serial;
        device.serialBytes = c.serialBytes;
        fake::plugIn(device);
        ytest::ModuleHost local;
        YResult result = initializeModule(local.devices(), ytest::ModuleHost::createCamera);
        if (c.id.empty()) {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(ytest::hasError(-1, L"Failed to append serial"));
            EXPECT_EQ(local.createdCount(), 0u);
        } else {
            ASSERT_EQ(result, 0) << c.id.size();
            EXPECT_EQ(std::wstring(local.listed(0)->Id), c.id);
        }
        EXPECT_EQ(fake::openCount(), 0);
    }
}

TEST_F(VistaMTCameraTest, NoDeviceOffersNoCamera)
{
    fake::unplug();
    EXPECT_EQ(initialize(), 0);
    EXPECT_EQ(host.devices()->Count, 0);
    EXPECT_EQ(host.createdCount(), 0u);
}

TEST_F(VistaMTCameraTest, ADeviceThatCannotBeOpenedForTheCameraFailsInitialize)
{
    fake::failCall("VcOpen", 1, 1); // Initialize's own open succeeds, the camera's fails
    EXPECT_Y_ERROR(initialize(), -1, L"Failed to open the device for capturing");
    EXPECT_EQ(host.devices()->Count, 0);
}

TEST_F(VistaMTCameraTest, CreationChecksItsOutArgument)
{
    EXPECT_Y_ERROR(y::vistamt::VistaMTCreateCamera(0, L"name", ytest::ModuleHost::createCamera, nullptr), -11,
                   L"pHCamera is NULL", L"pHCamera");
}

TEST_F(VistaMTCameraTest, AutomaticSettingsAreKeptWhileNotCapturing)
{
    ASSERT_EQ(initialize(), 0);
    Camera* camera = host.listed(0);
    YBool value = 0;
    ASSERT_EQ(camera->GetAutomaticSettings(camera->ModuleData, &value), 0);
    EXPECT_EQ(value, 1);
    YBool off = 0;
    ASSERT_EQ(camera->SetAutomaticSettings(camera->ModuleData, &off), 0);
    ASSERT_EQ(camera->GetAutomaticSettings(camera->ModuleData, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(fake::controlWrites().empty());
}

} // namespace
