/*
 * Keeps recent frame times, detections and labels, and works out from their age what is still
 * shown and how opaque it is. CountRecentFrames and CollectDetections prune first and then report
 * what is left. Ages are measured against now_, so that clock must run on the scale of the time
 * stamps. The private helpers take no lock themselves: their callers hold the mutex of the
 * container concerned. CollectDetections holds two, detection before label, and code that needs
 * both must keep that order to avoid a deadlock.
 */
#include "app/LiveViewQueues.h"

#include <algorithm>

namespace {

// Milliseconds from then to now (time stamps carry whole milliseconds).
YInt64 ageMs(const wxDateTime& now, const wxDateTime& then) { return (now - then).GetMilliseconds().GetValue(); }

// A face of a record faces.size() of at most m faces fades linearly from D (at most 255)
// to nothing over m x D milliseconds; a label over twice that. Integer division as the
// fade steps are whole alpha values.
int fadeAlpha(YInt64 span, YInt64 divisor, YInt64 age)
{
    // With a largest face count of 2, a display time of 250 and an age of 100, a face gets (500 -
    // 100) / 2 = 200 and a label (1000 - 100) / 4 = 225. Less than one whole step left gives 0,
    // which the callers treat as faded.
    const YInt64 alpha = (span - age) / divisor;
    return static_cast<int>(std::min<YInt64>(alpha, 255));
}

} // namespace

LiveViewQueues::LiveViewQueues(EngineClock now) : now_(std::move(now)) {}

void LiveViewQueues::AddFrameTime(const wxDateTime& timeStamp)
{
    wxMutexLocker lock(frameTimesLock_);
    frameTimes_.push_back(timeStamp);
    DropOldFrameTimes(now_());
}

void LiveViewQueues::AddDetection(FacesEventRecord record, int displayTimeMs)
{
    wxMutexLocker lock(detectionLock_);
    detectionQueue_.push_back(std::move(record));
    const YInt64 m = LargestFaceCount();
    // The largest count becomes the divisor in fadeAlpha, so zero must not get through.
    if (m > 0) DropFadedDetections(m, displayTimeMs, now_(), nullptr);
}

void LiveViewQueues::PlaceLabel(const wxString& key, const LabelEntry& entry)
{
    wxMutexLocker lock(labelLock_);
    const auto [place, inserted] = labels_.try_emplace(key, entry);
    // try_emplace leaves an existing label alone. Only a strictly later entry replaces it, so an
    // older record that arrives late cannot move the label back.
    if (!inserted && place->second.TimeStamp.IsEarlierThan(entry.TimeStamp)) place->second = entry;
}

size_t LiveViewQueues::CountRecentFrames()
{
    wxMutexLocker lock(frameTimesLock_);
    DropOldFrameTimes(now_());
    return frameTimes_.size();
}

// Trims from the front and stops at the first stamp inside the window; one exactly 3000 ms old
// stays.
void LiveViewQueues::DropOldFrameTimes(const wxDateTime& now)
{
    while (!frameTimes_.empty() && ageMs(now, frameTimes_.front()) > FrameRateWindowMs) frameTimes_.pop_front();
}

YInt64 LiveViewQueues::LargestFaceCount() const
{
    size_t m = 0;
    for (const FacesEventRecord& record : detectionQueue_) m = std::max(m, record.Faces.size());
    return static_cast<YInt64>(m);
}

size_t LiveViewQueues::DropFadedDetections(YInt64 faceCountMax, int displayTimeMs, const wxDateTime& now,
                                           std::vector<OverlayRectangle>* rectangles)
{
    const auto alphaOf = [&](const FacesEventRecord& record) {
        return fadeAlpha(faceCountMax * displayTimeMs, faceCountMax, ageMs(now, record.TimeStamp));
    };
    // Several detection threads post records, so they need not arrive in time order:
    // every faded record goes, wherever it stands.
    const size_t before = detectionQueue_.size();
    std::erase_if(detectionQueue_, [&](const FacesEventRecord& record) { return alphaOf(record) <= 0; });
    // CollectDetections passes a list to fill from the surviving records; AddDetection passes null
    // and only prunes.
    if (rectangles)
        for (const FacesEventRecord& record : detectionQueue_) {
            const int alpha = alphaOf(record);
            for (const YFaceDetectionDetails& face : record.Faces) rectangles->push_back({face.Face.Rectangle, alpha});
        }
    return before - detectionQueue_.size();
}

void LiveViewQueues::CollectDetections(int displayTimeMs, std::vector<OverlayRectangle>& rectangles,
                                       std::vector<OverlayLabel>& labels)
{
    const wxDateTime now = now_();
    wxMutexLocker lock(detectionLock_);
    if (detectionQueue_.empty()) return;
    const YInt64 m = LargestFaceCount();
    if (m <= 0) return;
    DropFadedDetections(m, displayTimeMs, now, &rectangles);

    // The count m was taken before the faded records left, so the faces and labels of one call
    // fade by the same value.
    wxMutexLocker labelLock(labelLock_);
    for (auto entry = labels_.begin(); entry != labels_.end();) {
        const int alpha = fadeAlpha(2 * m * displayTimeMs, 2 * m, ageMs(now, entry->second.TimeStamp));
        if (alpha <= 0) {
            // erase returns the next entry, because the iterator to the erased one is no longer
            // valid.
            entry = labels_.erase(entry);
            continue;
        }
        labels.push_back({LabelText(entry->first), entry->second.X, entry->second.Y + 5, alpha});
        ++entry;
    }
}

wxString LiveViewQueues::LabelText(const wxString& key)
{
    const size_t open = key.find(L'(');
    if (open == wxString::npos || key.length() < open + 2) return key;
    // In "Subject 3 (abc)" the bracket is at 10 and the length is 15, so Mid(11, 3) gives "abc".
    return key.Mid(open + 1, key.length() - open - 2);
}

size_t LiveViewQueues::FrameTimeCount()
{
    wxMutexLocker lock(frameTimesLock_);
    return frameTimes_.size();
}

size_t LiveViewQueues::DetectionCount()
{
    wxMutexLocker lock(detectionLock_);
    return detectionQueue_.size();
}

size_t LiveViewQueues::LabelCount()
{
    wxMutexLocker lock(labelLock_);
    return labels_.size();
}

std::deque<wxDateTime> LiveViewQueues::FrameTimes()
{
    wxMutexLocker lock(frameTimesLock_);
    return frameTimes_;
}

std::deque<FacesEventRecord> LiveViewQueues::Detections()
{
    wxMutexLocker lock(detectionLock_);
    return detectionQueue_;
}

std::map<wxString, LabelEntry> LiveViewQueues::Labels()
{
    wxMutexLocker lock(labelLock_);
    return labels_;
}
