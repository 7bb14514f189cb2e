/*
 * Drives a real WatchListForm over a database in a private folder and checks what a user would see
 * while browsing. A test enrols subjects whose number n is coded into the id, the thumbnail's red
 * and the face position, then opens the form and sends it tool events. Because these marks agree
 * for a single n only, a record shown with another one's picture or face fails. Records must be in
 * the database before the form loads them.
 */
#include "app/WatchListForm.h"

#include "database_fixture.h"
#include "gui/wxYFaceView.h"
#include "gui/wxYImage.h"
#include "images/images.h"
#include "support/gui_testing.h"

#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace apptest;
using Yarvelle::Images::wxYImage;

// The order fixes the digits of enabledTools(): first, previous, next, last. On the first of three
// records it gives "0011", on the last "1100".
constexpr int Tools[] = {WatchListForm::MoveFirstId, WatchListForm::MovePreviousId, WatchListForm::MoveNextId,
                         WatchListForm::MoveLastId};

// A thumbnail of one colour: its red is `shade`.
std::unique_ptr<wxYImage> plainThumbnail(YByte shade)
{
    ytest::Image image = ytest::makeImage(ypfRgb, 40, 30);
    for (YUInt32 y = 0; y < 30; ++y) {
        YByte* row = ytest::rowBytes(image, y);
        for (int x = 0; x < 40; ++x) {
            row[x * 3] = shade;
            row[x * 3 + 1] = 20;
            row[x * 3 + 2] = 30;
        }
    }
    return std::unique_ptr<wxYImage>(wxYImage::FromHandle(true, image.release()));
}

class WatchListFormTest : public DatabaseTest {
protected:
    ~WatchListFormTest() override
    {
        // Destroy() on a top-level window only schedules the deletion, so events must run
        // afterwards for the form to go before the base fixture removes its data.
        if (form_) form_->Destroy();
        guitest::letEventsRun();
    }

    // Subjects "s1".."sN", each with a thumbnail of red 50 * n and its face at x = n.
    void enrol(WatchListDatabase& database, int count)
    {
        // Keep count at 5 or below: 50 * 5 = 250 still fits a byte, while 300 would wrap to 44 and
        // no longer match expectShown(). A failed assertion here leaves only this helper, not the
        // calling test.
        for (int n = 1; n <= count; ++n) {
            WatchListRecord record = recordOf("s" + std::to_string(n), "template");
            record.DetectionDetails.Face.Rectangle = {n, 2, 10, 10};
            const auto thumbnail = plainThumbnail(static_cast<YByte>(50 * n));
            ASSERT_TRUE(database.Add(record, thumbnail.get()));
        }
    }

    WatchListForm& open(WatchListDatabase& database)
    {
        // Call once per test: form_ holds a single window, and the destructor destroys just that
        // one.
        form_ = new WatchListForm(nullptr, "Watch List", wxSize(650, 543));
        form_->LoadRecords(&database);
        form_->Show();
        guitest::letEventsRun();
        return *form_;
    }

    wxToolBar* toolBar() const { return dynamic_cast<wxToolBar*>(form_->FindWindow("toolbar")); }
    wxString position() const { return dynamic_cast<wxTextCtrl*>(form_->FindWindow("text"))->GetValue(); }
    std::string enabledTools() const
    {
        std::string enabled;
        for (int tool : Tools)
            enabled += toolBar()->GetToolEnabled(tool) ? '1' : '0';
        return enabled;
    }
    void use(int tool)
    {
        // The event goes straight to the toolbar's handler, so it arrives even when the tool is
        // disabled. That lets the tests try moves past either end. It is handled before the call
        // returns, so results can be checked at once.
        wxCommandEvent event(wxEVT_TOOL, tool);
        event.SetEventObject(toolBar());
        toolBar()->GetEventHandler()->ProcessEvent(event);
    }
    // The red of the thumbnail shown, or -1 with none.
    int shownShade() const
    {
        auto* view = form_->GetFaceView();
        const wxRect imageRect = view->GetImageRect();
        if (imageRect.IsEmpty()) return -1;
        const wxSize client = view->GetClientSize();
        const wxImage drawn = guitest::render(client.x, client.y, [view](wxDC& dc) { view->Render(dc); });
        // Three quarters across and down is pixel (30, 22) of the 40 x 30 thumbnail, clear of the
        // face rectangle, which ends at x = n + 10, y = 12.
        return drawn.GetRed(imageRect.x + imageRect.width * 3 / 4, imageRect.y + imageRect.height * 3 / 4);
    }
    // What the browser shows: position, subject id, thumbnail and face.
    void expectShown(int n) const
    {
        EXPECT_EQ(position(), wxString::Format("%d", n));
        EXPECT_EQ(form_->GetSubjectIdText(), wxString::Format("s%d", n));
        EXPECT_EQ(shownShade(), 50 * n);
        auto* view = form_->GetFaceView();
        // Must stop here on a mismatch, since the next line reads element 0.
        ASSERT_EQ(view->FaceCount, 1);
        EXPECT_EQ(view->FaceDetails[0].Face.Rectangle.X, n);
    }

