// What the live view's overlay is drawn from: the time stamps of recent frames (the frame
// rate over the last 3 seconds), the queue of recent face detections (the fading face
// rectangles) and the labels of recently identified subjects (the fading names under
// their faces), each behind a mutex of its own. Records are added on the GUI thread as
// the engine's events arrive and leave when they have faded, both when the view paints
// and when a record is added, so the queues stay bounded while the view does not paint
// (a minimised or covered window).
#pragma once

#include "app/EngineTime.h"
#include "app/SurveillanceEvents.h"
#include "biometrics/extractors/face/YFaceDetection.h"

#include <wx/datetime.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <deque>
#include <map>
#include <vector>

// A face rectangle to draw, with the opacity of its green pen (1 to 255).
struct OverlayRectangle {
    YFaceRectangle rectangle;
    int alpha;
};

// A subject id to draw, centred on centreX with its top at top.
struct OverlayLabel {
    wxString text;
    int centreX;
    int top;
    int alpha;
};

class LiveViewQueues {
public:
    // The frame rate counts the frames of this many last milliseconds.
    static constexpr int FrameRateWindowMs = 3000;

    explicit LiveViewQueues(EngineClock now = EngineNow);

    // Appends a frame's time stamp and drops those older than the rate's window.
    void AddFrameTime(const wxDateTime& timeStamp);
    // Appends a detection record and drops the records faded out over displayTimeMs.
    void AddDetection(FacesEventRecord record, int displayTimeMs);
    // Places a subject's label; an existing label moves only to a later record's place.
    void PlaceLabel(const wxString& key, const LabelEntry& entry);

    // Drops the old time stamps and gives the number of frames of the rate's window.
    size_t CountRecentFrames();
    // The faces and labels to draw now, dropping the records and labels that have faded.
    // Labels are drawn and dropped only while some queued record holds a face.
    void CollectDetections(int displayTimeMs, std::vector<OverlayRectangle>& rectangles,
                           std::vector<OverlayLabel>& labels);

    size_t FrameTimeCount();
    size_t DetectionCount();
    size_t LabelCount();
    // Copies, each taken under its lock.
    std::deque<wxDateTime> FrameTimes();
    std::deque<FacesEventRecord> Detections();
    std::map<wxString, LabelEntry> Labels();

    // The subject id that a label's key ("Subject n (id)") shows: the text between its
    // first "(" and its last character.
    static wxString LabelText(const wxString& key);

private:
    // The number of records, from the front, that have faded out (under detectionLock_).
    size_t DropFadedDetections(YInt64 faceCountMax, int displayTimeMs, const wxDateTime& now,
                               std::vector<OverlayRectangle>* rectangles);
    void DropOldFrameTimes(const wxDateTime& now);
    YInt64 LargestFaceCount() const;

    EngineClock now_;
    wxMutex frameTimesLock_;
    std::deque<wxDateTime> frameTimes_;
    wxMutex detectionLock_;
    std::deque<FacesEventRecord> detectionQueue_;
    wxMutex labelLock_;
    std::map<wxString, LabelEntry> labels_;
};
