// Points the camera manager at a program folder of the suite's own, whose Vidmod folder
// holds the scripted camera module with the cameras of test_cameras.h, so that the
// suite sees the same cameras whatever modules the build or the machine holds.
#include "test_cameras.h"

#include "devices/DeviceModuleInternal.h"
#include "gui/wxCameraMan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace guitest {

namespace {

constexpr auto modulePermissions = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;

// CTest runs every test in a process of its own, many at once: each process has a
// program folder of its own.
class CameraProgramFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder = fs::path(VIGILUX_TEST_TMP_DIR) / ("gui-program-" + std::to_string(::getpid()));
        const fs::path modules = folder / "Vidmod";
        fs::remove_all(folder);
        fs::create_directories(modules);
        fs::permissions(folder, modulePermissions);
        fs::permissions(modules, modulePermissions);
        const fs::path module = modules / "VidmodScripted.so";
        fs::copy_file(fs::path(VIGILUX_TEST_MODULES_DIR) / "VidmodScripted.so", module);
        fs::permissions(module, modulePermissions);
        std::wofstream scripts(modules / "scripted-cameras.txt");
        for (const std::wstring& id : testCameraIds()) scripts << id << L'\n';
        y::devices::setProgramDirectoryForTesting(folder.string());
    }
    void TearDown() override
    {
        y::devices::setProgramDirectoryForTesting({});
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

private:
    fs::path folder;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new CameraProgramFolder);

} // namespace

Yarvelle::DeviceManager::wxCamera* testCamera(const std::wstring& id)
{
    using Yarvelle::DeviceManager::wxCameraMan;
    wxCameraMan::CameraCollection* cameras = wxCameraMan::GetCameras();
    for (YInt32 i = 0; cameras != nullptr && i < cameras->GetCount(); ++i)
        if (cameras->Get(i)->GetId() == wxString(id)) return cameras->Get(i);
    ADD_FAILURE() << "no camera " << wxString(id).utf8_string();
    return nullptr;
}

std::string stillsFolder(const std::string& name)
{
    // One folder per test process: suites running side by side under CTest must not
    // empty each other's stills while a camera reads them.
    const fs::path folder = fs::path(VIGILUX_TEST_TMP_DIR) / "gui-stills" / std::to_string(::getpid()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

} // namespace guitest
