#include "gui/wxExceptionDlg.h"

#include "support/gui_testing.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>

using Yarvelle::wxYFormatException;
using Yarvelle::wxYInvalidOperationException;
using Yarvelle::Gui::wxExceptionDlg;

namespace {

const wxString LongText = wxString(L'x', 4000) + L"\nlast line of a long call stack";

wxString clipboardText()
{
    wxClipboardLocker clipboard;
    if (!clipboard) return L"<clipboard not open>";
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) return L"<no text>";
    return data.GetText();
}

} // namespace

TEST(wxExceptionDlg, ShowsTheTextWithThreeButtons)
{
    wxExceptionDlg dialog(L"something failed", L"Error", wxSize(477, 346));
    EXPECT_EQ(dialog.GetTextControl()->GetValue(), L"something failed");
    EXPECT_EQ(dialog.GetTitle(), L"Error");
    for (const wchar_t* label : {L"Copy", L"Continue", L"Exit"}) {
        wxButton* button = guitest::findButton(&dialog, label);
        ASSERT_NE(button, nullptr) << wxString(label);
        EXPECT_EQ(button->GetName(), L"button");
    }
    EXPECT_EQ(dialog.GetDefaultItem(), guitest::findButton(&dialog, L"Continue"));
}

TEST(wxExceptionDlg, CopyPutsTheWholeTextOnTheClipboard)
{
    wxExceptionDlg dialog(LongText, wxString(), wxSize(477, 346));
    guitest::click(guitest::findButton(&dialog, L"Copy"));
    EXPECT_EQ(clipboardText(), LongText);
}

TEST(wxExceptionDlg, ContinueEndsTheModalDialogWithOne)
{
    wxString shownText;
    int result = 0;
    wxTEST_DIALOG(result = wxExceptionDlg::ShowException(
                      wxYInvalidOperationException(L"outer", new wxYFormatException(L"inner"))),
                  guitest::ExpectDialog<wxExceptionDlg>([&](wxExceptionDlg* dialog) {
                      shownText = dialog->GetTextControl()->GetValue();
                      EXPECT_EQ(dialog->GetSize(), wxSize(477, 346));
                      EXPECT_TRUE(dialog->GetTitle().empty());
                      guitest::click(guitest::findButton(dialog, L"Continue"));
                      return dialog->GetReturnCode();
                  }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shownText, L"wxYInvalidOperationException: outer ---> wxYFormatException: inner\n"
                         L"   --- End of inner exception stack trace ---");
}

TEST(wxExceptionDlgDeathTest, ExitEndsTheProcessWithCodeOne)
{
    // A fresh process of its own: forking one that holds a display connection and GTK's
    // threads is not safe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            wxExceptionDlg dialog(L"fatal", wxString(), wxSize(477, 346));
            guitest::click(guitest::findButton(&dialog, L"Exit"));
        },
        ::testing::ExitedWithCode(1), "");
}
