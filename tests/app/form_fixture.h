// The main window over a fresh engine, in a data directory of the test's own, with the
// device dialog at start-up answered by the test; and records of the engine's events as
// the engine-thread handlers would post them.
#pragma once

#include "app/AppSettings.h"
#include "app/ApplicationObjects.h"
#include "app/DeviceForm.h"
#include "app/SettingsForm.h"
#include "app/SurveillanceEvents.h"
#include "app/VigiluxForm.h"
#include "app_fixture.h"
#include "biometrics/matchers/face_blocks.h"
#include "gui/wxCameraMan.h"
#include "gui/wxYSurveillance.h"
#include "images/images.h"
#include "support/gui_testing.h"

#include <wx/treectrl.h>

#include <functional>
#include <memory>
#include <vector>

namespace apptest {

using Yarvelle::Surveillance::wxYSurveillance;

inline int cancelDevice(DeviceForm*)
{
    return wxID_CANCEL;
}

class FormTest : public ::testing::Test {
protected:
    FormTest() : xdg_("XDG_DATA_HOME", folder_.path().string()), name_("VigiluxWX")
    {
        SettingsForm::ResetDefaults();
        InitializeDataDirectory();
        SetSurveillance(new wxYSurveillance());
    }
    ~FormTest() override
    {
        delete form;
        for (int reference = 0; reference < formsMade_; ++reference) Yarvelle::DeviceManager::wxCameraMan::Uninitialize();
        SetSurveillance(nullptr);
        DeleteConfig();
        SettingsForm::ResetDefaults();
    }

    // Builds the window; the device dialog of its start-up gets the answer.
    void makeForm(std::function<int(DeviceForm*)> answer = cancelDevice)
    {
        wxTEST_DIALOG(form = new VigiluxForm(VigiluxForm::Title, wxSize(633, 306)),
                      guitest::ExpectDialog<DeviceForm>(std::move(answer)));
        ++formsMade_;
    }

    HYSurveillance engine() const { return GetSurveillance()->GetHandle(); }
    bool running() const
    {
        YBool value = Y_FALSE;
        EXPECT_EQ(YSurveillanceIsRunning(engine(), &value), 0);
        return value != Y_FALSE;
    }
    // The subject ids of the engine's watch list, in the order they were added.
    std::vector<wxString> watchListIds() const
    {
        const YResult count = YSurveillanceGetTemplateIds(engine(), nullptr);
        EXPECT_GE(count, 0);
        std::vector<void*> ids(static_cast<size_t>(std::max(count, 0)));
        if (count > 0) {
            EXPECT_EQ(YSurveillanceGetTemplateIds(engine(), ids.data()), count);
        }
        std::vector<wxString> texts;
        for (void* id : ids) texts.push_back(*static_cast<const wxString*>(id));
        return texts;
    }
    // Runs a menu command as the menu does.
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(form);
        form->ProcessWindowEvent(event);
    }
    // Lets posted events run until the condition holds (at most 20 s).
    bool waitFor(const std::function<bool()>& condition)
    {
        for (int round = 0; round < 400; ++round) {
            guitest::letEventsRun();
            if (condition()) return true;
            wxMilliSleep(50);
        }
        return condition();
    }

    TemporaryFolder folder_;
    VigiluxForm* form = nullptr;
    // Each window takes a reference on the camera manager, given back after the test.
    int formsMade_ = 0;

private:
    EnvironmentGuard xdg_;
    AppNameGuard name_;
};

// A track record with its detail fields set from the frame index.
inline std::shared_ptr<SubjectEventRecord> trackRecord(int track, int frameIndex)
{
    auto record = std::make_shared<SubjectEventRecord>();
    record->TimeStamp = wxDateTime(1, wxDateTime::Mar, 2024, 10, 0, frameIndex % 60);
    record->TrackIndex = track;
    record->FrameIndex = frameIndex;
    record->ExtractionStatus = 1;
    record->DetectionDetails.FaceAvailable = Y_TRUE;
    record->DetectionDetails.Face.Rectangle = {10, 20, 30, 40};
    record->DetectionDetails.FirstEye = {frameIndex, 2};
    record->DetectionDetails.SecondEye = {frameIndex + 10, 4};
    return record;
}

// A whole frame as a tracked event carries it.
inline Yarvelle::Images::wxYImage* frameImage(YUInt32 width)
{
    ytest::Image image = ytest::makeImage(ypfRgb, width, 6);
    return Yarvelle::Images::wxYImage::FromHandle(true, image.release());
}

// A subject template made of the matcher tests' saved face records.
inline Yarvelle::Biometrics::wxYFaceTemplate* subjectTemplate(uint32_t seed = 7)
{
    const ytest::Bytes bytes = ytest::templateOf({ytest::recordOf({ytest::randomBlock(ytest::extractorBlockSize, seed)})});
    HYFaceTemplate handle = nullptr;
    EXPECT_EQ(YFaceTemplateCreateFromMemory(bytes.data(), bytes.size(), 0, nullptr, &handle), 0);
    return new Yarvelle::Biometrics::wxYFaceTemplate(handle);
}

// Hands the record to the window as the toolkit delivers a posted event.
inline void deliver(VigiluxForm* form, int id, std::shared_ptr<SubjectEventRecord> record)
{
    std::unique_ptr<wxThreadEvent> event(NewSurveillanceEvent(id, std::move(record)));
    form->ProcessWindowEvent(*event);
}

// The texts of an item's children, in order.
inline std::vector<wxString> childTexts(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    std::vector<wxString> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
        texts.push_back(tree->GetItemText(child));
    return texts;
}

inline wxTreeItemId childAt(wxTreeCtrl* tree, const wxTreeItemId& item, size_t index)
{
    wxTreeItemIdValue cookie;
    wxTreeItemId child = tree->GetFirstChild(item, cookie);
    for (size_t skipped = 0; skipped < index && child.IsOk(); ++skipped) child = tree->GetNextChild(item, cookie);
    return child;
}

} // namespace apptest
