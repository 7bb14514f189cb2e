// A test fixture for camera modules as the camera manager loads them: a program folder
// named after the test whose Vidmod folder holds the built modules that the test adds,
// with the manager initialised on it until the fixture ends.
#pragma once

#include "devices/CameraMan.h"
#include "devices/DeviceModuleInternal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ytest {

class CameraModuleTest : public ::testing::Test {
protected:
    static constexpr std::filesystem::perms folderMode =
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
        std::filesystem::perms::others_read | std::filesystem::perms::others_exec;

    // Makes the empty program folder under the group's folder of the test folder and
    // points the manager at it.
    void makeProgramFolder(const std::string& group)
    {
        namespace fs = std::filesystem;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) c = c == '/' ? '_' : c;
        root = fs::path(VIGILUX_TEST_TMP_DIR) / group / name;
        fs::remove_all(root);
        fs::create_directories(modules());
        fs::permissions(modules(), folderMode);
        y::devices::setProgramDirectoryForTesting(root.string());
    }

    void TearDown() override
    {
        CameraManUninitialize();
        y::devices::setProgramDirectoryForTesting({});
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path modules() const { return root / "Vidmod"; }

    // Copies a built module into the Vidmod folder as fileName.
    void addModule(const std::string& builtModule, const std::string& fileName) const
    {
        std::filesystem::path target = modules() / fileName;
        std::filesystem::copy_file(builtModule, target, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(target, folderMode);
    }

    // Initialises the manager, expects cameraCount cameras and takes the last one.
    void initialize(YInt32 cameraCount)
    {
        camera = nullptr;
        ASSERT_EQ(CameraManInitialize(), 0);
        YInt32 count = 0;
        ASSERT_EQ(CameraManGetCameraCount(&count), 0);
        ASSERT_EQ(count, cameraCount);
        ASSERT_EQ(CameraManGetCamera(count - 1, &camera), 0);
    }

    std::wstring idOf(HCamera listed) const
    {
        wchar_t id[128] = {};
        EXPECT_GT(CameraGetIdW(listed, id), 0);
        return id;
    }

    std::vector<VideoFormat> formats() const
    {
        YInt32 count = CameraGetVideoFormats(camera, nullptr);
        std::vector<VideoFormat> list(static_cast<size_t>(count > 0 ? count : 0));
        CameraGetVideoFormats(camera, list.data());
        return list;
    }

    void expectOnlyTheUnknownFormat() const
    {
        const std::vector<VideoFormat> list = formats();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Width, -1);
        EXPECT_EQ(list[0].Height, -1);
        EXPECT_EQ(list[0].FrameRate, -1.0f);
    }

    std::filesystem::path root;
    HCamera camera = nullptr;
};

} // namespace ytest
