#include "biometrics/extractors/face/imaging/ResampledRegion.h"

#include <algorithm>
#include <cmath>

namespace {

using y::images::imageOf;

// Read pixels are widened by this margin before the box is cut from the image.
constexpr YInt64 boxMargin = 2;

// Columns first..last of the source and where the first one's resampled pixels start.
struct SourceSpan {
    YInt64 first = 0;
    YInt64 last = 0;
    YInt64 resampledStart = 0;
};

// The source pixels behind whole-image pixels low..high (already within the whole
// image): for an enlargement the pixels they repeat, for a shrink the whole blocks they
// average (so the span starts on a block boundary).
SourceSpan sourceSpanOf(YInt64 low, YInt64 high, const IntegerScaling& scaling)
{
    const YInt64 n = scaling.N;
    if (n == 1) return {low, high, low};
    if (scaling.Enlarging) return {low / n, high / n, (low / n) * n};
    return {low * n, high * n + n - 1, low};
}

// The part's pixel count when resampled, in double so that it never wraps.
double resampledPixels(const SourceSpan& columns, const SourceSpan& rows, const IntegerScaling& scaling)
{
    const double n = scaling.Enlarging ? double(scaling.N) : 1.0;
    return double(columns.last - columns.first + 1) * n * double(rows.last - rows.first + 1) * n;
}

// A factor that brings the part near the limit, below the one tried.
YUInt32 loweredFactor(YUInt32 n, double pixels)
{
    const double fitting = std::floor(double(n) * std::sqrt(double(kResampleMaxResultPixels) / pixels));
    return YUInt32(std::clamp(fitting, 1.0, double(n - 1)));
}

YResult resampleSpan(HYImage pImage, const IntegerScaling& scaling, const SourceSpan& columns, const SourceSpan& rows,
                     ResampledRegion* pRegion)
{
    HYImage view = nullptr;
    Y_RETURN_IF_FAILED(YImageCreateWrapperForImageRect(pImage, YUInt32(columns.first), YUInt32(rows.first),
                                                       YUInt32(columns.last - columns.first + 1),
                                                       YUInt32(rows.last - rows.first + 1), &view));
    const y::images::ImageHolder viewHolder(view);
    HYImage part = nullptr;
    Y_RETURN_IF_FAILED(ResampleByScaling(view, scaling, &part));
    pRegion->Part.reset(part);
    pRegion->Source.Held = imageOf(part);
    pRegion->Source.Left = columns.resampledStart;
    pRegion->Source.Top = rows.resampledStart;
    return 0;
}

} // namespace

void SampledBox::include(const RotatedPatch& patch, double wholeWidth, double wholeHeight)
{
    ForEachPatchSamplePosition(patch, [&](YUInt32, YUInt32, float x, float y) {
        if (!SampleReadsImage(x, y, wholeWidth, wholeHeight)) return;
        const auto k = YInt64(x);
        const auto l = YInt64(y);
        if (Empty) {
            Left = Right = k;
            Top = Bottom = l;
            Empty = false;
        }
        Left = std::min(Left, k);
        Top = std::min(Top, l);
        Right = std::max(Right, k + 1);
        Bottom = std::max(Bottom, l + 1);
    });
}

YResult ResampleSampledBox(HYImage pImage, IntegerScaling* pScaling, const SampledBox& box, ResampledRegion* pRegion,
                           bool* pDone)
{
    const YImage& image = *imageOf(pImage);
    const IntegerScaling scaling = *pScaling;
    *pDone = false;
    pRegion->Part.reset();
    pRegion->Factor = ScalingFactor(scaling);
    pRegion->Source = SampleSource{};
    const YInt64 n = scaling.N;
    const YInt64 wholeWidth = scaling.Enlarging ? YInt64{image.width} * n : YInt64{image.width} / n;
    const YInt64 wholeHeight = scaling.Enlarging ? YInt64{image.height} * n : YInt64{image.height} / n;
    pRegion->Source.WholeWidth = double(wholeWidth);
    pRegion->Source.WholeHeight = double(wholeHeight);
    if (scaling.N == 1) {
        // The image itself is the whole resampled image: nothing to make.
        pRegion->Source.Held = &image;
        *pDone = true;
        return 0;
    }
    if (box.Empty) {
        // No sample reads a pixel: every one is 0 whatever is held.
        *pDone = true;
        return 0;
    }
    const SourceSpan columns = sourceSpanOf(std::max<YInt64>(box.Left - boxMargin, 0),
                                            std::min(box.Right + boxMargin, wholeWidth - 1), scaling);
    const SourceSpan rows = sourceSpanOf(std::max<YInt64>(box.Top - boxMargin, 0),
                                         std::min(box.Bottom + boxMargin, wholeHeight - 1), scaling);
    const double pixels = resampledPixels(columns, rows, scaling);
    if (scaling.Enlarging && pixels > double(kResampleMaxResultPixels)) {
        pScaling->N = loweredFactor(scaling.N, pixels);
        return 0;
    }
    Y_RETURN_IF_FAILED(resampleSpan(pImage, scaling, columns, rows, pRegion));
    *pDone = true;
    return 0;
}
