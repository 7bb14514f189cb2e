/*
 * Carries one rendering through geometric and then photometric normalisation, evaluates the
 * responses on a 29 x 29 fine grid, and regroups them by block point. The photometric settings and
 * the filter bank come from the extractor passed in, so the vectors follow its configuration.
 */
#include "tools/face_clusters/FineGridVectors.h"

#include "biometrics/extractors/face/FaceExtractorInternal.h"
#include "biometrics/extractors/face/features/GaborResponses.h"
#include "biometrics/extractors/face/normalization/NormalizeFaceGeometry.h"
#include "biometrics/extractors/face/normalization/NormalizeFacePhotometry.h"

namespace faces {

// An index is row x 29 + column, so 60 is (2, 2) and the other eight are its direct neighbours,
// from 30 at (1, 1) to 90 at (3, 3).
const int translationStarts[translationCount] = {60, 30, 32, 88, 90, 31, 61, 59, 89};

namespace {

constexpr int fineSide = 29;
constexpr int blockSide = 9;
constexpr int subGridStride = 3;
constexpr double radiansPerDegree = 0.017453292519943295;

Object normalizedImage()
{
    HYImage hImage = nullptr;
    check(YImageCreate(ypfGrayscale, NormalizedFaceSize, NormalizedFaceSize, NormalizedFaceSize, 0, 0, &hImage),
          "YImageCreate");
    return Object(hImage);
}

} // namespace

BlockPointVectors blockPointVectors(HYFaceExtractor hExtractor, const Rendering& rendering)
{
    const ExtractionBlock& params = faceExtractorOf(hExtractor)->Extract;
    const Object geometric = normalizedImage();
    check(NormalizeFaceGeometry(rendering.image.get(), &rendering.firstEye, &rendering.secondEye,
                                rendering.yawDegrees * radiansPerDegree, rendering.pitchDegrees * radiansPerDegree,
                                geometric.get()),
          "NormalizeFaceGeometry");
    const Object photometric = normalizedImage();
    check(NormalizeFacePhotometry(geometric.get(), &params, photometric.get()), "NormalizeFacePhotometry");

    // Each fine point holds its norm first, then the 128 magnitudes.
    constexpr int vectorLength = magnitudeCount + 1;
    std::vector<YDouble> responses(static_cast<size_t>(fineSide) * fineSide * vectorLength);
    check(GaborResponsesCompute(photometric.get(), params.FineBank, responses.data()), "GaborResponsesCompute");

    BlockPointVectors vectors;
    vectors.norms.reserve(blockPointCount * translationCount);
    vectors.magnitudes.reserve(static_cast<size_t>(blockPointCount) * translationCount * magnitudeCount);
    for (int p = 0; p < blockPointCount; ++p) {
        // Block point 10 is row 1, column 1, so its offset is 87 + 3 = 90, and start 60 reads fine
        // point 150, at (5, 5). The largest index is 720 + 90 = 810, inside the grid's 841 points.
        const int offset = (p / blockSide) * subGridStride * fineSide + (p % blockSide) * subGridStride;
        for (int start : translationStarts) {
            const YDouble* v = &responses[static_cast<size_t>(start + offset) * vectorLength];
            vectors.norms.push_back(v[0]);
            for (int k = 1; k < vectorLength; ++k) vectors.magnitudes.push_back(static_cast<float>(v[k]));
        }
    }
    return vectors;
}

} // namespace faces
