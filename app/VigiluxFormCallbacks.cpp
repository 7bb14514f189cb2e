// The engine-thread handlers: on the engine's threads they copy what the window needs out
// of the event and post it. They never touch a window and never let a failure out: the
// binding's dispatch and the engine's threads have no use for it.
#include "app/VigiluxForm.h"

#include "gui/wxYException.h"
#include "gui/wxYSurveillance.h"
#include "gui/wxYSurveillanceEventDetails.h"

#include <cstdio>
#include <exception>

using Yarvelle::wxYException;
using Yarvelle::Surveillance::wxYSurveillance;
using Yarvelle::Surveillance::wxYSurveillanceEventDetails;

namespace {

// Runs the handler's work; a failure drops the event with one line on standard error.
template <class Work> void dropOnFailure(const char* handler, Work work)
{
    // Both variables live outside the try block because reason may point into message, and the
    // text must last until the line is printed. The initial text stands when the thrown object is
    // of an unknown type.
    const char* reason = "unknown failure";
    std::string message;
    try {
        work();
        return;
    } catch (wxYException* exception) {
        // The text is copied out before the exception is deleted, since the catcher owns the
        // thrown pointer.
        message = exception->GetMessage().utf8_string();
        delete exception;
        reason = message.c_str();
    } catch (const std::exception& exception) {
        message = exception.what();
        reason = message.c_str();
    } catch (...) {
    }
    std::fprintf(stderr, "VigiluxWX: %s dropped an engine event: %s\n", handler, reason);
}

// Turns a failing result into an exception, which dropOnFailure catches, and passes other values
// through. FacesDetectedCallback uses the value passed through as a count.
YInt32 checked(YResult result)
{
    return wxYException::CheckResult(result);
}

// Starts the record that the three subject callbacks share: the time, and the track index by which
// the window finds the subject's node. A failed read throws, so no record is posted without its
// track.
std::shared_ptr<SubjectEventRecord> trackRecord(wxYSurveillanceEventDetails& details)
{
    auto record = std::make_shared<SubjectEventRecord>();
    const HYSurveillanceEventDetails handle = details.GetHandle();
    record->TimeStamp = details.GetTimeStamp();
    checked(YsedGetTrackIndex(handle, &record->TrackIndex));
    return record;
}

// The fields of appeared and tracked events.
void readDetection(wxYSurveillanceEventDetails& details, SubjectEventRecord& record)
{
    // Kept apart from trackRecord because the disappeared callback does not read these fields.
    const HYSurveillanceEventDetails handle = details.GetHandle();
    checked(YsedGetExtractionStatus(handle, &record.ExtractionStatus));
    checked(YsedGetFrameIndex(handle, &record.FrameIndex));
    checked(YsedGetDetectionDetails(handle, &record.DetectionDetails));
}

// wxQueueEvent may be called from any thread and takes ownership of the event. The record travels
// in a shared pointer that is moved along, so this thread keeps no reference to it after posting.
void post(void* form, int id, std::shared_ptr<SubjectEventRecord> record)
{
    wxQueueEvent(static_cast<VigiluxForm*>(form), NewSurveillanceEvent(id, std::move(record)));
}

} // namespace

void VigiluxForm::FrameCapturedCallback(wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details,
                                        void* userData)
{
    dropOnFailure("FrameCapturedCallback", [&] {
        FrameRecord frame;
        frame.TimeStamp = details->GetTimeStamp();
        // The image is converted here, while the event details are at hand. Without an image the
        // frame is still delivered, with its time and an empty wxImage.
        if (auto* image = details->GetImage()) frame.Image = image->ToImage();
        static_cast<VigiluxForm*>(userData)->DeliverFrame(std::move(frame));
    });
}

void VigiluxForm::FacesDetectedCallback(wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details,
                                        void* userData)
{
    dropOnFailure("FacesDetectedCallback", [&] {
        const HYSurveillanceEventDetails handle = details->GetHandle();
        // The first call, without a buffer, only returns the number of faces, and the second fills
        // a vector of that size. For three faces count is 3 and three records follow; for none the
        // second call is skipped and an empty list is posted.
        const YInt32 count = checked(YsedGetFaces(handle, nullptr));
        std::vector<YDetectedFace> faces(static_cast<size_t>(count));
        if (count > 0) checked(YsedGetFaces(handle, faces.data()));
        auto record = std::make_shared<FacesEventRecord>();
        for (const YDetectedFace& face : faces) {
            // The braces zero the whole structure, so the fields not set here, such as the eye
            // positions, hold zeros and not leftover memory.
            YFaceDetectionDetails shown{};
            shown.FaceAvailable = Y_TRUE;
            shown.Face = face;
            record->Faces.push_back(shown);
        }
        record->TimeStamp = details->GetTimeStamp();
        wxQueueEvent(static_cast<VigiluxForm*>(userData), NewSurveillanceEvent(FacesDetectedId, std::move(record)));
    });
}

void VigiluxForm::SubjectAppearedCallback(wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details,
                                          void* userData)
{
    dropOnFailure("SubjectAppearedCallback", [&] {
        auto record = trackRecord(*details);
        readDetection(*details, *record);
        post(userData, SubjectAppearedId, std::move(record));
    });
}

void VigiluxForm::SubjectTrackedCallback(wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details,
                                         void* userData)
{
    dropOnFailure("SubjectTrackedCallback", [&] {
        auto record = trackRecord(*details);
        readDetection(*details, *record);
        // The record needs an image of its own, since it is read on the GUI thread after this
        // callback has returned. OnSubjectTracked may keep it as the subject's best frame.
        if (auto* image = details->GetImage()) record->FrameImageCopy.reset(image->Clone());
        record->SubjectId = FirstMatchSubjectId(*details);
        post(userData, SubjectTrackedId, std::move(record));
    });
}

void VigiluxForm::SubjectDisappearedCallback(wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details,
                                             void* userData)
{
    dropOnFailure("SubjectDisappearedCallback", [&] {
        auto record = trackRecord(*details);
        // The match lines are turned into text here because the event details do not travel with
        // the record; the GUI thread only puts the finished lines into the tree.
        record->BestMatchLines = BuildBestMatchLines(*details);
        // The record takes ownership of the returned template. A null pointer is a normal outcome
        // and makes OnSubjectDisappeared show the subject in grey.
        record->SubjectTemplate.reset(details->GetSubjectTemplate());
        record->SubjectId = FirstMatchSubjectId(*details);
        post(userData, SubjectDisappearedId, std::move(record));
    });
}

void VigiluxForm::IsRunningChangedCallback(wxYSurveillance*, void* userData)
{
    dropOnFailure("IsRunningChangedCallback", [&] {
        // Carries no state. The window asks the engine when it handles the event, so it shows the
        // state of that moment even if several changes were queued.
        wxQueueEvent(static_cast<VigiluxForm*>(userData), new wxThreadEvent(wxEVT_SURVEILLANCE_EVENT, IsRunningChangedId));
    });
}
