/*
 * Drives a scrolled picture view with synthetic mouse and menu events and compares its zoom,
 * scroll position and picture rectangle with hand-computed values. The fixture builds the view
 * from the small subclass below, whose flat red picture on black lets the drawing test tell inside
 * from outside by one colour channel. The picture has to be given a size before its rectangle
 * means anything, and pending events are let through where scroll bars may change the client size.
 * The expected rectangles imply a margin of 5 pixels and scrolling in units of one pixel.
 */
#include "gui/wxYView.h"

#include "view_fixture.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

using Yarvelle::Gui::wxYView;

namespace {

// The view with a picture of one flat colour.
class FlatView : public wxYView {
public:
    explicit FlatView(wxWindow* parent) : wxYView(parent) { SetBackgroundColour(*wxBLACK); }
    void OnDraw(wxGraphicsContext& gc) override
    {
        // The rectangle is in zoomed pixels, while the context already carries the zoom and the
        // picture's offset. Drawing therefore starts at 0, 0 and the size is divided by the zoom:
        // 100 zoomed pixels at zoom 2 are drawn as 50.
        const wxRect picture = GetImageRect();
        gc.SetBrush(wxBrush(*wxRED));
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.DrawRectangle(0, 0, picture.width / GetZoom(), picture.height / GetZoom());
    }
};

using ViewTest = guitest::ViewFixture<FlatView>;

constexpr int WheelDelta = 120;

} // namespace

TEST_F(ViewTest, CtrlWheelZoomsWithinItsLimits)
{
    struct Case {
        double start;
        int rotation;
        double expected;
    };
    // From 4.0 the steps give 4.4, 4.84 and then 5.324, which is held at 5.0; from 0.06 they give
    // 0.054 and then 0.0486, held at 0.05. Twenty events of 119 add up to far more than one step,
    // yet the zoom stays: partial rotations are not carried over.
    const Case cases[] = {
        {4.0, WheelDelta, 5.0},     // 20 steps of 1.1 stop at the top
        {0.06, -WheelDelta, 0.05},  // and of 0.9 at the bottom
        {1.0, WheelDelta - 1, 1.0}, // less than one wheel step does nothing
        {1.0, -WheelDelta + 1, 1.0},
    };
    view().SetImageSize(200, 100);
    for (const Case& c : cases) {
        view().SetZoom(c.start);
        for (int step = 0; step < 20; ++step) {
            sendMouse(wxEVT_MOUSEWHEEL, wxPoint(50, 50), false, true, c.rotation);
            // A wheel event with Ctrl counts as handled even when it leaves the zoom alone, so the
            // window does not scroll as well.
            EXPECT_FALSE(lastMouseEventSkipped_);
        }
        EXPECT_DOUBLE_EQ(view().GetZoom(), c.expected) << c.start << " " << c.rotation;
    }
}

TEST_F(ViewTest, OneCtrlWheelStepMultipliesByTenthsAndSetZoomClamps)
{
    view().SetZoom(2.0);
    // Two steps in one event still multiply only once, 2.0 to 2.2. The step back gives 1.98, not
    // 2.0, since 0.9 is not the inverse of 1.1.
    sendMouse(wxEVT_MOUSEWHEEL, wxPoint(50, 50), false, true, 2 * WheelDelta);
    EXPECT_DOUBLE_EQ(view().GetZoom(), 2.0 * 1.1);
    sendMouse(wxEVT_MOUSEWHEEL, wxPoint(50, 50), false, true, -WheelDelta);
    EXPECT_DOUBLE_EQ(view().GetZoom(), 2.0 * 1.1 * 0.9);
    view().SetZoom(0.0);
    EXPECT_DOUBLE_EQ(view().GetZoom(), 0.05);
    view().SetZoom(100.0);
    EXPECT_DOUBLE_EQ(view().GetZoom(), 5.0);
}

// Without Ctrl the view leaves the wheel to the scrolled window (which scrolls natively).
TEST_F(ViewTest, WheelWithoutCtrlIsPassedOnAndDoesNotZoom)
{
    view().SetImageSize(2000, 2000);
    sendMouse(wxEVT_MOUSEWHEEL, wxPoint(50, 50), false, false, -WheelDelta);
    EXPECT_TRUE(lastMouseEventSkipped_);
    EXPECT_DOUBLE_EQ(view().GetZoom(), 1.0);
}

