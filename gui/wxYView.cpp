/*
 * Shows a zoomed picture in a scrolled window and turns mouse and menu input into scroll positions
 * and zoom factors. GetImageRect combines the picture's size, the zoom and the scroll position
 * into one rectangle, and Render uses it to set the transform under which the subclass draws. A
 * change of size or zoom must also bring the virtual size up to date, or the scroll range no
 * longer fits the picture.
 */
#include "gui/wxYView.h"

#include "gui/wxYPictures.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/menu.h>

#include <algorithm>
#include <memory>

namespace Yarvelle::Gui {

wxIMPLEMENT_ABSTRACT_CLASS(wxYView, wxScrolledWindow);

// clang-format off
wxBEGIN_EVENT_TABLE(wxYView, wxScrolledWindow)
    EVT_ERASE_BACKGROUND(wxYView::OnEraseBackground)
    EVT_PAINT(wxYView::OnPaint)
    EVT_LEFT_DOWN(wxYView::OnLeftDown)
    EVT_LEFT_UP(wxYView::OnLeftUp)
    EVT_MOTION(wxYView::OnMotion)
    EVT_RIGHT_DOWN(wxYView::OnRightDown)
    EVT_MOUSEWHEEL(wxYView::OnMouseWheel)
    EVT_MENU_RANGE(wxYView::ZoomToFitId, wxYView::Zoom200Id, wxYView::OnZoomMenu)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// The two factors are not inverses: one step in and one step out from 1.0 give 1.1 * 0.9 = 0.99.
constexpr double WheelZoomIn = 1.1;
constexpr double WheelZoomOut = 0.9;

// Centres the picture on one axis: left or top edge of the zoomed picture.
int pictureEdge(int client, int zoomed)
{
    // With a client of 500 and a zoomed size of 300, 500 exceeds 310 and the edge is (500 - 300) /
    // 2 = 100. With a client of 305 the edge is Margin.
    return client > zoomed + 2 * wxYView::Margin ? (client - zoomed) / 2 : wxYView::Margin;
}

// The scroll position that centres the picture on one axis.
int centredScroll(int client, int zoomed)
{
    return client < zoomed + 2 * wxYView::Margin ? (zoomed - client) / 2 : 0;
}

} // namespace

wxYView::wxYView(wxWindow* parent)
    : zoom_(1.0),
      imageWidth_(0),
      imageHeight_(0),
      openHand_(OpenHandCursor()),
      closedHand_(ClosedHandCursor()),
      zoomMenu_(new wxMenu),
      dragging_(false)
{
    // The paint handler fills the background itself (GTK draws only while painting).
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The base is default constructed and the native window is made only here, after the
    // background style is set. Full repaint on resize is needed because a picture smaller than the
    // client area is centred, so a resize moves all of it.
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
           wxHSCROLL | wxVSCROLL | wxSIMPLE_BORDER | wxFULL_REPAINT_ON_RESIZE, L"panel");
    // One scroll unit is one pixel. GetImageRect and OnMotion mix GetViewStart with pixel
    // coordinates, so another rate would break both.
    SetScrollRate(1, 1);
    zoomMenu_->Append(ZoomToFitId, L"Zoom to fit");
    zoomMenu_->Append(Zoom50Id, L"Zoom 50%");
    zoomMenu_->Append(Zoom100Id, L"Zoom 100%");
    zoomMenu_->Append(Zoom200Id, L"Zoom 200%");
    SetCursor(openHand_);
}

// PopupMenu does not take ownership of the menu, so the view deletes it.
wxYView::~wxYView() { delete zoomMenu_; }

wxSize wxYView::ZoomedSize() const
{
    // The casts cut off fractions: 333 pixels at zoom 0.05 are 16.65 and give 16. Render scales by
    // the exact zoom, so the drawing can exceed this size by less than a pixel.
    return wxSize(static_cast<int>(imageWidth_ * zoom_), static_cast<int>(imageHeight_ * zoom_));
}

wxSize wxYView::ScrollableSize() const { return ZoomedSize() + wxSize(2 * Margin, 2 * Margin); }

wxRect wxYView::GetImageRect() const
{
    const wxSize client = GetClientSize();
    const wxSize zoomed = ZoomedSize();
    const wxPoint start = GetViewStart();
    // The edges go negative once the view is scrolled past the margin: edge 5 with a scroll start
    // of 300 gives -295.
    return wxRect(pictureEdge(client.x, zoomed.x) - start.x, pictureEdge(client.y, zoomed.y) - start.y, zoomed.x,
                  zoomed.y);
}

