/*
 * Pages through the watch list as it stood when LoadRecords ran. LoadRecords stores the database
 * and its record count, and MoveTo does the showing: it copies one record under the database's
 * mutex, fetches the thumbnail by id and passes it to ShowRecord. The toolbar handlers check the
 * bounds, call MoveTo and then set the arrow buttons to match the new position. Positions count
 * from 0, while the text box shows them from 1.
 */
#include "app/WatchListForm.h"

#include "app/WatchListDatabase.h"
#include "gui/wxYFaceView.h"
#include "gui/wxYImage.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <memory>

using Yarvelle::Biometrics::Gui::wxYFaceView;
using Yarvelle::Images::wxYImage;

wxBEGIN_EVENT_TABLE(WatchListForm, wxDialog)
    EVT_TOOL(WatchListForm::MoveFirstId, WatchListForm::OnMoveFirst)
    EVT_TOOL(WatchListForm::MovePreviousId, WatchListForm::OnMovePrevious)
    EVT_TOOL(WatchListForm::MoveNextId, WatchListForm::OnMoveNext)
    EVT_TOOL(WatchListForm::MoveLastId, WatchListForm::OnMoveLast)
wxEND_EVENT_TABLE()

WatchListForm::WatchListForm(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE, "dialog")
{
    CreateControls();
}

void WatchListForm::CreateControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The raw pointers own nothing: wxWidgets deletes child windows with their parent. The text
    // box and labels are children of the toolbar, as AddControl requires.
    toolBar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL, "toolbar");
    const auto arrow = [](const wxArtID& id) { return wxArtProvider::GetBitmap(id, wxART_TOOLBAR); };
    toolBar_->AddTool(MoveFirstId, "Move first", arrow(wxART_GOTO_FIRST), "Move first");
    toolBar_->AddTool(MovePreviousId, "Move previous", arrow(wxART_GO_BACK), "Move previous");
    positionText_ = new wxTextCtrl(toolBar_, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "text");
    toolBar_->AddControl(positionText_);
    countLabel_ = new wxStaticText(toolBar_, wxID_ANY, wxString::Format(" of %d  ", 0));
    toolBar_->AddControl(countLabel_);
    toolBar_->AddTool(MoveNextId, "Move next", arrow(wxART_GO_FORWARD), "Move next");
    toolBar_->AddTool(MoveLastId, "Move last", arrow(wxART_GOTO_LAST), "Move last");
    subjectLabel_ = new wxStaticText(toolBar_, wxID_ANY, wxEmptyString);
    toolBar_->AddControl(subjectLabel_);
    toolBar_->Realize();
    EnableBackward(false);
    EnableForward(false);
    sizer->Add(toolBar_, 0, wxEXPAND);
    faceView_ = new wxYFaceView(this);
    sizer->Add(faceView_, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    Layout();
}

wxString WatchListForm::GetCountText() const
{
    return countLabel_->GetLabel();
}

wxString WatchListForm::GetSubjectIdText() const
{
    return subjectLabel_->GetLabel();
}

void WatchListForm::EnableBackward(bool enable)
{
    toolBar_->EnableTool(MoveFirstId, enable);
    toolBar_->EnableTool(MovePreviousId, enable);
}

void WatchListForm::EnableForward(bool enable)
{
    toolBar_->EnableTool(MoveNextId, enable);
    toolBar_->EnableTool(MoveLastId, enable);
}

void WatchListForm::LoadRecords(WatchListDatabase* database)
{
    if (!database) return;
    database_ = database;
    position_ = 0;
    {
        wxMutexLocker lock(database_->GetMutex());
        count_ = database_->GetRecordCount();
    }
    countLabel_->SetLabel(wxString::Format(" of %zu ", count_));
    // An empty list must not reach MoveTo, whose GetRecord throws for an index out of range.
    if (count_ == 0)
        positionText_->SetValue("0");
    else
        MoveTo(0);
    EnableForward(count_ >= 2);
}

void WatchListForm::MoveTo(size_t position)
{
    position_ = position;
    positionText_->SetValue(wxString::Format("%zu", position_ + 1));
    WatchListRecord record;
    {
        // The record is copied so the mutex can be released before GetThumbnail, which locks it
        // again itself; calling it inside this block could deadlock.
        wxMutexLocker lock(database_->GetMutex());
        record = database_->GetRecord(position_);
    }
    // By the record's own id: ids need not run 1..n when another copy of the program
    // enrolled into the same file.
    const std::unique_ptr<wxYImage> thumbnail(database_->GetThumbnail(record.Id));
    subjectLabel_->SetLabel(record.SubjectId);
    face_[0] = record.DetectionDetails;
    ShowRecord(thumbnail.get());
    toolBar_->Realize();
}

void WatchListForm::ShowRecord(const wxYImage* thumbnail)
{
    faceView_->SetImage(thumbnail ? thumbnail->ToImage() : wxImage());
    // The view is given the array itself and may read it again on a later repaint, so face_ is a
    // member and not a local. MoveTo fills it before calling here.
    faceView_->FaceDetails = face_;
    faceView_->FaceCount = 1;
    faceView_->Refresh();
    faceView_->Update();
}

void WatchListForm::OnMoveFirst(wxCommandEvent&)
{
    if (count_ == 0) return;
    MoveTo(0);
    EnableBackward(false);
    EnableForward(count_ >= 2);
}

void WatchListForm::OnMovePrevious(wxCommandEvent&)
{
    // Positions are unsigned, so going back from 0 would wrap around to a huge index.
    if (position_ == 0) return;
    MoveTo(position_ - 1);
    EnableForward(true);
    if (position_ == 0) EnableBackward(false);
}

void WatchListForm::OnMoveNext(wxCommandEvent&)
{
    // Written as a sum because count_ - 1 would wrap for an empty list. With 3 records at position
    // 1 this moves to 2, and 2 + 1 == 3 turns the forward buttons off.
    if (position_ + 1 >= count_) return;
    MoveTo(position_ + 1);
    EnableBackward(true);
    if (position_ + 1 == count_) EnableForward(false);
}

void WatchListForm::OnMoveLast(wxCommandEvent&)
{
    // Also stops an empty list, so count_ - 1 below stays a real index.
    if (position_ + 1 >= count_) return;
    MoveTo(count_ - 1);
    EnableForward(false);
    EnableBackward(true);
}
