// Runs the whole program on the scripted stills camera over stills of one fetched face
// and saves pictures of it for review (scripts/screenshots.sh):
//   device-dialog.png    the device dialog at start-up, the stills camera chosen
//   add-dialog.png       the add-to-watch-list dialog of the tracked subject, "alice" typed
//   main-window.png      after a restart on the same stills: the face with its rectangle
//                        and the label "alice", the frame rate, the subject tree
//   settings-dialog.png  the settings dialog
//   watch-list.png       the watch-list browser showing "alice"
// A modal-dialog hook takes each dialog's picture from a timer and answers it; a timer
// steps the main window through the run. Pictures come from the X server (ImageMagick's
// import), cropped to the window.
//
//   vigilux_screenshots <output folder>
#include "app/AddToWatchListForm.h"
#include "app/AppSettings.h"
#include "app/DeviceForm.h"
#include "app/SurveillanceView.h"
#include "app/SettingsForm.h"
#include "app/VigiluxApp.h"
#include "app/VigiluxForm.h"
#include "app/WatchListForm.h"
#include "app/program_folder.h"
#include "core/YCore.h"
#include "devices/Camera.h"
#include "gui/wxCameraMan.h"
#include "gui/wxYParameters.h"
#include "support/face_media.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using Yarvelle::DeviceManager::wxCamera;
using Yarvelle::DeviceManager::wxCameraMan;

namespace {

const std::wstring StillsCameraId = L"picture#stills";
constexpr int StillCount = 200; // eight seconds at 25 frames a second

fs::path outputFolder;
fs::path stillsFolder;
bool failed = false;
int openDialogs = 0;
std::set<std::string> pictures; // the names saved so far

void fail(const std::string& why)
{
    std::cerr << "vigilux_screenshots: " << why << '\n';
    failed = true;
}

// The window as the X server shows it, cropped from the whole screen.
void takePicture(wxWindow* window, const std::string& name)
{
    window->Refresh();
    window->Update();
    const wxRect r = window->GetScreenRect();
    const fs::path file = outputFolder / name;
    const std::string command = "import -silent -window root -crop " + std::to_string(r.width) + "x" +
                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                " +repage '" + file.string() + "'";
    if (std::system(command.c_str()) != 0 || !fs::exists(file)) fail("no picture " + name);
    else pictures.insert(name);
    std::cout << "saved " << file.string() << std::endl;
}

wxCamera* stillsCamera()
{
    wxCameraMan::CameraCollection* cameras = wxCameraMan::GetCameras();
    for (YInt32 i = 0; cameras && i < cameras->GetCount(); ++i)
        if (cameras->Get(i)->GetId() == wxString(StillsCameraId)) return cameras->Get(i);
    return nullptr;
}

// Calls action once, after delayMs, from the event loop running then (a dialog's too).
void later(int delayMs, std::function<void()> action)
{
    auto* timer = new wxTimer;
    timer->Bind(wxEVT_TIMER, [timer, action = std::move(action)](wxTimerEvent&) {
        action();
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->StartOnce(delayMs);
}

void clickButton(wxWindow* parent, int id)
{
    wxWindow* button = parent->FindWindow(id);
    if (!button) return fail("no button");
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Pictures each dialog once it has painted, then answers it as a user would.
class DialogStepper : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        ++openDialogs;
        if (auto* devices = dynamic_cast<DeviceForm*>(dialog)) {
            wxCamera* camera = stillsCamera();
            if (!camera) fail("no stills camera");
            else Yarvelle::wxYParameters::SetString(camera, CAMERA_PARAMETER_VIDEO_FILE_NAME, wxString(stillsFolder.string()));
            later(800, [devices] {
                takePicture(devices, "device-dialog.png");
                clickButton(devices, wxID_OK);
            });
        } else if (auto* add = dynamic_cast<AddToWatchListForm*>(dialog)) {
            later(800, [add] {
                if (auto* text = dynamic_cast<wxTextCtrl*>(add->FindWindow(1000))) text->SetValue("alice");
                else fail("no subject id field");
                takePicture(add, "add-dialog.png");
                clickButton(add, wxID_OK);
            });
        } else if (auto* settings = dynamic_cast<SettingsForm*>(dialog)) {
            later(800, [settings] {
                takePicture(settings, "settings-dialog.png");
                settings->EndModal(wxID_CANCEL);
            });
        } else if (auto* watchList = dynamic_cast<WatchListForm*>(dialog)) {
            later(1000, [watchList] {
                takePicture(watchList, "watch-list.png");
                watchList->EndModal(wxID_CANCEL);
            });
        } else {
            // Any other dialog (a failure shown to the user) is a failed run.
            fail(("unexpected dialog: " + dialog->GetTitle()).utf8_string());
            later(800, [dialog] {
                takePicture(dialog, "unexpected-dialog.png");
                dialog->EndModal(wxID_CANCEL);
            });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { --openDialogs; }
};

// The first subject node of the tree and whether any of its lines holds text.
wxTreeItemId firstSubject(wxTreeCtrl* tree)
{
    wxTreeItemIdValue cookie;
    return tree->GetFirstChild(tree->GetRootItem(), cookie);
}

bool treeHolds(wxTreeCtrl* tree, const wxTreeItemId& node, const wxString& text)
{
    if (node != tree->GetRootItem() && tree->GetItemText(node).Contains(text)) return true;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(node, cookie); child.IsOk(); child = tree->GetNextChild(node, cookie))
        if (treeHolds(tree, child, text)) return true;
    return false;
}

// Steps the main window through the run, polling its state.
class RunStepper {
public:
    explicit RunStepper(VigiluxForm* form) : form_(form), started_(std::chrono::steady_clock::now())
    {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
        timer_.Start(100);
    }

private:
    enum class Phase { waitForTemplate, identify, waitForBestMatch, showLabel, waitForLabel, settings, watchList, done };

    void Step()
    {
        // A dialog's own loop runs this timer too: the next step waits until it is gone.
        if (busy_ || openDialogs > 0) return;
        if (std::chrono::steady_clock::now() - started_ > std::chrono::minutes(10)) {
            fail("the run took too long");
            return finish();
        }
        busy_ = true;
        if (phase_ != lastPhase_) std::cout << "step " << static_cast<int>(phase_) << std::endl;
        lastPhase_ = phase_;
        switch (phase_) {
        case Phase::waitForTemplate: {
            // The subject has disappeared with a template once selecting it enables "add".
            const wxTreeItemId subject = firstSubject(form_->GetTree());
            if (subject.IsOk()) {
                form_->GetTree()->SelectItem(subject);
                if (form_->GetAddButton()->IsEnabled()) {
                    phase_ = Phase::identify;
                    clickButton(form_, VigiluxForm::AddButtonId);
                }
            }
            break;
        }
        case Phase::identify:
            // The same stills again: the face is identified as alice, and once it leaves
            // the tree shows its best match.
            form_->StopSurveillance();
            form_->ChooseDevice(stillsCamera());
            phase_ = Phase::waitForBestMatch;
            break;
        case Phase::waitForBestMatch:
            if (treeHolds(form_->GetTree(), form_->GetTree()->GetRootItem(), " alice")) phase_ = Phase::showLabel;
            else if (stopped()) phase_ = Phase::identify; // the stills ended before a match: again
            break;
        case Phase::showLabel:
            // Once more, for a picture with the label under the face beside that tree.
            form_->StopSurveillance();
            form_->ChooseDevice(stillsCamera());
            phase_ = Phase::waitForLabel;
            break;
        case Phase::waitForLabel: {
            wxTreeCtrl* tree = form_->GetTree();
            const std::optional<OverlayDrawList> drawn = form_->GetLiveView()->BuildDrawList();
            if (drawn && !drawn->labels.empty() && !drawn->rectangles.empty()) {
                tree->ExpandAll();
                takePicture(form_, "main-window.png");
                phase_ = Phase::settings;
                form_->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, VigiluxForm::SettingsId));
            } else if (stopped()) {
                phase_ = Phase::showLabel;
            }
            break;
        }
        case Phase::settings:
            if (pictures.count("settings-dialog.png")) {
                phase_ = Phase::watchList;
                form_->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, VigiluxForm::WatchListId));
            }
            break;
        case Phase::watchList:
            if (pictures.count("watch-list.png")) {
                phase_ = Phase::done;
                finish();
            }
            break;
        case Phase::done:
            break;
        }
        busy_ = false;
    }

    // The stills have ended (the title follows the engine).
    bool stopped() const { return form_->GetTitle().EndsWith(" - Stopped"); }

    void finish()
    {
        timer_.Stop();
        form_->Close(true);
        wxTheApp->CallAfter([] { wxTheApp->ExitMainLoop(); });
        // The pictures are saved: a program that does not end soon is reported, not waited for.
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::seconds(60));
            std::cerr << "vigilux_screenshots: the program did not end within 60 s of closing its window\n";
            std::_Exit(failed ? 1 : 3);
        }).detach();
    }

    VigiluxForm* form_;
    wxTimer timer_;
    Phase phase_ = Phase::waitForTemplate;
    Phase lastPhase_ = Phase::done;
    bool busy_ = false;
    std::chrono::steady_clock::time_point started_;
};

