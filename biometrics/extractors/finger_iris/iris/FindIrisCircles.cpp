#include "biometrics/extractors/finger_iris/iris/FindIrisCircles.h"

#include "biometrics/extractors/finger_iris/iris/IrisCircleVote.h"
#include "core/YCheck.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace y::iris {
namespace {

constexpr int highlightLevel = 220;
constexpr int highlightDilation = 3;
constexpr int highlightMaxRun = 32;
constexpr double radialTolerance = 30.0;

void KeepAnnulus(ByteImage& edges, int cx, int cy, int r1, int r2)
{
    const int64_t low = int64_t(r1) * r1, high = int64_t(r2) * r2;
    for (int y = 0; y < edges.height; ++y)
        for (int x = 0; x < edges.width; ++x) {
            const int64_t d2 = int64_t(x - cx) * (x - cx) + int64_t(y - cy) * (y - cy);
            if (d2 < low || d2 > high)
                edges.at(x, y) = 0;
        }
}

// Keeps the edges whose gradient points along the line to the centre (within 30 degrees).
void KeepRadial(ByteImage& edges, const IrisEdges& g, int cx, int cy)
{
    for (int y = 0; y < edges.height; ++y)
        for (int x = 0; x < edges.width; ++x) {
            if (!edges.at(x, y))
                continue;
            double psi = std::atan2(double(cy - y), double(x - cx));
            if (psi < 0)
                psi += std::numbers::pi;
            if (std::fabs(psi * 180.0 / std::numbers::pi - g.direction.at(x, y)) > radialTolerance)
                edges.at(x, y) = 0;
        }
}

// Keeps the edges that brighten outwards from the centre column.
void KeepOutward(ByteImage& edges, const IrisEdges& g, int cx)
{
    for (int y = 0; y < edges.height; ++y)
        for (int x = 0; x < edges.width; ++x)
            if ((x >= cx && g.gx.at(x, y) < 0) || (x < cx && g.gx.at(x, y) > 0))
                edges.at(x, y) = 0;
}

bool Set(const std::vector<uint8_t>& column, int row) { return row >= 0 && row < int(column.size()) && column[static_cast<std::size_t>(row)]; }

// The offset from the middle row to the nearest edge of one polar column.
int NearestEdgeOffset(const std::vector<uint8_t>& column, int m)
{
    for (int j = 0; j <= m; ++j) {
        const bool above = Set(column, m - j), below = Set(column, m + j);
        if (above || below) {
            int k = j;
            while (Set(column, m + k))
                ++k;
            return above ? -k : k;
        }
    }
    return 0;
}

// Refits a circle to the nearest edges around it, leaving out the sectors above and
// below the centre where eyelids lie.
FoundCircle FitCircle(const ByteImage& edges, FoundCircle circle, int rho0, int rho1, int angles)
{
    const int rows = rho1 - rho0 + 1, m = rows / 2;
    double sx = 0, sy = 0;
    std::vector<std::pair<double, double>> points;
    std::vector<uint8_t> column(static_cast<size_t>(rows), 0);
    for (int j = 0; j < angles; ++j) {
        const double beta = j * 2.0 * std::numbers::pi / angles;
        for (int row = 0; row < rows; ++row) {
            const int rho = rho0 + row;
            const int x = circle.cx + int(std::round(rho * std::cos(beta)));
            const int y = circle.cy + int(std::round(-rho * std::sin(beta)));
            column[static_cast<std::size_t>(row)] = x >= 0 && y >= 0 && x < edges.width && y < edges.height && edges.at(x, y);
        }
        const double degrees = j * 360.0 / angles;
        if ((degrees > 60 && degrees < 120) || (degrees > 240 && degrees < 300))
            continue;
        const double rho = rho0 + m + NearestEdgeOffset(column, m);
        points.emplace_back(circle.cx + rho * std::cos(beta), circle.cy - rho * std::sin(beta));
        sx += points.back().first;
        sy += points.back().second;
    }
    if (points.empty())
        return circle;
    FoundCircle fitted{true, int(std::floor(sx / points.size() + 0.5)), int(std::floor(sy / points.size() + 0.5)), 0};
    double sd = 0;
    for (const auto& [x, y] : points)
        sd += std::hypot(x - fitted.cx, y - fitted.cy);
    fitted.r = int(std::floor(sd / points.size() + 0.5));
    return fitted;
}

YIrisCircle BoxOf(const FoundCircle& c) { return {1, c.cx - c.r, c.cy - c.r, 2 * c.r, 2 * c.r}; }

int Rounded(double v) { return int(std::floor(v + 0.5)); }

YResult SearchCircles(const ByteImage& input, YIrisRecord* pRecord, const IrisSegmentSettings& s)
{
    ByteImage work = input;
    FillHighlights(work, highlightLevel, highlightDilation, highlightMaxRun);
    StretchContrast(work);
    const ByteImage stretched = work;
    const IrisEdges g = DetectIrisEdges(work);
    ByteImage edges = g.edges;

    CircleHint hint{s.circle2, s.circle1, s.circle0};
    if (s.deinterlace) {
        for (int* v : {&hint.x, &hint.y, &hint.tolerance})
            if (*v >= 1)
                *v /= 2;
    }
    FoundCircle pupil;
    Y_RETURN_IF_FAILED(VoteForCircle(stretched, edges, g, s.innerBoundaryFrom, s.innerBoundaryTo, hint, VoteMode::first, &pupil));
    if (!pupil.found)
        return 0;
    if (s.preciseInnerBoundary) {
        const int r1 = Rounded(pupil.r * (1.0 - s.pibLeavePercent)), r2 = Rounded(pupil.r * (1.0 + s.pibLeavePercent));
        KeepAnnulus(edges, pupil.cx, pupil.cy, r1, r2);
        KeepRadial(edges, g, pupil.cx, pupil.cy);
        Y_RETURN_IF_FAILED(VoteForCircle(stretched, edges, g, r1, r2, {pupil.cx, pupil.cy, pupil.r / 2}, VoteMode::refining, &pupil));
        if (!pupil.found)
            return 0;
    }
    pupil = FitCircle(edges, pupil, 0, 2 * pupil.r, 180);
    pRecord->InnerCircle = BoxOf(pupil);

    ByteImage outerEdges = g.edges;
    KeepAnnulus(outerEdges, pupil.cx, pupil.cy, Rounded(1.2 * pupil.r), Rounded(1.1 * s.outerBoundaryTo));
    KeepRadial(outerEdges, g, pupil.cx, pupil.cy);
    KeepOutward(outerEdges, g, pupil.cx);
    ByteImage pass = outerEdges;
    FoundCircle outer;
    Y_RETURN_IF_FAILED(VoteForCircle(stretched, pass, g, std::max(Rounded(1.5 * pupil.r), s.outerBoundaryFrom), s.outerBoundaryTo,
                                     {pupil.cx, pupil.cy, pupil.r / 2}, VoteMode::refining, &outer));
    if (!outer.found)
        return 0;
    const int r2a = Rounded(0.75 * outer.r), r2b = Rounded(1.25 * outer.r);
    pass = outerEdges;
    KeepAnnulus(pass, outer.cx, outer.cy, r2a, r2b);
    Y_RETURN_IF_FAILED(VoteForCircle(stretched, pass, g, r2a, r2b, {pupil.cx, pupil.cy, pupil.r / 4}, VoteMode::refining, &outer));
    if (!outer.found)
        return 0;
    outer = FitCircle(pass, outer, outer.r - outer.r / 2, outer.r + outer.r / 2, 360);
    pRecord->OuterCircle = BoxOf(outer);
    return 0;
}

} // namespace

