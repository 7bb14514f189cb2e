// The image view that holds the current image and draws face-detection results over it:
// each face's rectangle turned by its roll angle, the line between its eyes, its running
// number and confidence, and optionally the rate at which images arrive.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "gui/wxYView.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <functional>

namespace Yarvelle::Biometrics::Gui {

class wxYFaceView : public Yarvelle::Gui::wxYView {
    wxDECLARE_ABSTRACT_CLASS(wxYFaceView);

public:
    // Milliseconds on a clock that never steps back.
    using Clock = std::function<YInt64()>;

    explicit wxYFaceView(wxWindow* parent);

    // Shows a copy of the image; with ShowFrameRate set it also counts towards the rate.
    void SetImage(const wxImage& image);
    // Whether the view holds an image to show.
    bool HasImage() const { return bitmap_.IsOk(); }
    void OnDraw(wxGraphicsContext& gc) override;
    void DrawFace(const YFaceDetectionDetails& face, wxGraphicsContext& gc, const wxString& firstLabel,
                  const wxString& secondLabel);
    // Counts one new image into the frame rate.
    void UpdateFrameRate();
    // Images per second, 0 until known.
    float GetFrameRate() const { return frameRate_; }
    // Replaces the monotonic clock of the frame rate (tests).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // The faces drawn at each paint: the caller owns the array and keeps it valid until
    // the next paint.
    const YFaceDetectionDetails* FaceDetails = nullptr;
    YInt32 FaceCount = 0;
    bool ShowFrameRate = false;

private:
    wxImage image_;
    wxBitmap bitmap_;
    wxColour faceColour_;
    int penWidth_;
    YInt64 firstFrameTime_;
    YInt64 lastFrameTime_;
    YInt64 frameCount_;
    float frameRate_;
    bool counting_;
    Clock clock_;
};

} // namespace Yarvelle::Biometrics::Gui
