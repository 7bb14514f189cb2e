// The main window: start-up, the engine it drives, its commands and enrolment.
#include "app/AddToWatchListForm.h"
#include "app/SubjectInfo.h"
#include "app/VigiluxApp.h"
#include "app/WatchListDatabase.h"
#include "database_fixture.h"
#include "form_fixture.h"
#include "gui/test_cameras.h"
#include "gui/wxYParameters.h"
#include "images/formats/png/YPng.h"
#include "support/object_parameters.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <thread>

namespace {

using namespace apptest;
using Yarvelle::DeviceManager::wxCamera;

// The message boxes' dialog, answered and its text noted.
guitest::ExpectDialog<wxMessageDialog> messageBox(int answer, wxString* text = nullptr)
{
    // The returned object is kept and run later, inside wxTEST_DIALOG, so the string behind `text`
    // must live until that macro has finished. The pointer and the answer are copied into the
    // lambda; a null `text` only means that the message is not noted.
    return guitest::ExpectDialog<wxMessageDialog>([answer, text](wxMessageDialog* dialog) {
        if (text) *text = dialog->GetMessage();
        return answer;
    });
}

// T appears in no argument, so each caller has to name it, as in parameter<YDouble>(...). The
// value starts zeroed: if the read fails, the test is marked as failed with the parameter's number
// and the caller goes on with zero.
template <class T> T parameter(HYObject object, YUInt32 number)
{
    T value{};
    EXPECT_EQ(YObjectGetParameterW(object, ytest::parameterId(number), &value), 0) << number;
    return value;
}

// Drives the window as a user and the engine would: commands and button clicks from one side,
// delivered subject events from the other. The helpers build on one another: enrol needs a
// selected subject with a template, which finishedSubject leaves behind, and databaseIds then
// shows what was kept.
class VigiluxFormTest : public FormTest {
protected:
    // A camera of the suite's module, chosen from the window's own collection.
    wxCamera* camera(const std::wstring& id) { return guitest::testCamera(id); }

    // Starts the engine with the camera as "Choose device" would after the dialog.
    void start(wxCamera* chosen)
    {
        // The stop comes first, so a test may call this whether or not the engine is running.
        form->StopSurveillance();
        form->ChooseDevice(chosen);
    }

    // A stills folder of `count` small pictures: the stills camera plays them at 25 a
    // second, then ends its stream.
    std::string stills(const std::string& name, int count)
    {
        const std::string folder = guitest::stillsFolder(name);
        for (int index = 0; index < count; ++index) {
            const ytest::Image still = ytest::makeImage(ypfRgb, 8, 6);
            // Three digits keep the names in playing order under a plain text sort: 25 pictures
            // become still000.png to still024.png. More than 1000 pictures would break that.
            const std::wstring file = wxString::Format("%s/still%03d.png", folder, index).ToStdWstring();
            EXPECT_EQ(YPngSaveImageToFileW(still.get(), 1, file.c_str()), 0);
        }
        return folder;
    }

    // Enrols the only subject through the add button with the text typed into the dialog;
    // `during` runs while the dialog is open.
    void enrol(const wxString& typed, const std::function<void()>& during = {})
    {
        // The lambda refers to `typed` and `during` by reference. That holds because the dialog is
        // opened and answered by the click at the end of this same call.
        auto answer = guitest::ExpectDialog<AddToWatchListForm>([&](AddToWatchListForm* dialog) {
            // This runs before the text is typed and OK is pressed, so whatever it does to the
            // tree has happened by the time the enrolment is carried out.
            if (during) during();
            auto* text = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("text"));
            // A fatal ASSERT cannot be used here, since it returns without a value and this lambda
            // must return an int. The check therefore only records the failure, and the next line
            // guards the pointer.
            EXPECT_NE(text, nullptr);
            if (text) text->SetValue(typed);
            guitest::click(guitest::findButton(dialog, "OK"));
            return static_cast<int>(wxID_OK);
        });
        wxTEST_DIALOG(guitest::click(form->GetAddButton()), answer);
    }

