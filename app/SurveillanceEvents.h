// What the engine's threads hand to the main window: the custom event type, the ids of
// its events, the records they carry and the slot that keeps at most one captured frame
// waiting. A record belongs to the event that carries it, so an event the window never
// handles (it was destroyed first) frees its record with itself.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "gui/wxYFaceTemplate.h"
#include "gui/wxYImage.h"

#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/image.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Yarvelle::Surveillance {
class wxYSurveillanceEventDetails;
}

wxDECLARE_EVENT(wxEVT_SURVEILLANCE_EVENT, wxThreadEvent);

// A static event-table entry for one id of wxEVT_SURVEILLANCE_EVENT.
#define EVT_SURVEILLANCE(id, func) wx__DECLARE_EVT1(wxEVT_SURVEILLANCE_EVENT, id, wxThreadEventHandler(func))

enum SurveillanceEventId {
    FrameCapturedId = 6000,
    FacesDetectedId = 6001,
    SubjectAppearedId = 6002,
    SubjectDisappearedId = 6003,
    SubjectTrackedId = 6004,
    IsRunningChangedId = 6005,
};

// A track event (appeared, tracked, disappeared) as the subject tree needs it.
struct SubjectEventRecord {
    wxDateTime TimeStamp;
    int FrameIndex = 0;
    int TrackIndex = 0;
    std::vector<wxString> BestMatchLines;
    YFaceDetectionDetails DetectionDetails{};
    std::unique_ptr<Yarvelle::Images::wxYImage> FrameImageCopy; // the whole frame, tracked events only
    int ExtractionStatus = 0;
    std::unique_ptr<Yarvelle::Biometrics::wxYFaceTemplate> SubjectTemplate; // disappeared events only
    wxString SubjectId; // of the first best match; empty without one
};

// A captured frame, converted for the live view.
struct FrameRecord {
    wxDateTime TimeStamp;
    wxImage Image;
};

// The faces found in one frame; each has FaceAvailable set and no eyes.
struct FacesEventRecord {
    wxDateTime TimeStamp;
    std::vector<YFaceDetectionDetails> Faces;
};

// The bottom centre of an identified subject's face and when it was seen there.
struct LabelEntry {
    wxDateTime TimeStamp;
    int X = 0;
    int Y = 0;
};

// The newest captured frame that the window has not shown yet. Frames come faster than a
// busy window shows them; each one replaces the one waiting, so that at most one image
// waits whatever the window does.
class FrameSlot {
public:
    // Keeps the frame; true when the slot was empty, so that the caller posts one event
    // for it (a frame that replaces another rides on the event already posted).
    bool Put(FrameRecord frame);
    // The waiting frame, which leaves the slot; none when it is empty.
    std::optional<FrameRecord> Take();
    bool HasFrame() const;

private:
    mutable std::mutex mutex_;
    std::optional<FrameRecord> frame_;
};

// A new event of that id whose payload is the record (null: none).
wxThreadEvent* NewSurveillanceEvent(int id, std::shared_ptr<SubjectEventRecord> record);
wxThreadEvent* NewSurveillanceEvent(int id, std::shared_ptr<FacesEventRecord> record);
// The record an event made by NewSurveillanceEvent with that record type carries.
std::shared_ptr<SubjectEventRecord> SubjectRecordOf(const wxThreadEvent& event);
std::shared_ptr<FacesEventRecord> FacesRecordOf(const wxThreadEvent& event);

// The lines that describe a track's best matches: "No maches found" without any;
// otherwise "Top N of Best Matches" with the configured count, then "score id" per match
// in the engine's order.
std::vector<wxString> BuildBestMatchLines(Yarvelle::Surveillance::wxYSurveillanceEventDetails& details);

// The subject id under which the first best match's template was added; empty without
// best matches or with a match whose template carries no id.
wxString FirstMatchSubjectId(Yarvelle::Surveillance::wxYSurveillanceEventDetails& details);
