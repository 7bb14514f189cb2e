/*
 * Repaints the live view in two steps: BuildDrawList gathers rectangles, labels and status text
 * from the queues, then DrawList paints them over the frame. Building the list also drops expired
 * queue entries, so it changes state shared with the main frame.
 */
#include "app/SurveillanceView.h"

#include "app/AppSettings.h"

#include <wx/graphics.h>
#include <wx/pen.h>

namespace {

// Alpha is narrowed to one byte, so it must lie between 0 and 255.
wxColour green(int alpha) { return wxColour(0, 255, 0, static_cast<unsigned char>(alpha)); }

} // namespace

SurveillanceView::SurveillanceView(wxWindow* parent, LiveViewQueues& queues, WatchListSize watchListSize)
    : wxYFaceView(parent),
      queues_(queues),
      watchListSize_(std::move(watchListSize)),
      font_(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD)
{
}

wxString SurveillanceView::StatusText(size_t frameCount, int watchListSize)
{
    // The count covers three seconds, so 75 frames show as 25 fps.
    return wxString::Format(L"%2.0f fps, watch list = %d subjects", static_cast<double>(frameCount) / 3.0,
                            watchListSize);
}

std::optional<OverlayDrawList> SurveillanceView::BuildDrawList()
{
    // Leaves before the queues are touched, so nothing is dropped from them while there is no
    // image.
    if (!HasImage()) return std::nullopt;
    OverlayDrawList list;
    // The frame times first: the rate counts what is left after the old ones are gone.
    const size_t frames = queues_.CountRecentFrames();
    queues_.CollectDetections(AppSettings::DisplayTime, list.rectangles, list.labels);
    // A view built without a size callback reports 0 subjects.
    list.status = StatusText(frames, watchListSize_ ? watchListSize_() : 0);
    return list;
}

void SurveillanceView::OnDraw(wxGraphicsContext& gc)
{
    const std::optional<OverlayDrawList> list = BuildDrawList();
    if (!list) return;
    // The base view paints first; drawn later, it would cover the overlay.
    wxYFaceView::OnDraw(gc);
    DrawList(*list, gc);
}

void SurveillanceView::DrawList(const OverlayDrawList& list, wxGraphicsContext& gc) const
{
    const wxGraphicsBrush noBackground = gc.CreateBrush(*wxTRANSPARENT_BRUSH);
    // The transparent brush leaves the faces visible inside their outlines.
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (const OverlayRectangle& face : list.rectangles) {
        gc.SetPen(wxPen(green(face.alpha), 1, wxPENSTYLE_SOLID));
        const YFaceRectangle& r = face.rectangle;
        gc.DrawRectangle(r.X, r.Y, r.Width, r.Height);
    }
    for (const OverlayLabel& label : list.labels) {
        // The text colour is set together with the font, so each label's own fading needs a new
        // SetFont call. The font must also be set before the text is measured.
        gc.SetFont(font_, green(label.alpha));
        double width = 0;
        double height = 0;
        gc.GetTextExtent(label.text, &width, &height);
        // Half the measured width is taken off the centre: a label 40 wide centred on 100 starts
        // at 80.
        gc.DrawText(label.text, label.centreX - width / 2, label.top, noBackground);
    }
    gc.SetFont(font_, green(255));
    gc.DrawText(list.status, 0, 0, noBackground);
}
