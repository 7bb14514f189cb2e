/*
 * Answers questions about one event by calling the library's getters on a borrowed details handle,
 * and turns failing results into exceptions. The time stamp and the subject template are fetched
 * anew on every call, while the image and the match collection are made on request and kept for
 * later calls. The caches have no lock, so one object must not be used from several threads at
 * once.
 */
#include "gui/wxYSurveillanceEventDetails.h"

#include "gui/wxYDateTime.h"
#include "gui/wxYException.h"

namespace Yarvelle::Surveillance {

wxIMPLEMENT_ABSTRACT_CLASS(wxYSurveillanceEventDetails, wxYObject);

namespace {
const HYType eventDetailsType = YSurveillanceEventDetailsGetType();
} // namespace

HYType wxYSurveillanceEventDetails::NativeType() { return eventDetailsType; }

// The collection receives its owner and the library's functions but no matches, so it is usable
// only while the owner lives.
wxYSurveillanceEventDetails::BestMatchCollection::BestMatchCollection(wxYSurveillanceEventDetails* pOwner)
    : wxYStructReadOnlyCollection<YsedMatch>(pOwner, YsedGetBestMatchCount, YsedGetBestMatch, YsedGetBestMatches)
{
}

wxYSurveillanceEventDetails::wxYSurveillanceEventDetails(HYSurveillanceEventDetails handle)
    : wxYObject(handle, eventDetailsType, false)
{
}

wxYSurveillanceEventDetails::~wxYSurveillanceEventDetails()
{
    if (image_ != nullptr) {
        wxYObject* owner = image_->GetOwner();
        if (owner == this || (owner != nullptr && owner == GetOwner())) owner->Disown(image_);
        delete image_;
    }
    // Needs no test, since deleting NULL does nothing when the matches were never asked for.
    delete bestMatches_;
}

wxDateTime wxYSurveillanceEventDetails::GetTimeStamp() const
{
    YDateTime ticks = 0;
    // A failing call throws here, so ticks is converted only after a successful one.
    wxYException::CheckResult(YsedGetTimeStamp(GetHandle(), &ticks));
    return wxYDateTimeFromTicks(ticks);
}

Images::wxYImage* wxYSurveillanceEventDetails::GetImage()
{
    // A separate flag is needed because NULL is a valid answer: an event without an image is asked
    // only once. A failing call throws before the flag is set, so the next call tries again.
    if (imageFetched_) return image_;
    HYImage handle = nullptr;
    wxYException::CheckResult(YsedGetImage(GetHandle(), &handle));
    if (handle != nullptr) {
        Images::wxYImage* image = Images::wxYImage::FromHandle(false, handle);
        try {
            // The owner mirrors the native one: this details object, or the engine when
            // the engine keeps its frame images itself.
            HYObject nativeOwner = nullptr;
            wxYException::CheckResult(YObjectGetOwner(handle, &nativeOwner));
            if (nativeOwner == GetHandle()) {
                Own(image);
            } else if (GetOwner() != nullptr && nativeOwner == GetOwner()->GetHandle()) {
                GetOwner()->Own(image);
            }
        } catch (...) {
            // The wrapper is not yet in image_, so nothing else would delete it if the owner query
            // or Own throws.
            delete image;
            throw;
        }
        if (image_ != image) delete image_;
        image_ = image;
    }
    imageFetched_ = true;
    return image_;
}

Biometrics::wxYFaceTemplate* wxYSurveillanceEventDetails::GetSubjectTemplate() const
{
    HYFaceTemplate handle = nullptr;
    wxYException::CheckResult(YsedGetSubjectTemplate(GetHandle(), &handle));
    // Success with a NULL handle means that there is no template; a failure has already thrown
    // above.
    if (handle == nullptr) return nullptr;
    // The wrapper frees a template that it cannot wrap.
    return Biometrics::wxYFaceTemplate::FromHandle(handle);
}

wxYSurveillanceEventDetails::BestMatchCollection* wxYSurveillanceEventDetails::GetBestMatches()
{
    if (bestMatches_ == nullptr) bestMatches_ = new BestMatchCollection(this);
    return bestMatches_;
}

} // namespace Yarvelle::Surveillance
