#include "support/camera_module_host.h"

#include "core/YList.h"
#include "devices/Camera.h"
#include "devices/CameraInternal.h"
#include "devices/CameraMan.h"
#include "devices/DeviceModuleInternal.h"
#include "images/YImageCopy.h"

#include <algorithm>

namespace ytest {

namespace {

ModuleHost* currentHost = nullptr;

constexpr std::filesystem::perms folderMode =
    std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
    std::filesystem::perms::others_read | std::filesystem::perms::others_exec;

} // namespace

ModuleHost::ModuleHost()
{
    EXPECT_EQ(Y_LIST_INIT(devices_, HCamera, 16), 0);
    currentHost = this;
}

ModuleHost::~ModuleHost()
{
    for (HCamera camera : created_) y::devices::destroyDevice(camera);
    YListFree(&devices_);
    currentHost = nullptr;
}

YResult ModuleHost::createCamera(HCamera* ppCamera)
{
    YResult result = CameraCreate(ppCamera);
    if (result >= 0 && currentHost != nullptr) currentHost->created_.push_back(*ppCamera);
    return result;
}

Camera* ModuleHost::listed(YInt32 index) const
{
    if (index < 0 || index >= devices_.Count) return nullptr;
    return reinterpret_cast<Camera*>(Y_LIST_ITEMS(devices_, HCamera)[index]);
}

void ModuleHost::free(Camera* camera)
{
    auto found = std::find(created_.begin(), created_.end(), reinterpret_cast<HCamera>(camera));
    if (found == created_.end()) return;
    created_.erase(found);
    y::devices::destroyDevice(reinterpret_cast<HCamera>(camera));
}

ProgramFolder::ProgramFolder()
{
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(VIGILUX_TEST_TMP_DIR) / "camera-modules" /
            (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "Vidmod");
    fs::permissions(root_, folderMode);
    fs::permissions(root_ / "Vidmod", folderMode);
    y::devices::setProgramDirectoryForTesting(root_.string());
}

ProgramFolder::~ProgramFolder()
{
    CameraManUninitialize();
    y::devices::setProgramDirectoryForTesting({});
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void ProgramFolder::addModule(const std::string& builtModule, const std::string& fileName) const
{
    std::filesystem::path target = root_ / "Vidmod" / fileName;
    std::filesystem::copy_file(builtModule, target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, folderMode);
}

std::vector<std::wstring> listedCameraIds()
{
    std::vector<std::wstring> ids;
    YInt32 count = 0;
    EXPECT_EQ(CameraManGetCameraCount(&count), 0);
    for (YInt32 i = 0; i < count; ++i) {
        HCamera hCamera = nullptr;
        EXPECT_EQ(CameraManGetCamera(i, &hCamera), 0);
        std::wstring id(static_cast<size_t>(CameraGetIdW(hCamera, nullptr)), L'\0');
        CameraGetIdW(hCamera, id.data());
        ids.push_back(id);
    }
    return ids;
}

} // namespace ytest
