/*
 * Turns raw detection candidates into reported faces by mapping each score to a confidence and
 * keeping those strictly above the threshold. One path returns all passing faces in a sorted array
 * that the caller then owns; the other scans once for the single best face and allocates nothing.
 * Both use the same confidence mapping, so they agree on which candidates pass.
 */
#include "biometrics/extractors/face/FaceSelection.h"

#include "biometrics/extractors/face/detection/FaceBlock.h"
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/YImageInternal.h"

#include <memory>
#include <utility>

namespace {

constexpr YDouble scorePerPercent = 1024;
constexpr YDouble confidenceOffset = 25;
constexpr YDouble confidenceMax = 100;
constexpr YDouble widestKey = 2147483647;

using y::images::BlockFree;

// No constructors run on the block, so this suits only plain element types that are assigned
// before they are read.
template <typename T>
YResult allocateArray(YInt32 count, std::unique_ptr<T[], BlockFree>* pArray)
{
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(sizeof(T) * static_cast<size_t>(count), &block));
    pArray->reset(static_cast<T*>(block));
    return Y_OK;
}

// The sort is ascending, so the preferred face needs the smaller key. Widths 200 and 100 give
// 2147483447 and 2147483547, which puts the wider face first.
YDouble sortKeyOf(const YDetectedFace& face, YBool favorLargestFace)
{
    return favorLargestFace ? widestKey - face.Rectangle.Width : confidenceMax - face.Confidence;
}

void selectionSort(YDetectedFace* faces, YDouble* keys, YInt32 count)
{
    // Keys 5, 5, 3 of faces A, B, C show how ties lose their order: the first pass swaps A with C,
    // the second leaves B in place, and the result is C, B, A.
    for (YInt32 p = count - 1; p >= 1; --p) {
        YInt32 largest = 0;
        for (YInt32 i = 1; i <= p; ++i) {
            if (keys[i] > keys[largest]) largest = i;
        }
        std::swap(faces[largest], faces[p]);
        std::swap(keys[largest], keys[p]);
    }
}

} // namespace

YDouble FaceConfidenceOfScore(YUInt32 score)
{
    // Dividing by a double keeps the fraction of the score. A score of 51200 is 50 percent and
    // gives 2 x (50 - 25) = 50; from 76800, which is 75 percent, the result stays at 100.
    const YDouble confidence = 2 * (score / scorePerPercent - confidenceOffset);
    if (confidence < 0) return faceConfidenceThresholdZero;
    return confidence > confidenceMax ? confidenceMax : confidence;
}

YDetectedFace DetectedFaceOf(const FaceCandidate& candidate)
{
    YDetectedFace face{};
    face.Rectangle = {candidate.X, candidate.Y, candidate.Width, candidate.Height};
    face.Rotation = {candidate.Angle1, candidate.Angle2, candidate.Angle3};
    face.Confidence = FaceConfidenceOfScore(candidate.Score);
    return face;
}

YResult SelectDetectedFaces(const FaceCandidate* pCandidates, YInt32 candidateCount, YDouble storedThreshold,
                            YBool favorLargestFace, YDetectedFace** ppFaces, YInt32* pFaceCount)
{
    if (candidateCount > 0) Y_CHECK_NOT_NULL(pCandidates);
    Y_CHECK_NOT_NULL(ppFaces);
    Y_CHECK_NOT_NULL(pFaceCount);
    *ppFaces = nullptr;
    *pFaceCount = 0;

    YInt32 passing = 0;
    // Counting first gives the exact array size. The filling loop below must apply the same test,
    // or it would write past the arrays or leave entries unset.
    for (YInt32 i = 0; i < candidateCount; ++i) passing += FaceConfidenceOfScore(pCandidates[i].Score) > storedThreshold;
    if (passing == 0) return Y_OK;

    // The holders free whatever was allocated if a later step returns early; the keys are freed in
    // every case.
    std::unique_ptr<YDetectedFace[], BlockFree> faces;
    std::unique_ptr<YDouble[], BlockFree> keys;
    Y_RETURN_IF_FAILED(allocateArray(passing, &faces));
    Y_RETURN_IF_FAILED(allocateArray(passing, &keys));
    YInt32 count = 0;
    for (YInt32 i = 0; i < candidateCount; ++i) {
        const YDetectedFace face = DetectedFaceOf(pCandidates[i]);
        if (!(face.Confidence > storedThreshold)) continue;
        faces[count] = face;
        keys[count] = sortKeyOf(face, favorLargestFace);
        ++count;
    }
    selectionSort(faces.get(), keys.get(), count);
    *ppFaces = faces.release();
    *pFaceCount = count;
    return Y_OK;
}

bool BestDetectedFace(const FaceCandidate* pCandidates, YInt32 candidateCount, YDouble storedThreshold,
                      YDetectedFace* pFace)
{
    bool found = false;
    // Starting from the threshold lets one comparison serve as both filter and maximum. Scores of
    // 76800 and above all tie at 100, so the earliest of them wins even over a higher raw score.
    YDouble best = storedThreshold;
    for (YInt32 i = 0; i < candidateCount; ++i) {
        const YDouble confidence = FaceConfidenceOfScore(pCandidates[i].Score);
        if (!(confidence > best)) continue;
        best = confidence;
        *pFace = DetectedFaceOf(pCandidates[i]);
        found = true;
    }
    return found;
}
