// The main window's side of the engine's events: the frame times, the detections, the
// subject tree with its nodes' history and best faces, and enrolment from a node.
#include "app/AddToWatchListForm.h"
#include "app/AppSettings.h"
#include "app/ApplicationObjects.h"
#include "app/SubjectInfo.h"
#include "app/VigiluxForm.h"
#include "app/WatchListDatabase.h"
#include "app/SurveillanceView.h"
#include "gui/wxYSurveillance.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/treectrl.h>

#include <array>

namespace {

// A record's time as the tree shows it: local time in the locale's date and time form.
wxString shownTime(const wxDateTime& time)
{
    // An invalid date cannot be formatted, so it gives an empty text. A valid one is read as GMT
    // and moved to local time: 10:00 shows as 12:00 where local time is two hours ahead.
    if (!time.IsValid()) return wxString();
    return time.FromTimezone(wxDateTime::GMT0).Format("%x %X");
}

std::array<wxString, 3> detailLines(const SubjectEventRecord& record)
{
    // OnSubjectTracked overwrites these lines by position, so their number and order must match
    // the children that insertStage makes.
    const YFaceDetectionDetails& details = record.DetectionDetails;
    return {wxString::Format("FrameIndex: %d", record.FrameIndex),
            wxString::Format("DetectionDetails: eyes at (%d; %d) and (%d; %d)", details.FirstEye.X, details.FirstEye.Y,
                             details.SecondEye.X, details.SecondEye.Y),
            wxString::Format("ExtractionStatus: %d", record.ExtractionStatus)};
}

// A stage child ("appeared at ...", "track at ...") with the record's three detail lines,
// inserted as the node's first child.
wxTreeItemId insertStage(wxTreeCtrl* tree, const wxTreeItemId& node, const wxString& text,
                         const SubjectEventRecord& record)
{
    // Position 0 puts the newest stage on top. A finished subject reads "disappeared at", "track
    // at", "appeared at" from top to bottom.
    const wxTreeItemId stage = tree->InsertItem(node, 0, text);
    for (const wxString& line : detailLines(record)) tree->AppendItem(stage, line);
    return stage;
}

// Lists the direct children in display order, without their descendants. The list is a copy, so
// callers can use indexes instead of the tree's cookie.
std::vector<wxTreeItemId> childrenOf(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
        children.push_back(child);
    return children;
}

// Subject 4 reads "Subject 4" while unmatched and "Subject 4 (anna)" with the id anna. The same
// text names the subject's label on the live view.
wxString nodeText(int number, const wxString& subjectId)
{
    if (subjectId.empty()) return wxString::Format("Subject %d", number);
    return wxString::Format("Subject %d (%s)", number, subjectId);
}

} // namespace

void VigiluxForm::DeliverFrame(FrameRecord frame)
{
    // Runs on an engine thread. Put tells whether an event is needed, so a slow GUI thread has one
    // frame event waiting and not a growing queue of images.
    if (frameSlot.Put(std::move(frame))) wxQueueEvent(this, new wxThreadEvent(wxEVT_SURVEILLANCE_EVENT, FrameCapturedId));
}

void VigiluxForm::ShowImage(const wxImage& image)
{
    // Kept so that OnIsRunningChanged can paint the last picture again when no new frame comes.
    shownImage_ = image;
    view->SetImage(image);
    view->Refresh();
}

void VigiluxForm::OnFrameCaptured(wxThreadEvent&)
{
    // The event carries no frame; the picture is taken from the slot, which may be empty.
    std::optional<FrameRecord> frame = frameSlot.Take();
    if (!frame) return;
    overlay.AddFrameTime(frame->TimeStamp);
    // Repaints the view with its overlay.
    ShowImage(frame->Image);
}

void VigiluxForm::OnFacesDetected(wxThreadEvent& event)
{
    const std::shared_ptr<FacesEventRecord> record = FacesRecordOf(event);
    if (!record) return;
    // Asks for no repaint itself; the view is refreshed when the next frame is shown.
    overlay.AddDetection(*record, AppSettings::DisplayTime);
}

wxTreeItemId VigiluxForm::NodeOfTrack(int trackIndex) const
{
    // Uses find and not the index operator, which would add an entry for an unknown track. Tracks
    // lose their entry when they disappear or their node is trimmed, and later events for them are
    // then ignored.
    const auto found = trackNodes.find(trackIndex);
    return found == trackNodes.end() ? wxTreeItemId() : found->second;
}

void VigiluxForm::OnSubjectAppeared(wxThreadEvent& event)
{
    const std::shared_ptr<SubjectEventRecord> record = SubjectRecordOf(event);
    if (!record) return;
    wxMutexLocker lock(subjectLock);
    // The number is the subject's index in the vector. Entries are set to null but not removed, so
    // numbers are not reused: with four entries, trimmed or not, the next subject is number 4.
    const int number = static_cast<int>(subjects.size());
    const wxTreeItemId node = tree->InsertItem(tree->GetRootItem(), 0, nodeText(number, {}));
    insertStage(tree, node, "appeared at " + shownTime(record->TimeStamp), *record);
    auto* info = new SubjectInfo;
    info->SubjectNumber = number;
    // The tree now owns the info and deletes it with the node; the vector only holds a second
    // pointer to it.
    tree->SetItemData(node, info);
    subjects.push_back(info);
    TrimSubjects();
    trackNodes[record->TrackIndex] = node;
}

