// The wrapper of one event's details object, alive only while the event's handlers run.
// It caches the wrappers that handlers ask for (the camera image, the best matches) and
// deletes them when the event is over; everything reached through it belongs to the
// engine and is valid only inside the handlers. A subject template is the exception: it
// is a new object that the handler owns.
#pragma once

#include "gui/wxYCollections.h"
#include "gui/wxYFaceTemplate.h"
#include "gui/wxYImage.h"
#include "gui/wxYObject.h"
#include "surveillance/YSurveillanceEventDetails.h"

#include <wx/datetime.h>

namespace Yarvelle::Surveillance {

class wxYSurveillanceEventDetails : public wxYObject {
    wxDECLARE_ABSTRACT_CLASS(wxYSurveillanceEventDetails);

public:
    // The track's best matches, read from the library on every call.
    class BestMatchCollection : public Collections::wxYStructReadOnlyCollection<YsedMatch> {
    public:
        explicit BestMatchCollection(wxYSurveillanceEventDetails* pOwner);
    };

    // Never claims the details object, which the engine owns.
    explicit wxYSurveillanceEventDetails(HYSurveillanceEventDetails handle);
    // Disowns and deletes the cached wrappers; the native objects stay the engine's.
    ~wxYSurveillanceEventDetails() override;

    wxDateTime GetTimeStamp() const;
    // The event's camera image, asked for once and cached; NULL when there is none.
    Images::wxYImage* GetImage();
    // A new template of the track's subject that the caller owns and deletes; NULL when
    // the library gives none.
    Biometrics::wxYFaceTemplate* GetSubjectTemplate() const;
    // Created on the first call.
    BestMatchCollection* GetBestMatches();

    static HYType NativeType();

private:
    Images::wxYImage* image_ = nullptr;
    bool imageFetched_ = false;
    BestMatchCollection* bestMatches_ = nullptr;
};

} // namespace Yarvelle::Surveillance
