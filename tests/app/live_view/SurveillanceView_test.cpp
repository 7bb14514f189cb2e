#include "app/SurveillanceView.h"

#include "app/AppSettings.h"
#include "core/YDateTime.h"
#include "core/YErrors.h"
#include "gui/wxYDateTime.h"
#include "support/gui_testing.h"

#include <wx/frame.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

// The whole suite runs in Sydney's zone, in daylight saving from October to April, so
// local time is 10 or 11 hours off UTC: a "now" read on the local scale instead of the
// engine's would make every fresh record hours old or hours in the future. The POSIX
// form needs no time-zone database. It is set before main, ahead of the toolkit's first
// reading of the zone, which it keeps.
const bool zoneSet = [] {
    setenv("TZ", "AEST-10AEDT,M10.1.0,M4.1.0/3", 1);
    tzset();
    return true;
}();

constexpr int PictureWidth = 240;
constexpr int PictureHeight = 180;

wxImage darkPicture()
{
    wxImage image(PictureWidth, PictureHeight);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(40 + x / 8), 30, static_cast<unsigned char>(60 + y / 8));
    return image;
}

YFaceDetectionDetails faceAt(int x, int y, int width, int height)
{
    YFaceDetectionDetails face{};
    face.FaceAvailable = Y_TRUE;
    face.Face.Rectangle = {x, y, width, height};
    return face;
}

// A record of n faces, each 40 x 40, side by side.
FacesEventRecord recordOf(int faces, const wxDateTime& timeStamp)
{
    FacesEventRecord record{timeStamp, {}};
    for (int n = 0; n < faces; ++n) record.Faces.push_back(faceAt(10 + 50 * n, 20, 40, 40));
    return record;
}

class SurveillanceViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppSettings::DisplayTime = 250;
        frame_ = new wxFrame(nullptr, wxID_ANY, L"live view", wxDefaultPosition, wxSize(420, 340));
        view_ = new SurveillanceView(frame_, queues_, [this] { return watchListSize_; });
        frame_->Show();
        guitest::letEventsRun();
    }
    void TearDown() override
    {
        AppSettings::DisplayTime = 250;
        frame_->Destroy();
        guitest::letEventsRun();
    }

    // The engine time stamp of a record made `age` milliseconds before the test's now.
    wxDateTime agoMs(int age) const { return now_ - wxTimeSpan::Milliseconds(age); }

    // The view's draw list at the test's now.
    OverlayDrawList drawList()
    {
        std::optional<OverlayDrawList> list = view_->BuildDrawList();
        EXPECT_TRUE(list.has_value());
        return list.value_or(OverlayDrawList{});
    }

    // The view as it paints, read in picture coordinates.
    wxImage shown()
    {
        const wxSize client = view_->GetClientSize();
        const wxImage whole = guitest::render(client.x, client.y, [this](wxDC& dc) { view_->Render(dc); });
        return whole.GetSubImage(view_->GetImageRect());
    }

    // An instant well away from any change of the zone's offset.
    wxDateTime now_ = Yarvelle::wxYDateTimeFromTicks(638400000000000000LL);
    LiveViewQueues queues_{[this] { return now_; }};
    int watchListSize_ = 7;
    wxFrame* frame_ = nullptr;
    SurveillanceView* view_ = nullptr;
};

