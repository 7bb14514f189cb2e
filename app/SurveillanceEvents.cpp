/*
 * Carries results from the engine's threads to the window: records travel as shared pointers
 * inside thread events, while captured frames wait in a slot under a mutex. The same code turns a
 * track's best matches into display text.
 */
#include "app/SurveillanceEvents.h"

#include "app/AppSettings.h"
#include "gui/wxYSurveillanceEventDetails.h"

wxDEFINE_EVENT(wxEVT_SURVEILLANCE_EVENT, wxThreadEvent);

using Yarvelle::Surveillance::wxYSurveillanceEventDetails;

namespace {

template <class Record> wxThreadEvent* newEvent(int id, std::shared_ptr<Record> record)
{
    auto* event = new wxThreadEvent(wxEVT_SURVEILLANCE_EVENT, id);
    // The payload's type is exactly std::shared_ptr<Record>, and recordOf must ask for that same
    // type. A null record is still stored as a typed pointer, so it reads back as null.
    event->SetPayload(std::move(record));
    return event;
}

// Every event of a record-carrying id is posted with its record type (null when it has none).
template <class Record> std::shared_ptr<Record> recordOf(const wxThreadEvent& event)
{
    return event.GetPayload<std::shared_ptr<Record>>();
}

// The subject id behind a match: the template id is the pooled string it was added with.
wxString subjectIdOf(const YsedMatch& match)
{
    // TemplateId is taken as the address of a wxString, which must still be alive here; the text
    // is copied out.
    const auto* id = static_cast<const wxString*>(match.TemplateId);
    return id ? *id : wxString();
}

} // namespace

bool FrameSlot::Put(FrameRecord frame)
{
    std::lock_guard lock(mutex_);
    // Noted before the overwrite. If A and B arrive before a Take, Put returns true then false,
    // and Take yields B.
    const bool wasEmpty = !frame_.has_value();
    frame_ = std::move(frame);
    return wasEmpty;
}

std::optional<FrameRecord> FrameSlot::Take()
{
    std::lock_guard lock(mutex_);
    std::optional<FrameRecord> taken = std::move(frame_);
    // A moved-from optional still counts as holding a value. Without the reset, Put would keep
    // returning false and no new event would be posted.
    frame_.reset();
    return taken;
}

bool FrameSlot::HasFrame() const
{
    // The answer may be out of date as soon as the lock is released.
    std::lock_guard lock(mutex_);
    return frame_.has_value();
}

wxThreadEvent* NewSurveillanceEvent(int id, std::shared_ptr<SubjectEventRecord> record)
{
    return newEvent(id, std::move(record));
}

wxThreadEvent* NewSurveillanceEvent(int id, std::shared_ptr<FacesEventRecord> record)
{
    return newEvent(id, std::move(record));
}

std::shared_ptr<SubjectEventRecord> SubjectRecordOf(const wxThreadEvent& event)
{
    return recordOf<SubjectEventRecord>(event);
}

std::shared_ptr<FacesEventRecord> FacesRecordOf(const wxThreadEvent& event)
{
    return recordOf<FacesEventRecord>(event);
}

std::vector<wxString> BuildBestMatchLines(wxYSurveillanceEventDetails& details)
{
    auto* matches = details.GetBestMatches();
    const YInt32 count = matches->GetCount();
    if (count <= 0) return {"No maches found"};
    std::vector<wxString> lines;
    // N is the configured limit, not the number found: a limit of 10 with 3 matches gives "Top 10
    // of Best Matches" and three lines.
    lines.push_back(wxString::Format("Top %d of Best Matches", AppSettings::IdentificationMaxBestMatchCount));
    for (YInt32 index = 0; index < count; ++index) {
        const YsedMatch match = matches->Get(index);
        lines.push_back(wxString::Format("%d %s", match.Score, subjectIdOf(match)));
    }
    return lines;
}

wxString FirstMatchSubjectId(wxYSurveillanceEventDetails& details)
{
    auto* matches = details.GetBestMatches();
    if (matches->GetCount() <= 0) return {};
    return subjectIdOf(matches->Get(0));
}
