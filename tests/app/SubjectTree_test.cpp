// The subject tree as the engine's track events build it, from records handed straight
// to the window.
#include "app/SubjectInfo.h"
#include "form_fixture.h"

#include <wx/button.h>
#include <wx/font.h>

namespace {

using namespace apptest;

// Reads the record's time as GMT and converts it to local time before formatting, so the expected
// texts follow the time zone and locale of the machine running the tests.
wxString shown(const wxDateTime& time)
{
    return time.FromTimezone(wxDateTime::GMT0).Format("%x %X");
}

// The lines expected under a stage. The frame index also sets the eye positions, so frame 5 gives
// (5; 2) and (15; 4), and the texts tell which record filled the stage.
std::vector<wxString> detailTexts(const SubjectEventRecord& record)
{
    return {wxString::Format("FrameIndex: %d", record.FrameIndex),
            wxString::Format("DetectionDetails: eyes at (%d; 2) and (%d; 4)", record.FrameIndex, record.FrameIndex + 10),
            "ExtractionStatus: 1"};
}

// Gives each test a new form and short ways to send it track events. The tree is fetched from the
// form on each call, so the helpers still work after a test replaces the form.
class SubjectTreeTest : public FormTest {
protected:
    void SetUp() override { makeForm(); }

    wxTreeCtrl* tree() const { return form->GetTree(); }
    wxTreeItemId root() const { return tree()->GetRootItem(); }
    std::vector<wxString> subjects() const { return childTexts(tree(), root()); }
    // Index 0 is the newest subject, since new ones are placed at the top.
    wxTreeItemId subject(size_t index) const { return childAt(tree(), root(), index); }