void VigiluxForm::TrimSubjects()
{
    // Expects the caller to hold the subject lock. New subjects go in at the top, so the last
    // child is the oldest. With a limit of 20 the 21st node causes one removal; a call removes one
    // node at most.
    const wxTreeItemId root = tree->GetRootItem();
    if (static_cast<int>(tree->GetChildrenCount(root, false)) <= AppSettings::MiscMaxTreeNodeCount) return;
    const wxTreeItemId oldest = tree->GetLastChild(root);
    // Has to happen before the node is deleted, because the tree deletes the info with it and the
    // vector would be left with a dangling pointer.
    if (const auto* info = static_cast<const SubjectInfo*>(tree->GetItemData(oldest)))
        subjects.at(static_cast<size_t>(info->SubjectNumber)) = nullptr;
    // A subject can be trimmed while it is still tracked. Its entry is removed so that later
    // events do not reach a deleted node; a subject that has disappeared has no entry any more.
    for (auto entry = trackNodes.begin(); entry != trackNodes.end(); ++entry) {
        if (entry->second == oldest) {
            trackNodes.erase(entry);
            break;
        }
    }
    // Deleting a selected node can change the selection and call OnTreeSelectionChanged from
    // within this call, while the subject lock is held.
    tree->Delete(oldest);
}

void VigiluxForm::OnSubjectTracked(wxThreadEvent& event)
{
    const std::shared_ptr<SubjectEventRecord> record = SubjectRecordOf(event);
    if (!record) return;
    wxMutexLocker lock(subjectLock);
    const wxTreeItemId node = NodeOfTrack(record->TrackIndex);
    if (!node.IsOk()) return;
    const std::vector<wxTreeItemId> stages = childrenOf(tree, node);
    if (stages.empty()) return;
    // One child means that only "appeared at" exists, so this is the first tracked event. Later
    // ones reuse the stage and a subject does not grow a child per frame.
    if (stages.size() == 1) {
        insertStage(tree, node, "track at " + shownTime(record->TimeStamp), *record);
    } else {
        // The "track at" child, the first, shows the newest tracked event; "appeared at"
        // keeps the appearance.
        const std::vector<wxTreeItemId> lines = childrenOf(tree, stages.front());
        const std::array<wxString, 3> texts = detailLines(*record);
        for (size_t line = 0; line < lines.size() && line < texts.size(); ++line) tree->SetItemText(lines[line], texts[line]);
    }

    auto* info = static_cast<SubjectInfo*>(tree->GetItemData(node));
    // The frame with the highest face confidence is kept; on a tie the earlier one stays. The
    // image and its detection details are replaced together, as the positions are valid only for
    // that image.
    if (info && record->FrameImageCopy &&
        (!info->BestFrame || record->DetectionDetails.Face.Confidence > info->DetectionDetails.Face.Confidence)) {
        info->BestFrame = std::move(record->FrameImageCopy);
        info->DetectionDetails = record->DetectionDetails;
    }

    const int number = info ? info->SubjectNumber : 0;
    if (record->SubjectId.empty()) {
        tree->SetItemText(node, nodeText(number, {}));
        return;
    }
    const YFaceRectangle& face = record->DetectionDetails.Face.Rectangle;
    // The label is anchored at the middle of the face's lower edge. With X 100, Width 50, Y 80 and
    // Height 60 that is (250 / 2, 140), or (125, 140).
    const LabelEntry entry{record->TimeStamp, (face.Width + 2 * face.X) / 2, face.Y + face.Height};
    overlay.PlaceLabel(nodeText(number, record->SubjectId), entry);
}

