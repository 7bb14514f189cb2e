// The program's main window: the live view, the tree of tracked subjects, the watch-list
// database and the choice of camera. It starts and stops the program's engine, carries the
// engine's events from the engine's threads to itself (SurveillanceEvents.h) and runs the
// menu and button commands. It lives on the GUI thread.
#pragma once

#include "app/LiveViewQueues.h"
#include "app/SurveillanceEvents.h"

#include <wx/frame.h>
#include <wx/thread.h>
#include <wx/treebase.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class SubjectInfo;
class WatchListDatabase;
class wxButton;
class wxMenu;
class wxMenuBar;
class wxStaticText;
class wxStatusBar;
class wxTreeCtrl;

class SurveillanceView;
namespace Yarvelle::DeviceManager {
class wxCamera;
}
namespace Yarvelle::Surveillance {
class wxYSurveillance;
class wxYSurveillanceEventDetails;
}

class VigiluxForm : public wxFrame {
public:
    using Camera = Yarvelle::DeviceManager::wxCamera;
    using LiveView = SurveillanceView;

    enum CommandId {
        ChooseDeviceId = 1000,
        ExitId = 1001,
        SettingsId = 1002,
        WatchListId = 1003,
        ClearWatchListId = 1004,
        AboutId = 1005,
        AddButtonId = 1006,
        LegendId = 1007,
        TreeId = 12345,
    };

    // The main window's title; a state suffix follows while the window knows the engine's.
    static const wxString Title;

    // Builds the window over the program's engine (GetSurveillance), opens the watch-list
    // database and puts its templates into the engine's watch list, asks for a camera and
    // starts the engine with it, then hooks up the engine's events. A camera that fails to
    // start is shown to the user and the window opens with the engine stopped; other
    // failures (engine, database) leave as the binding's wxYException pointers.
    VigiluxForm(const wxString& title, const wxSize& size);
    ~VigiluxForm() override;

    // With a camera, makes it the current one; with null, asks for one in the device
    // dialog. Then, with a current camera, applies the settings and starts the engine.
    // Throws the engine's and the camera's failures.
    void ChooseDevice(Camera* camera);
    // Stops the engine and removes its source.
    void StopSurveillance();
    // Writes the engine values of AppSettings to the engine; throws on a refusal.
    void ApplySettings();

    virtual void OnChooseDevice(wxCommandEvent& event);
    virtual void OnExit(wxCommandEvent& event);
    virtual void OnSettings(wxCommandEvent& event);
    virtual void OnWatchList(wxCommandEvent& event);
    virtual void OnClearWatchList(wxCommandEvent& event);
    virtual void OnAbout(wxCommandEvent& event);
    virtual void OnClose(wxCloseEvent& event);
    virtual void OnAddToWatchList(wxCommandEvent& event);

    void OnFrameCaptured(wxThreadEvent& event);
    void OnFacesDetected(wxThreadEvent& event);
    void OnSubjectAppeared(wxThreadEvent& event);
    void OnSubjectTracked(wxThreadEvent& event);
    void OnSubjectDisappeared(wxThreadEvent& event);
    void OnIsRunningChanged(wxThreadEvent& event);
    void OnTreeSelectionChanged(wxTreeEvent& event);

    // The engine-thread handlers: each reads the event, builds its record and posts it to
    // the window (user data); nothing else of the window is touched. A failure is logged
    // and the event dropped.
    static void FrameCapturedCallback(Yarvelle::Surveillance::wxYSurveillance* sender, YInt32 kind,
                                      Yarvelle::Surveillance::wxYSurveillanceEventDetails* details, void* userData);
    static void FacesDetectedCallback(Yarvelle::Surveillance::wxYSurveillance* sender, YInt32 kind,
                                      Yarvelle::Surveillance::wxYSurveillanceEventDetails* details, void* userData);
    static void SubjectAppearedCallback(Yarvelle::Surveillance::wxYSurveillance* sender, YInt32 kind,
                                        Yarvelle::Surveillance::wxYSurveillanceEventDetails* details, void* userData);
    static void SubjectTrackedCallback(Yarvelle::Surveillance::wxYSurveillance* sender, YInt32 kind,
                                       Yarvelle::Surveillance::wxYSurveillanceEventDetails* details, void* userData);
    static void SubjectDisappearedCallback(Yarvelle::Surveillance::wxYSurveillance* sender, YInt32 kind,
                                           Yarvelle::Surveillance::wxYSurveillanceEventDetails* details,
                                           void* userData);
    static void IsRunningChangedCallback(Yarvelle::Surveillance::wxYSurveillance* sender, void* userData);

    // A captured frame for the live view, as the engine-thread handler delivers it: it
    // waits in the frame slot, and an event is posted only when none waits already.
    void DeliverFrame(FrameRecord frame);

    Camera* GetCurrentCamera() const { return currentCamera; }
    LiveView* GetLiveView() const { return view; }
    wxTreeCtrl* GetTree() const { return tree; }
    wxButton* GetAddButton() const { return addButton; }
    WatchListDatabase* GetDatabase() const { return database.get(); }
    bool IsFramePending() const { return frameSlot.HasFrame(); }
    // Copies, each taken under its lock.
    std::deque<wxDateTime> GetFrameTimes() { return overlay.FrameTimes(); }
    std::deque<FacesEventRecord> GetDetections() { return overlay.Detections(); }
    std::map<wxString, LabelEntry> GetLabels() { return overlay.Labels(); }

protected:
    // Guards the subjects and the tree.
    wxMutex subjectLock;
    // The frame times, detections and labels that the live view's overlay is drawn from,
    // each behind a lock of its own.
    LiveViewQueues overlay;
    // Indexed by subject number; null once the subject's node is gone (the tree owns them).
    std::vector<SubjectInfo*> subjects;
    std::map<int, wxTreeItemId> trackNodes;
    FrameSlot frameSlot;

    wxMenuBar* menuBar = nullptr;
    wxMenu* fileMenu = nullptr;
    wxMenu* toolsMenu = nullptr;
    wxMenu* helpMenu = nullptr;
    wxStatusBar* statusBar = nullptr;
    // The live view; made by CreateLiveView alone.
    LiveView* view = nullptr;
    wxButton* addButton = nullptr;
    wxTreeCtrl* tree = nullptr;
    wxStaticText* legend = nullptr;
    Camera* currentCamera = nullptr;
    std::unique_ptr<WatchListDatabase> database;

private:
    void CreateControls();
    LiveView* CreateLiveView(wxWindow* parent);
    void LoadWatchList();
    void RegisterEngineHandlers();
    // Runs a command; an exception it throws is shown to the user and the program goes on.
    // The title then shows the engine's state, which a failure may have changed.
    void RunCommand(const std::function<void()>& command);
    void ShowRunningState();
    void AddSubjectToWatchList(const wxTreeItemId& node);
    // The subject node of a track; an unset id when the track has none.
    wxTreeItemId NodeOfTrack(int trackIndex) const;
    void TrimSubjects();
    void ShowImage(const wxImage& image);
    // Enabled only on a subject node that has appeared, been tracked and disappeared, and
    // holds a template.
    void UpdateAddButton();

    wxImage shownImage_;

    wxDECLARE_EVENT_TABLE();
};
