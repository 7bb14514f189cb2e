// The main of every suite of windows. It starts wxWidgets with its GTK toolkit on the
// display that the run provides (`make test` runs the suites on a virtual X server) and
// keeps an event loop active, so that tests can let pending events run (gui_testing.h).
// Two things that would otherwise hang an unattended run become test failures: a
// wxWidgets assertion (it opens a dialog) and a modal dialog that no test expected (its
// loop waits for a user).
#include "support/gui_testing.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/modalhook.h>

#include <cstdio>

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void failOnAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wxWidgets assertion \"" << cond.utf8_string() << "\" in "
                                          << func.utf8_string() << ": " << msg.utf8_string();
}

// Registered before any test's own expectations (wxTEST_DIALOG), so that it sees only the
// dialogs that those leave unanswered. It ends them at once instead of showing them.
class UnexpectedDialogHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetClassInfo()->GetClassName()
                      << " \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wxWidgets: these tests need an X display "
                             "(run them under xvfb-run, as `make test` does)\n");
        return 1;
    }
    int result = 1;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activeLoop(&loop);
        wxSetAssertHandler(failOnAssertion);
        UnexpectedDialogHook hook;
        hook.Register();
        result = RUN_ALL_TESTS();
        guitest::letEventsRun();
    }
    wxEntryCleanup();
    return result;
}
