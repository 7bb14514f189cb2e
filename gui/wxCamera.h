// The wrapper of one camera of the device manager. A camera is its own native owner and
// is freed only by the camera manager, so the wrapper never claims it and is its own
// owner. Video formats, capturing and parameters are reached through the native
// functions on GetHandle (parameters through wxYParameters).
#pragma once

#include "devices/Camera.h"
#include "gui/wxYObject.h"

#include <wx/string.h>

namespace Yarvelle::DeviceManager {

class wxCamera : public wxYObject {
    wxDECLARE_ABSTRACT_CLASS(wxCamera);

public:
    explicit wxCamera(HCamera handle);

    static wxCamera* FromHandle(HCamera handle);

    // The camera's id; an empty id reads as an empty text.
    wxString GetId() const;

    static HYType NativeType();
};

} // namespace Yarvelle::DeviceManager
