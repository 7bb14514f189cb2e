/*
 * Builds a resizable dialog with a logo, name texts and a refresh button above a report list of
 * components and an OK button. RefreshInfo empties the list, asks each registered callback for one
 * record and appends it as a row through AddComponent. The constructor refreshes once before a
 * caller can register callbacks, so those added later show up only at the next refresh.
 */
#include "gui/wxAboutBox.h"

#include "gui/wxYPictures.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

namespace Yarvelle::Gui {

wxIMPLEMENT_CLASS(wxAboutBox, wxDialog);

namespace {

// The values serve as column indexes, so their order must match the columns inserted in the
// constructor.
enum Column { ComponentColumn, VersionColumn, CopyrightColumn };

// A text field of the record, up to its terminator or the end of the field.
template <size_t N>
wxString fieldText(const YWChar (&field)[N])
{
    // The search stops at field + N, so a full field without a terminator is not read past its
    // end: four units holding "abcd" give length 4, "ab" gives 2.
    return wxString(field, static_cast<size_t>(std::find(field, field + N, YWChar(0)) - field));
}

wxStaticText* addText(wxWindow* parent, wxSizer* sizer, const wxString& text)
{
    auto* control = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, L"staticText");
    sizer->Add(control, 0, wxALL, 5);
    return control;
}

} // namespace

wxAboutBox::wxAboutBox(wxWindow* parent, const wxString& name, const wxString& version, const wxString& copyright,
                       const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               L"dialog")
{
    mainSizer_ = new wxBoxSizer(wxVERTICAL);

    gridSizer_ = new wxFlexGridSizer(3, 0, 0);
    // The middle column, which holds the texts, takes the spare width and so keeps the refresh
    // button at the right edge.
    gridSizer_->AddGrowableCol(1);
    logo_ = new wxStaticBitmap(this, wxID_ANY, LogoBitmap(), wxDefaultPosition, wxDefaultSize, 0, L"staticBitmap");
    logo_->Disable();
    gridSizer_->Add(logo_, 0, wxALL, 5);
    textSizer_ = new wxBoxSizer(wxVERTICAL);
    nameText_ = addText(this, textSizer_, name);
    versionText_ = addText(this, textSizer_, wxString::Format(L"Version %s", version));
    copyrightText_ = addText(this, textSizer_, copyright);
    gridSizer_->Add(textSizer_, 0, 0, 0);
    refreshButton_ = new wxButton(this, RefreshId, L"&Refresh", wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, L"button");
    gridSizer_->Add(refreshButton_, 0, wxALL | wxALIGN_RIGHT | wxALIGN_BOTTOM, 5);
    mainSizer_->Add(gridSizer_, 0, wxALL | wxEXPAND, 5);

    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT, wxDefaultValidator,
                           L"listCtrl");
    list_->InsertColumn(ComponentColumn, L"Component", wxLIST_FORMAT_LEFT);
    list_->InsertColumn(VersionColumn, L"Version", wxLIST_FORMAT_CENTRE);
    list_->InsertColumn(CopyrightColumn, L"Copyright", wxLIST_FORMAT_LEFT);
    RefreshInfo();
    // Set before SetSizerAndFit, which derives the dialog's smallest size from its children's
    // minimum sizes.
    list_->SetMinSize(wxSize(640, 240));
    // Expanding, it fills the column; wxWidgets refuses a centring flag beside wxEXPAND.
    mainSizer_->Add(list_, 1, wxALL | wxEXPAND, 5);

    okButton_ = new wxButton(this, OkId, L"&OK", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, L"button");
    mainSizer_->Add(okButton_, 0, wxALL | wxALIGN_RIGHT, 5);

    SetTitle(wxString::Format(L"%s %s", L"About", name));
    SetBackgroundColour(*wxWHITE);
    SetSizerAndFit(mainSizer_);
    // Centring comes after the fit because it depends on the final size.
    Centre(wxBOTH);

    Bind(wxEVT_CLOSE_WINDOW, &wxAboutBox::OnClose, this);
    refreshButton_->Bind(wxEVT_BUTTON, &wxAboutBox::OnRefresh, this);
}

wxAboutBox::~wxAboutBox()
{
    Unbind(wxEVT_CLOSE_WINDOW, &wxAboutBox::OnClose, this);
    // The button is still alive here: child windows are destroyed later, by the base class
    // destructor.
    refreshButton_->Unbind(wxEVT_BUTTON, &wxAboutBox::OnRefresh, this);
}

// Duplicates are kept, so a callback added twice yields two rows; it must be callable, since
// RefreshInfo does not test it.
void wxAboutBox::AddInfoCallback(wxYInfoCallback callback) { callbacks_.push_back(callback); }

void wxAboutBox::RefreshInfo()
{
    list_->DeleteAllItems();
    // The columns are sized also when a callback fails, for the rows that stay.
    struct ColumnSizer {
        wxAboutBox* box;
        ~ColumnSizer() { box->SizeColumns(); }
    } sizeAfterwards{this};
    for (wxYInfoCallback callback : callbacks_) {
        YLibraryInfoW info{};
        callback(&info);
        AddComponent(info);
    }
}

void wxAboutBox::AddComponent(const YLibraryInfoW& info)
{
    // Inserting at the current count appends the row and fills its first column; the returned
    // index addresses the other two.
    const long row = list_->InsertItem(list_->GetItemCount(), fieldText(info.title));
    list_->SetItem(row, VersionColumn,
                   wxString::Format(L"%d.%d.%d.%d", info.versionMajor, info.versionMinor, info.versionBuild,
                                    info.versionRevision));
    list_->SetItem(row, CopyrightColumn, fieldText(info.notice));
}

void wxAboutBox::SizeColumns()
{
    list_->SetColumnWidth(ComponentColumn, wxLIST_AUTOSIZE);
    // The version column is sized with its header in mind, as its numbers can be narrower than the
    // title.
    list_->SetColumnWidth(VersionColumn, wxLIST_AUTOSIZE_USEHEADER);
    list_->SetColumnWidth(CopyrightColumn, wxLIST_AUTOSIZE);
}

void wxAboutBox::OnRefresh(wxCommandEvent&) { RefreshInfo(); }

// The box lives on its caller's stack, so closing it ends its modal loop (or hides it)
// rather than scheduling it for deletion.
void wxAboutBox::OnClose(wxCloseEvent&) { EndDialog(wxID_CANCEL); }

} // namespace Yarvelle::Gui
