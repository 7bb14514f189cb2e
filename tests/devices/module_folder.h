// Test support: a temporary program folder with its "Vidmod" folder of fake modules,
// at which the camera manager looks while the object lives, and cameras that a test
// makes itself.
#pragma once

#include "devices/Camera.h"

#include <memory>
#include <string>
#include <vector>

namespace ytest {

class ModuleFolder {
public:
    // An empty program folder named after the running test; withModulesFolder makes its
    // "Vidmod" folder (mode 0755) too.
    explicit ModuleFolder(bool withModulesFolder = true);
    ~ModuleFolder();
    ModuleFolder(const ModuleFolder&) = delete;
    ModuleFolder& operator=(const ModuleFolder&) = delete;

    // Copies the built fake module (VidmodScripted, VidmodFailing, VidmodNoUninitialize)
    // into the Vidmod folder as fileName, mode 0755.
    void addModule(const std::string& builtModule, const std::string& fileName) const;
    // The camera scripts that the fake modules read, one a line: those of the module
    // file moduleName (without ".so"), or by default those of every module without a
    // file of its own.
    void writeScripts(const std::vector<std::string>& scripts, const std::string& moduleName = {}) const;
    // Any other file in the Vidmod folder.
    void addFile(const std::string& fileName) const;

    std::string root() const { return root_; }
    std::string modules() const { return root_ + "/Vidmod"; }

private:
    std::string root_;
};

struct CameraRelease {
    void operator()(YObject* camera) const;
};
// A camera made by the test, freed (its module side included) with the pointer.
using OwnedCamera = std::unique_ptr<YObject, CameraRelease>;

// A new camera with the script's fake module side attached in this process.
OwnedCamera scriptedCamera(const char* script);

// The ids of the cameras that the camera manager lists, in list order.
std::vector<std::wstring> listedCameraIds();

} // namespace ytest
