#include "app/ApplicationObjects.h"

#include "gui/wxYSurveillance.h"

#include <deque>
#include <memory>

using Yarvelle::Surveillance::wxYSurveillance;

namespace {

// Defined in this order on purpose: statics are destroyed in reverse, so the pool
// outlives the engine, whose watch list points into it. A deque never moves its elements.
std::deque<wxString> subjectIdPool;
std::unique_ptr<wxYSurveillance> surveillanceHolder;

} // namespace

wxYSurveillance* GetSurveillance()
{
    return surveillanceHolder.get();
}

void SetSurveillance(wxYSurveillance* surveillance)
{
    if (surveillance != surveillanceHolder.get()) surveillanceHolder.reset(surveillance);
}

const wxString* KeepSubjectId(const wxString& subjectId)
{
    subjectIdPool.push_back(subjectId);
    return &subjectIdPool.back();
}
