// The program's application object: start-up builds the engine, the data directory with
// the configuration and the main window; exit shuts the core down and writes the
// configuration.
#pragma once

#include <wx/app.h>

class VigiluxForm;

class VigiluxApp : public wxApp {
public:
    // False only when no main window could be built (shown to the user): the program
    // then ends instead of running without a window.
    bool OnInit() override;
    int OnExit() override;
};

// The start-up that OnInit runs, after the core runtime has started: the engine wrapper,
// the data directory and configuration, then the main window, made the top window and
// shown. A failure is shown to the user; null when no main window exists.
VigiluxForm* StartApplication();
