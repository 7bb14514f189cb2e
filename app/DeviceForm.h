// The "Choose Device" dialog: the cameras of a collection by id (passwords of addresses
// hidden), the video formats of the selected one, and on "OK" the chosen camera with the
// chosen format set on it.
#pragma once

#include "gui/wxCamera.h"
#include "gui/wxYCollections.h"

#include <wx/dialog.h>

class wxComboBox;
class wxListCtrl;
class wxListEvent;

class DeviceForm : public wxDialog {
public:
    using Camera = Yarvelle::DeviceManager::wxCamera;
    using CameraList = Yarvelle::Collections::wxYReadOnlyCollection<Camera*>;

    enum { ID_CAMERA_LIST = 1000, ID_FORMAT_LIST = 1001 };

    // Lists the cameras (not owned; NULL lists none) and selects the current camera's row,
    // or the first row when there is no current camera, with that camera's formats.
    DeviceForm(wxWindow* parent, CameraList* cameras, Camera* currentCamera, const wxString& title,
               const wxSize& size);

    // The current camera until "OK" ends the dialog with wxID_OK; then the chosen one.
    Camera* GetCamera() const { return camera_; }

    // Refills the format list with the camera's formats and selects its current one.
    // Throws the wxYException of a failing camera call.
    void FillVideoFormats(Camera* camera);

    virtual void OnDeviceSelected(wxListEvent& event);
    virtual void OnOk(wxCommandEvent& event);

private:
    void CreateControls();
    void FillCameras();
    // FillVideoFormats with a failure shown to the user instead of passed on.
    void ShowVideoFormats(Camera* camera);
    // Asks for the file a video-file camera plays; false when the user cancels.
    bool ChooseVideoFile(Camera* camera);
    // Stops the camera and sets the format selected in the list, if any.
    void SetSelectedFormat(Camera* camera);
    void Finish(int code);

    CameraList* cameras_;
    Camera* camera_;
    wxListCtrl* cameraList_ = nullptr;
    wxComboBox* formatList_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