TEST_F(SurveillanceViewTest, FacesAndLabelsFadeOverTheDisplayTimeStretchedByTheFaceCount)
{
    struct Queued {
        int faces;
        int age;
    };
    struct Case {
        const char* what;
        int displayTime;
        std::vector<Queued> records;
        std::optional<int> labelAge;
        std::vector<int> faceAlphas; // of every drawn rectangle, front to back
        std::optional<int> labelAlpha;
        size_t recordsLeft;
        size_t labelsLeft;
    };
    const Case cases[] = {
        {"fresh face", 250, {{1, 0}}, {}, {250}, {}, 1, 0},
        {"100 ms on", 250, {{1, 100}}, {}, {150}, {}, 1, 0},
        {"faded at 250 ms", 250, {{1, 250}}, {}, {}, {}, 0, 0},
        {"a long display time starts opaque", 300, {{1, 0}}, {}, {255}, {}, 1, 0},
        {"two faces in view: 500 ms", 250, {{1, 400}, {2, 0}}, {}, {50, 250, 250}, {}, 2, 0},
        {"two faces in view: faded at 500 ms", 250, {{1, 500}, {2, 0}}, {}, {250, 250}, {}, 1, 0},
        {"label over one face: 500 ms", 250, {{1, 0}}, 400, {250}, 50, 1, 1},
        {"label over one face: gone at 500 ms", 250, {{1, 0}}, 500, {250}, {}, 1, 0},
        {"label with two faces in view: 1000 ms", 250, {{2, 0}}, 900, {250, 250}, 25, 1, 1},
        {"label with two faces in view: gone at 1000 ms", 250, {{2, 0}}, 1000, {250, 250}, {}, 1, 0},
        {"no face queued: the label stays", 250, {{0, 0}}, 5000, {}, {}, 1, 1},
        {"nothing queued: the label stays", 250, {}, 5000, {}, {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings::DisplayTime = c.displayTime;
        LiveViewQueues queues([this] { return now_; });
        SurveillanceView* view = new SurveillanceView(frame_, queues, [] { return 0; });
        view->SetImage(darkPicture());
        for (const Queued& q : c.records) {
            FacesEventRecord record = recordOf(q.faces, agoMs(q.age));
            // Queued while fresh, as the engine's events arrive.
            const wxDateTime later = now_;
            now_ = record.TimeStamp;
            queues.AddDetection(std::move(record), c.displayTime);
            now_ = later;
        }
        if (c.labelAge) queues.PlaceLabel(L"Subject 3 (alice)", {agoMs(*c.labelAge), 30, 60});

        const std::optional<OverlayDrawList> list = view->BuildDrawList();
        ASSERT_TRUE(list);
        std::vector<int> alphas;
        for (const OverlayRectangle& r : list->rectangles) alphas.push_back(r.alpha);
        EXPECT_EQ(alphas, c.faceAlphas);
        if (c.labelAlpha) {
            ASSERT_EQ(list->labels.size(), 1u);
            EXPECT_EQ(list->labels[0].alpha, *c.labelAlpha);
            EXPECT_EQ(list->labels[0].text, L"alice");
            EXPECT_EQ(list->labels[0].centreX, 30);
            EXPECT_EQ(list->labels[0].top, 65) << "5 pixels below the face";
        } else {
            EXPECT_TRUE(list->labels.empty());
        }
        EXPECT_EQ(queues.DetectionCount(), c.recordsLeft);
        EXPECT_EQ(queues.LabelCount(), c.labelsLeft);
        view->Destroy();
    }
}

TEST_F(SurveillanceViewTest, FaceRectanglesKeepTheirDetectedPlace)
{
    view_->SetImage(darkPicture());
    queues_.AddDetection({now_, {faceAt(12, 34, 56, 78), faceAt(100, 20, 30, 40)}}, 250);
    const OverlayDrawList list = drawList();
    ASSERT_EQ(list.rectangles.size(), 2u);
    EXPECT_EQ(list.rectangles[0].rectangle.X, 12);
    EXPECT_EQ(list.rectangles[0].rectangle.Y, 34);
    EXPECT_EQ(list.rectangles[0].rectangle.Width, 56);
    EXPECT_EQ(list.rectangles[0].rectangle.Height, 78);
    EXPECT_EQ(list.rectangles[1].rectangle.X, 100);
}

TEST_F(SurveillanceViewTest, StatusTextGivesTheFramesOfTheLastThreeSecondsAndTheWatchListSize)
{
    struct Case {
        int recentFrames;
        int oldFrames;
        int watchList;
        const wchar_t* status;
    };
    const Case cases[] = {
        {45, 0, 7, L"15 fps, watch list = 7 subjects"},
        {45, 20, 7, L"15 fps, watch list = 7 subjects"},
        {1, 0, 7, L" 0 fps, watch list = 7 subjects"},
        {0, 3, 0, L" 0 fps, watch list = 0 subjects"},
        {75, 0, 1234, L"25 fps, watch list = 1234 subjects"},
    };
    view_->SetImage(darkPicture());
    for (const Case& c : cases) {
        LiveViewQueues queues([this] { return now_; });
        SurveillanceView* view = new SurveillanceView(frame_, queues, [&c] { return c.watchList; });
        view->SetImage(darkPicture());
        for (int n = 0; n < c.oldFrames; ++n) queues.AddFrameTime(agoMs(6000 + n));
        // Within the window up to its last millisecond.
        for (int n = 0; n < c.recentFrames; ++n) queues.AddFrameTime(agoMs(3000 * n / std::max(1, c.recentFrames - 1)));
        const std::optional<OverlayDrawList> list = view->BuildDrawList();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->status, c.status);
        EXPECT_EQ(queues.FrameTimeCount(), static_cast<size_t>(c.recentFrames));
        view->Destroy();
    }
}

TEST_F(SurveillanceViewTest, WithoutAnImageNothingIsDrawnOrDropped)
{
    queues_.AddFrameTime(agoMs(0));
    queues_.AddDetection(recordOf(1, agoMs(0)), 250);
    queues_.PlaceLabel(L"Subject 1 (bob)", {agoMs(0), 30, 60});
    now_ += wxTimeSpan::Hours(1);
    EXPECT_FALSE(view_->BuildDrawList());
    EXPECT_EQ(queues_.FrameTimeCount(), 1u);
    EXPECT_EQ(queues_.DetectionCount(), 1u);
    EXPECT_EQ(queues_.LabelCount(), 1u);

    // Painted without an image: the background only, not even the status text.
    const wxSize client = view_->GetClientSize();
    const wxImage whole = guitest::render(client.x, client.y, [this](wxDC& dc) { view_->Render(dc); });
    for (int y = 0; y < client.y; y += 3)
        for (int x = 0; x < client.x; x += 3) ASSERT_EQ(whole.GetGreen(x, y), 0) << x << "," << y;
}

TEST_F(SurveillanceViewTest, ASubjectIdWithParenthesesIsShownWhole)
{
    EXPECT_EQ(LiveViewQueues::LabelText(L"Subject 12 (Smith (senior))"), L"Smith (senior)");
    EXPECT_EQ(LiveViewQueues::LabelText(L"Subject 4 (a) (b)"), L"a) (b");
    EXPECT_EQ(LiveViewQueues::LabelText(L"Subject 5 ()"), L"");

    view_->SetImage(darkPicture());
    queues_.AddDetection(recordOf(1, now_), 250);
    queues_.PlaceLabel(L"Subject 12 (Smith (senior))", {now_, 30, 60});
    const OverlayDrawList list = drawList();
    ASSERT_EQ(list.labels.size(), 1u);
    EXPECT_EQ(list.labels[0].text, L"Smith (senior)");
}

TEST_F(SurveillanceViewTest, ALabelMovesOnlyToALaterRecord)
{
    view_->SetImage(darkPicture());
    queues_.AddDetection(recordOf(1, now_), 250);
    queues_.PlaceLabel(L"Subject 1 (bob)", {agoMs(100), 30, 60});
    queues_.PlaceLabel(L"Subject 1 (bob)", {agoMs(200), 90, 90});
    queues_.PlaceLabel(L"Subject 1 (bob)", {agoMs(50), 50, 70});
    const OverlayDrawList list = drawList();
    ASSERT_EQ(list.labels.size(), 1u);
    EXPECT_EQ(list.labels[0].centreX, 50);
    EXPECT_EQ(list.labels[0].top, 75);
}

TEST_F(SurveillanceViewTest, TheOverlayIsDrawnInGreenOverThePicture)
{
    const wxImage picture = darkPicture();
    view_->SetImage(picture);
    queues_.AddDetection({now_, {faceAt(60, 50, 80, 60)}}, 250);
    queues_.PlaceLabel(L"Subject 1 (alice)", {now_, 100, 110});
    wxImage drawn = shown();
    ASSERT_EQ(drawn.GetWidth(), PictureWidth);

    auto greener = [&](int x, int y) { return drawn.GetGreen(x, y) - picture.GetGreen(x, y); };
    // The 1-pixel edges: green over the picture along each side.
    int strongest = 0;
    for (int y = 48; y <= 52; ++y) strongest = std::max(strongest, greener(100, y));
    EXPECT_GT(strongest, 150) << "top edge";
    strongest = 0;
    for (int x = 58; x <= 62; ++x) strongest = std::max(strongest, greener(x, 80));
    EXPECT_GT(strongest, 150) << "left edge";
    // Inside the face the picture shows.
    EXPECT_EQ(greener(100, 80), 0);
    // The label under the face: green text between 115 and 135, around x 100.
    int labelPixels = 0;
    for (int y = 112; y < 140; ++y)
        for (int x = 70; x < 130; ++x) labelPixels += greener(x, y) > 100;
    EXPECT_GT(labelPixels, 20);
    // The status text at the top left.
    int statusPixels = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 200; ++x) statusPixels += greener(x, y) > 100;
    EXPECT_GT(statusPixels, 50);

    // Faded: only the status text is left.
    now_ += wxTimeSpan::Milliseconds(600);
    drawn = shown();
    for (int y = 40; y < 140; ++y)
        for (int x = 50; x < 150; ++x) ASSERT_EQ(greener(x, y), 0) << x << "," << y;
    EXPECT_EQ(queues_.DetectionCount(), 0u);
    EXPECT_EQ(queues_.LabelCount(), 0u);
}

