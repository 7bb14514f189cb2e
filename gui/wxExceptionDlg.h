// The dialog that shows a failure: an error icon, the full text of an exception (or any
// text), and buttons to copy the text, go on, or end the program.
#pragma once

#include "gui/wxYException.h"

#include <wx/dialog.h>

class wxButton;
class wxStaticBitmap;
class wxTextCtrl;

namespace Yarvelle::Gui {

class wxExceptionDlg : public wxDialog {
    wxDECLARE_CLASS(wxExceptionDlg);

public:
    // The code a modal call returns when the user chooses "Continue".
    static constexpr int ContinueCode = 1;

    wxExceptionDlg(const wxString& text, const wxString& title, const wxSize& size);
    ~wxExceptionDlg() override;

    // Shows the text in a modal dialog with an empty title; returns the modal result.
    static int ShowText(const wxString& text);
    // The same with the exception's full text.
    static int ShowException(const wxYException& exception);

    const wxTextCtrl* GetTextControl() const { return text_; }

protected:
    void OnCopy(wxCommandEvent& event);
    void OnContinue(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);

private:
    wxStaticBitmap* bitmap_;
    wxTextCtrl* text_;
    wxButton* copyButton_;
    wxButton* continueButton_;
    wxButton* exitButton_;
};

} // namespace Yarvelle::Gui