    // A finished subject with a template, selected.
    void finishedSubject(int track)
    {
        // One track goes through its whole life: it appears, is tracked with a picture, then
        // disappears with a template. The template comes only with the last event.
        deliver(form, SubjectAppearedId, trackRecord(track, 1));
        auto tracked = trackRecord(track, 2);
        tracked->FrameImageCopy.reset(frameImage(8));
        deliver(form, SubjectTrackedId, tracked);
        auto gone = trackRecord(track, 3);
        gone->BestMatchLines = {"No maches found"};
        gone->SubjectTemplate.reset(subjectTemplate());
        deliver(form, SubjectDisappearedId, gone);
        // The newest subject stands first under the root, so child 0 is the one just delivered.
        form->GetTree()->SelectItem(childAt(form->GetTree(), form->GetTree()->GetRootItem(), 0));
        // A fatal check in a helper leaves only the helper; the calling test would still go on.
        ASSERT_TRUE(form->GetAddButton()->IsEnabled());
    }

    std::vector<wxString> databaseIds()
    {
        // The mutex is held over both the count and the reads, so they describe the same list. The
        // ids are returned by value and can be compared after the lock is gone.
        WatchListDatabase* database = form->GetDatabase();
        wxMutexLocker lock(database->GetMutex());
        std::vector<wxString> ids;
        for (size_t index = 0; index < database->GetRecordCount(); ++index) ids.push_back(database->GetRecord(index).SubjectId);
        return ids;
    }
};

TEST_F(VigiluxFormTest, CancellingTheDeviceDialogOpensAnEmptyStoppedWindowThatSavesThirteenKeys)
{
    // The recorder must exist before the form is made, or errors shown during start-up would go
    // unrecorded.
    PresenterRecorder errors;
    std::vector<wxString> rows;
    wxString title;
    makeForm([&](DeviceForm* dialog) {
        title = dialog->GetTitle();
        auto* list = dynamic_cast<wxListCtrl*>(dialog->FindWindow("listCtrl"));
        // If the list control is not found, the loop does not run and the row count below fails,
        // instead of a null pointer being followed.
        for (long row = 0; list && row < list->GetItemCount(); ++row) rows.push_back(list->GetItemText(row));
        return static_cast<int>(wxID_CANCEL);
    });
    EXPECT_EQ(title, "Choose Device");
    EXPECT_EQ(rows.size(), guitest::testCameraIds().size()) << "the dialog lists the modules' cameras";
    EXPECT_TRUE(errors.shown.empty());
    EXPECT_FALSE(running());
    EXPECT_EQ(form->GetCurrentCamera(), nullptr);
    EXPECT_EQ(form->GetTitle(), VigiluxForm::Title + " - Stopped");
    EXPECT_EQ(form->GetTree()->GetChildrenCount(form->GetTree()->GetRootItem()), 0u);
    EXPECT_FALSE(form->GetAddButton()->IsEnabled());
    EXPECT_EQ(form->GetSize(), wxSize(1040, 633));

    form->Close(true);
    form = nullptr; // the close destroys it
    // wxWidgets deletes a closed top-level window only when it collects pending objects at idle
    // time. This pass makes the form go away for real before the configuration is deleted and the
    // file is read.
    wxTheApp->ProcessIdle();
    DeleteConfig();
    const std::string saved = readFile(folder_.path() / "Yarvelle" / "Vigilux" / "VigiluxWX.cfg");
    // Keys are counted by their equals signs, so a value that itself held one would upset the
    // count. The whole file is printed on failure.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '='), 13) << saved;
    EXPECT_NE(saved.find("MiscMaxTreeNodeCount=10"), std::string::npos) << saved;
}

TEST_F(VigiluxFormTest, StoredSubjectsEnterTheEnginesWatchListBeforeACameraIsChosen)
{
    {
        // The inner scope closes this database before the form is made, so the subjects can reach
        // the engine only by way of the file.
        WatchListDatabase database("Vigilux.db");
        for (const char* id : {"ann", "ben", "cy"}) {
            WatchListRecord record = recordOf(id, "template bytes of " + std::string(id));
            ASSERT_TRUE(database.Add(record, nullptr));
        }
    }
    makeForm();
    EXPECT_EQ(watchListIds(), (std::vector<wxString>{"ann", "ben", "cy"}));
}

