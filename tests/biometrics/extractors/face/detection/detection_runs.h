// Test helpers for detection runs: cascades that accept every window or pass only
// their first stage, a scanner that replays scripted windows (and one that counts the
// scales the generic scanner is given), Face blocks over a set of detectors, and
// candidates compared field by field.
#pragma once

#include "biometrics/extractors/face/detection/DetectFacesCore.h"
#include "biometrics/extractors/face/detection/detection_fixtures.h"

#include <tuple>
#include <utility>
#include <vector>

namespace ytest {

// A feature that votes `vote` whatever its value.
inline std::pair<CalcFeature, HiddenFeature> votingAlways(YUInt32 vote)
{
    return feature(21, 0, 0, {12, 12, 24}, INT32_MIN, UINT32_MAX, vote, vote);
}

// Every window passes both stages with the running score 3 x vote.
inline HandCascade acceptingCascade(YInt16 angle, YUInt32 vote = 1)
{
    HandCascade cascade;
    cascade.angle = angle;
    cascade.addStage(0, {votingAlways(vote)});
    cascade.addStage(0, {votingAlways(vote), votingAlways(vote)});
    return cascade;
}

// Every window passes the first stage with the running score `vote` and fails the
// second; with passFirst false every window fails the first stage.
inline HandCascade firstStageCascade(YInt16 angle, YUInt32 vote, bool passFirst = true)
{
    HandCascade cascade;
    cascade.angle = angle;
    cascade.addStage(passFirst ? 0 : UINT32_MAX, {votingAlways(vote)});
    cascade.addStage(UINT32_MAX, {votingAlways(vote)});
    return cascade;
}

// A cascade whose stages sum to about 102400 x normalizer: scores normalise by it. Its
// tables only matter to scanners that evaluate windows.
inline HandCascade normalizedCascade(YInt16 angle, YUInt32 normalizer)
{
    HandCascade cascade;
    cascade.angle = angle;
    cascade.addStage(0, {votingAlways(102400 * normalizer)});
    return cascade;
}

// One window that the scripted scanner reports for the detector of `angle` at scale
// `scaleIndex`: its origin in integral cells, its running score and whether it passed
// every stage. Its size is the scale's window size.
struct ScriptedWindow {
    YInt16 angle;
    YInt32 scaleIndex;
    YInt32 x;
    YInt32 y;
    YUInt32 score;
    bool accepted = true;
};

// What the scanners of this file read and record: the windows to report and every
// (detector angle, scale index) scanned, in call order.
struct ScannerScript {
    std::vector<ScriptedWindow> windows;
    std::vector<std::pair<YInt16, YInt32>> scanned;
};

inline ScannerScript*& activeScript()
{
    static thread_local ScannerScript* script = nullptr;
    return script;
}

// Makes a script the one the scanners use while the scope lives.
struct ScriptScope {
    explicit ScriptScope(ScannerScript& script) { activeScript() = &script; }
    ~ScriptScope() { activeScript() = nullptr; }
    ScriptScope(const ScriptScope&) = delete;
    ScriptScope& operator=(const ScriptScope&) = delete;
};

// A scanner that reports the script's windows instead of evaluating any.
inline YResult scriptedScan(CascadeClassifier* pClassifier, YInt32 scaleIndex, const ScanRegion*, YList* detected,
                            FaceCandidate* pBest)
{
    ScannerScript& script = *activeScript();
    script.scanned.push_back({pClassifier->Angle, scaleIndex});
    const ScaleInfo& scale = pClassifier->Scales[scaleIndex];
    for (const ScriptedWindow& w : script.windows) {
        if (w.angle != pClassifier->Angle || w.scaleIndex != scaleIndex) continue;
        const FaceCandidate window{w.x, w.y, scale.WindowWidth, scale.WindowHeight, 0, 0, pClassifier->Angle, w.score};
        if (w.accepted) {
            const YResult added = Y_LIST_ADD(*detected, FaceCandidate, &window);
            if (added < 0) return added;
        }
        if (pBest != nullptr && w.score > pBest->Score) *pBest = window;
    }
    return 0;
}

// The generic scanner, with every scale it is given recorded.
inline YResult countingScan(CascadeClassifier* pClassifier, YInt32 scaleIndex, const ScanRegion* pRegion,
                            YList* detected, FaceCandidate* pBest)
{
    activeScript()->scanned.push_back({pClassifier->Angle, scaleIndex});
    return CascadeClassifierScan(pClassifier, scaleIndex, pRegion, detected, pBest);
}

// Detectors of hand-made cascades (which must outlive them) with one scale range, and
// the Face block over them, as the extractor sets them up.
struct Detectors {
    std::vector<Classifier> owned;
    std::vector<CascadeClassifier*> classifiers;
    FaceBlock block{};

    Detectors(const std::vector<const HandCascade*>& cascades, YSingle minScale, YSingle step, YSingle maxScale,
              CascadeClassifierScanner scanner = nullptr)
    {
        for (const HandCascade* cascade : cascades) {
            owned.push_back(classifierOf(*cascade, 640, 480, scanner));
            classifiers.push_back(owned.back().get());
            EXPECT_EQ(CascadeClassifierSetScaleRange(owned.back().get(), minScale, step, maxScale), 0);
        }
        block.ConfidenceThreshold = FaceConfidenceThresholdStored(50);
        block.ClassifierCount = YInt32(classifiers.size());
        block.Classifiers = classifiers.data();
        block.MinScale = minScale;
        block.ImageRatioStep = step;
        block.MaxScale = maxScale;
    }
    Detectors(const Detectors&) = delete;
    Detectors& operator=(const Detectors&) = delete;
};

// A candidate written out; the height is the width unless given.
inline FaceCandidate candidate(YInt32 x, YInt32 y, YInt32 width, YInt16 angle = 0, YUInt32 score = 0,
                               YInt32 height = -1)
{
    return FaceCandidate{x, y, width, height < 0 ? width : height, 0, 0, angle, score};
}

using CandidateFields = std::tuple<YInt32, YInt32, YInt32, YInt32, YInt16, YInt16, YInt16, YUInt32>;

inline CandidateFields fieldsOf(const FaceCandidate& c)
{
    return {c.X, c.Y, c.Width, c.Height, c.Angle1, c.Angle2, c.Angle3, c.Score};
}

inline std::vector<CandidateFields> fieldsOf(const std::vector<FaceCandidate>& candidates)
{
    std::vector<CandidateFields> fields;
    for (const FaceCandidate& c : candidates) fields.push_back(fieldsOf(c));
    return fields;
}

// A list holding the candidates given.
inline void fill(CandidateList& list, const std::vector<FaceCandidate>& candidates)
{
    for (const FaceCandidate& c : candidates) EXPECT_EQ(Y_LIST_ADD(list.list, FaceCandidate, &c), 0);
}

} // namespace ytest
