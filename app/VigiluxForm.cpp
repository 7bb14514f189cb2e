// The main window's construction, its controls and its commands.
#include "app/VigiluxForm.h"

#include "app/AddToWatchListForm.h"
#include "app/AppSettings.h"
#include "app/ApplicationObjects.h"
#include "app/DeviceForm.h"
#include "app/ErrorReport.h"
#include "app/SettingsForm.h"
#include "app/SubjectInfo.h"
#include "app/SurveillanceView.h"
#include "app/WatchListDatabase.h"
#include "app/WatchListForm.h"
#include "devices/Camera.h"
#include "gui/wxAboutBox.h"
#include "gui/wxCameraMan.h"
#include "gui/wxYException.h"
#include "gui/wxYFaceView.h"
#include "gui/wxYLibraryInfo.h"
#include "gui/wxYParameters.h"
#include "gui/wxYSurveillance.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>

#include <exception>

#include "app/VigiluxIcon.xpm"

using Yarvelle::wxYException;
using Yarvelle::wxYParameters;
using Yarvelle::DeviceManager::wxCameraMan;
using Yarvelle::Surveillance::wxYSurveillance;

namespace {

// Tooltip of the "?" label. The event handlers give the nodes these looks: a node starts out
// regular, and OnSubjectDisappeared makes it bold when the event brought a template, or grey at
// normal weight when it did not.
const wxString legendText = "Regular font - active tracked face\nBold - subject has disappeared\nGray - subject "
                            "cannot be added to database";

// Gives the engine as a reference or raises the binding's exception, so callers need no null test.
// The destructor and engineRunning ask GetSurveillance directly instead, because they have to
// manage without an engine.
wxYSurveillance& engine()
{
    wxYSurveillance* surveillance = GetSurveillance();
    if (!surveillance) wxYException::RaiseInvalidOperation("The surveillance engine has not been created");
    return *surveillance;
}

// A missing engine and a failed query both count as not running. The result is for display, and
// ShowRunningState calls this outside RunShowingFailures, so a failure is folded into the answer
// instead of being raised.
bool engineRunning()
{
    const wxYSurveillance* surveillance = GetSurveillance();
    if (!surveillance) return false;
    YBool running = Y_FALSE;
    if (YSurveillanceIsRunning(surveillance->GetHandle(), &running) < 0) return false;
    return running != Y_FALSE;
}

// Runs the action; false when it threw, which is swallowed: the caller reports the
// failure in its own words.
template <class Action> bool succeeds(Action action)
{
    try {
        action();
        return true;
    } catch (wxYException* exception) {
        // The binding throws pointers, so whoever catches one owns it and must delete it. A
        // pointer does not match the std::exception handler, hence the two handlers.
        delete exception;
    } catch (const std::exception&) {
    }
    return false;
}

} // namespace

// ShowRunningState builds each caption from this constant and not from the current title, so " -
// Running" and " - Stopped" replace one another and do not pile up.
const wxString VigiluxForm::Title = "Miravue Surveillance 1.1 Technology Algorithm Demo";

// Menu, button and tree events start on the GUI thread. The surveillance events are posted by the
// engine-thread callbacks under these ids and dispatched here on the GUI thread, so their handlers
// may use the controls.
wxBEGIN_EVENT_TABLE(VigiluxForm, wxFrame)
    EVT_CLOSE(VigiluxForm::OnClose)
    EVT_MENU(ChooseDeviceId, VigiluxForm::OnChooseDevice)
    EVT_MENU(ExitId, VigiluxForm::OnExit)
    EVT_MENU(SettingsId, VigiluxForm::OnSettings)
    EVT_MENU(WatchListId, VigiluxForm::OnWatchList)
    EVT_MENU(ClearWatchListId, VigiluxForm::OnClearWatchList)
    EVT_MENU(AboutId, VigiluxForm::OnAbout)
    EVT_SURVEILLANCE(FrameCapturedId, VigiluxForm::OnFrameCaptured)
    EVT_SURVEILLANCE(FacesDetectedId, VigiluxForm::OnFacesDetected)
    EVT_SURVEILLANCE(SubjectAppearedId, VigiluxForm::OnSubjectAppeared)
    EVT_SURVEILLANCE(SubjectTrackedId, VigiluxForm::OnSubjectTracked)
    EVT_SURVEILLANCE(SubjectDisappearedId, VigiluxForm::OnSubjectDisappeared)
    EVT_BUTTON(AddButtonId, VigiluxForm::OnAddToWatchList)
    EVT_TREE_SEL_CHANGED(TreeId, VigiluxForm::OnTreeSelectionChanged)
    EVT_SURVEILLANCE(IsRunningChangedId, VigiluxForm::OnIsRunningChanged)
wxEND_EVENT_TABLE()