TEST_F(VigiluxFormTest, EveryStartRunsTheEngineWithTheSettingsValues)
{
    makeForm();
    // These are changed after the window was made, so they can reach the engine and the camera
    // only if the start itself applies them.
    AppSettings::MaxThreadCount = 6;
    AppSettings::MiscFlipImage = true;
    start(camera(L"numbered#1"));
    EXPECT_TRUE(running());
    // The title follows the engine through an event, so it may lag behind running() and has to be
    // waited for.
    EXPECT_TRUE(waitFor([&] { return form->GetTitle() == VigiluxForm::Title + " - Running"; }));
    // The engine's own defaults differ (52 and 1): the values of the file reach it.
    EXPECT_EQ(parameter<YDouble>(engine(), YSURV_PARAMETER_FACE_CONFIDENCE_THRESHOLD), 51.0);
    EXPECT_EQ(parameter<YInt32>(engine(), YSURV_PARAMETER_MAX_RECORDS_PER_TEMPLATE), 5);
    EXPECT_EQ(parameter<YInt32>(engine(), YSURV_PARAMETER_MAX_THREAD_COUNT), 6);
    // Mirroring is a parameter of the camera, not of the engine, so it is read from the camera's
    // handle. Any non-zero value counts as true.
    EXPECT_NE(parameter<YBool>(camera(L"numbered#1")->GetHandle(), CAMERA_PARAMETER_MIRROR_HORIZONTAL), Y_FALSE);
    form->StopSurveillance();
}

TEST_F(VigiluxFormTest, ACameraThatFailsToStartAtStartUpIsShownAndTheWindowOpensStopped)
{
    PresenterRecorder errors;
    // This has to be set before makeForm, because the engine is started while the window is being
    // made.
    AppSettings::DetectionMinIod = 5; // below what the engine takes
    makeForm([](DeviceForm* dialog) {
        dialog->Show();
        guitest::click(guitest::findButton(dialog, "OK"));
        // The code left by the dialog's own OK handling is passed on, not a fixed wxID_OK, so the
        // test depends on the button really working.
        return dialog->GetReturnCode();
    });
    EXPECT_EQ(errors.shown.size(), 1u);
    // The choice outlives the failed start: the camera stays current although the engine does not
    // run.
    EXPECT_NE(form->GetCurrentCamera(), nullptr);
    EXPECT_FALSE(running());
    EXPECT_EQ(form->GetTitle(), VigiluxForm::Title + " - Stopped");
}

TEST_F(VigiluxFormTest, SettingsTheEngineRefusesAreReportedAndLeaveTheEngineStopped)
{
    makeForm();
    start(camera(L"numbered#1"));
    ASSERT_TRUE(running());

    // Cancel restarts the engine with the same camera.
    wxTEST_DIALOG(command(VigiluxForm::SettingsId),
                  guitest::ExpectDialog<SettingsForm>([](SettingsForm*) { return static_cast<int>(wxID_CANCEL); }));
    EXPECT_TRUE(running());

    wxString message;
    // The dialogs are expected in this order: first the settings form, whose OK brings in the bad
    // value, then the message box from the refused restart. If either did not appear,
    // wxTEST_DIALOG would report it.
    wxTEST_DIALOG(command(VigiluxForm::SettingsId), guitest::ExpectDialog<SettingsForm>([](SettingsForm*) {
                      AppSettings::DetectionMaxIod = 20000; // past what the engine takes
                      return static_cast<int>(wxID_OK);
                  }),
                  messageBox(wxID_OK, &message));
    EXPECT_EQ(message, "Changing of surveillance settings failed. Check the values carefully.\n");
    // There is no return to the earlier, working settings: the engine that ran before the command
    // is now stopped.
    EXPECT_FALSE(running());
    EXPECT_EQ(form->GetTitle(), VigiluxForm::Title + " - Stopped");
}

// The start at start-up happens before the window hears of the engine's changes; the end
// of the stream is the only change it hears of.
TEST_F(VigiluxFormTest, TheTitleFollowsTheEngineFromAStartAtStartUpToTheEndOfTheStream)
{
    Yarvelle::DeviceManager::wxCameraMan::Initialize();
    ++formsMade_;
    wxCamera* stillsCamera = camera(L"picture#stills");
    // The parameter is given a folder, not a single file. It is set before the form exists because
    // the stream starts during makeForm; 25 pictures at 25 a second last about one second.
    Yarvelle::wxYParameters::SetString(stillsCamera, CAMERA_PARAMETER_VIDEO_FILE_NAME, wxString(stills("end", 25)));
    makeForm([](DeviceForm* dialog) {
        dialog->Show();
        guitest::click(guitest::findButton(dialog, "OK"));
        return dialog->GetReturnCode();
    });
    // The test picks no row in the dialog, so this makes sure that OK took the camera prepared
    // above. The checks that follow wait for its stream to end.
    ASSERT_EQ(form->GetCurrentCamera(), stillsCamera);
    EXPECT_EQ(form->GetTitle(), VigiluxForm::Title + " - Running");
    // The engine stops first and the title changes later, when the window handles the event, so
    // the two are waited for one after the other.
    EXPECT_TRUE(waitFor([&] { return !running(); }));
    EXPECT_TRUE(waitFor([&] { return form->GetTitle() == VigiluxForm::Title + " - Stopped"; }));
}

