#include "program_folder.h"

#include "core/YObject.h"
#include "devices/DeviceModuleInternal.h"
#include "images/formats/png/YPng.h"
#include "support/face_frame.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace apprun {

namespace {

constexpr auto modulePermissions = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;

} // namespace

void UseProgramFolder(const fs::path& folder, const std::vector<std::string>& modules,
                      const std::vector<std::wstring>& scriptedCameraIds)
{
    const fs::path vidmod = folder / "Vidmod";
    fs::remove_all(folder);
    fs::create_directories(vidmod);
    // The device manager loads modules only from folders that others cannot write to.
    fs::permissions(folder, modulePermissions);
    fs::permissions(vidmod, modulePermissions);
    for (const std::string& module : modules) {
        const fs::path copy = vidmod / fs::path(module).filename();
        fs::copy_file(module, copy);
        fs::permissions(copy, modulePermissions);
    }
    std::wofstream scripts(vidmod / "scripted-cameras.txt");
    for (const std::wstring& id : scriptedCameraIds) scripts << id << L'\n';
    scripts.close();
    y::devices::setProgramDirectoryForTesting(folder.string());
}

void WriteFaceStills(const fs::path& folder, const std::string& still, int count)
{
    std::string error;
    HYImage frame = ytest::composeFaceFrame(640, 480, {still}, 50, &error);
    if (!frame) throw std::runtime_error("no face frame: " + error);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path first = folder / "still000.png";
    const YResult saved = YPngSaveImageToFileW(frame, 1, first.wstring().c_str());
    YObjectFree(frame);
    if (saved < 0) throw std::runtime_error("cannot write " + first.string());
    for (int i = 1; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "still%03d.png", i);
        fs::create_symlink(first, folder / name);
    }
}

} // namespace apprun
