#include "app/ErrorReport.h"

#include "gui/wxYException.h"

#include <wx/log.h>

#include <memory>

namespace {

ErrorPresenter* installedPresenter = nullptr;

} // namespace

void SetErrorPresenter(ErrorPresenter* presenter)
{
    installedPresenter = presenter;
}

void ShowErrorText(const wxString& text)
{
    if (installedPresenter)
        installedPresenter->ShowText(text);
    else
        wxLogError("%s", text);
}

void ShowException(Yarvelle::wxYException* exception)
{
    const std::unique_ptr<Yarvelle::wxYException> owned(exception);
    if (!owned) return;
    if (installedPresenter)
        installedPresenter->ShowException(*owned);
    else
        wxLogError("%s", owned->GetMessage());
}
