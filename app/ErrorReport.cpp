/*
 * Picks where an error is shown: an installed presenter first, then the exception dialog if the
 * program has windows, else the log. RunShowingFailures wraps an action and turns the exceptions
 * it knows into calls of the two show functions, which make that choice afresh at each call.
 */
#include "app/ErrorReport.h"

#include "gui/wxExceptionDlg.h"
#include "gui/wxYException.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/wxsqlite3.h>

#include <exception>

#include <memory>

namespace {

ErrorPresenter* installedPresenter = nullptr;

// The exception dialog needs the toolkit's windows; a program without them (a tool, a
// helper process) reports to the log.
bool windowsAvailable()
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app && app->IsGUI();
}

} // namespace

void SetErrorPresenter(ErrorPresenter* presenter)
{
    // Only the pointer is kept, so the presenter must stay alive until another one or null is
    // installed.
    installedPresenter = presenter;
}

void ShowErrorText(const wxString& text)
{
    if (installedPresenter)
        installedPresenter->ShowText(text);
    else if (windowsAvailable())
        Yarvelle::Gui::wxExceptionDlg::ShowText(text);
    else
        wxLogError("%s", text);
}

void ShowException(Yarvelle::wxYException* exception)
{
    // Ownership is taken first, so the exception is deleted on every path, even if showing it
    // throws.
    const std::unique_ptr<Yarvelle::wxYException> owned(exception);
    if (!owned) return;
    if (installedPresenter)
        installedPresenter->ShowException(*owned);
    else if (windowsAvailable())
        Yarvelle::Gui::wxExceptionDlg::ShowException(*owned);
    else
        wxLogError("%s", owned->GetMessage());
}

bool RunShowingFailures(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (Yarvelle::wxYException* exception) {
        ShowException(exception);
    } catch (const wxSQLite3Exception& exception) {
        ShowErrorText(exception.GetMessage());
    } catch (const std::exception& exception) {
        ShowErrorText(wxString::FromUTF8(exception.what()));
    }
    // Reached only after one of the handlers above; an exception of another type passes on to the
    // caller.
    return false;
}