ByteImage DilateMarks(const ByteImage& marks, int radius)
{
    ByteImage out(marks.width, marks.height, 0);
    for (int y = 0; y < marks.height; ++y)
        for (int x = 0; x < marks.width; ++x) {
            if (!marks.at(x, y))
                continue;
            for (int ny = std::max(0, y - radius); ny <= std::min(marks.height - 1, y + radius); ++ny)
                for (int nx = std::max(0, x - radius); nx <= std::min(marks.width - 1, x + radius); ++nx)
                    out.at(nx, ny) = 1;
        }
    return out;
}

ByteImage FillHighlights(ByteImage& image, int threshold, int dilation, int maxRun)
{
    ByteImage marks(image.width, image.height, 0);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        marks.pixels[i] = image.pixels[i] > threshold;
    marks = DilateMarks(marks, dilation);
    const ByteImage original = image;
    for (int y = 0; y < image.height; ++y) {
        int x = 1;
        while (x < image.width - 1) {
            if (!marks.at(x, y)) {
                ++x;
                continue;
            }
            const int l = x - 1; // the unmarked pixel before the run
            int k = x;
            while (k < image.width - 1 && marks.at(k, y))
                ++k;
            if (marks.at(k, y) || marks.at(l, y)) { // open at an end of the row
                x = k + 1;
                continue;
            }
            if (k < l + maxRun) {
                const double a = original.at(l, y), b = original.at(k, y), length = k - l;
                for (int c = l; c < k; ++c) {
                    const double s = (c - l) / length;
                    image.at(c, y) = uint8_t(std::floor(0.5 + a * (1 - s) + b * s));
                }
            } else {
                for (int c = l; c < k; ++c)
                    marks.at(c, y) = 0;
            }
            x = k;
        }
    }
    return marks;
}

void StretchContrast(ByteImage& image)
{
    if (image.pixels.empty())
        return;
    const auto [low, high] = std::minmax_element(image.pixels.begin(), image.pixels.end());
    const int lo = *low, range = *high - *low;
    if (range == 0)
        return; // one grey level: nothing to stretch
    for (uint8_t& v : image.pixels)
        v = uint8_t(std::floor(0.5 + 255.0 * (v - lo) / range));
}

YResult FindIrisCircles(const ByteImage& image, YIrisRecord* pRecord, const IrisSegmentSettings& settings)
{
    pRecord->InnerCircle.found = 0;
    pRecord->OuterCircle.found = 0;
    try {
        return SearchCircles(image, pRecord, settings);
    } catch (const std::bad_alloc&) {
        return -4;
    }
}

} // namespace y::iris
