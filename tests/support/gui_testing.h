// Helpers of the suites of windows (run under support/gui_test_main.cpp): letting pending
// events run, driving controls by sending them events, expecting custom modal dialogs,
// and reading what a control draws.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/testing.h>
#include <wx/utils.h>

#include <functional>

namespace guitest {

// Runs the events that are waiting (sizes, repaints, idle handlers).
inline void letEventsRun()
{
    for (int round = 0; round < 3; ++round) {
        wxYield();
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
    }
}

// A click on a button, as the button itself reports one.
inline void click(wxWindow* button)
{
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// The button of the window with that label, or NULL.
inline wxButton* findButton(wxWindow* parent, const wxString& label)
{
    return dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel(label, parent));
}

// What `draw` paints into a fresh bitmap of the size, read back as pixels.
inline wxImage render(int width, int height, const std::function<void(wxDC&)>& draw)
{
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

// The expectation of a modal dialog of class T (wxTEST_DIALOG): `answer` acts on the
// dialog as a user would and gives the code the modal call returns.
template <class T>
class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
public:
    explicit ExpectDialog(std::function<int(T*)> answer) : answer_(std::move(answer)) {}

protected:
    int OnInvoked(T* dialog) const override { return answer_(dialog); }

private:
    std::function<int(T*)> answer_;
};

} // namespace guitest