    WatchListForm* form_ = nullptr;
};

TEST_F(WatchListFormTest, AnEmptyWatchListShowsNothingAndEnablesNoTool)
{
    WatchListDatabase database("Vigilux.db");
    WatchListForm& form = open(database);
    EXPECT_EQ(form.GetName(), "dialog");
    EXPECT_EQ(form.GetCountText(), " of 0 ");
    EXPECT_EQ(position(), "0");
    EXPECT_EQ(enabledTools(), "0000");
    EXPECT_EQ(shownShade(), -1);
    for (int tool : Tools)
        use(tool); // ignored
    EXPECT_EQ(position(), "0");
}

TEST_F(WatchListFormTest, OneRecordIsShownAtOnceWithEveryToolDisabled)
{
    WatchListDatabase database("Vigilux.db");
    enrol(database, 1);
    open(database);
    EXPECT_EQ(form_->GetCountText(), " of 1 ");
    expectShown(1);
    // The only record is both first and last, so there is nowhere to move.
    EXPECT_EQ(enabledTools(), "0000");
}

TEST_F(WatchListFormTest, ThreeRecordsAreBrowsedOneAtATime)
{
    WatchListDatabase database("Vigilux.db");
    enrol(database, 3);
    open(database);
    expectShown(1);
    EXPECT_EQ(enabledTools(), "0011");
    use(WatchListForm::MovePreviousId); // nothing before the first
    expectShown(1);

    use(WatchListForm::MoveLastId);
    expectShown(3);
    EXPECT_EQ(enabledTools(), "1100");
    use(WatchListForm::MoveNextId); // nothing after the last
    expectShown(3);

    // Record 2 is the only one of the three with neighbours on both sides, hence the only place
    // where all four tools are on.
    use(WatchListForm::MovePreviousId);
    expectShown(2);
    EXPECT_EQ(enabledTools(), "1111");
    use(WatchListForm::MoveNextId);
    expectShown(3);
    EXPECT_EQ(enabledTools(), "1100");

    use(WatchListForm::MoveFirstId);
    expectShown(1);
    EXPECT_EQ(enabledTools(), "0011");
    use(WatchListForm::MoveNextId);
    expectShown(2);
    EXPECT_EQ(enabledTools(), "1111");
}

TEST_F(WatchListFormTest, EachRecordShowsItsOwnThumbnailWhenIdsDoNotStartAtOne)
{
    {
        // The inner scope destroys this object before the row is deleted, so the second one has to
        // read the changed file.
        WatchListDatabase database("Vigilux.db");
        enrol(database, 3);
    }
    // Another copy of the program removed the first row.
    execute("DELETE FROM Templates WHERE Id = 1");
    WatchListDatabase database("Vigilux.db");
    database.Load();
    open(database);
    EXPECT_EQ(form_->GetCountText(), " of 2 ");
    // expectShown() does not fit here, because position and subject number now differ: the first
    // record is s2, with red 50 * 2 = 100. A thumbnail looked up by position instead of id would
    // miss.
    EXPECT_EQ(form_->GetSubjectIdText(), "s2");
    EXPECT_EQ(shownShade(), 100);
    use(WatchListForm::MoveNextId);
    EXPECT_EQ(form_->GetSubjectIdText(), "s3");
    EXPECT_EQ(shownShade(), 150);
}

TEST_F(WatchListFormTest, WithoutADatabaseNothingIsLoaded)
{
    // Built by hand because open() needs a database; the fixture's destructor still destroys it.
    form_ = new WatchListForm(nullptr, "Watch List", wxSize(650, 543));
    form_->LoadRecords(nullptr);
    // The two trailing spaces matter: a loaded but empty list gives " of 0 " with one, so the text
    // tells the cases apart.
    EXPECT_EQ(form_->GetCountText(), " of 0  ");
    EXPECT_EQ(enabledTools(), "0000");
}

} // namespace
