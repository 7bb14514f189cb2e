#include "gui/wxCamera.h"

#include "gui/wxYException.h"

#include <vector>

namespace Yarvelle::DeviceManager {

wxIMPLEMENT_ABSTRACT_CLASS(wxCamera, wxYObject);

namespace {
const HYType cameraType = CameraTypeDescriptor();
} // namespace

HYType wxCamera::NativeType() { return cameraType; }

wxCamera::wxCamera(HCamera handle) : wxYObject(handle, cameraType, false) {}

wxCamera* wxCamera::FromHandle(HCamera handle) { return new wxCamera(handle); }

wxString wxCamera::GetId() const
{
    // The length first, then the text into a buffer with room for its terminator; either
    // failure raises.
    const YResult length = wxYException::CheckResult(CameraGetIdW(GetHandle(), nullptr));
    std::vector<YWChar> buffer(static_cast<size_t>(length) + 1, L'\0');
    wxYException::CheckResult(CameraGetIdW(GetHandle(), buffer.data()));
    return wxString(buffer.data());
}

} // namespace Yarvelle::DeviceManager
