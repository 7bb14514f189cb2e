/*
 * Builds a throwaway program folder for the running test, points the device code at it and undoes
 * both at the end. The constructor must run inside a test, since the folder takes the test's name.
 * Modules, scripts and other files then go into its modules folder, which must exist by that time.
 * scriptedCamera needs no folder: it attaches the script in this process.
 */
#include "module_folder.h"

#include "devices/CameraInternal.h"
#include "devices/CameraMan.h"
#include "devices/DeviceModuleInternal.h"
#include "scripted_camera.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace ytest {

namespace {

std::string testFolderName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would nest folders: "A/B.C/0" becomes
    // "A_B.C_0".
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

constexpr auto privateFolder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;

} // namespace

ModuleFolder::ModuleFolder(bool withModulesFolder, const std::string& modulesFolderName)
    : root_(std::string(VIGILUX_TEST_TMP_DIR) + "/devices/" + testFolderName()), modulesFolderName_(modulesFolderName)
{
    // Files left by an earlier run that ended without the destructor must not show up in this one.
    fs::remove_all(root_);
    fs::create_directories(root_);
    if (withModulesFolder) {
        fs::create_directory(modules());
        // Set explicitly because the mode of a new directory depends on the process's umask.
        fs::permissions(modules(), privateFolder);
    }
    y::devices::setProgramDirectoryForTesting(root_);
}

ModuleFolder::~ModuleFolder()
{
    // The directory setting is replaced before the folder it names is deleted.
    y::devices::setProgramDirectoryForTesting({});
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void ModuleFolder::addModule(const std::string& builtModule, const std::string& fileName) const
{
    fs::path target = fs::path(modules()) / fileName;
    fs::copy_file(fs::path(VIGILUX_TEST_MODULES_DIR) / (builtModule + ".so"), target,
                  fs::copy_options::overwrite_existing);
    fs::permissions(target, privateFolder);
}

void ModuleFolder::writeScripts(const std::vector<std::string>& scripts, const std::string& moduleName) const
{
    writeLines(moduleName.empty() ? "scripted-cameras.txt" : moduleName + ".cameras", scripts);
}

void ModuleFolder::writeLines(const std::string& fileName, const std::vector<std::string>& lines) const
{
    fs::path target = fs::path(modules()) / fileName;
    fs::path fresh = target;
    // The new file sits beside the target, so the rename stays within one file system and replaces
    // the old file in one step.
    fresh += ".new";
    {
        // The inner scope closes the stream, so every line is flushed before the rename makes the
        // file visible.
        std::ofstream file(fresh);
        for (const std::string& line : lines) file << line << '\n';
    }
    fs::rename(fresh, target);
}

std::vector<std::string> ModuleFolder::readLines(const std::string& fileName) const
{
    std::vector<std::string> lines;
    std::ifstream file(fs::path(modules()) / fileName);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

void ModuleFolder::addFile(const std::string& fileName) const
{
    std::ofstream file(fs::path(modules()) / fileName);
    file << "not a module\n";
}

void CameraRelease::operator()(YObject* camera) const
{
    y::devices::destroyDevice(camera);
}

OwnedCamera scriptedCamera(const char* script)
{
    HCamera hCamera = nullptr;
    EXPECT_EQ(CameraCreate(&hCamera), 0);
    // Ownership is taken before the script is attached, so the camera is released even if a later
    // step throws.
    OwnedCamera camera(hCamera);
    EXPECT_EQ(fake::attachScript(hCamera, script), 0) << script;
    return camera;
}

} // namespace ytest
