#include "gui/wxAboutBox.h"

#include "exception_assertions.h"
#include "support/gui_testing.h"

#include "biometrics/extractors/face/YExtractors.h"
#include "biometrics/templates/YTemplates.h"
#include "devices/CameraMan.h"
#include "images/YImages.h"
#include "surveillance/YSurveillance.h"

#include <wx/listctrl.h>

#include <cwchar>

using namespace Yarvelle;
using namespace Yarvelle::Gui;

namespace {

std::vector<std::vector<wxString>> rowsOf(const wxAboutBox& box)
{
    const wxListCtrl* list = box.GetComponentList();
    std::vector<std::vector<wxString>> rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
        rows.push_back({list->GetItemText(row, 0), list->GetItemText(row, 1), list->GetItemText(row, 2)});
    return rows;
}

void fillTestLibrary(YLibraryInfoW* pInfo)
{
    std::wcscpy(pInfo->title, L"Test library");
    std::wcscpy(pInfo->notice, L"Copyright test");
    pInfo->versionMajor = 3;
    pInfo->versionMinor = 1;
    pInfo->versionBuild = 0;
    pInfo->versionRevision = 1;
}

void failInvalidOperation(YLibraryInfoW*) { wxYException::RaiseInvalidOperation(L"no information"); }

// The title of a library's record as its own information function gives it.
wxString titleOf(YResult (*getInfo)(YLibraryInfoW*))
{
    YLibraryInfoW info{};
    EXPECT_GE(getInfo(&info), 0);
    return wxString(info.title);
}

class AboutBoxTest : public ::testing::Test {
protected:
    wxAboutBox box{nullptr, L"VigiluxWX", L"1.2.3.4", L"Copyright (C) Yarvelle", L"ignored"};
};

} // namespace

TEST_F(AboutBoxTest, ShowsTheProgramAndAnEmptyListWithoutCallbacks)
{
    EXPECT_EQ(box.GetTitle(), L"About VigiluxWX");
    EXPECT_NE(wxWindow::FindWindowByLabel(L"Version 1.2.3.4", &box), nullptr);
    EXPECT_NE(wxWindow::FindWindowByLabel(L"Copyright (C) Yarvelle", &box), nullptr);
    EXPECT_NE(box.FindWindow(wxAboutBox::RefreshId), nullptr);
    EXPECT_NE(box.FindWindow(wxID_OK), nullptr);
    EXPECT_TRUE(rowsOf(box).empty());
    box.RefreshInfo();
    EXPECT_TRUE(rowsOf(box).empty());
}

TEST_F(AboutBoxTest, RowReadsTitleDottedVersionAndNotice)
{
    box.AddInfoCallback(fillTestLibrary);
    EXPECT_TRUE(rowsOf(box).empty()) << "a callback takes effect at the next refresh";
    guitest::click(box.FindWindow(wxAboutBox::RefreshId));
    const std::vector<std::vector<wxString>> expected{{L"Test library", L"3.1.0.1", L"Copyright test"}};
    EXPECT_EQ(rowsOf(box), expected);
    box.RefreshInfo();
    EXPECT_EQ(rowsOf(box), expected) << "a refresh starts from an empty list";
}

TEST_F(AboutBoxTest, TheSixLibraryCallbacksGiveSixRowsInOrder)
{
    const std::pair<wxYInfoCallback, YResult (*)(YLibraryInfoW*)> libraries[] = {
        {wxYImagesGetInfo, YImagesGetInfoW},
        {wxYTemplatesGetInfo, YTemplatesGetInfoW},
        {wxYTemplateExtractorsGetInfo, YExtractorsGetInfo},
        {wxYDeviceManagerGetInfo, DeviceManagerGetInfoW},
        {wxYSurveillanceGetInfo, YSurveillanceGetInfo},
        {wxYCoreGetInfo, YCoreGetInfoW},
    };
    for (const auto& library : libraries) box.AddInfoCallback(library.first);
    box.RefreshInfo();
    const auto rows = rowsOf(box);
    ASSERT_EQ(rows.size(), 6u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], titleOf(libraries[i].second)) << i;
        EXPECT_TRUE(rows[i][1].Matches(L"*.*.*.*")) << rows[i][1];
    }
}

TEST_F(AboutBoxTest, FailingCallbackRaisesAndKeepsTheRowsBeforeIt)
{
    box.AddInfoCallback(fillTestLibrary);
    box.AddInfoCallback(failInvalidOperation);
    box.AddInfoCallback(fillTestLibrary);
    EXPECT_Y_RAISES(wxYInvalidOperationException, box.RefreshInfo(), L"no information");
    EXPECT_EQ(rowsOf(box).size(), 1u);
}

TEST(wxAboutBox, LibraryCallbackRaisesTheLibrarysFailure)
{
    try {
        wxYCoreGetInfo(nullptr);
        ADD_FAILURE() << "threw nothing";
    } catch (wxYArgumentNullException* caught) {
        std::unique_ptr<wxYArgumentNullException> exception(caught);
        EXPECT_EQ(exception->GetParamName(), L"pInfo");
    }
}

TEST_F(AboutBoxTest, ClosingEndsTheBoxWithoutDeletingIt)
{
    // The box lives on the stack: a close must not schedule it for deletion.
    box.Show();
    guitest::letEventsRun();
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, box.GetId());
    close.SetEventObject(&box);
    box.GetEventHandler()->ProcessEvent(close);
    guitest::letEventsRun();
    EXPECT_FALSE(box.IsShown());
    EXPECT_FALSE(box.IsBeingDeleted());
}
