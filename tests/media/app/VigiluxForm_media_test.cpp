// The main window on stills of one face: the engine's own events build the subject's
// node, the subject is enrolled from it, and the next run names it.
#include "app/AddToWatchListForm.h"
#include "app/form_fixture.h"
#include "gui/test_cameras.h"
#include "gui/wxYParameters.h"
#include "images/formats/png/YPng.h"
#include "support/face_frame.h"
#include "support/face_media.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace {

using namespace apptest;

constexpr int stillCount = 100; // four seconds at 25 frames a second

class VigiluxFormMediaTest : public FormTest {
protected:
    // A folder of stills of one face: one composed frame, written once and linked.
    static std::string faceStills()
    {
        const std::filesystem::path folder = guitest::stillsFolder("face");
        ytest::writeFaceStills(folder, "matplotlib/grace_hopper.jpg", stillCount);
        return folder.string();
    }

    // Plays the stills to their end; the engine stops by itself.
    void playToTheEnd(Yarvelle::DeviceManager::wxCamera* camera)
    {
        form->StopSurveillance();
        form->ChooseDevice(camera);
        ASSERT_TRUE(waitFor([&] { return form->GetTitle().EndsWith(" - Running"); }));
        ASSERT_TRUE(waitFor([&] { return form->GetTitle().EndsWith(" - Stopped"); }));
        guitest::letEventsRun();
    }

    wxTreeCtrl* tree() const { return form->GetTree(); }
    wxTreeItemId newestSubject() const { return childAt(tree(), tree()->GetRootItem(), 0); }
};

TEST_F(VigiluxFormMediaTest, ATrackedFaceIsEnrolledAndNamedInTheNextRun)
{
#ifdef __SANITIZE_ADDRESS__
    // Two runs of detection, extraction and identification are slow under
    // AddressSanitizer; the optimised build runs this test.
    GTEST_SKIP() << "runs in the optimised build";
#endif
    if (!ytest::mediaFetched())
        GTEST_SKIP() << "no media in " << ytest::mediaDirectory() << " (scripts/fetch-media.sh fetches them)";
    makeForm();
    auto* stills = guitest::testCamera(L"picture#stills");
    Yarvelle::wxYParameters::SetString(stills, CAMERA_PARAMETER_VIDEO_FILE_NAME, wxString(faceStills()));

    playToTheEnd(stills);
    ASSERT_EQ(tree()->GetChildrenCount(tree()->GetRootItem(), false), 1u);
    const wxTreeItemId first = newestSubject();
    EXPECT_EQ(tree()->GetItemText(first), "Subject 0");
    const std::vector<wxString> stages = childTexts(tree(), first);
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_TRUE(stages[0].StartsWith("disappeared at "));
    EXPECT_TRUE(stages[1].StartsWith("track at "));
    EXPECT_TRUE(stages[2].StartsWith("appeared at "));
    EXPECT_EQ(tree()->GetItemText(childAt(tree(), childAt(tree(), first, 0), 1)), "No maches found");
    EXPECT_TRUE(tree()->IsBold(first));
    EXPECT_FALSE(form->GetFrameTimes().empty());

    tree()->SelectItem(first);
    ASSERT_TRUE(form->GetAddButton()->IsEnabled());
    wxTEST_DIALOG(guitest::click(form->GetAddButton()),
                  guitest::ExpectDialog<AddToWatchListForm>([](AddToWatchListForm* dialog) {
                      dynamic_cast<wxTextCtrl*>(dialog->FindWindow("text"))->SetValue("grace");
                      guitest::click(guitest::findButton(dialog, "OK"));
                      return static_cast<int>(wxID_OK);
                  }));
    EXPECT_EQ(tree()->GetItemText(first), "Subject 0 (grace)");
    EXPECT_EQ(watchListIds(), std::vector<wxString>{"grace"});

    playToTheEnd(stills);
    ASSERT_EQ(tree()->GetChildrenCount(tree()->GetRootItem(), false), 2u);
    const wxTreeItemId second = newestSubject();
    EXPECT_EQ(tree()->GetItemText(second), "Subject 1 (grace)");
    const wxTreeItemId matches = childAt(tree(), childAt(tree(), second, 0), 1);
    EXPECT_EQ(tree()->GetItemText(matches), "Top 10 of Best Matches");
    const std::vector<wxString> lines = childTexts(tree(), matches);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].EndsWith(" grace")) << lines[0];
    EXPECT_EQ(form->GetLabels().count("Subject 1 (grace)"), 1u);
}

} // namespace
