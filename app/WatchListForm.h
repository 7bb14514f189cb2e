// The watch-list browser: pages through the records of the watch-list database one at a
// time, showing each record's thumbnail with its stored face and eyes and its subject id.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"

#include <wx/dialog.h>

#include <cstddef>

class WatchListDatabase;
class wxStaticText;
class wxTextCtrl;
class wxToolBar;

namespace Yarvelle::Biometrics::Gui {
class wxYFaceView;
}
namespace Yarvelle::Images {
class wxYImage;
}

class WatchListForm : public wxDialog {
public:
    enum ToolId { MoveFirstId = 1000, MovePreviousId = 1001, MoveNextId = 1002, MoveLastId = 1003 };

    WatchListForm(wxWindow* parent, const wxString& title, const wxSize& size);

    // Attaches the database and shows its first record; a null database changes nothing.
    // The records are those of this moment: the dialog is modal, so none are added or
    // cleared while it is open.
    void LoadRecords(WatchListDatabase* database);
    // Shows the record at the current position with that thumbnail (null: none).
    void ShowRecord(const Yarvelle::Images::wxYImage* thumbnail);

    size_t GetPosition() const { return position_; }
    wxString GetCountText() const;
    wxString GetSubjectIdText() const;
    Yarvelle::Biometrics::Gui::wxYFaceView* GetFaceView() const { return faceView_; }

protected:
    virtual void OnMoveFirst(wxCommandEvent& event);
    virtual void OnMovePrevious(wxCommandEvent& event);
    virtual void OnMoveNext(wxCommandEvent& event);
    virtual void OnMoveLast(wxCommandEvent& event);

private:
    void CreateControls();
    // Shows the record at that position, its thumbnail fetched by the record's own id.
    void MoveTo(size_t position);
    void EnableBackward(bool enable);
    void EnableForward(bool enable);

    WatchListDatabase* database_ = nullptr;
    size_t position_ = 0;
    size_t count_ = 0;
    YFaceDetectionDetails face_[1]{};
    wxToolBar* toolBar_ = nullptr;
    wxTextCtrl* positionText_ = nullptr;
    wxStaticText* countLabel_ = nullptr;
    wxStaticText* subjectLabel_ = nullptr;
    Yarvelle::Biometrics::Gui::wxYFaceView* faceView_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
