#include "app/VigiluxApp.h"

#include "app/ApplicationObjects.h"
#include "app/DataDirectory.h"
#include "app/ErrorReport.h"
#include "app/VigiluxForm.h"
#include "core/YCore.h"
#include "gui/wxYSurveillance.h"

#include <clocale>

VigiluxForm* StartApplication()
{
    VigiluxForm* form = nullptr;
    RunShowingFailures([&] {
        SetSurveillance(new Yarvelle::Surveillance::wxYSurveillance());
        InitializeDataDirectory();
        form = new VigiluxForm(VigiluxForm::Title, wxSize(633, 306));
        if (wxTheApp) wxTheApp->SetTopWindow(form);
        form->Show(true);
    });
    return form;
}

bool VigiluxApp::OnInit()
{
    // The toolkit sets the locale from the environment; numbers in the configuration
    // file and in the libraries' texts keep the "C" form.
    std::setlocale(LC_NUMERIC, "C");
    YCoreStartup();
    return StartApplication() != nullptr;
}

int VigiluxApp::OnExit()
{
    YCoreShutdown();
    DeleteConfig();
    return wxApp::OnExit();
}
