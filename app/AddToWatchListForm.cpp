/*
 * Builds a dialog from one subject and hands back the id typed for it. The constructor copies the
 * subject's frame and face into members, creates the controls and points the view at those copies.
 * A press of OK stores the field's text before the toolkit's own handler ends the dialog, so the
 * caller can read the id once it has closed.
 */
#include "app/AddToWatchListForm.h"

#include "app/SubjectInfo.h"
#include "gui/wxYFaceView.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using Yarvelle::Biometrics::Gui::wxYFaceView;

wxBEGIN_EVENT_TABLE(AddToWatchListForm, wxDialog)
    EVT_BUTTON(wxID_CANCEL, AddToWatchListForm::OnCancel)
    EVT_BUTTON(wxID_OK, AddToWatchListForm::OnOk)
wxEND_EVENT_TABLE()

AddToWatchListForm::AddToWatchListForm(const SubjectInfo& subject, wxWindow* parent, const wxString& title,
                                       const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER, "dialog"),
      face_(subject.DetectionDetails)
{
    if (subject.BestFrame) frame_ = subject.BestFrame->ToImage();
    // Creates faceView_, which the lines below use. Without a best frame, frame_ is still a
    // default wxImage when it is passed on.
    CreateControls();
    faceView_->SetImage(frame_);
    faceView_->FaceDetails = &face_;
    faceView_->FaceCount = 1;
    faceView_->Refresh();
}

void AddToWatchListForm::CreateControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    faceView_ = new wxYFaceView(this);
    // Proportion 1 gives the view the height that the rows below, added with 0, leave free.
    sizer->Add(faceView_, 1, wxEXPAND | wxALL, 5);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Enter subject idfor the located face:", wxDefaultPosition,
                                wxDefaultSize, wxST_NO_AUTORESIZE),
               0, wxLEFT | wxRIGHT | wxTOP, 5);
    text_ = new wxTextCtrl(this, 1000, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
    sizer->Add(text_, 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizer(sizer);
    Layout();
}

void AddToWatchListForm::OnOk(wxCommandEvent& event)
{
    // Taken as typed: an empty field is accepted, and then only the return code differs from a
    // cancel.
    subjectId_ = text_->GetValue();
    // Outside a modal loop ending the dialog only hides it: the code is set here too.
    SetReturnCode(wxID_OK);
    // Passes the press on to wxDialog, whose handler validates and ends the dialog.
    event.Skip();
}

void AddToWatchListForm::OnCancel(wxCommandEvent& event)
{
    // The dialog's own cancel processing ends it with wxID_CANCEL.
    event.Skip();
}
