/*
 * Paints the current image and lays face-detection results over it. SetImage stores a copy, builds
 * the bitmap from it and sets the view's image size; OnDraw later paints that bitmap and calls
 * DrawFace for the entries of the caller's FaceDetails array. UpdateFrameRate works in three
 * stages on the clock's readings: a starting image, one measurement over MeasuredFrames, then a
 * running average. SetImage feeds it and OnDraw reads its result, so repainting the same image
 * does not change the rate.
 */
#include "gui/wxYFaceView.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace Yarvelle::Biometrics::Gui {

wxIMPLEMENT_ABSTRACT_CLASS(wxYFaceView, Yarvelle::Gui::wxYView);

namespace {

// A pause longer than this restarts the frame-rate count.
constexpr YInt64 RestartAfterMs = 5000;
// The rate is first measured over this many frames, then smoothed with weight 1/30.
constexpr YInt64 MeasuredFrames = 30;
// The two weights add up to 1, so a steady rate stays where it is. With a previous rate of 30 and
// a 40 ms gap (25 per second), the new rate is about 29.8.
constexpr float NewRateWeight = 0.033333335f;
constexpr float PreviousRateWeight = 0.9666666649f;

YInt64 monotonicMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The eye line's opacity: the weaker eye's confidence (0 to 100) scaled to 0 to 255. The
// confidences may come from stored rows, so the range is enforced before the conversion;
// an unknown (NaN) confidence draws nothing.
unsigned char eyeLineAlpha(double firstConfidence, double secondConfidence)
{
    const double alpha = std::min(firstConfidence, secondConfidence) * 255.0 / 100.0;
    // Both inputs are tested as well as the result, because std::min returns its first argument
    // when the second is NaN. Confidences of 80 and 50 give 127.5, which becomes 127.
    if (std::isnan(alpha) || std::isnan(firstConfidence) || std::isnan(secondConfidence)) return 0;
    return static_cast<unsigned char>(std::clamp(alpha, 0.0, 255.0));
}

} // namespace

wxYFaceView::wxYFaceView(wxWindow* parent)
    : wxYView(parent),
      faceColour_(0, 255, 0, 255),
      penWidth_(2),
      firstFrameTime_(0),
      lastFrameTime_(0),
      frameCount_(0),
      frameRate_(0.0f),
      counting_(false),
      clock_(monotonicMilliseconds)
{
    SetScrollRate(1, 1);
    SetBackgroundColour(*wxBLACK);
}

void wxYFaceView::SetImage(const wxImage& image)
{
    if (ShowFrameRate) UpdateFrameRate();
    // wxImage shares its pixels between plain copies; Copy separates them, so later writes to the
    // caller's image do not show here.
    image_ = image.Copy();
    bitmap_ = image_.IsOk() ? wxBitmap(image_) : wxBitmap();
    SetImageSize(image_.IsOk() ? image_.GetWidth() : 0, image_.IsOk() ? image_.GetHeight() : 0);
}

// Two images within the same millisecond have no finite instantaneous rate: the previous
// rate stays.
void wxYFaceView::UpdateFrameRate()
{
    // The old rate is kept aside because the member is zeroed first: it then reads 0 during the
    // starting image and the 29 after it.
    const float previous = frameRate_;
    frameRate_ = 0.0f;
    const YInt64 now = clock_();
    // A gap of exactly 5000 ms still counts, 5001 restarts. The restarting image is only the
    // origin of the measurement and is not counted itself.
    if (!counting_ || now < lastFrameTime_ || now - lastFrameTime_ > RestartAfterMs) {
        counting_ = true;
        frameCount_ = 0;
        firstFrameTime_ = lastFrameTime_ = now;
        return;
    }
    ++frameCount_;
    if (frameCount_ == MeasuredFrames) {
        // Thirty counted images span thirty gaps since the origin, so 1200 ms gives 30000 / 1200 =
        // 25 images per second.
        const YInt64 elapsed = now - firstFrameTime_;
        frameRate_ = elapsed > 0 ? static_cast<float>(MeasuredFrames * 1000) / static_cast<float>(elapsed) : previous;
    } else if (frameCount_ > MeasuredFrames) {
        const YInt64 elapsed = now - lastFrameTime_;
        frameRate_ = elapsed > 0
                         ? 1000.0f / static_cast<float>(elapsed) * NewRateWeight + previous * PreviousRateWeight
                         : previous;
    }
    lastFrameTime_ = now;
}

