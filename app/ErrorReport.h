// The one way the application's errors reach the user: the exception dialog in a program
// with windows, the toolkit's log otherwise, or a presenter installed in their place.
#pragma once

#include <wx/string.h>

#include <functional>

namespace Yarvelle {
class wxYException;
}

class ErrorPresenter {
public:
    virtual ~ErrorPresenter() = default;
    virtual void ShowText(const wxString& text) = 0;
    virtual void ShowException(const Yarvelle::wxYException& exception) = 0;
};

// Installs the presenter (not owned); null goes back to the dialog or the log.
void SetErrorPresenter(ErrorPresenter* presenter);

// Shows a plain error text.
void ShowErrorText(const wxString& text);

// Shows the exception and deletes it, as the handler that caught the pointer must.
void ShowException(Yarvelle::wxYException* exception);

// Runs the action; what it throws (a wxYException pointer, a wxSQLite3Exception or a
// standard exception) is shown, and false is returned. The one guard of the program's
// commands and start-up: a failure is seen and the program goes on.
bool RunShowingFailures(const std::function<void()>& action);
