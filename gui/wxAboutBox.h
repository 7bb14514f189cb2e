// The About box: the program's name, version and copyright, and a list of the system's
// libraries with their versions and copyright notices, filled by information callbacks.
#pragma once

#include "gui/wxYLibraryInfo.h"

#include <wx/dialog.h>

#include <vector>

class wxBoxSizer;
class wxButton;
class wxFlexGridSizer;
class wxListCtrl;
class wxStaticBitmap;
class wxStaticText;

namespace Yarvelle::Gui {

class wxAboutBox : public wxDialog {
    wxDECLARE_CLASS(wxAboutBox);

public:
    static constexpr int RefreshId = 1000;
    static constexpr int OkId = 5100;

    // Builds the dialog and fills the list once (with the callbacks added so far: none).
    wxAboutBox(wxWindow* parent, const wxString& name, const wxString& version, const wxString& copyright,
               const wxString& title);
    ~wxAboutBox() override;

    // Appends a callback; it takes effect at the next refresh.
    void AddInfoCallback(wxYInfoCallback callback);
    // Empties the list and adds one row per callback, in registration order. A failing
    // callback's exception leaves; the rows before it stay.
    void RefreshInfo();
    // Adds the row of one library.
    void AddComponent(const YLibraryInfoW& info);

    const wxListCtrl* GetComponentList() const { return list_; }

protected:
    void OnRefresh(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    void SizeColumns();

    std::vector<wxYInfoCallback> callbacks_;
    wxBoxSizer* mainSizer_;
    wxFlexGridSizer* gridSizer_;
    wxBoxSizer* textSizer_;
    wxStaticBitmap* logo_;
    wxStaticText* nameText_;
    wxStaticText* versionText_;
    wxStaticText* copyrightText_;
    wxButton* refreshButton_;
    wxListCtrl* list_;
    wxButton* okButton_;
};

} // namespace Yarvelle::Gui