TEST_F(ViewTest, ZoomMenuSetsItsZooms)
{
    // 100% comes last because the view starts at 1.0; placed first, it would pass without the menu
    // doing anything.
    const std::pair<int, double> items[] = {
        {wxYView::Zoom50Id, 0.5}, {wxYView::Zoom200Id, 2.0}, {wxYView::Zoom100Id, 1.0}};
    view().SetImageSize(100, 100);
    for (const auto& [id, zoom] : items) {
        sendMenu(id);
        EXPECT_DOUBLE_EQ(view().GetZoom(), zoom) << id;
    }
}

TEST_F(ViewTest, ZoomToFitBeforeAnyImageGivesOne)
{
    view().SetZoom(3.0);
    sendMenu(wxYView::ZoomToFitId);
    EXPECT_DOUBLE_EQ(view().GetZoom(), 1.0);
}

TEST_F(ViewTest, ZoomToFitFitsThePictureWithItsMargins)
{
    // With 5 pixels of margin on either side the picture takes 2000 by 100. A client of 400 by 300
    // would give min(0.2, 3.0) = 0.2.
    view().SetImageSize(1990, 90);
    guitest::letEventsRun();
    // Read before the zoom, because a picture that fits may need no scroll bars and so change the
    // client size.
    const wxSize client = view().GetClientSize();
    sendMenu(wxYView::ZoomToFitId);
    EXPECT_DOUBLE_EQ(view().GetZoom(), std::min(client.x / 2000.0, client.y / 100.0));
}

TEST_F(ViewTest, SmallPictureIsCentredAndLargeOneStartsAtTheMargin)
{
    const wxSize client = view().GetClientSize();
    view().SetImageSize(100, 60);
    EXPECT_EQ(view().GetImageRect(), wxRect((client.x - 100) / 2, (client.y - 60) / 2, 100, 60));

    view().SetImageSize(1000, 800);
    EXPECT_EQ(view().GetImageRect(), wxRect(5, 5, 1000, 800));
    // Scrolling moves the rectangle the other way, here to (-25, -35).
    view().Scroll(30, 40);
    EXPECT_EQ(view().GetImageRect(), wxRect(5 - 30, 5 - 40, 1000, 800));

    // A zoom scrolls to the picture's centre (of the client that the scroll bars leave).
    guitest::letEventsRun();
    const wxSize scrolledClient = view().GetClientSize();
    view().SetZoom(2.0);
    const wxPoint start = view().GetViewStart();
    // The sum uses the zoomed size without the margins, in whole pixels: a client 400 wide gives a
    // start of 800, and the picture then lies at x = -795.
    EXPECT_EQ(start, wxPoint((2000 - scrolledClient.x) / 2, (1600 - scrolledClient.y) / 2));
    EXPECT_EQ(view().GetImageRect(), wxRect(5 - start.x, 5 - start.y, 2000, 1600));
}

TEST_F(ViewTest, DragScrollsByTheMouseOffset)
{
    view().SetImageSize(1000, 800);
    view().Scroll(100, 100);
    sendMouse(wxEVT_LEFT_DOWN, wxPoint(200, 150), true);
    sendMouse(wxEVT_MOTION, wxPoint(170, 110), true);
    // The view follows the mouse as if the picture were held: 30 left and 40 up from the press
    // raises the start from (100, 100) to (130, 140). The next point lies 20 right and 10 down of
    // the press, hence (80, 90).
    EXPECT_EQ(view().GetViewStart(), wxPoint(130, 140));
    sendMouse(wxEVT_MOTION, wxPoint(220, 160), true);
    EXPECT_EQ(view().GetViewStart(), wxPoint(80, 90));
    sendMouse(wxEVT_LEFT_UP, wxPoint(220, 160));
    // This motion carries the same flag as the dragging ones, so it is the release that must have
    // ended the drag.
    sendMouse(wxEVT_MOTION, wxPoint(0, 0), true);
    EXPECT_EQ(view().GetViewStart(), wxPoint(80, 90)) << "no drag after the button is released";
}

TEST_F(ViewTest, RenderDrawsThePictureZoomedAtItsRectangle)
{
    view().SetImageSize(50, 40);
    view().SetZoom(2.0);
    const wxRect picture = view().GetImageRect();
    ASSERT_EQ(picture.GetSize(), wxSize(100, 80));
    const wxImage image = shown();
    // The probes stay a pixel or two away from the edges, where smoothing could blend red and
    // black.
    EXPECT_EQ(image.GetRed(picture.x + 1, picture.y + 1), 255);
    EXPECT_EQ(image.GetRed(picture.GetRight() - 1, picture.GetBottom() - 1), 255);
    EXPECT_EQ(image.GetRed(picture.x - 2, picture.y + 10), 0);
    EXPECT_EQ(image.GetRed(picture.GetRight() + 2, picture.y + 10), 0);
}