VigiluxForm::VigiluxForm(const wxString& title, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL, "frame")
{
    // The order matters. CreateControls also loads the settings, which ChooseDevice later writes
    // to the engine, and the watch list is read from the database and handed over before the
    // engine first starts.
    CreateControls();
    database = std::make_unique<WatchListDatabase>("Vigilux.db");
    database->Load();
    LoadWatchList();
    currentCamera = nullptr;
    // Comes before ChooseDevice, which asks wxCameraMan for the list of cameras.
    wxCameraMan::Initialize();
    // A camera that fails to start is no reason to go without a window: the user sees the
    // failure and chooses again.
    RunShowingFailures([&] { ChooseDevice(nullptr); });
    // The engine may already be running here, and its change to running may have passed before the
    // handler was hooked up. ShowRunningState therefore asks the engine for its state instead of
    // waiting for an event.
    RegisterEngineHandlers();
    ShowRunningState();
}

VigiluxForm::~VigiluxForm()
{
    // Stopping joins the engine's threads, so no handler posts to this window afterwards.
    if (wxYSurveillance* surveillance = GetSurveillance()) YSurveillanceStop(surveillance->GetHandle());
}

VigiluxForm::LiveView* VigiluxForm::CreateLiveView(wxWindow* parent)
{
    // The status text counts the loaded watch-list records; the database opens after the
    // controls are made.
    return new SurveillanceView(parent, overlay, [this] {
        // The view exists before the constructor makes the database, so a paint in between counts
        // zero records.
        if (!database) return 0;
        wxMutexLocker lock(database->GetMutex());
        return static_cast<int>(database->GetRecordCount());
    });
}

