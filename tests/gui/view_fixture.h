// A shown frame whose only child is the view under test, with helpers that drive the
// view by sending it events and read what it draws.
#pragma once

#include "support/gui_testing.h"

#include <wx/frame.h>

#include <memory>

namespace guitest {

template <class View>
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, L"view", wxDefaultPosition, wxSize(420, 340));
        view_ = new View(frame_);
        frame_->Show();
        letEventsRun();
        ASSERT_GT(view_->GetClientSize().x, 100);
        ASSERT_GT(view_->GetClientSize().y, 100);
    }
    void TearDown() override
    {
        frame_->Destroy();
        letEventsRun();
    }

    View& view() { return *view_; }

    void sendMouse(wxEventType type, wxPoint position, bool leftDown = false, bool ctrlDown = false,
                   int wheelRotation = 0)
    {
        wxMouseEvent event(type);
        event.SetEventObject(view_);
        event.SetPosition(position);
        event.SetLeftDown(leftDown);
        event.SetControlDown(ctrlDown);
        event.m_wheelRotation = wheelRotation;
        event.m_wheelDelta = 120;
        lastMouseEventSkipped_ = !view_->GetEventHandler()->ProcessEvent(event) || event.GetSkipped();
    }

    void sendMenu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(view_);
        view_->GetEventHandler()->ProcessEvent(event);
    }

    // The whole client area as the view paints it.
    wxImage shown()
    {
        const wxSize client = view_->GetClientSize();
        return render(client.x, client.y, [this](wxDC& dc) { view_->Render(dc); });
    }

    bool lastMouseEventSkipped_ = false;

private:
    wxFrame* frame_ = nullptr;
    View* view_ = nullptr;
};

} // namespace guitest