// The engine stamps its events with the UTC clock, which the binding converts; the
// overlay must age them on that same scale, here in a zone hours off UTC.
TEST(LiveViewClock, FreshEngineTimeStampsAreFreshInAZoneWithDaylightSaving)
{
    ASSERT_TRUE(zoneSet);
    ASSERT_NE(wxGetTimeZone(), 0) << "the suite runs in a zone off UTC";
    YDateTime ticks = 0;
    ASSERT_EQ(YDateTimeGetUtcNow(&ticks), Y_OK);
    const wxDateTime stamp = Yarvelle::wxYDateTimeFromTicks(ticks);
    const YInt64 age = (EngineNow() - stamp).GetMilliseconds().GetValue();
    EXPECT_GE(age, 0);
    EXPECT_LT(age, 1000);

    LiveViewQueues queues; // the engine's clock
    queues.AddFrameTime(stamp);
    queues.AddDetection(recordOf(1, stamp), 250);
    EXPECT_EQ(queues.CountRecentFrames(), 1u);
    std::vector<OverlayRectangle> rectangles;
    std::vector<OverlayLabel> labels;
    queues.CollectDetections(250, rectangles, labels);
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_GT(rectangles[0].alpha, 200) << "a fresh face is almost opaque";
    EXPECT_LE(rectangles[0].alpha, 250);
}

