// Test support: the host side of the camera-module contract in the test's own process,
// for tests that call a module's code directly: the host's camera list (room for 16),
// the camera factory that modules receive, the image factory of frame requests, and a
// program folder whose Vidmod folder holds built modules for the camera manager.
#pragma once

#include "devices/CameraModule.h"
#include "images/YImageCopy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ytest {

class ModuleHost {
public:
    ModuleHost();
    // Frees every camera the factory made (their FreeCamera runs).
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    // The factory handed to a module: makes a host camera and keeps it for freeing.
    static YResult createCamera(HCamera* ppCamera);
    static constexpr CameraCreateImageProc createImage = YImageCreateFromData;

    YList* devices() { return &devices_; }
    // The listed camera at index.
    Camera* listed(YInt32 index) const;
    // Cameras made by the factory, listed or not.
    size_t createdCount() const { return created_.size(); }
    // Frees one camera now (its FreeCamera runs).
    void free(Camera* camera);

private:
    YList devices_{};
    std::vector<HCamera> created_;
};

// A program folder named after the running test whose Vidmod folder holds modules, set
// as the camera manager's program folder while the object lives.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // Copies a built module into the Vidmod folder as fileName.
    void addModule(const std::string& builtModule, const std::string& fileName) const;

private:
    std::filesystem::path root_;
};

// The ids of the cameras that the camera manager lists, in list order.
std::vector<std::wstring> listedCameraIds();

} // namespace ytest
