// The shared GUI test main turns what would hang an unattended run into failures.
#include "support/gui_testing.h"

#include <gtest/gtest-spi.h>
#include <wx/msgdlg.h>

TEST(GuiTestMain, StrayModalDialogFailsItsTestInsteadOfWaiting)
{
    EXPECT_NONFATAL_FAILURE(wxMessageBox(L"nobody answers this", L"stray"), "unexpected modal dialog");
}

TEST(GuiTestMain, ExpectedModalDialogIsAnswered)
{
    int answer = 0;
    wxTEST_DIALOG(answer = wxMessageBox(L"continue?", L"question", wxYES_NO),
                  wxExpectModal<wxMessageDialog>(wxNO));
    EXPECT_EQ(answer, wxNO);
}

TEST(GuiTestMain, WxAssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG(L"broken invariant"), "broken invariant");
}