void wxYView::SetImageSize(int width, int height)
{
    // Taken before the size changes, so that the union below also repaints what a larger old
    // picture covered.
    const wxRect before = GetImageRect();
    imageWidth_ = width;
    imageHeight_ = height;
    if (GetVirtualSize() != ScrollableSize()) SetVirtualSize(ScrollableSize());
    RefreshRect(before.Union(GetImageRect()), false);
}

void wxYView::SetZoom(double zoom)
{
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    // Comes before Scroll, which limits positions to the current scroll range, and before
    // GetClientSize, since scrollbars that appear or vanish change the client area.
    SetVirtualSize(ScrollableSize());
    const wxSize client = GetClientSize();
    const wxSize zoomed = ZoomedSize();
    Scroll(centredScroll(client.x, zoomed.x), centredScroll(client.y, zoomed.y));
    Refresh(true);
}

void wxYView::Render(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    // The context is destroyed when Render returns, so its drawing is finished before the buffered
    // DC in OnPaint copies to the window. Without a context only the background is drawn.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (!gc) return;
    gc->PushState();
    const wxRect picture = GetImageRect();
    // Translating before scaling keeps the offset in client pixels: at zoom 2 with the picture at
    // (100, 50), image point (10, 20) lands on (120, 90).
    gc->Translate(picture.x, picture.y);
    gc->Scale(zoom_, zoom_);
    gc->SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL), *wxBLACK);
    OnDraw(*gc);
    gc->PopState();
}

void wxYView::OnPaint(wxPaintEvent&)
{
    // The DC is not shifted for scrolling, because GetImageRect already subtracts the scroll
    // position.
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

// Handling the event without skipping it suppresses the default erase, which would flicker before
// the paint.
void wxYView::OnEraseBackground(wxEraseEvent&) {}

void wxYView::OnZoomMenu(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case Zoom50Id: SetZoom(0.5); break;
    case Zoom100Id: SetZoom(1.0); break;
    case Zoom200Id: SetZoom(2.0); break;
    case ZoomToFitId: {
        const wxSize client = GetClientSize();
        double fit = 1.0;
        // The tighter axis decides: an 800 x 600 picture in a 405 x 400 client gives 405 / 810 =
        // 0.5 and 400 / 610 = 0.66, so 0.5 is used. An empty picture or client keeps 1.0, and
        // SetZoom may still clamp the result.
        if (imageWidth_ != 0 && imageHeight_ != 0 && client.x != 0 && client.y != 0)
            fit = std::min(static_cast<double>(client.x) / (imageWidth_ + 2 * Margin),
                           static_cast<double>(client.y) / (imageHeight_ + 2 * Margin));
        SetZoom(fit);
        break;
    }
    default: return;
    }
    Refresh(false);
}

// Ctrl and the wheel zoom; the wheel alone scrolls as in any scrolled window.
void wxYView::OnMouseWheel(wxMouseEvent& event)
{
    if (!event.ControlDown()) {
        event.Skip();
        return;
    }
    const int rotation = event.GetWheelRotation();
    const int delta = event.GetWheelDelta();
    // One event makes at most one step: with a delta of 120, rotations of 120 and 240 both zoom
    // once, and 60 does nothing.
    if (rotation >= delta)
        SetZoom(zoom_ * WheelZoomIn);
    else if (rotation <= -delta)
        SetZoom(zoom_ * WheelZoomOut);
}

void wxYView::OnLeftDown(wxMouseEvent& event)
{
    // Both positions stay as they were at the press, so scrolls cut off at the edge do not add up
    // to a drift between mouse and picture.
    dragViewStart_ = GetViewStart();
    dragMouse_ = event.GetPosition();
    SetCursor(closedHand_);
    dragging_ = true;
}

void wxYView::OnLeftUp(wxMouseEvent&)
{
    SetCursor(openHand_);
    dragging_ = false;
}

// The picture follows the mouse: the view moves by the mouse's offset from the press.
void wxYView::OnMotion(wxMouseEvent& event)
{
    // The mouse is not captured, so a release outside the window may not arrive here; the button
    // test keeps later motion from scrolling.
    if (!dragging_ || !event.ButtonIsDown(wxMOUSE_BTN_ANY)) return;
    // With view start (100, 50), a press at (30, 30) and the mouse now at (50, 40), the target is
    // (80, 40): the picture moves 20 right and 10 down.
    const wxPoint target = dragViewStart_ + dragMouse_ - event.GetPosition();
    Scroll(target.x, target.y);
}

void wxYView::OnRightDown(wxMouseEvent& event) { PopupMenu(zoomMenu_, event.GetPosition()); }

} // namespace Yarvelle::Gui
