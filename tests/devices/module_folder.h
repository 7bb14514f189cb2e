// Test support: a temporary program folder with its folder of fake modules ("Vidmod" or
// "Scanmod"), at which the device managers look while the object lives, and cameras
// that a test makes itself.
#pragma once

#include "devices/Camera.h"
#include "support/camera_module_host.h"

#include <memory>
#include <string>
#include <vector>

namespace ytest {

class ModuleFolder {
public:
    // An empty program folder named after the running test; withModulesFolder makes its
    // modules folder (mode 0755) too.
    explicit ModuleFolder(bool withModulesFolder = true, const std::string& modulesFolderName = "Vidmod");
    ~ModuleFolder();
    ModuleFolder(const ModuleFolder&) = delete;
    ModuleFolder& operator=(const ModuleFolder&) = delete;

    // Copies a built fake module (VidmodScripted, ScanmodPolled, ...) into the modules
    // folder as fileName, mode 0755.
    void addModule(const std::string& builtModule, const std::string& fileName) const;
    // The camera scripts that the fake modules read, one a line: those of the module
    // file moduleName (without ".so"), or by default those of every module without a
    // file of its own.
    void writeScripts(const std::vector<std::string>& scripts, const std::string& moduleName = {}) const;
    // Any other file in the modules folder.
    void addFile(const std::string& fileName) const;
    // Replaces a file of the modules folder at once (a reader sees the old lines or the
    // new ones), or reads one (nothing when it is missing).
    void writeLines(const std::string& fileName, const std::vector<std::string>& lines) const;
    std::vector<std::string> readLines(const std::string& fileName) const;

    std::string root() const { return root_; }
    std::string modules() const { return root_ + "/" + modulesFolderName_; }

private:
    std::string root_;
    std::string modulesFolderName_;
};

struct CameraRelease {
    void operator()(YObject* camera) const;
};
// A camera made by the test, freed (its module side included) with the pointer.
using OwnedCamera = std::unique_ptr<YObject, CameraRelease>;

// A new camera with the script's fake module side attached in this process.
OwnedCamera scriptedCamera(const char* script);

} // namespace ytest
