/*
 * Both functions delete their target folder and build it afresh, so nothing from an earlier run
 * survives, and a filesystem error reaches the caller as an exception. One then points the device
 * manager at the result; the other leaves the stills to the support code.
 */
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
    // create_directories leaves the mode to the umask: under 002 both folders would be 0775,
    // writable by the group.
    fs::permissions(vidmod, modulePermissions);
    for (const std::string& module : modules) {
        const fs::path copy = vidmod / fs::path(module).filename();
        // Throws if the copy exists, as when two modules share a file name.
        fs::copy_file(module, copy);
        fs::permissions(copy, modulePermissions);
    }
    std::wofstream scripts(vidmod / "scripted-cameras.txt");
    for (const std::wstring& id : scriptedCameraIds) scripts << id << L'\n';
    // Closing flushes the ids to disk before the folder is announced.
    scripts.close();
    y::devices::setProgramDirectoryForTesting(folder.string());
}

void WriteFaceStills(const fs::path& folder, const std::string& still, int count)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    ytest::writeFaceStills(folder, still, count);
}

} // namespace apprun