class ScreenshotApp : public wxApp {
public:
    bool OnInit() override
    {
        std::setlocale(LC_NUMERIC, "C");
        YCoreStartup();
        hook_.Register();
        // Faces and labels stay on screen longer than the default quarter second, so that
        // a slow (sanitized) build still shows both at one poll of the run.
        AppSettings::DisplayTime = 1000;
        VigiluxForm* form = StartApplication();
        if (!form) {
            fail("no main window");
            return false;
        }
        stepper_ = std::make_unique<RunStepper>(form);
        return true;
    }
    int OnExit() override
    {
        stepper_.reset();
        hook_.Unregister();
        YCoreShutdown();
        return wxApp::OnExit();
    }

private:
    DialogStepper hook_;
    std::unique_ptr<RunStepper> stepper_;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(ScreenshotApp);

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vigilux_screenshots <output folder>\n";
        return 2;
    }
    outputFolder = fs::absolute(argv[1]);
    try {
        fs::create_directories(outputFolder);
        const fs::path work = outputFolder / "run";
        fs::remove_all(work);
        // The program's data (configuration, watch list) in a folder of the run's own.
        fs::create_directories(work / "data");
        setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
        apprun::UseProgramFolder(work / "program", {VIGILUX_SCRIPTED_MODULE}, {StillsCameraId});
        stillsFolder = work / "stills";
        apprun::WriteFaceStills(stillsFolder, "matplotlib/grace_hopper.jpg", StillCount);
    } catch (const std::exception& error) {
        std::cerr << "vigilux_screenshots: " << error.what() << '\n';
        return 1;
    }
    const int code = wxEntry(argc, argv);
    return failed ? 1 : code;
}