void wxYFaceView::OnDraw(wxGraphicsContext& gc)
{
    if (bitmap_.IsOk()) gc.DrawBitmap(bitmap_, 0, 0, bitmap_.GetWidth(), bitmap_.GetHeight());
    // Keeps rectangles and labels that reach past the image from being painted outside it. The
    // clip is lifted before the frame rate is drawn, so that text shows even on a smaller image.
    gc.Clip(0, 0, bitmap_.IsOk() ? bitmap_.GetWidth() : 0, bitmap_.IsOk() ? bitmap_.GetHeight() : 0);
    if (FaceDetails) {
        for (YInt32 n = 1; n <= FaceCount; ++n) {
            const YFaceDetectionDetails& face = FaceDetails[n - 1];
            const wxString confidence =
                face.FaceAvailable ? wxString::Format(L"%4.1f", face.Face.Confidence) : wxString();
            DrawFace(face, gc, wxString::Format(L"#%d", n), confidence);
        }
    }
    gc.ResetClip();
    if (ShowFrameRate && frameRate_ > 0.5f && frameRate_ < 1000.0f)
        gc.DrawText(wxString::Format(L"%4.1f", frameRate_), 5, 5,
                    gc.CreateBrush(wxBrush(wxColour(127, 127, 127), wxBRUSHSTYLE_SOLID)));
}

void wxYFaceView::DrawFace(const YFaceDetectionDetails& face, wxGraphicsContext& gc, const wxString& firstLabel,
                           const wxString& secondLabel)
{
    // The eye line uses plain image coordinates, so it is drawn before the transform below is set
    // up. It does not depend on FaceAvailable.
    if (face.EyesAvailable) {
        const wxColour eyeLine(faceColour_.Red(), faceColour_.Green(), faceColour_.Blue(),
                               eyeLineAlpha(face.FirstEyeConfidence, face.SecondEyeConfidence));
        gc.SetPen(wxPen(eyeLine, penWidth_, wxPENSTYLE_SOLID));
        gc.StrokeLine(face.FirstEye.X, face.FirstEye.Y, face.SecondEye.X, face.SecondEye.Y);
    }
    if (!face.FaceAvailable) return;

    wxPen pen(faceColour_, penWidth_, wxPENSTYLE_SOLID);
    pen.SetCap(wxCAP_PROJECTING);
    pen.SetJoin(wxJOIN_MITER);
    gc.SetPen(pen);
    // Saves the untransformed state for the matching PopState; without the pair, the turn would
    // carry over to the next face.
    gc.PushState();
    // Turned about the rectangle's centre (integer halves, as the detector reports them),
    // in floating point so that no stored rectangle can overflow.
    const YFaceRectangle& r = face.Face.Rectangle;
    const double halfWidth = r.Width / 2;
    const double halfHeight = r.Height / 2;
    wxGraphicsMatrix turn = gc.CreateMatrix();
    // The last call acts on a point first: the corner is shifted so that the centre is at the
    // origin, turned, then moved into place. With X 10, width 100 and roll 0, the left edge goes
    // from 0 to -50 and then to 10.
    turn.Translate(r.X + halfWidth, r.Y + halfHeight);
    turn.Rotate(face.Face.Rotation.Roll * std::numbers::pi / 180.0);
    turn.Translate(-halfWidth, -halfHeight);
    gc.ConcatTransform(turn);
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.DrawRectangle(0, 0, r.Width, r.Height);

    const wxGraphicsBrush labelBackground = gc.CreateBrush(wxBrush(wxColour(0, 255, 0), wxBRUSHSTYLE_SOLID));
    gc.DrawText(firstLabel, 0, r.Height + 3, labelBackground);
    if (!secondLabel.empty()) {
        double textWidth = 0;
        double textHeight = 0;
        gc.GetTextExtent(secondLabel, &textWidth, &textHeight);
        // Right-aligned: a width of 100 and a text 30 wide start it at 70. Both labels are drawn
        // in the turned coordinates and so tilt with the rectangle.
        gc.DrawText(secondLabel, r.Width - textWidth, r.Height + 3, labelBackground);
    }
    gc.PopState();
}

} // namespace Yarvelle::Biometrics::Gui