    void appear(int track, int frameIndex = 1) { deliver(form, SubjectAppearedId, trackRecord(track, frameIndex)); }
    // Sends a tracked event whose frame image is made from the frame index. The tests use the
    // image's width to tell which frame was kept.
    void track(int track, int frameIndex, double confidence = 50, const wxString& subjectId = {})
    {
        auto record = trackRecord(track, frameIndex);
        record->DetectionDetails.Face.Confidence = confidence;
        record->FrameImageCopy.reset(frameImage(static_cast<YUInt32>(frameIndex)));
        record->SubjectId = subjectId;
        deliver(form, SubjectTrackedId, record);
    }
    // Ends a track. The record has frame index 99 whatever came before, so a test can rebuild its
    // time stamp with trackRecord(track, 99).
    void disappear(int track, std::vector<wxString> lines, bool withTemplate, const wxString& subjectId = {})
    {
        auto record = trackRecord(track, 99);
        record->BestMatchLines = std::move(lines);
        if (withTemplate) record->SubjectTemplate.reset(subjectTemplate());
        record->SubjectId = subjectId;
        deliver(form, SubjectDisappearedId, record);
    }
    // The cast is unchecked, so the node must be one whose data is a SubjectInfo. A node without
    // data gives null.
    const SubjectInfo* infoOf(const wxTreeItemId& node) const
    {
        return static_cast<const SubjectInfo*>(tree()->GetItemData(node));
    }
};

TEST_F(SubjectTreeTest, ATrackThatEndsWithMatchesAndATemplateShowsItsThreeStagesNewestFirst)
{
    AppSettings::IdentificationMaxBestMatchCount = 10;
    appear(4, 1);
    track(4, 2);
    track(4, 3);
    track(4, 5);
    disappear(4, {"Top 10 of Best Matches", "80 alice", "61 bob"}, true, "alice");

    ASSERT_EQ(subjects(), std::vector<wxString>{"Subject 0 (alice)"});
    const wxTreeItemId node = subject(0);
    const wxDateTime time = trackRecord(4, 99)->TimeStamp;
    // The "track at" heading keeps the time of the first tracked event, frame 2, though frames 3
    // and 5 followed.
    const std::vector<wxString> stages = {"disappeared at " + shown(time), "track at " + shown(trackRecord(4, 2)->TimeStamp),
                                          "appeared at " + shown(trackRecord(4, 1)->TimeStamp)};
    EXPECT_EQ(childTexts(tree(), node), stages);
    const wxTreeItemId disappeared = childAt(tree(), node, 0);
    // The first of the match lines becomes a node of its own and the others its children. The
    // template line appears only because the record carried a template.
    EXPECT_EQ(childTexts(tree(), disappeared),
              (std::vector<wxString>{"TimeStamp: " + shown(time), "Top 10 of Best Matches",
                                     "Contains successfully generated template"}));
    EXPECT_EQ(childTexts(tree(), childAt(tree(), disappeared, 1)), (std::vector<wxString>{"80 alice", "61 bob"}));
    // A later tracked event refreshes the "track at" lines; "appeared at" keeps its own.
    EXPECT_EQ(childTexts(tree(), childAt(tree(), node, 1)), detailTexts(*trackRecord(4, 5)));
    EXPECT_EQ(childTexts(tree(), childAt(tree(), node, 2)), detailTexts(*trackRecord(4, 1)));
    EXPECT_TRUE(tree()->IsBold(node));
    ASSERT_NE(infoOf(node), nullptr);
    // The record has been delivered by now, so the node itself must hold the template for later
    // use.
    EXPECT_NE(infoOf(node)->Template, nullptr);
}

TEST_F(SubjectTreeTest, EndsOfTracksAreBoldWithATemplateAndGreyWithout)
{
    const struct {
        bool withTemplate;
        std::vector<wxString> lines;
        wxString subjectId;
        wxString text;
        bool bold;
        bool grey;
    } cases[] = {
        {true, {"Top 10 of Best Matches", "70 carol"}, "carol", "Subject 0 (carol)", true, false},
        {false, {"No maches found"}, "", "Subject 0", false, true},
    };
    for (const auto& c : cases) {
        // A new form restarts the numbering, so both cases expect Subject 0. The pointer is
        // cleared so that it does not dangle until makeForm sets it.
        delete form;
        form = nullptr;
        makeForm();
        appear(1);
        track(1, 2);
        disappear(1, c.lines, c.withTemplate, c.subjectId);
        const wxTreeItemId node = subject(0);
        EXPECT_EQ(tree()->GetItemText(node), c.text);
        EXPECT_EQ(tree()->IsBold(node), c.bold) << c.text;
        EXPECT_EQ(tree()->GetItemTextColour(node) == wxTheColourDatabase->Find("LIGHT GREY"), c.grey) << c.text;
        // Within the "disappeared" stage, entry 0 is the time stamp, so the match heading is entry
        // 1.
        const wxTreeItemId firstLine = childAt(tree(), childAt(tree(), node, 0), 1);
        EXPECT_EQ(tree()->GetItemText(firstLine), c.lines.front());
        // With a single line the range is empty, so the heading must have no children.
        EXPECT_EQ(childTexts(tree(), firstLine), std::vector<wxString>(c.lines.begin() + 1, c.lines.end()));
    }
}

TEST_F(SubjectTreeTest, TheOldestSubjectIsTrimmedAndItsLaterEventsChangeNothing)
{
    // With a limit of 2, the third subject pushes out Subject 0, the one for track 10. The numbers
    // of removed subjects are not used again.
    AppSettings::MiscMaxTreeNodeCount = 2;
    appear(10);
    appear(11);
    appear(12);
    EXPECT_EQ(subjects(), (std::vector<wxString>{"Subject 2", "Subject 1"}));

    const auto snapshot = [&] {
        std::vector<std::vector<wxString>> texts;
        for (size_t index = 0; index < 2; ++index) texts.push_back(childTexts(tree(), subject(index)));
        return texts;
    };
    // The subject names alone would not show a late event landing on the wrong node, so the stage
    // texts of both remaining subjects are compared as well.
    const auto before = snapshot();
    // Track 10 has no node any more. Its events must neither create one again nor add stages to
    // another subject.
    track(10, 5);
    disappear(10, {"No maches found"}, true);
    EXPECT_EQ(subjects(), (std::vector<wxString>{"Subject 2", "Subject 1"}));
    EXPECT_EQ(snapshot(), before);

    // Each new subject trims one.
    appear(13);
    EXPECT_EQ(subjects(), (std::vector<wxString>{"Subject 3", "Subject 2"}));
}

TEST_F(SubjectTreeTest, TheMostConfidentFaceIsKeptAndIdentifiedFacesGetLabels)
{
    appear(3);
    // The confidences go 60, 40, 90, with frames 2, 3 and 4. The 40 must not replace frame 2, and
    // the 90 must, so the image width goes from 2 to 4.
    track(3, 2, 60.0, "dave");
    track(3, 3, 40.0);
    const wxTreeItemId node = subject(0);
    ASSERT_NE(infoOf(node)->BestFrame, nullptr);
    EXPECT_EQ(infoOf(node)->BestFrame->ToImage().GetWidth(), 2) << "the first face was the more confident";
    track(3, 4, 90.0, "dave");
    EXPECT_EQ(infoOf(node)->BestFrame->ToImage().GetWidth(), 4);
    EXPECT_EQ(infoOf(node)->DetectionDetails.Face.Confidence, 90.0);

    // Without a subject id the node shows the number alone; with one, a label is placed
    // under the face and the node's text stays.
    EXPECT_EQ(tree()->GetItemText(node), "Subject 0");
    const auto labels = form->GetLabels();
    // Stops here if the label is missing, because at() below would throw.
    ASSERT_EQ(labels.count("Subject 0 (dave)"), 1u);
    const LabelEntry& label = labels.at("Subject 0 (dave)");
    // Works out to 25 across and 60 down.
    EXPECT_EQ(label.X, (30 + 2 * 10) / 2);
    EXPECT_EQ(label.Y, 20 + 40);
    // Frames 2 and 4 both named the subject. The label carries the time of frame 4, so the later
    // event refreshed it.
    EXPECT_EQ(label.TimeStamp, trackRecord(3, 4)->TimeStamp);
}

TEST_F(SubjectTreeTest, OnlyAFinishedSubjectWithATemplateCanBeAdded)
{
    appear(1);
    track(1, 2);
    // The node is selected once, before the track ends. No new selection follows, so the button
    // can only become enabled through the event itself.
    tree()->SelectItem(subject(0));
    EXPECT_FALSE(form->GetAddButton()->IsEnabled()) << "still tracked";
    disappear(1, {"No maches found"}, true);
    EXPECT_TRUE(form->GetAddButton()->IsEnabled()) << "the selection is looked at again when the track ends";
    // The stage belongs to a subject that could be added, but the button depends on the selected
    // node, not on its parent.
    tree()->SelectItem(childAt(tree(), subject(0), 0));
    EXPECT_FALSE(form->GetAddButton()->IsEnabled()) << "a stage node";

    appear(2);
    track(2, 2);
    disappear(2, {"No maches found"}, false);
    // The new subject went in at the top, so index 0 is now track 2 and no longer the one with a
    // template.
    tree()->SelectItem(subject(0));
    EXPECT_FALSE(form->GetAddButton()->IsEnabled()) << "no template";
}

} // namespace
