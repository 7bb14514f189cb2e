// The cameras of the binding's suite: the suite's program folder holds the device
// manager tests' scripted camera module, which offers the cameras below. The stills
// camera serves the PNG and JPEG stills of the folder that its Video_FileName names, at
// 25 frames a second, then ends its stream.
#pragma once

#include "gui/wxCamera.h"

#include <string>
#include <vector>

namespace guitest {

// The ids of the module's cameras, in list order. The application's suite adds a camera
// that the device dialog treats as the video-file camera and one whose id is an address
// with a password.
inline const std::vector<std::wstring>& testCameraIds()
{
    static const std::vector<std::wstring> ids = {L"picture#stills", L"numbered#1",
#ifdef VIGILUX_APP_TEST_CAMERAS
                                                  L"picture#Video File Virtual Camera",
                                                  L"numbered#rtsp://admin:secret@127.0.0.1/",
#endif
    };
    return ids;
}

// The wrapper of the camera manager's collection (wxCameraMan::Initialize has run) with
// the id; NULL, and a test failure, when there is none.
Yarvelle::DeviceManager::wxCamera* testCamera(const std::wstring& id);

// A fresh folder (under the build's test folder, one per test process) for stills.
std::string stillsFolder(const std::string& name);

} // namespace guitest
