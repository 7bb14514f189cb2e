// The current method: similarities within the candidate windows, optional local
// consistency within minutiae parts, mutually best pairs and their consistency.
#include "biometrics/matchers/FingerCandidateWindows.h"
#include "biometrics/matchers/FingerComparisonMethods.h"

#include "biometrics/templates/FingerRecordInternal.h"

namespace y::matchers {

namespace {

SimilarityKernel kernelFor(const SubRecordComparison& comparison, const SimilarityWeights& weights)
{
    const bool simd = comparison.params.UseAsm && comparison.workspace.sse2 && similarityKernelFits(weights);
    return simd ? similaritiesSse2 : similaritiesScalar;
}

void fillSimilarities(const SubRecordComparison& comparison, const CandidateWindows& windows, YInt32 ng, YInt32 np)
{
    FingerMatchWorkspace& workspace = comparison.workspace;
    const SimilarityWeights weights = similarityWeights(comparison.params, comparison.slotCount);
    const SimilarityKernel kernel = kernelFor(comparison, weights);
    const NeighborhoodCode* probeCodes = comparison.probe.codes.data();
    for (YInt32 g = 0; g < ng; ++g) {
        encodeNeighborhood(comparison.gallery, g, comparison.slotCount, &workspace.galleryCode);
        YInt32* row = workspace.similarity.data() + int64_t{g} * np;
        windows.forEach(g, [&](YInt32 listType, YInt32 begin, YInt32 end) {
            kernel(weights, workspace.galleryCode, listType, probeCodes + begin, end - begin, row + begin);
        });
    }
}

void clearWindows(const CandidateWindows& windows, YInt32* matrix, YInt32 ng, YInt32 np)
{
    for (YInt32 g = 0; g < ng; ++g) {
        YInt32* row = matrix + int64_t{g} * np;
        windows.forEach(g, [row](YInt32, YInt32 begin, YInt32 end) {
            for (YInt32 j = begin; j < end; ++j) row[j] = 0;
        });
    }
}

// The mutually best pairs of one gallery part and one probe part on the similarity
// matrix (cells outside the windows count as 0), into workspace.localPairs.
YInt32 selectLocalPairs(const SubRecordComparison& comparison, const CandidateWindows& windows, YInt32 np,
                        const YInt32* galleryMembers, YInt32 galleryCount, const YInt32* probeMembers,
                        YInt32 probeCount)
{
    FingerMatchWorkspace& workspace = comparison.workspace;
    const YInt32* similarity = workspace.similarity.data();
    for (YInt32 b = 0; b < probeCount; ++b) {
        workspace.columnBest[probeMembers[b]] = 0;
        workspace.columnChoice[probeMembers[b]] = -1;
    }
    for (YInt32 a = 0; a < galleryCount; ++a) {
        const YInt32 g = galleryMembers[a];
        YInt32 best = 0, choice = -1;
        for (YInt32 b = 0; b < probeCount; ++b) {
            const YInt32 p = probeMembers[b];
            const YInt32 w = windows.contains(g, p) ? similarity[int64_t{g} * np + p] : 0;
            if (w <= 0) continue;
            if (w > best) {
                best = w;
                choice = p;
            }
            if (w > workspace.columnBest[p]) {
                workspace.columnBest[p] = w;
                workspace.columnChoice[p] = g;
            }
        }
        workspace.rowChoice[g] = choice;
    }
    YInt32 count = 0;
    for (YInt32 a = 0; a < galleryCount; ++a) {
        const YInt32 g = galleryMembers[a];
        const YInt32 p = workspace.rowChoice[g];
        if (p < 0 || workspace.columnChoice[p] != g) continue;
        workspace.localPairs[count] = {p, g, similarity[int64_t{g} * np + p]};
        ++count;
    }
    return count;
}

// Consistency support of every gallery part with every probe part, each of more than
// one minutia, into the support matrix.
void accumulatePartSupport(const SubRecordComparison& comparison, const CandidateWindows& windows, YInt32 ng,
                           YInt32 np)
{
    FingerMatchWorkspace& workspace = comparison.workspace;
    clearWindows(windows, workspace.support.data(), ng, np);
    const MinutiaeParts& galleryParts = workspace.galleryParts;
    const MinutiaeParts& probeParts = comparison.probe.parts;
    const YFingerMinutia* probeMinutiae = templates::minutiaeOf(*comparison.probe.subRecord);
    const YFingerMinutia* galleryMinutiae = templates::minutiaeOf(comparison.gallery);
    for (YInt32 gp = 0; gp < galleryParts.partCount(); ++gp) {
        const MinutiaePart& galleryPart = galleryParts.part(gp);
        if (galleryPart.count <= 1) continue;
        for (YInt32 pp = 0; pp < probeParts.partCount(); ++pp) {
            const MinutiaePart& probePart = probeParts.part(pp);
            if (probePart.count <= 1) continue;
            const YInt32 pairCount =
                selectLocalPairs(comparison, windows, np, galleryParts.membersOf(galleryPart), galleryPart.count,
                                 probeParts.membersOf(probePart), probePart.count);
            checkConsistency(comparison.params, LongSegments::refused, probeMinutiae, galleryMinutiae,
                             workspace.localPairs.data(), pairCount, workspace.support.data(), np);
        }
    }
}

} // namespace

YResult compareByCurrentMethod(const SubRecordComparison& comparison, ComparisonSums* pSums)
{
    FingerMatchWorkspace& workspace = comparison.workspace;
    const FingerMatcherParams& params = comparison.params;
    const YInt32 ng = comparison.gallery.Minutiae.Count;
    const YInt32 np = comparison.probe.count;
    const bool parts = params.UseMinutiaeParts != 0;
    Y_RETURN_IF_FAILED(reserveComparison(workspace, ng, np, parts));
    const YFingerMinutia* galleryMinutiae = templates::minutiaeOf(comparison.gallery);
    if (parts) Y_RETURN_IF_FAILED(workspace.galleryParts.build(galleryMinutiae, ng, params.MinutiaePartRadius));
    const CandidateWindows windows(comparison.probe, galleryMinutiae, comparison.maximalRotation,
                                   params.MatchMinutiaeWithSameTypeOnly != 0);
    const auto forEachRange = [&windows](YInt32 g, auto visit) {
        windows.forEach(g, [&visit](YInt32, YInt32 begin, YInt32 end) { visit(begin, end); });
    };
    fillSimilarities(comparison, windows, ng, np);
    YInt32* similarity = workspace.similarity.data();
    const YInt32* selectOn = similarity;
    if (parts) {
        accumulatePartSupport(comparison, windows, ng, np);
        selectOn = workspace.support.data();
    }
    YInt32 pairCount = 0;
    pSums->similaritySum = selectMutualBest(workspace, ng, np, selectOn, similarity, forEachRange, &pairCount);
    // With details the similarities make way for each pair's consistency support.
    if (comparison.fillDetails) clearWindows(windows, similarity, ng, np);
    const Consistency consistency =
        checkConsistency(params, LongSegments::refused, templates::minutiaeOf(*comparison.probe.subRecord),
                         galleryMinutiae, workspace.pairs.data(), pairCount,
                         comparison.fillDetails ? similarity : nullptr, np);
    pSums->consistencySum = consistency.sum;
    pSums->relations = consistency.relations;
    if (comparison.fillDetails)
        selectMutualBest(workspace, ng, np, similarity, similarity, forEachRange, &pSums->finalPairCount);
    return Y_OK;
}

} // namespace y::matchers
