// The live view of the main frame: the latest captured frame with, drawn over it on every
// repaint, the recently detected faces as fading green rectangles, the ids of recently
// identified subjects as fading green labels under their faces, and the frame rate and
// watch-list size. What to draw is first worked out as a plain list, then drawn.
#pragma once

#include "app/LiveViewQueues.h"
#include "gui/wxYFaceView.h"

#include <wx/font.h>

#include <functional>
#include <optional>

// Everything one repaint draws over the frame.
struct OverlayDrawList {
    std::vector<OverlayRectangle> rectangles;
    std::vector<OverlayLabel> labels;
    wxString status;
};

class SurveillanceView : public Yarvelle::Biometrics::Gui::wxYFaceView {
public:
    // The number of loaded watch-list records (read under the database's mutex).
    using WatchListSize = std::function<int()>;

    // queues belong to the main frame and outlive the view.
    SurveillanceView(wxWindow* parent, LiveViewQueues& queues, WatchListSize watchListSize);

    // What a repaint now draws; nothing without an image. Drops the faded records and
    // labels, as a repaint does.
    std::optional<OverlayDrawList> BuildDrawList();
    void OnDraw(wxGraphicsContext& gc) override;
    // Draws the list over the image in the view's picture coordinates.
    void DrawList(const OverlayDrawList& list, wxGraphicsContext& gc) const;

    // The status text of f frames in the last 3 seconds and n watch-list subjects.
    static wxString StatusText(size_t frameCount, int watchListSize);

private:
    LiveViewQueues& queues_;
    WatchListSize watchListSize_;
    wxFont font_;
};
