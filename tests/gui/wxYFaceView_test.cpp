/*
 * Draws a view off a known picture and compares single pixels with what the overlay should have
 * painted there. The fixture gives the view a gradient picture, and draw() sets the faces,
 * renders, and stores the frame and the picture's position in it. The at() function then reads the
 * frame in picture coordinates, so it has to come after a rendering. Other tests feed the view
 * images under a clock they control, to check the frame rate without waiting, or check the zoom.
 */
#include "gui/wxYFaceView.h"

#include "view_fixture.h"

#include <cmath>
#include <limits>

using Yarvelle::Biometrics::Gui::wxYFaceView;

namespace {

// Large enough for the shapes used below. The fixed coordinates in the tests depend on this size.
constexpr int PictureWidth = 200;
constexpr int PictureHeight = 160;

// A picture whose every pixel differs from black and from the overlay's green.
wxImage gradientPicture()
{
    wxImage image(PictureWidth, PictureHeight);
    // Red runs from 40 to 139 and green from 30 to 109, while blue stays at 200. The blue alone
    // sets each pixel apart from black and from 0, 255, 0.
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(40 + x / 2), static_cast<unsigned char>(30 + y / 2), 200);
    return image;
}

// Builds a face with a rectangle but no available eyes: the braces zero whatever is not set here.
YFaceDetectionDetails faceAt(int x, int y, int width, int height, short roll, double confidence = 87.5)
{
    YFaceDetectionDetails face{};
    face.FaceAvailable = Y_TRUE;
    face.Face.Rectangle = {x, y, width, height};
    face.Face.Rotation.Roll = roll;
    face.Face.Confidence = confidence;
    return face;
}

// The counterpart of faceAt: eyes are available, and the face flag stays zero.
YFaceDetectionDetails eyesAt(YEyePoint first, YEyePoint second, double firstConfidence, double secondConfidence)
{
    YFaceDetectionDetails face{};
    face.EyesAvailable = Y_TRUE;
    face.FirstEye = first;
    face.FirstEyeConfidence = firstConfidence;
    face.SecondEye = second;
    face.SecondEyeConfidence = secondConfidence;
    return face;
}

struct Rgb {
    int r, g, b;
    // A defaulted comparison needs C++20.
    bool operator==(const Rgb&) const = default;
};

// Lets a failed check print the colour in readable form.
std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << c.r << "," << c.g << "," << c.b; }

class FaceViewTest : public guitest::ViewFixture<wxYFaceView> {
protected:
    void SetUp() override
    {
        // The base class has to be set up before view() is used.
        ViewFixture::SetUp();
        view().SetImage(picture_);
    }

    // Renders the view and reads pixels in picture coordinates.
    void draw(std::vector<YFaceDetectionDetails> faces)
    {
        // The view gets a bare pointer to the array, so the faces are moved into a member that
        // lives as long as the fixture.
        faces_ = std::move(faces);
        view().FaceDetails = faces_.data();
        view().FaceCount = static_cast<YInt32>(faces_.size());
        frame_ = shown();
        // Read after rendering, so that it fits the frame just taken.
        origin_ = view().GetImageRect().GetTopLeft();
    }
    Rgb at(int x, int y) const
    {
        // Negative coordinates are allowed as long as they stay inside the frame. They reach the
        // background beside the picture.
        return {frame_.GetRed(origin_.x + x, origin_.y + y), frame_.GetGreen(origin_.x + x, origin_.y + y),
                frame_.GetBlue(origin_.x + x, origin_.y + y)};
    }
    Rgb pictureAt(int x, int y) const
    {
        return {picture_.GetRed(x, y), picture_.GetGreen(x, y), picture_.GetBlue(x, y)};
    }
    // The picture coordinates where the drawing differs from the picture.
    std::vector<wxPoint> changedPixels() const
    {
        // Compares pixel by pixel without tolerance, so it relies on the picture being shown at
        // its own size.
        std::vector<wxPoint> changed;
        for (int y = 0; y < PictureHeight; ++y)
            for (int x = 0; x < PictureWidth; ++x)
                if (!(at(x, y) == pictureAt(x, y))) changed.emplace_back(x, y);
        return changed;
    }
    bool isFaceGreen(int x, int y) const { return at(x, y) == Rgb{0, 255, 0}; }

    const wxImage picture_ = gradientPicture();
    std::vector<YFaceDetectionDetails> faces_;
    wxImage frame_;
    wxPoint origin_;
};

} // namespace

