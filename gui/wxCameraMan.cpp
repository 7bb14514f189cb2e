#include "gui/wxCameraMan.h"

#include "devices/CameraMan.h"
#include "gui/wxYException.h"

namespace Yarvelle::DeviceManager {

namespace {

// References are taken and given back on one thread (the camera manager's rule).
struct CameraManState {
    YInt32 useCount = 0;
    wxCameraMan::CameraCollection* cameras = nullptr;

    // At process exit the collection goes if the binding still holds it.
    ~CameraManState() { delete cameras; }
} state;

} // namespace

wxCameraMan::CameraCollection::CameraCollection()
    : wxYObjectStaticReadOnlyCollection<wxCamera>(CameraManGetCameraCount, CameraManGetCamera, wxCamera::FromHandle,
                                                  true)
{
}

void wxCameraMan::Initialize()
{
    wxYException::CheckResult(CameraManInitialize());
    if (state.useCount++ > 0) return;
    try {
        CameraCollection* cameras = new CameraCollection();
        delete state.cameras;
        state.cameras = cameras;
    } catch (...) {
        Uninitialize();
        throw;
    }
}

void wxCameraMan::Uninitialize()
{
    if (state.useCount > 0 && --state.useCount == 0) {
        delete state.cameras;
        state.cameras = nullptr;
    }
    CameraManUninitialize();
}

wxCameraMan::CameraCollection* wxCameraMan::GetCameras() { return state.cameras; }

} // namespace Yarvelle::DeviceManager