// Records that arrive while the view does not paint (minimised, covered) leave when they
// have faded all the same.
TEST(LiveViewQueuesBound, RecordsPostedWithoutPaintingStayBounded)
{
    LiveViewQueues queues;
    const wxDateTime start = EngineNow() - wxTimeSpan::Seconds(60);
    for (int n = 0; n < 1500; ++n) {
        const wxDateTime stamp = start + wxTimeSpan::Milliseconds(40LL * n);
        queues.AddFrameTime(stamp);
        queues.AddDetection(recordOf(2, stamp), 250);
    }
    EXPECT_LT(queues.FrameTimeCount(), 100u);
    EXPECT_LT(queues.DetectionCount(), 100u);
    EXPECT_GT(queues.FrameTimeCount(), 0u) << "the last 3 seconds stay";
}

// Detection threads post their records in any order: a faded record behind a fresh one
// goes, and the fresh one stays.
TEST(LiveViewQueuesBound, AFadedRecordBehindAFreshOneIsDroppedAndTheFreshOneKept)
{
    const wxDateTime now = Yarvelle::wxYDateTimeFromTicks(638400000000000000LL);
    LiveViewQueues queues{[now] { return now; }};
    queues.AddDetection(recordOf(1, now - wxTimeSpan::Milliseconds(10)), 250);
    queues.AddDetection(recordOf(1, now - wxTimeSpan::Milliseconds(400)), 250);
    ASSERT_EQ(queues.DetectionCount(), 1u);
    EXPECT_EQ(queues.Detections().front().TimeStamp, now - wxTimeSpan::Milliseconds(10));
}

} // namespace