void VigiluxForm::OnSubjectDisappeared(wxThreadEvent& event)
{
    const std::shared_ptr<SubjectEventRecord> record = SubjectRecordOf(event);
    if (!record) return;
    {
        wxMutexLocker lock(subjectLock);
        const wxTreeItemId node = NodeOfTrack(record->TrackIndex);
        if (!node.IsOk()) return;
        // Bold is set for the normal case and taken back below when the event has no template.
        tree->SetItemBold(node, true);
        const wxString time = shownTime(record->TimeStamp);
        const wxTreeItemId stage = tree->InsertItem(node, 0, "disappeared at " + time);
        tree->AppendItem(stage, "TimeStamp: " + time);
        if (!record->BestMatchLines.empty()) {
            // The first line becomes a child of the stage and the others go beneath it, so the
            // match details can be folded away.
            const wxTreeItemId first = tree->AppendItem(stage, record->BestMatchLines.front());
            for (size_t line = 1; line < record->BestMatchLines.size(); ++line)
                tree->AppendItem(first, record->BestMatchLines[line]);
        }
        auto* info = static_cast<SubjectInfo*>(tree->GetItemData(node));
        if (record->SubjectTemplate) {
            tree->AppendItem(stage, "Contains successfully generated template");
            if (info) info->Template = std::move(record->SubjectTemplate);
        } else {
            tree->SetItemBold(node, false);
            tree->SetItemTextColour(node, wxTheColourDatabase->Find("LIGHT GREY"));
        }
        tree->SetItemText(node, nodeText(info ? info->SubjectNumber : 0, record->SubjectId));
        // The track has ended. Without its entry, further events with this index find no node
        // until a new subject appears under it.
        trackNodes.erase(record->TrackIndex);
    }
    // The selected node may just have got its third stage and its template, which enables the
    // button without a change of selection.
    UpdateAddButton();
}

void VigiluxForm::OnIsRunningChanged(wxThreadEvent&)
{
    // Paints the last picture again, as no new frame may follow once the engine has stopped.
    // Before the first frame there is nothing to paint.
    if (shownImage_.IsOk()) ShowImage(shownImage_);
    ShowRunningState();
}

void VigiluxForm::OnTreeSelectionChanged(wxTreeEvent&)
{
    // Runs inside the tree's SelectItem and Delete, which the subject handlers call under
    // the subject lock: it takes no lock.
    UpdateAddButton();
}

void VigiluxForm::UpdateAddButton()
{
    const wxTreeItemId selected = tree->GetSelection();
    bool enable = false;
    // Three direct children are the appeared, tracked and disappeared stages. The parent test is
    // needed as well, because a stage has three detail lines of its own.
    if (selected.IsOk() && tree->GetItemParent(selected) == tree->GetRootItem() &&
        tree->GetChildrenCount(selected, false) == 3) {
        const auto* info = static_cast<const SubjectInfo*>(tree->GetItemData(selected));
        enable = info && info->Template;
    }
    addButton->Enable(enable);
}

void VigiluxForm::AddSubjectToWatchList(const wxTreeItemId& node)
{
    // Copies first: while the dialog is open new subjects may trim this node.
    SubjectInfo subject;
    // The template is copied as bytes, since the node's info, which owns it, may be deleted while
    // the dialog is open.
    std::vector<unsigned char> bytes;
    {
        // Held only for the copying. The modal dialog runs its own event loop on this thread, and
        // the subject handlers called from it take the same lock, so it must be free before
        // ShowModal.
        wxMutexLocker lock(subjectLock);
        const auto* info = static_cast<const SubjectInfo*>(tree->GetItemData(node));
        if (!info || !info->Template) return;
        subject.SubjectNumber = info->SubjectNumber;
        subject.DetectionDetails = info->DetectionDetails;
        if (info->BestFrame) subject.BestFrame.reset(info->BestFrame->Clone());
        // The call without a buffer returns the size needed. The second call writes the bytes, and
        // the outer resize cuts the vector to the length actually written.
        bytes.resize(info->Template->Save(nullptr, 0));
        bytes.resize(info->Template->Save(bytes.data(), bytes.size()));
    }

    auto* dialog = new AddToWatchListForm(subject, this, "Add To Watch List", wxSize(660, 493));
    const bool confirmed = dialog->ShowModal() == wxID_OK;
    wxString subjectId = dialog->GetSubjectId();
    dialog->Destroy();
    if (!confirmed) return;
    // Removes white space at the end only: "anna  " becomes "anna", and an id of blanks becomes
    // empty and is refused below.
    subjectId.Trim(true);
    if (subjectId.empty()) {
        wxMessageBox("Template was not added to the watch list. Specify non-empty subject id.", "Add To Watch List",
                     wxOK | wxCENTRE, this);
        return;
    }

    // The engine gets the kept string and not the local subjectId, whose address would be invalid
    // after this method returns.
    const wxString* pooledId = KeepSubjectId(subjectId);
    // Comes before the database is changed, so an exception here leaves no stored record behind.
    // It also has to come before the bytes are moved into the record.
    GetSurveillance()->AddTemplate(bytes.data(), static_cast<YInt32>(bytes.size()), const_cast<wxString*>(pooledId));
    WatchListRecord record;
    record.SubjectId = subjectId;
    record.Template = std::make_shared<const SharedBuffer>(std::move(bytes));
    record.DetectionDetails = subject.DetectionDetails;
    database->Add(record, subject.BestFrame.get());

    wxMutexLocker lock(subjectLock);
    // The node may have been trimmed while the dialog was open, so the id is used only if the
    // subject's entry is still set. The lock is taken again for this test and the change of text.
    const size_t number = static_cast<size_t>(subject.SubjectNumber);
    if (number < subjects.size() && subjects[number]) tree->SetItemText(node, nodeText(subject.SubjectNumber, subjectId));
}
