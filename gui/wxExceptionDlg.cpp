#include "gui/wxExceptionDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>

namespace Yarvelle::Gui {

wxIMPLEMENT_CLASS(wxExceptionDlg, wxDialog);

namespace {

const wxSize ShownSize(477, 346);

} // namespace

wxExceptionDlg::wxExceptionDlg(const wxString& text, const wxString& title, const wxSize& size)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, L"dialog")
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    bitmap_ = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX),
                                 wxDefaultPosition, wxDefaultSize, 0, L"staticBitmap");
    top->Add(bitmap_, 0, wxALL, 5);
    text_ = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY,
                           wxDefaultValidator, L"text");
    top->Add(text_, 1, wxALL | wxEXPAND, 5);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    copyButton_ = new wxButton(this, wxID_ANY, L"Copy", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               L"button");
    bottom->Add(copyButton_, 0, wxALL, 5);
    bottom->AddStretchSpacer();
    continueButton_ = new wxButton(this, wxID_ANY, L"Continue", wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, L"button");
    continueButton_->SetDefault();
    bottom->Add(continueButton_, 0, wxALL, 5);
    exitButton_ = new wxButton(this, wxID_ANY, L"Exit", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               L"button");
    bottom->Add(exitButton_, 0, wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 1, wxALL | wxEXPAND, 5);
    column->Add(bottom, 0, wxALL | wxEXPAND, 5);
    SetSizer(column);
    Layout();

    copyButton_->Bind(wxEVT_BUTTON, &wxExceptionDlg::OnCopy, this);
    continueButton_->Bind(wxEVT_BUTTON, &wxExceptionDlg::OnContinue, this);
    exitButton_->Bind(wxEVT_BUTTON, &wxExceptionDlg::OnExit, this);
}

wxExceptionDlg::~wxExceptionDlg()
{
    copyButton_->Unbind(wxEVT_BUTTON, &wxExceptionDlg::OnCopy, this);
    continueButton_->Unbind(wxEVT_BUTTON, &wxExceptionDlg::OnContinue, this);
    exitButton_->Unbind(wxEVT_BUTTON, &wxExceptionDlg::OnExit, this);
}

int wxExceptionDlg::ShowText(const wxString& text)
{
    wxExceptionDlg dialog(text, wxString(), ShownSize);
    return dialog.ShowModal();
}

int wxExceptionDlg::ShowException(const wxYException& exception)
{
    return ShowText(exception.GetFullText());
}

// The whole text goes to the clipboard, not only what the control shows.
void wxExceptionDlg::OnCopy(wxCommandEvent&)
{
    text_->SelectAll();
    wxClipboardLocker clipboard;
    if (!!clipboard) wxTheClipboard->SetData(new wxTextDataObject(text_->GetValue()));
}

// EndDialog ends a modal loop when one runs and only hides the dialog otherwise; the
// return code is set either way.
void wxExceptionDlg::OnContinue(wxCommandEvent&)
{
    SetReturnCode(ContinueCode);
    EndDialog(ContinueCode);
}

// Ends the program where it stands: nothing is unwound and no exit handler runs, since the
// failure being shown may have left any state behind. Buffered output is written first.
void wxExceptionDlg::OnExit(wxCommandEvent&)
{
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace Yarvelle::Gui
