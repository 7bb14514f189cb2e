// The device dialog: fills the camera and format lists, follows the camera selection and
// sets the chosen format on "OK". A failing camera call is shown to the user; the dialog
// stays open and usable.
#include "app/DeviceForm.h"

#include "app/DeviceFormText.h"
#include "app/ErrorReport.h"
#include "devices/Camera.h"
#include "gui/wxYException.h"
#include "gui/wxYParameters.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <vector>

using Yarvelle::wxYException;

namespace {

// The id that marks the camera which plays a video file.
const wxString videoFileCameraId = "Video File Virtual Camera";

std::vector<VideoFormat> videoFormatsOf(DeviceForm::Camera* camera)
{
    const YResult count = wxYException::CheckResult(CameraGetVideoFormats(camera->GetHandle(), nullptr));
    std::vector<VideoFormat> formats(static_cast<size_t>(count));
    if (count > 0) wxYException::CheckResult(CameraGetVideoFormats(camera->GetHandle(), formats.data()));
    return formats;
}

} // namespace

wxBEGIN_EVENT_TABLE(DeviceForm, wxDialog)
    EVT_LIST_ITEM_SELECTED(DeviceForm::ID_CAMERA_LIST, DeviceForm::OnDeviceSelected)
    EVT_BUTTON(wxID_OK, DeviceForm::OnOk)
wxEND_EVENT_TABLE()

DeviceForm::DeviceForm(wxWindow* parent, CameraList* cameras, Camera* currentCamera, const wxString& title,
                       const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog"),
      cameras_(cameras), camera_(currentCamera)
{
    CreateControls();
    FillCameras();
    Centre();
}

void DeviceForm::CreateControls()
{
    auto* layout = new wxBoxSizer(wxVERTICAL);
    cameraList_ = new wxListCtrl(this, ID_CAMERA_LIST, wxDefaultPosition, wxDefaultSize, wxLC_REPORT,
                                 wxDefaultValidator, "listCtrl");
    cameraList_->InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 450);
    layout->Add(cameraList_, 1, wxEXPAND | wxALL, 5);

    auto* formatRow = new wxBoxSizer(wxHORIZONTAL);
    formatRow->Add(new wxStaticText(this, wxID_ANY, "Video format:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Read-only: only the camera's own formats can be chosen.
    formatList_ = new wxComboBox(this, ID_FORMAT_LIST, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY | wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    formatRow->Add(formatList_, 1, wxEXPAND | wxALL, 5);
    layout->Add(formatRow, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 5);
    layout->Add(buttons, 0, wxEXPAND | wxALL, 5);

    SetSizer(layout);
    Layout();
}

void DeviceForm::FillCameras()
{
    const YInt32 count = cameras_ ? cameras_->GetCount() : 0;
    for (YInt32 index = 0; index < count; ++index) {
        Camera* camera = cameras_->Get(index);
        // The id may be an address with a password: the list never shows it.
        cameraList_->InsertItem(index, CameraIdForDisplay(camera->GetId()));
        if (camera == camera_) cameraList_->SetItemState(index, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    if (camera_) {
        ShowVideoFormats(camera_);
    } else if (count > 0) {
        cameraList_->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // Filled here as well: whether selecting from code raises the selection event
        // differs between toolkits, and refilling is harmless.
        ShowVideoFormats(cameras_->Get(0));
    }
}

void DeviceForm::FillVideoFormats(Camera* camera)
{
    formatList_->Clear();
    const std::vector<VideoFormat> formats = videoFormatsOf(camera);
    VideoFormat current{};
    wxYException::CheckResult(CameraGetCurrentVideoFormat(camera->GetHandle(), &current));
    for (const VideoFormat& format : formats)
        formatList_->Append(VideoFormatText(format));
    if (const int index = CurrentFormatIndex(formats, current); index >= 0) formatList_->SetSelection(index);
}

void DeviceForm::ShowVideoFormats(Camera* camera)
{
    RunShowingFailures([&] { FillVideoFormats(camera); });
}

void DeviceForm::OnDeviceSelected(wxListEvent& event)
{
    const long index = event.GetIndex();
    if (cameras_ && index >= 0 && index < cameras_->GetCount()) ShowVideoFormats(cameras_->Get(index));
}

bool DeviceForm::ChooseVideoFile(Camera* camera)
{
    wxFileDialog dialog(this, "Select a file", wxEmptyString, wxEmptyString, "*.*", wxFD_DEFAULT_STYLE,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return false;
    Yarvelle::wxYParameters::SetString(camera, CAMERA_PARAMETER_VIDEO_FILE_NAME, dialog.GetPath());
    return true;
}

void DeviceForm::SetSelectedFormat(Camera* camera)
{
    const std::vector<VideoFormat> formats = videoFormatsOf(camera);
    // A capturing camera refuses a new format.
    wxYException::CheckResult(CameraStopCapturing(camera->GetHandle()));
    const int selected = formatList_->GetSelection();
    if (selected == wxNOT_FOUND || selected >= static_cast<int>(formats.size())) return;
    wxYException::CheckResult(CameraSetCurrentVideoFormat(camera->GetHandle(), &formats[selected]));
}

void DeviceForm::Finish(int code)
{
    // Outside a modal loop ending the dialog only hides it: the code is set here too.
    SetReturnCode(code);
    EndDialog(code);
}

void DeviceForm::OnOk(wxCommandEvent&)
{
    if (cameraList_->GetSelectedItemCount() != 1) {
        wxMessageBox("Select one device from the list\n", "Message", wxOK | wxCENTRE, this);
        return;
    }
    const long row = cameraList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (!cameras_ || row < 0 || row >= cameras_->GetCount()) return;
    Camera* chosen = cameras_->Get(row);
    bool done = false;
    RunShowingFailures([&] {
        if (chosen->GetId().Contains(videoFileCameraId) && !ChooseVideoFile(chosen)) {
            Finish(wxID_CANCEL);
            return;
        }
        SetSelectedFormat(chosen);
        done = true;
    });
    if (!done) return;
    camera_ = chosen;
    Finish(wxID_OK);
}
