// The dialog that shows the frame with a subject's best face and asks for the subject id
// under which the main window enrols it.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"

#include <wx/dialog.h>
#include <wx/image.h>

class SubjectInfo;
class wxTextCtrl;

namespace Yarvelle::Biometrics::Gui {
class wxYFaceView;
}

class AddToWatchListForm : public wxDialog {
public:
    AddToWatchListForm(const SubjectInfo& subject, wxWindow* parent, const wxString& title, const wxSize& size);

    // The text of the field when "OK" ended the dialog; empty otherwise.
    const wxString& GetSubjectId() const { return subjectId_; }
    Yarvelle::Biometrics::Gui::wxYFaceView* GetFaceView() const { return faceView_; }

protected:
    virtual void OnOk(wxCommandEvent& event);
    virtual void OnCancel(wxCommandEvent& event);

private:
    void CreateControls();

    // Copies of the subject's frame and face: the tree may delete the subject's node while
    // the dialog is open, and the view draws from these at every paint.
    wxImage frame_;
    YFaceDetectionDetails face_{};
    wxString subjectId_;
    Yarvelle::Biometrics::Gui::wxYFaceView* faceView_ = nullptr;
    wxTextCtrl* text_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
