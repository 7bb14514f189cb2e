// A scrolled window that shows a zoomable picture: the user drags it with the mouse and
// zooms it with Ctrl and the wheel or with the context menu. Subclasses draw the picture
// (OnDraw) in image pixels through a graphics context.
#pragma once

#include <wx/cursor.h>
#include <wx/scrolwin.h>

class wxGraphicsContext;
class wxMenu;

namespace Yarvelle::Gui {

class wxYView : public wxScrolledWindow {
    wxDECLARE_ABSTRACT_CLASS(wxYView);

public:
    static constexpr double MinZoom = 0.05;
    static constexpr double MaxZoom = 5.0;
    // The space around the picture, on every side.
    static constexpr int Margin = 5;
    enum MenuId { ZoomToFitId = 6000, Zoom50Id = 6001, Zoom100Id = 6002, Zoom200Id = 6003 };

    explicit wxYView(wxWindow* parent);
    ~wxYView() override;

    // The zoomed picture in client coordinates.
    wxRect GetImageRect() const;
    // The picture's size in image pixels; the zoom stays.
    void SetImageSize(int width, int height);
    // Clamped to MinZoom..MaxZoom; the picture is scrolled to its centre.
    void SetZoom(double zoom);
    double GetZoom() const { return zoom_; }

    // Draws the control as it shows now into any DC of the client's size: the background,
    // then the picture through OnDraw, placed and zoomed. The paint handler draws through
    // it, and so can a test into a memory bitmap.
    void Render(wxDC& dc);

    // Draws the picture in image pixels; the context is translated and scaled already and
    // holds the control's font.
    using wxScrolledWindow::OnDraw;
    virtual void OnDraw(wxGraphicsContext& gc) = 0;
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnLeftUp(wxMouseEvent& event);
    virtual void OnMotion(wxMouseEvent& event);
    virtual void OnRightDown(wxMouseEvent& event);

protected:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnZoomMenu(wxCommandEvent& event);
    void OnMouseWheel(wxMouseEvent& event);

private:
    wxSize ZoomedSize() const;
    wxSize ScrollableSize() const;

    double zoom_;
    int imageWidth_;
    int imageHeight_;
    wxPoint dragViewStart_;
    wxPoint dragMouse_;
    wxCursor openHand_;
    wxCursor closedHand_;
    wxMenu* zoomMenu_;
    bool dragging_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace Yarvelle::Gui
