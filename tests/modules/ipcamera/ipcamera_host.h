// The host side of a camera module's Initialize, run in-process: a camera list of
// room for 16 that never grows, the device manager's camera factory, and a temporary
// current directory that holds the module's camera list.
#pragma once

#include "devices/CameraInternal.h"
#include "devices/DeviceModuleInternal.h"
#include "modules/rtsp/RtspCamera.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ipcameratest {

class InProcessHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(VIGILUX_TEST_TMP_DIR) / "ipcamera" /
                 (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ASSERT_EQ(Y_LIST_INIT(devices, HCamera, 16), 0);
        devices.GrowDelta = 0;
        created().clear();
    }

    void TearDown() override
    {
        // Every camera the host made is the host's to free, appended or not.
        for (HCamera camera : created()) y::devices::destroyDevice(camera);
        created().clear();
        YListFree(&devices);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static std::vector<HCamera>& created()
    {
        static std::vector<HCamera> cameras;
        return cameras;
    }

    static YResult createCamera(HCamera* pHCamera)
    {
        YResult result = CameraCreate(pHCamera);
        if (result >= 0) created().push_back(*pHCamera);
        return result;
    }

    void writeList(const std::string& name, const std::string& text) const
    {
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    // Runs Initialize with the temporary folder as the current directory.
    YResult initialize(const RtspCameraProfile& profile)
    {
        auto previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        YResult result = RtspCameraInitialize(profile, &devices, createCamera);
        std::filesystem::current_path(previous);
        return result;
    }

    // Puts count cameras of no module into the list, as if other modules listed them.
    void listOthers(int count)
    {
        for (int i = 0; i < count; ++i) {
            HCamera camera = nullptr;
            ASSERT_EQ(createCamera(&camera), 0);
            ASSERT_EQ(YListAdd(&devices, sizeof(HCamera), &camera, L"Count"), 0);
        }
    }

    Camera* listed(int index) const { return reinterpret_cast<Camera*>(static_cast<HCamera*>(devices.Items)[index]); }

    std::filesystem::path folder;
    YList devices{};
};

} // namespace ipcameratest