TEST_F(FaceViewTest, WithoutFacesOnlyThePictureIsDrawn)
{
    // A valid face with a count of zero: the count decides what is drawn, not the pointer. That is
    // why the test renders by itself and does not call draw().
    const YFaceDetectionDetails unused = faceAt(10, 10, 50, 50, 0);
    view().FaceDetails = &unused;
    view().FaceCount = 0;
    frame_ = shown();
    origin_ = view().GetImageRect().GetTopLeft();
    EXPECT_TRUE(changedPixels().empty());
    EXPECT_EQ(at(-2, -2), (Rgb{0, 0, 0})) << "the background around the picture is black";
}

TEST_F(FaceViewTest, RectangleIsTurnedByTheRollAngle)
{
    // 80 x 40 around (100, 80); turned by 90 degrees it spans x 80..120 and y 40..120.
    draw({faceAt(60, 60, 80, 40, 90)});
    // The centre is (100, 80). Turned by 90 degrees, the half width of 40 applies to y and the
    // half height of 20 to x, so the edges lie at x 80 and 120 and at y 40 and 120.
    EXPECT_TRUE(isFaceGreen(120, 80)) << at(120, 80);
    EXPECT_TRUE(isFaceGreen(80, 100)) << at(80, 100);
    EXPECT_TRUE(isFaceGreen(100, 40)) << at(100, 40);
    EXPECT_TRUE(isFaceGreen(100, 120)) << at(100, 120);
    // Where the upright rectangle's edges would be, the picture shows.
    EXPECT_EQ(at(130, 60), pictureAt(130, 60));
    EXPECT_EQ(at(140, 90), pictureAt(140, 90));

    // The same rectangle upright spans x 60 to 140 and y 60 to 100. The two points that showed the
    // picture before are now on its edges, and (120, 50), on an edge before, is picture again.
    draw({faceAt(60, 60, 80, 40, 0)});
    EXPECT_TRUE(isFaceGreen(130, 60)) << at(130, 60);
    EXPECT_TRUE(isFaceGreen(140, 90)) << at(140, 90);
    EXPECT_EQ(at(120, 50), pictureAt(120, 50));
}

// The smaller of the two confidences, limited to 0 through 100, is scaled to 255: 40 gives 40 *
// 255 / 100 = 102. If either one is not a number, the line is invisible.
TEST_F(FaceViewTest, EyeLineOpacityIsTheWeakerEyesConfidence)
{
    struct Case {
        double first, second;
        int alpha;
    };
    // Tested in both positions, because comparisons with NaN are false and a plain minimum would
    // depend on the order.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {40, 80, 102}, {80, 40, 102}, {100, 100, 255}, {250, 400, 255}, {-30, 90, 0}, {nan, 90, 0}, {90, nan, 0},
    };
    for (const Case& c : cases) {
        draw({eyesAt({20, 30}, {120, 30}, c.first, c.second)});
        // The 2-pixel line covers rows 29 and 30 entirely: green blended over the picture.
        const Rgb under = pictureAt(70, 29);
        // At (70, 29) the picture is 75, 44, 200. With alpha 102 that gives 75 * 153 / 255 = 45
        // for red, (26010 + 6732) / 255 = 128 for green and 120 for blue.
        const Rgb expected{under.r * (255 - c.alpha) / 255, (255 * c.alpha + under.g * (255 - c.alpha)) / 255,
                           under.b * (255 - c.alpha) / 255};
        const Rgb drawn = at(70, 29);
        // A difference of 1 is accepted because the drawing may round where this integer division
        // cuts off.
        EXPECT_NEAR(drawn.r, expected.r, 1) << c.first << " " << c.second;
        EXPECT_NEAR(drawn.g, expected.g, 1) << c.first << " " << c.second;
        EXPECT_NEAR(drawn.b, expected.b, 1) << c.first << " " << c.second;
    }
}

TEST_F(FaceViewTest, EyesWithoutAFaceDrawOnlyTheLine)
{
    draw({eyesAt({20, 30}, {120, 30}, 100, 100)});
    const auto changed = changedPixels();
    // The loop below would pass without checking anything if no line had been drawn.
    ASSERT_FALSE(changed.empty());
    for (const wxPoint& p : changed) {
        // The line runs from (20, 30) to (120, 30). The box leaves 2 pixels on each side for its
        // width and ends.
        ASSERT_TRUE(p.x >= 18 && p.x <= 122 && p.y >= 28 && p.y <= 32) << p.x << "," << p.y;
    }
}

