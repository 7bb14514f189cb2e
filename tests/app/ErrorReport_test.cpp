/*
 * Checks that error texts and exceptions reach the user by one of two routes: the exception
 * dialog, or a presenter that takes its place while installed. The dialog route is answered by a
 * scripted click inside wxTEST_DIALOG, and the presenter route is checked against the texts a
 * recorder collected. The command guard is tested through the recorder alone, so no dialog has to
 * be answered there.
 */
#include "app/ErrorReport.h"

#include "app_fixture.h"
#include "gui/wxExceptionDlg.h"
#include "support/gui_testing.h"

#include <wx/textctrl.h>
#include <wx/wxsqlite3.h>

#include <stdexcept>

namespace {

using Yarvelle::Gui::wxExceptionDlg;

// The text the exception dialog showed for the report, answered with "Continue".
template <typename Report>
wxString shownByTheDialog(Report report)
{
    wxString shown;
    wxTEST_DIALOG(report(), guitest::ExpectDialog<wxExceptionDlg>([&](wxExceptionDlg* dialog) {
                      // The text is copied out while the dialog is still open, before the click
                      // that ends it.
                      shown = dialog->GetTextControl()->GetValue();
                      guitest::click(guitest::findButton(dialog, "Continue"));
                      return dialog->GetReturnCode();
                  }));
    return shown;
}

TEST(ErrorReportTest, ErrorsGoToTheExceptionDialog)
{
    EXPECT_EQ(shownByTheDialog([] { ShowErrorText("The watch list was not cleared."); }),
              "The watch list was not cleared.");
    // Contains rather than equality, as the dialog may show more than the bare message for an
    // exception.
    EXPECT_TRUE(shownByTheDialog([] {
                    ShowException(new Yarvelle::wxYInvalidOperationException("engine refused"));
                }).Contains("engine refused"));
}

TEST(ErrorReportTest, AnInstalledPresenterTakesTheDialogsPlace)
{
    {
        apptest::PresenterRecorder presenter;
        ShowErrorText("first");
        ShowException(new Yarvelle::wxYException("second"));
        EXPECT_EQ(presenter.shown, (std::vector<wxString>{"first", "second"}));
    }
    // Removed again, the dialog is back.
    EXPECT_EQ(shownByTheDialog([] { ShowErrorText("third"); }), "third");
}

} // namespace

namespace {

TEST(ErrorReportTest, TheCommandGuardShowsEveryKindOfFailureAndGoesOn)
{
    // The binding exception is thrown as a pointer and the other two by value, so the guard has to
    // catch both forms.
    const struct {
        const char* kind;
        std::function<void()> action;
        const char* shown;
    } cases[] = {
        {"binding", [] { throw new Yarvelle::wxYInvalidOperationException("engine refused"); }, "engine refused"},
        {"database", [] { throw wxSQLite3Exception(1, "disk full"); }, "disk full"},
        {"standard", [] { throw std::runtime_error("out of range"); }, "out of range"},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so the size of 1 counts this failure alone.
        apptest::PresenterRecorder presenter;
        EXPECT_FALSE(RunShowingFailures(c.action)) << c.kind;
        ASSERT_EQ(presenter.shown.size(), 1u) << c.kind;
        EXPECT_TRUE(presenter.shown[0].Contains(c.shown)) << c.kind << ": " << presenter.shown[0];
    }
    apptest::PresenterRecorder presenter;
    EXPECT_TRUE(RunShowingFailures([] {}));
    EXPECT_TRUE(presenter.shown.empty());
}

} // namespace