TEST_F(VigiluxFormTest, AtMostOneFrameWaitsWhileTheWindowIsBusy)
{
    makeForm();
    int framesHandled = 0;
    struct FrameCounter : wxEventFilter {
        int* count;
        explicit FrameCounter(int* c) : count(c) {}
        int FilterEvent(wxEvent& event) override
        {
            if (event.GetEventType() == wxEVT_SURVEILLANCE_EVENT && event.GetId() == FrameCapturedId) ++*count;
            // Skipping lets the event go on to its normal handler, so counting does not change
            // what the window does with the frame.
            return Event_Skip;
        }
    } counter(&framesHandled);
    // wxWidgets keeps only a pointer to the filter, so it must be removed before `counter` goes
    // out of scope. Only non-fatal checks stand in between, as a fatal one would return with the
    // filter still registered.
    wxEvtHandler::AddFilter(&counter);

    wxCamera* stillsCamera = camera(L"picture#stills");
    // 150 pictures at 25 a second last six seconds, longer than the five-second sleep, so the
    // stream has not ended when the pending flag is checked.
    Yarvelle::wxYParameters::SetString(stillsCamera, CAMERA_PARAMETER_VIDEO_FILE_NAME, wxString(stills("busy", 150)));
    start(stillsCamera);
    std::this_thread::sleep_for(std::chrono::seconds(5)); // the window is busy: nothing of it runs
    EXPECT_TRUE(form->IsFramePending());
    // The engine is stopped before events run again; otherwise new frames could arrive while the
    // waiting one is handled and raise the count above one.
    form->StopSurveillance();
    guitest::letEventsRun();
    wxEvtHandler::RemoveFilter(&counter);
    EXPECT_EQ(framesHandled, 1) << "about 125 frames came; one waited";
    EXPECT_FALSE(form->IsFramePending());
}

TEST_F(VigiluxFormTest, EnrolmentKeepsLeadingBlanksAndRefusesABlankId)
{
    makeForm();
    finishedSubject(1);
    wxString message;
    auto blank = guitest::ExpectDialog<AddToWatchListForm>([](AddToWatchListForm* dialog) {
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow("text"))->SetValue(" \t ");
        guitest::click(guitest::findButton(dialog, "OK"));
        return static_cast<int>(wxID_OK);
    });
    wxTEST_DIALOG(guitest::click(form->GetAddButton()), blank, messageBox(wxID_OK, &message));
    EXPECT_EQ(message, "Template was not added to the watch list. Specify non-empty subject id.");
    EXPECT_TRUE(databaseIds().empty());
    EXPECT_TRUE(watchListIds().empty());

    // The refused attempt left the subject selected, so the same one can be enrolled now. Only
    // trailing blanks are cut: "  alice  " becomes "  alice" in the database, the engine and the
    // tree label.
    enrol("  alice  ");
    EXPECT_EQ(databaseIds(), std::vector<wxString>{"  alice"});
    EXPECT_EQ(watchListIds(), std::vector<wxString>{"  alice"});
    wxTreeCtrl* tree = form->GetTree();
    EXPECT_EQ(tree->GetItemText(childAt(tree, tree->GetRootItem(), 0)), "Subject 0 (  alice)");
}

