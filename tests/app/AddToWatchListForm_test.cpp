#include "app/AddToWatchListForm.h"

#include "app/SubjectInfo.h"
#include "gui/wxYFaceView.h"
#include "images/images.h"
#include "support/gui_testing.h"

#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using guitest::click;
using guitest::findButton;
using Yarvelle::Images::wxYImage;

constexpr int FrameWidth = 200;
constexpr int FrameHeight = 160;
constexpr YByte Grey = 128;

// A subject whose best frame is plain grey, with a face at (60, 40) 80 x 80 and its eyes on
// the row 70.
std::unique_ptr<SubjectInfo> greySubject()
{
    ytest::Image frame = ytest::makeImage(ypfRgb, FrameWidth, FrameHeight);
    for (int y = 0; y < FrameHeight; ++y)
        std::fill_n(ytest::rowBytes(frame, y), FrameWidth * 3, Grey);
    auto subject = std::make_unique<SubjectInfo>();
    subject->SubjectNumber = 4;
    subject->BestFrame.reset(wxYImage::FromHandle(true, frame.release()));
    YFaceDetectionDetails& face = subject->DetectionDetails;
    face.FaceAvailable = Y_TRUE;
    face.Face.Rectangle = {60, 40, 80, 80};
    face.Face.Confidence = 90.0;
    face.EyesAvailable = Y_TRUE;
    face.FirstEye = {85, 70};
    face.SecondEye = {115, 70};
    face.FirstEyeConfidence = face.SecondEyeConfidence = 50.0;
    return subject;
}

// The dialog shown modally as the main window shows it, `act` playing the user; gives the
// code it ended with and the subject id it handed back.
std::pair<int, wxString> runAdd(const SubjectInfo& subject, const std::function<void(AddToWatchListForm*)>& act)
{
    auto* dialog = new AddToWatchListForm(subject, nullptr, "Add To Watch List", wxSize(660, 493));
    int result = 0;
    wxTEST_DIALOG(result = dialog->ShowModal(),
                  guitest::ExpectDialog<AddToWatchListForm>([&](AddToWatchListForm* shown) {
                      shown->Show();
                      act(shown);
                      if (shown->IsShown()) return static_cast<int>(wxID_NONE);
                      return static_cast<int>(shown->GetReturnCode() == wxID_OK ? wxID_OK : wxID_CANCEL);
                  }));
    const wxString subjectId = dialog->GetSubjectId();
    dialog->Destroy();
    guitest::letEventsRun();
    return {result, subjectId};
}

// Whether the view draws over the frame's pixel (x, y) rather than showing its grey.
bool drawnOver(const wxImage& view, const wxRect& imageRect, int x, int y)
{
    const int viewX = imageRect.x + x * imageRect.width / FrameWidth;
    const int viewY = imageRect.y + y * imageRect.height / FrameHeight;
    return !(view.GetRed(viewX, viewY) == Grey && view.GetGreen(viewX, viewY) == Grey &&
             view.GetBlue(viewX, viewY) == Grey);
}

TEST(AddToWatchListFormTest, ShowsTheFrameWithTheFaceEvenAfterTheSubjectIsGone)
{
    std::unique_ptr<SubjectInfo> subject = greySubject();
    auto* dialog = new AddToWatchListForm(*subject, nullptr, "Add To Watch List", wxSize(660, 493));
    EXPECT_EQ(dialog->GetName(), "dialog");
    const long frameStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER;
    EXPECT_EQ(dialog->GetWindowStyleFlag() & frameStyle, frameStyle);
    // The tree trims old subject nodes while the dialog is open.
    subject.reset();
    dialog->Show();
    guitest::letEventsRun();

    Yarvelle::Biometrics::Gui::wxYFaceView* view = dialog->GetFaceView();
    const wxSize client = view->GetClientSize();
    const wxImage drawn = guitest::render(client.x, client.y, [view](wxDC& dc) { view->Render(dc); });
    const wxRect imageRect = view->GetImageRect();
    ASSERT_FALSE(imageRect.IsEmpty());
    EXPECT_FALSE(drawnOver(drawn, imageRect, 20, 140));  // the frame itself
    EXPECT_FALSE(drawnOver(drawn, imageRect, 100, 100)); // inside the face
    EXPECT_TRUE(drawnOver(drawn, imageRect, 100, 40));   // the rectangle's top edge
    EXPECT_TRUE(drawnOver(drawn, imageRect, 60, 80));    // its left edge
    EXPECT_TRUE(drawnOver(drawn, imageRect, 100, 70));   // the line between the eyes
    dialog->Destroy();
    guitest::letEventsRun();
}

TEST(AddToWatchListFormTest, OkHandsBackTheTextAsTypedAndCancelNothing)
{
    const std::unique_ptr<SubjectInfo> subject = greySubject();
    const auto type = [](const wxString& text) {
        return [text](AddToWatchListForm* dialog) {
            auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("text"));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->GetId(), 1000);
            EXPECT_TRUE(field->GetValue().empty());
            field->SetValue(text);
        };
    };
    EXPECT_EQ(runAdd(*subject,
                     [&](AddToWatchListForm* dialog) {
                         type("  Ann Lee  ")(dialog);
                         click(findButton(dialog, "OK"));
                     }),
              std::make_pair(static_cast<int>(wxID_OK), wxString("  Ann Lee  ")));
    EXPECT_EQ(runAdd(*subject,
                     [&](AddToWatchListForm* dialog) {
                         type("Bo")(dialog);
                         click(findButton(dialog, "Cancel"));
                     }),
              std::make_pair(static_cast<int>(wxID_CANCEL), wxString()));
}

} // namespace
