/*
 * Scans one detector's scales and maps window records to faces in the caller's pixels.
 * DetectorProgress lives for one scan and watches how raw grows from scale to scale, while
 * EarlyStop is carried from scan to scan, so the order of the detectors affects where later ones
 * stop.
 */
#include "biometrics/extractors/face/detection/DetectorScan.h"

#include "core/YCheck.h"

namespace {

// The two thirds of a window that a face takes: a sixth in from each side.
YInt64 insetOf(YInt64 windowSize) { return (windowSize + 3) / 6; }
// Both round to the nearest whole pixel: a width of 50 has inset 8 and cut 17, which leaves 33.
YInt64 cutOf(YInt64 windowSize) { return (windowSize + 1) / 3; }

// What one detector has found so far, scale after scale.
class DetectorProgress {
public:
    // Whether the scan ends after the scale just scanned.
    bool endsAfter(YInt32 scaleIndex, const YList& raw, YUInt32 strongScore, y::face::EarlyStop& earlyStop)
    {
        const YInt32 count = raw.Count;
        if (count == lastCount_) {
            // With a stop index of 7, a detector that is not confident passes over an empty scale
            // 9 but ends at an empty 7; a confident one ends at either.
            if (!confident_ && scaleIndex > earlyStop.stopIndex) return false;
            if (earlyStop.stopIndex == 0) earlyStop.stopIndex = scaleIndex;
            return true;
        }
        const FaceCandidate* windows = Y_LIST_ITEMS(raw, const FaceCandidate);
        for (YInt32 i = lastCount_; i < count; ++i) {
            if (windows[i].Score > strongScore) ++strong_;
        }
        // Judged per scale: three strong windows in one scale are enough, two in each of several
        // are not.
        if (strong_ - previousStrong_ > 2) confident_ = true;
        previousStrong_ = strong_;
        lastCount_ = count;
        return false;
    }

private:
    YInt32 lastCount_ = 0;
    YInt64 strong_ = 0; // windows above the strong score
    YInt64 previousStrong_ = 0;
    bool confident_ = false;
};

} // namespace

namespace y::face {

FaceCandidate faceOfWindow(const FaceCandidate& window, const WindowMapping& mapping,
                           const CascadeClassifier& detector)
{
    const YInt64 f = mapping.shrinkFactor;
    YInt64 x = (YInt64{window.X} - mapping.marginX) * f;
    YInt64 y = (YInt64{window.Y} - mapping.marginY) * f;
    YInt64 width = YInt64{window.Width} * f;
    YInt64 height = YInt64{window.Height} * f;
    // The insets are taken from the full sizes, so they must come before the cuts.
    x += insetOf(width);
    y += insetOf(height);
    width -= cutOf(width);
    height -= cutOf(height);
    const YUInt32 normalizer = detector.Normalizer;
    return {static_cast<YInt32>(x),      static_cast<YInt32>(y), static_cast<YInt32>(width),
            static_cast<YInt32>(height), 0,                      0,
            detector.Angle,              (window.Score + normalizer / 2) / normalizer};
}

YResult scanDetector(CascadeClassifier& detector, YUInt32 strongScore, EarlyStop& earlyStop, YList& raw,
                     FaceCandidate& best)
{
    // Starts counting at zero, so with the early stop raw must come in empty, or older windows
    // would count as the first scale's.
    DetectorProgress progress;
    for (YInt32 k = detector.ScaleCount - 1; k >= 0; --k) {
        Y_RETURN_IF_FAILED(detector.Scanner(&detector, k, nullptr, &raw, &best));
        if (earlyStop.enabled && progress.endsAfter(k, raw, strongScore, earlyStop)) break;
    }
    return Y_OK;
}

} // namespace y::face