TEST_F(VigiluxFormTest, ASubjectTrimmedWhileTheDialogIsOpenIsStillEnrolled)
{
    makeForm();
    AppSettings::MiscMaxTreeNodeCount = 2;
    finishedSubject(1);
    // With a limit of two, tracks 1, 2 and 3 become Subjects 0, 1 and 2, and the third arrival
    // pushes out Subject 0, the very one being enrolled. The enrolment must therefore not depend
    // on its tree node still being there after the dialog closes.
    enrol("bob", [&] {
        deliver(form, SubjectAppearedId, trackRecord(2, 1));
        deliver(form, SubjectAppearedId, trackRecord(3, 1));
    });
    EXPECT_EQ(childTexts(form->GetTree(), form->GetTree()->GetRootItem()),
              (std::vector<wxString>{"Subject 2", "Subject 1"}));
    EXPECT_EQ(databaseIds(), std::vector<wxString>{"bob"});
    EXPECT_EQ(watchListIds(), std::vector<wxString>{"bob"});
}

TEST_F(VigiluxFormTest, ClearingTheWatchListAsksFirst)
{
    makeForm();
    finishedSubject(1);
    enrol("carol");
    wxTEST_DIALOG(command(VigiluxForm::ClearWatchListId), messageBox(wxID_NO));
    EXPECT_EQ(databaseIds(), std::vector<wxString>{"carol"});
    EXPECT_EQ(watchListIds(), std::vector<wxString>{"carol"});

    wxTEST_DIALOG(command(VigiluxForm::ClearWatchListId), messageBox(wxID_YES));
    EXPECT_TRUE(databaseIds().empty());
    EXPECT_TRUE(watchListIds().empty());
    // Passing false counts only direct children of the root, so nodes below the subject do not
    // matter.
    EXPECT_EQ(form->GetTree()->GetChildrenCount(form->GetTree()->GetRootItem(), false), 1u) << "the tree stays";
}

TEST_F(VigiluxFormTest, ACommandsFailureIsShownAndTheProgramGoesOn)
{
    makeForm();
    start(camera(L"numbered#1"));
    PresenterRecorder errors;
    // The running engine is not touched by this change; the value matters at the next start, which
    // cancelling the dialog brings about.
    AppSettings::DetectionMinIod = 5;
    wxTEST_DIALOG(command(VigiluxForm::ChooseDeviceId), guitest::ExpectDialog<DeviceForm>([](DeviceForm*) {
                      return static_cast<int>(wxID_CANCEL);
                  }));
    EXPECT_EQ(errors.shown.size(), 1u) << "the restart with the previous camera failed";
    EXPECT_FALSE(running());
    EXPECT_EQ(form->GetTitle(), VigiluxForm::Title + " - Stopped");
}

// A frame event has no track: the track handler's getter fails on the engine's thread.
TEST_F(VigiluxFormTest, AnEngineThreadHandlerThatFailsPostsNothingAndLogsOneLine)
{
    makeForm();
    // The handler is added beside those the form has already registered, with the form as its
    // parameter. It expects a track, so each frame event makes it fail.
    GetSurveillance()->AddEventHandler(ysekFrameCaptured, VigiluxForm::SubjectAppearedCallback, form);
    testing::internal::CaptureStderr();
    start(camera(L"numbered#1"));
    const bool framesArrived = waitFor([&] { return !form->GetFrameTimes().empty(); });
    // Stopping before the capture is read keeps later engine output out of it. Letting events run
    // then gives any wrongly posted event the chance to add a node, which makes the empty tree
    // below a real check.
    form->StopSurveillance();
    guitest::letEventsRun();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(framesArrived);
    EXPECT_EQ(form->GetTree()->GetChildrenCount(form->GetTree()->GetRootItem()), 0u);
    EXPECT_NE(logged.find("VigiluxWX: SubjectAppearedCallback dropped an engine event: Event does not contain such field"),
              std::string::npos)
        << logged;
}

TEST_F(VigiluxFormTest, StartUpShowsTheWindowAsTheTopWindow)
{
    // The application object is shared with the other tests, so its top window is remembered here
    // and put back at the end.
    wxWindow* previousTop = wxTheApp->GetTopWindow();
    wxTEST_DIALOG(form = StartApplication(), guitest::ExpectDialog<DeviceForm>(cancelDevice));
    ASSERT_NE(form, nullptr);
    ++formsMade_;
    EXPECT_EQ(wxTheApp->GetTopWindow(), form);
    EXPECT_TRUE(form->IsShown());
    wxTheApp->SetTopWindow(previousTop);
    // StartApplication made an engine of its own, which replaced the fixture's.
    EXPECT_NE(GetSurveillance(), nullptr);
}

} // namespace