void VigiluxForm::CreateControls()
{
    // Loaded first so that AppSettings holds the file's values before anything reads them, such as
    // the engine parameters or the tree's node limit.
    SettingsForm::LoadSettings();

    fileMenu = new wxMenu;
    fileMenu->Append(ChooseDeviceId, "Choose device");
    fileMenu->Append(ExitId, "Exit\tAlt+x");
    toolsMenu = new wxMenu;
    toolsMenu->Append(SettingsId, "Settings");
    toolsMenu->AppendSeparator();
    toolsMenu->Append(WatchListId, "Watch list");
    toolsMenu->Append(ClearWatchListId, "Clear watch list");
    helpMenu = new wxMenu;
    helpMenu->Append(AboutId, "About");
    // The menu bar takes ownership of the menus and the frame that of the menu bar; the controls
    // below belong to their parent window. The member pointers only refer to them and must not be
    // deleted.
    menuBar = new wxMenuBar;
    menuBar->Append(fileMenu, "File");
    menuBar->Append(toolsMenu, "Tools");
    menuBar->Append(helpMenu, "Help");
    SetMenuBar(menuBar);

    statusBar = CreateStatusBar(2, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");

    auto* mainSizer = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    view = CreateLiveView(this);
    view->SetMinSize(wxSize(640, 480));
    left->Add(view, 1, wxEXPAND | wxALL, 5);
    mainSizer->Add(left, 3, wxEXPAND);

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    addButton = new wxButton(this, AddButtonId, "add template from selected node to watch list");
    // Nothing is selected yet. UpdateAddButton enables the button once a finished subject with a
    // template is selected.
    addButton->Disable();
    buttonRow->Add(addButton, 0, wxTOP | wxLEFT | wxRIGHT, 5);
    legend = new wxStaticText(this, LegendId, "?", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    legend->SetToolTip(legendText);
    // Right-aligned: a horizontal row aligns by the space before it.
    buttonRow->AddStretchSpacer();
    buttonRow->Add(legend, 0, wxALL, 5);
    right->Add(buttonRow, 0, wxEXPAND);
    tree = new wxTreeCtrl(this, TreeId, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT, wxDefaultValidator, "treeCtrl");
    // The root is hidden by the tree's style and only holds the subject nodes as its direct
    // children. UpdateAddButton relies on this to tell a subject node from the stages and lines
    // below it.
    tree->AddRoot("Subjects");
    right->Add(tree, 1, wxEXPAND | wxALL, 5);
    mainSizer->Add(right, 1, wxEXPAND);

    SetSizer(mainSizer);
    Layout();
    SetTitle(Title);
    SetIcon(wxIcon(vigilux_icon_xpm));
    SetSize(1040, 633);
    // Centring uses the current size, so it follows SetSize.
    Centre();
}

// Copies the database's records into the engine's watch list. The copying is done under the
// database lock and the engine is called after its release, so the lock is not held across engine
// calls.
void VigiluxForm::LoadWatchList()
{
    wxYSurveillance& surveillance = engine();
    std::vector<WatchListRecord> records;
    {
        wxMutexLocker lock(database->GetMutex());
        for (size_t index = 0; index < database->GetRecordCount(); ++index) records.push_back(database->GetRecord(index));
    }
    for (const WatchListRecord& record : records) {
        // A record without a template has nothing to match against; it stays in the database but
        // is not given to the engine.
        if (!record.Template) continue;
        // The last argument is the engine's tag for the template. It is the pointer from
        // KeepSubjectId and not the address of record.SubjectId, which goes away with the local
        // vector when this method returns.
        surveillance.AddTemplate(record.Template->data(), static_cast<YInt32>(record.Template->size()),
                                 const_cast<wxString*>(KeepSubjectId(record.SubjectId)));
    }
}

// Each handler gets this window as its user data, and the static callbacks cast it back. The
// window must therefore outlive the engine's last event, which the stop in the destructor sees to.
void VigiluxForm::RegisterEngineHandlers()
{
    wxYSurveillance& surveillance = engine();
    surveillance.AddEventHandler(ysekFrameCaptured, FrameCapturedCallback, this);
    surveillance.AddEventHandler(ysekFacesDetected, FacesDetectedCallback, this);
    surveillance.AddEventHandler(ysekSubjectTracked, SubjectTrackedCallback, this);
    surveillance.AddEventHandler(ysekSubjectDisappeared, SubjectDisappearedCallback, this);
    surveillance.AddEventHandler(ysekSubjectAppeared, SubjectAppearedCallback, this);
    surveillance.AddIsRunningHandler(IsRunningChangedCallback, this);
}

void VigiluxForm::RunCommand(const std::function<void()>& command)
{
    RunShowingFailures(command);
    ShowRunningState();
}

void VigiluxForm::ShowRunningState()
{
    SetTitle(Title + (engineRunning() ? " - Running" : " - Stopped"));
}

void VigiluxForm::ChooseDevice(Camera* camera)
{
    if (camera) {
        currentCamera = camera;
    } else {
        auto* dialog = new DeviceForm(this, wxCameraMan::GetCameras(), currentCamera, "Choose Device", wxSize(497, 314));
        // The camera is read before Destroy. On cancel currentCamera keeps its value, so a
        // cancelled choice goes on below with the camera used before.
        if (dialog->ShowModal() == wxID_OK) currentCamera = dialog->GetCamera();
        dialog->Destroy();
    }
    // Reached without a camera only when none was ever chosen; the engine then stays stopped and
    // this is not an error.
    if (!currentCamera) return;
    wxYSurveillance& surveillance = engine();
    // The file's values, not the engine's defaults: the engine runs with what the settings
    // dialog shows.
    ApplySettings();
    // Mirroring is a parameter of the camera and not of the engine, so it is set here for the
    // camera in use and not in ApplySettings.
    wxYParameters::SetBool(currentCamera, CAMERA_PARAMETER_MIRROR_HORIZONTAL, AppSettings::MiscFlipImage);
    // Adds to the engine's sources without removing earlier ones. Callers that change or restart a
    // camera run StopSurveillance first, which empties the list; otherwise the camera would join
    // those already there.
    surveillance.GetSources()->Add(currentCamera);
    wxYException::CheckResult(YSurveillanceStart(surveillance.GetHandle()));
}

void VigiluxForm::StopSurveillance()
{
    wxYSurveillance& surveillance = engine();
    // The engine is stopped before its sources are taken away. If stopping fails, CheckResult
    // throws and the sources stay in place.
    wxYException::CheckResult(YSurveillanceStop(surveillance.GetHandle()));
    surveillance.GetSources()->Clear();
}

void VigiluxForm::ApplySettings()
{
    wxYSurveillance* surveillance = &engine();
    // The values are written one after another, so a refusal part of the way leaves the earlier
    // ones set. ChooseDevice runs this before it starts the engine and OnSettings after it has
    // stopped it.
    wxYParameters::SetInt(surveillance, YSURV_PARAMETER_MIN_IOD, AppSettings::DetectionMinIod);
    wxYParameters::SetInt(surveillance, YSURV_PARAMETER_MAX_IOD, AppSettings::DetectionMaxIod);
    wxYParameters::SetDouble(surveillance, YSURV_PARAMETER_FACE_CONFIDENCE_THRESHOLD,
                             AppSettings::DetectionFaceConfidenceThreshold);
    // This parameter and the face quality threshold are narrower than the settings' values. The
    // casts do not check the range, so the settings must already fit YInt16 and YByte.
    wxYParameters::SetShort(surveillance, YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION,
                            static_cast<YInt16>(AppSettings::DetectionMaxRollAngleDeviation));
    wxYParameters::SetInt(surveillance, YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE, AppSettings::EnrollmentTemplateSize);
    wxYParameters::SetByte(surveillance, YSURV_PARAMETER_FACE_QUALITY_THRESHOLD,
                           static_cast<YByte>(AppSettings::ExtractionFaceQualityThreshold));
    wxYParameters::SetInt(surveillance, YSURV_PARAMETER_IDENTIFICATION_TEMPLATE_SIZE,
                          AppSettings::IdentificationTemplateSize);
    wxYParameters::SetInt(surveillance, YSURV_PARAMETER_MAX_RECORDS_PER_TEMPLATE,
                          AppSettings::ExtractionMaxRecordsPerTemplate);
    wxYParameters::SetInt(surveillance, YSURV_PARAMETER_MATCHING_THRESHOLD, AppSettings::IdentificationMatchingThreshold);
    wxYParameters::SetInt(surveillance, YSURV_PARAMETER_MAX_BEST_MATCH_COUNT,
                          AppSettings::IdentificationMaxBestMatchCount);
    wxYParameters::SetInt(surveillance, YSURV_PARAMETER_MAX_THREAD_COUNT, AppSettings::MaxThreadCount);
}

void VigiluxForm::OnChooseDevice(wxCommandEvent&)
{
    RunCommand([&] {
        // Stopping first clears the old source. If the dialog is then cancelled, ChooseDevice
        // starts the engine again with the previous camera.
        StopSurveillance();
        ChooseDevice(nullptr);
    });
}

void VigiluxForm::OnExit(wxCommandEvent&)
{
    // Sends the close event, so leaving by the menu also goes through OnClose and saves the
    // settings.
    Close(true);
}

void VigiluxForm::OnSettings(wxCommandEvent&)
{
    RunCommand([&] {
        // The engine is stopped while the dialog is open, and the restart at the end serves both
        // OK and Cancel.
        StopSurveillance();
        auto* dialog = new SettingsForm(this, "Settings", wxSize(606, 332));
        dialog->WriteControls();
        bool failed = false;
        // The failure is kept in a flag instead of leaving the lambda, so that the dialog is
        // destroyed first and the user gets a message that speaks of the settings.
        if (dialog->ShowModal() == wxID_OK) failed = !succeeds([&] { ApplySettings(); });
        dialog->Destroy();
        if (failed) {
            wxMessageBox("Changing of surveillance settings failed. Check the values carefully.\n", "Change Settings",
                         wxOK | wxCENTRE, this);
            // The engine stays stopped after refused values, and RunCommand then shows that in the
            // title.
            return;
        }
        // Passing the camera skips the device dialog. ChooseDevice applies the settings once more
        // and puts back the source that StopSurveillance removed.
        if (currentCamera) ChooseDevice(currentCamera);
    });
}

void VigiluxForm::OnWatchList(wxCommandEvent&)
{
    RunCommand([&] {
        auto* dialog = new WatchListForm(this, "Watch List", wxSize(650, 543));
        dialog->LoadRecords(database.get());
        dialog->ShowModal();
        dialog->Destroy();
    });
}

void VigiluxForm::OnClearWatchList(wxCommandEvent&)
{
    RunCommand([&] {
        const int answer = wxMessageBox("Are you sure you want to delete all subjects with saved names?",
                                        "Confirm clear", wxYES_NO, this);
        if (answer != wxYES) return;
        // Both copies of the list have to go: the database's records and the templates in the
        // engine, which would otherwise go on matching subjects that are no longer stored.
        database->Clear();
        wxYException::CheckResult(YSurveillanceRemoveAllTemplates(engine().GetHandle()));
    });
}

void VigiluxForm::OnAbout(wxCommandEvent&)
{
    RunCommand([&] {
        using namespace Yarvelle::Gui;
        auto* about = new wxAboutBox(this, "Miravue Surveillance Technology Algorithm Demo", "1.1.0.0",
                                     "Copyright (C) Yarvelle. All rights reserved.", "About");
        for (wxYInfoCallback callback : {wxYCoreGetInfo, wxYSurveillanceGetInfo, wxYDeviceManagerGetInfo,
                                         wxYTemplateExtractorsGetInfo, wxYTemplatesGetInfo, wxYImagesGetInfo})
            about->AddInfoCallback(callback);
        // Has its own guard inside the command's, so that a failed refresh is reported and the box
        // is still shown and destroyed.
        RunShowingFailures([&] { about->RefreshInfo(); });
        about->ShowModal();
        about->Destroy();
    });
}

void VigiluxForm::OnClose(wxCloseEvent&)
{
    // Destroy only schedules a frame for deletion, so the destructor, which stops the engine, runs
    // later. The settings are saved before that.
    SettingsForm::SaveSettings();
    Destroy();
}

void VigiluxForm::OnAddToWatchList(wxCommandEvent&)
{
    RunCommand([&] {
        // The selection is read on the click. An unset id means that nothing is selected, and the
        // command then does nothing.
        const wxTreeItemId selected = tree->GetSelection();
        if (selected.IsOk()) AddSubjectToWatchList(selected);
    });
}
