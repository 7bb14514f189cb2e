// The scale series of a classifier: how many scales fit the bound integral image, each
// scale's window size, step and scan region, and the binds that build them.
#include "biometrics/extractors/face/detection/CascadeClassifierInternal.h"
#include "biometrics/extractors/face/detection/DetectFacesCore.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

#include <algorithm>

namespace {

using y::face::nearest;
using y::face::saturatedInt32;

// Scales closer than a float epsilon count as equal.
constexpr long double scaleTolerance = 1.1920928955078125e-07L;

// A window that hangs over the left or top edge of the image by up to this share of
// its size (never beyond the margin), and over the right or bottom edge by two cells
// less than that.
constexpr long double overhangShare = 0.33;
constexpr YInt64 farEdgeShortfall = 2;

struct WindowSize {
    long double width, height;
};

WindowSize windowAt(const CascadeClassifier& classifier, YSingle scale)
{
    return {nearest(classifier.WindowWidth * static_cast<long double>(scale)),
            nearest(classifier.WindowHeight * static_cast<long double>(scale))};
}

// Whether a window fits the integral image (strictly narrower and lower; the sizes
// are compared as unsigned, so a negative one never fits) and holds few enough pixels
// for a uint32 rectangle sum.
bool windowFits(const CascadeClassifier& classifier, YSingle scale)
{
    const WindowSize window = windowAt(classifier, scale);
    const bool inside = window.width >= 0 && window.width < classifier.IntegralWidth && window.height >= 0 &&
                        window.height < classifier.IntegralHeight;
    return inside && window.width * window.height <= maxScaleWindowPixels;
}

// The number of scales from minScale on whose windows fit, up to maxScale: -4 when
// their tables would exceed maxScaleTableBytes (a step at or near 1 asks for millions).
YResult countScales(const CascadeClassifier& classifier, YSingle minScale, YSingle step, YSingle maxScale,
                    YInt32* pCount)
{
    const YUInt64 bytesPerScale =
        sizeof(ScaleInfo) + sizeof(ScaledFeature*) + YUInt64{classifier.FeatureCount} * sizeof(ScaledFeature);
    const YUInt64 maxCount = maxScaleTableBytes / bytesPerScale;
    YUInt64 count = 0;
    if (static_cast<long double>(minScale) - maxScale < scaleTolerance) {
        YSingle scale = minScale;
        while (windowFits(classifier, scale)) {
            if (++count > maxCount) return y::raise(Y_ERROR_OUT_OF_MEMORY);
            scale *= step;
            if (!(static_cast<long double>(scale) - maxScale < scaleTolerance)) break;
        }
    }
    *pCount = static_cast<YInt32>(count);
    return Y_OK;
}

YResult allocateScales(CascadeClassifier& classifier, YInt32 count)
{
    if (count == 0) return Y_OK;
    // countScales keeps every size below maxScaleTableBytes.
    const YUInt64 scaleCount = static_cast<YUInt64>(count);
    const YUInt64 featureCount = classifier.FeatureCount;
    void* scales = nullptr;
    void* index = nullptr;
    void* block = nullptr;
    YResult result = YMemAlloc(static_cast<YSizeType>(scaleCount * sizeof(ScaleInfo)), &scales);
    if (result >= 0) result = YMemAlloc(static_cast<YSizeType>(scaleCount * sizeof(ScaledFeature*)), &index);
    if (result >= 0)
        result = YMemAllocZeroed(static_cast<YSizeType>(scaleCount * featureCount * sizeof(ScaledFeature)), &block);
    if (result < 0) {
        YMemFree(scales);
        YMemFree(index);
        return result;
    }
    classifier.Scales = static_cast<ScaleInfo*>(scales);
    classifier.ScaledFeatures = static_cast<ScaledFeature**>(index);
    for (YUInt64 i = 0; i < scaleCount; ++i)
        classifier.ScaledFeatures[i] = static_cast<ScaledFeature*>(block) + i * featureCount;
    classifier.ScaleCount = count;
    return Y_OK;
}

struct ScanRange {
    YInt32 start, end;
};

// Window origins along one axis: from up to a third of the window into the margin
// before the image to two cells short of the same overhang after it.
ScanRange scanRangeOf(YInt32 windowSize, YUInt32 margin, YUInt32 integralSize)
{
    const YInt64 overhang = std::min<YInt64>(margin, static_cast<YInt64>(nearest(overhangShare * windowSize)));
    const YInt64 start = YInt64{margin} - overhang;
    const YInt64 room = windowSize > YInt64{integralSize} ? 0 : YInt64{integralSize} - windowSize;
    const YInt64 end = room - margin + overhang - farEdgeShortfall;
    return {static_cast<YInt32>(std::min<YInt64>(start, INT32_MAX)), static_cast<YInt32>(std::max<YInt64>(end, 0))};
}

// The scales are counted first, then each one is sized and prepared. A scale whose scan
// region is empty ends the series, and the scale before it is dropped too.
YResult buildScales(CascadeClassifier& classifier, YSingle minScale, YSingle step, YSingle maxScale)
{
    YInt32 count = 0;
    Y_RETURN_IF_FAILED(countScales(classifier, minScale, step, maxScale, &count));
    y::face::releaseScales(classifier);
    Y_RETURN_IF_FAILED(allocateScales(classifier, count));
    YSingle scale = minScale;
    for (YInt32 i = 0; i < count; ++i, scale *= step) {
        ScaleInfo& info = classifier.Scales[i];
        const WindowSize window = windowAt(classifier, scale);
        info.Scale = scale;
        info.WindowWidth = saturatedInt32(window.width);
        info.WindowHeight = saturatedInt32(window.height);
        info.Step = saturatedInt32(nearest(scale));
        const ScanRange columns = scanRangeOf(info.WindowWidth, classifier.MarginX, classifier.IntegralWidth);
        const ScanRange rows = scanRangeOf(info.WindowHeight, classifier.MarginY, classifier.IntegralHeight);
        info.XStart = columns.start;
        info.XEnd = columns.end;
        info.YStart = rows.start;
        info.YEnd = rows.end;
        if (columns.end < columns.start || rows.end < rows.start) {
            classifier.ScaleCount = std::max(i - 1, 0);
            return Y_OK;
        }
        Y_RETURN_IF_FAILED(CascadeClassifierPrepareScale(&classifier, i));
    }
    return Y_OK;
}

// A failed build leaves no scales, and no integral size either: the next bind then
// differs from the bound one and rebuilds before anything can be scanned.
void abandonScales(CascadeClassifier& classifier)
{
    y::face::releaseScales(classifier);
    classifier.IntegralWidth = 0;
    classifier.IntegralHeight = 0;
}

} // namespace