TEST_F(FaceViewTest, FaceWithoutEyesDrawsTheRectangleAndBothLabels)
{
    // The eye positions are set but not available: no line between them.
    YFaceDetectionDetails face = faceAt(40, 20, 100, 80, 0);
    face.FirstEye = {60, 50};
    face.SecondEye = {120, 50};
    face.FirstEyeConfidence = face.SecondEyeConfidence = 100;
    draw({face});
    // The rectangle spans x 40 to 140, so these are its left and right edges.
    EXPECT_TRUE(isFaceGreen(40, 60));
    EXPECT_TRUE(isFaceGreen(140, 60));
    EXPECT_EQ(at(90, 50), pictureAt(90, 50));
    // The labels' green backgrounds sit below the rectangle: "#1" at its left end, the
    // confidence at its right end, nothing in between.
    const int labelRow = 20 + 80 + 5;
    // Row 105 lies 5 pixels below the bottom edge at 100.
    EXPECT_TRUE(isFaceGreen(41, labelRow) || isFaceGreen(42, labelRow)) << at(41, labelRow);
    EXPECT_TRUE(isFaceGreen(139, labelRow) || isFaceGreen(138, labelRow)) << at(139, labelRow);
    EXPECT_EQ(at(90, labelRow), pictureAt(90, labelRow));
}

TEST_F(FaceViewTest, FacesAreNumberedAndOnlyAvailableFacesShowAConfidence)
{
    // Without a confidence label the right end of the label row stays picture.
    YFaceDetectionDetails eyesOnly = eyesAt({10, 10}, {30, 10}, 100, 100);
    // The second entry has eyes only, so its confidence must not appear beside that of the first.
    draw({faceAt(20, 20, 120, 40, 0), eyesOnly});
    const int labelRow = 20 + 40 + 5;
    // The first face spans x 20 to 140, so its confidence label ends near x 139.
    EXPECT_TRUE(isFaceGreen(139, labelRow) || isFaceGreen(138, labelRow));
    EXPECT_EQ(at(100, labelRow), pictureAt(100, labelRow));
}

// The frame rate with an injected clock: images every 40 ms.
TEST_F(FaceViewTest, FrameRateIsZeroUntilThirtyFramesAreCounted)
{
    YInt64 now = 1'000'000;
    // The clock reads the variable by reference, so advancing it moves the view's time. The
    // variable has to outlive its use by the view.
    view().SetClock([&now] { return now; });
    view().ShowFrameRate = true;
    view().SetImage(picture_); // starts the count
    // These 29 images are too few, so the rate has to stay at zero.
    for (int frame = 1; frame < 30; ++frame) {
        now += 40;
        view().SetImage(picture_);
        ASSERT_EQ(view().GetFrameRate(), 0.0f) << frame;
    }
    now += 40;
    view().SetImage(picture_);
    // Thirty images in 30 * 40 = 1200 ms make 25 per second.
    EXPECT_FLOAT_EQ(view().GetFrameRate(), 25.0f);

    now += 20; // an instantaneous 50 per second, weighted 1/30
    view().SetImage(picture_);
    // 50 / 30 is 1.667 and 25 * 29 / 30 is 24.167, together about 25.83.
    EXPECT_NEAR(view().GetFrameRate(), 50.0f / 30 + 25.0f * 29 / 30, 1e-4);
    const float rate = view().GetFrameRate();
    view().SetImage(picture_); // the same millisecond keeps the rate
    EXPECT_EQ(view().GetFrameRate(), rate);

    now += 5001; // a pause restarts the count
    view().SetImage(picture_);
    EXPECT_EQ(view().GetFrameRate(), 0.0f);
}

TEST_F(FaceViewTest, FrameRateIsDrawnOnlyWhenShownAndKnown)
{
    YInt64 now = 0;
    view().SetClock([&now] { return now; });
    view().ShowFrameRate = true;
    // The first of the 31 images starts the count, and the other 30 complete it at 40 ms each.
    for (int frame = 0; frame <= 30; ++frame, now += 40) view().SetImage(picture_);
    ASSERT_FLOAT_EQ(view().GetFrameRate(), 25.0f);

    // Counts pixels of exactly this grey in the top left corner. The gradient has blue 200
    // everywhere, so the picture cannot add to the count.
    auto greyPixels = [this] {
        int count = 0;
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 40; ++x) count += at(x, y) == Rgb{127, 127, 127};
        return count;
    };
    draw({});
    EXPECT_GT(greyPixels(), 20);
    // The rate is still known here, so only the switch can hide it.
    view().ShowFrameRate = false;
    draw({});
    EXPECT_EQ(greyPixels(), 0);
}

TEST_F(FaceViewTest, NewImageOfAnotherSizeKeepsTheZoom)
{
    // At zoom 2 the new 30 x 20 image covers 60 x 40 pixels. A zoom reset by the new image would
    // fail both checks.
    view().SetZoom(2.0);
    view().SetImage(wxImage(30, 20));
    EXPECT_DOUBLE_EQ(view().GetZoom(), 2.0);
    EXPECT_EQ(view().GetImageRect().GetSize(), wxSize(60, 40));
}
