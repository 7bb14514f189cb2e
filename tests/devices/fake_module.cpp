// The fake camera modules of the tests. Initialize reads camera scripts (see
// scripted_camera.h), one a line, from a file in the working directory (the module's
// folder while it initialises): "<module file name without .so>.cameras" when there is
// one, else "scripted-cameras.txt", which every fake module of the folder reads. It
// creates a camera for each script and appends it.
// It appends every camera, even to a full list, so that the tests see the host refuse
// and free the ones beyond the list's room.
//
// Builds of this file (tests/devices/CMakeLists.txt):
//   VidmodScripted        as above
//   VidmodFailing         appends its cameras, then fails (FAKE_INITIALIZE_FAILS)
//   VidmodNoUninitialize  exports no Uninitialize (FAKE_WITHOUT_UNINITIALIZE)
#include "devices/CameraModule.h"

#include "scripted_camera.h"

#include <dlfcn.h>
#include <fstream>
#include <string>

namespace {

constexpr const char* sharedScriptFileName = "scripted-cameras.txt";

std::string scriptFileName()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Initialize), &info) != 0 && info.dli_fname != nullptr) {
        std::string path = info.dli_fname;
        std::string name = path.substr(path.rfind('/') + 1);
        std::string own = name.substr(0, name.rfind('.')) + ".cameras";
        if (std::ifstream(own)) return own;
    }
    return sharedScriptFileName;
}

YResult addCamera(YList* pDevices, CameraCreateProc createCamera, const std::string& script)
{
    HCamera hCamera = nullptr;
    YResult result = createCamera(&hCamera);
    if (result < 0) return result;
    // A script it does not know leaves the camera empty and unappended: the host frees it.
    if (fake::attachScript(hCamera, script.c_str()) < 0) return 0;
    YListAdd(pDevices, sizeof(HCamera), &hCamera, L"(*pDevices).Count"); // refused once full
    return 0;
}

} // namespace

extern "C" YResult Initialize(YList* pDevices, CameraCreateProc createCamera)
{
    try {
        std::ifstream scripts(scriptFileName());
        std::string script;
        while (std::getline(scripts, script)) {
            if (script.empty()) continue;
            YResult result = addCamera(pDevices, createCamera, script);
            if (result < 0) return result;
        }
#ifdef FAKE_INITIALIZE_FAILS
        return -1;
#else
        return 0;
#endif
    } catch (...) {
        return -1;
    }
}

#ifndef FAKE_WITHOUT_UNINITIALIZE
// The module holds nothing globally: every camera's state goes with FreeCamera.
extern "C" YResult Uninitialize(void)
{
    return 0;
}
#endif