namespace y::face {

void releaseScales(CascadeClassifier& classifier)
{
    if (classifier.ScaledFeatures != nullptr) YMemFree(classifier.ScaledFeatures[0]);
    YMemFree(classifier.ScaledFeatures);
    YMemFree(classifier.Scales);
    classifier.ScaledFeatures = nullptr;
    classifier.Scales = nullptr;
    classifier.ScaleCount = 0;
}

} // namespace y::face

YResult CascadeClassifierBuildScales(CascadeClassifier* pClassifier, YSingle minScale, YSingle step,
                                     YSingle maxScale)
{
    Y_CHECK_NOT_NULL(pClassifier);
    if (pClassifier->IntegralWidth == 0) return y::raise(Y_ERROR_FAILED);
    const YResult result = buildScales(*pClassifier, minScale, step, maxScale);
    if (result < 0) abandonScales(*pClassifier);
    return result;
}

YResult CascadeClassifierSetScaleRange(CascadeClassifier* pClassifier, YSingle minScale, YSingle step,
                                       YSingle maxScale)
{
    Y_CHECK_NOT_NULL(pClassifier);
    // The detection run shrinks the image by this factor when even the smallest face
    // searched is large; the scales then apply to the shrunk image.
    const YUInt32 shrink = DetectionShrinkFactor(minScale);
    if (shrink > 1) {
        minScale /= static_cast<YSingle>(shrink);
        maxScale /= static_cast<YSingle>(shrink);
    }
    return CascadeClassifierBuildScales(pClassifier, minScale, step, maxScale);
}

YResult CascadeClassifierSetImage(CascadeClassifier* pClassifier, YUInt32 integralWidth, YUInt32 integralHeight,
                                  YUInt32 marginX, YUInt32 marginY, const YUInt32* pIntegral, YSingle minScale,
                                  YSingle step, YSingle maxScale)
{
    Y_CHECK_NOT_NULL(pClassifier);
    CascadeClassifier& classifier = *pClassifier;
    classifier.Integral = pIntegral;
    if (classifier.IntegralWidth == integralWidth && classifier.IntegralHeight == integralHeight &&
        classifier.MarginX == marginX && classifier.MarginY == marginY)
        return Y_OK;
    classifier.IntegralWidth = integralWidth;
    classifier.IntegralHeight = integralHeight;
    classifier.MarginX = marginX;
    classifier.MarginY = marginY;
    return CascadeClassifierBuildScales(pClassifier, minScale, step, maxScale);
}
