// The binding's references on the device manager's camera manager, and the one static
// collection of camera wrappers that the application chooses from and that the engine's
// source collection hands out. The collection reflects the camera list as it was when
// the first reference was taken.
#pragma once

#include "gui/wxCamera.h"
#include "gui/wxYCollections.h"

namespace Yarvelle::DeviceManager {

class wxCameraMan {
public:
    wxCameraMan() = delete;

    // The camera manager's cameras; the collection owns their wrappers.
    class CameraCollection : public Collections::wxYObjectStaticReadOnlyCollection<wxCamera> {
    public:
        CameraCollection();
    };

    // Takes one native reference; the first builds the collection. A failure changes
    // nothing: a reference taken is given back before the exception leaves.
    static void Initialize();
    // Gives back one native reference; the last of the binding's deletes the collection
    // (the cameras stay).
    static void Uninitialize();
    // The current collection; NULL while the binding holds no reference.
    static CameraCollection* GetCameras();
};

} // namespace Yarvelle::DeviceManager
