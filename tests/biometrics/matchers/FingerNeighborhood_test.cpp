#include "biometrics/matchers/FingerNeighborhood.h"

#include "biometrics/templates/synthetic_minutiae.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace y::matchers;

// A code with unknown type, curvature and G and slotCount neighbours of unknown type
// and ridge count at the given distances and directions.
NeighborhoodCode plainCode(YInt32 slotCount, YInt16 distance = 40, YInt16 direction = 30)
{
    NeighborhoodCode code{};
    code.curvature = code.g = 255;
    for (int i = 0; i < maxNeighborSlots; ++i) {
        code.ridgeCount[i] = -1;
        code.distance[i] = i < slotCount ? static_cast<YInt16>(distance + 3 * i) : emptySlotDistance;
        code.direction[i] = static_cast<YInt16>(direction + 20 * i);
    }
    return code;
}

YInt32 similarityOf(SimilarityKernel kernel, const SimilarityWeights& weights, const NeighborhoodCode& gallery,
                    const NeighborhoodCode& probe, YInt32 listType = 0)
{
    YInt32 value = -1;
    kernel(weights, gallery, listType, &probe, 1, &value);
    return value;
}

const SimilarityKernel kernels[] = {similaritiesScalar, similaritiesSse2};

TEST(FingerNeighborhood, WeightsOfTheDefaultValues)
{
    const FingerMatcherParams params = defaultFingerMatcherParams(false);
    const SimilarityWeights eight = similarityWeights(params, 8);
    EXPECT_EQ(eight.Dt, 16);
    EXPECT_EQ(eight.At, 12);
    EXPECT_EQ(eight.wDo, 1092);
    EXPECT_EQ(eight.wAo, 1456);
    const SimilarityWeights four = similarityWeights(params, 4);
    EXPECT_EQ(four.wDo, 2185);
    EXPECT_EQ(four.wAo, 2913);
    EXPECT_TRUE(similarityKernelFits(eight));
}

TEST(FingerNeighborhood, PerfectNeighbourhoodsScore320WithEightAndFourSlots)
{
    const FingerMatcherParams params = defaultFingerMatcherParams(false);
    for (YInt32 slots : {8, 4}) {
        const NeighborhoodCode code = plainCode(slots);
        for (SimilarityKernel kernel : kernels)
            EXPECT_EQ(similarityOf(kernel, similarityWeights(params, slots), code, code), 320) << slots;
    }
}

TEST(FingerNeighborhood, UnknownCurvatureOrGOnEitherSideGivesTheFullFactor)
{
    const SimilarityWeights weights = similarityWeights(defaultFingerMatcherParams(false), 8);
    NeighborhoodCode known = plainCode(8);
    known.curvature = 10;
    known.curvatureKnown = -1;
    known.g = 200;
    known.gKnown = -1;
    const NeighborhoodCode unknown = plainCode(8);
    for (SimilarityKernel kernel : kernels) {
        EXPECT_EQ(similarityOf(kernel, weights, known, unknown), 320);
        EXPECT_EQ(similarityOf(kernel, weights, unknown, known), 320);
        NeighborhoodCode near = known;
        near.curvature = 25; // 30 - 15 of the curvature factor left
        EXPECT_EQ(similarityOf(kernel, weights, known, near), 160);
        near.curvature = 40; // 30 apart: nothing left
        EXPECT_EQ(similarityOf(kernel, weights, known, near), 0);
    }
}

TEST(FingerNeighborhood, ZeroCurvatureOrGLimitMakesEverySimilarityZero)
{
    for (const bool zeroCurvature : {true, false}) {
        FingerMatcherParams params = defaultFingerMatcherParams(false);
        (zeroCurvature ? params.MinutiaCurvatureDiffMax : params.MinutiaGDiffMax) = 0;
        const SimilarityWeights weights = similarityWeights(params, 8);
        EXPECT_TRUE(weights.zero);
        const NeighborhoodCode code = plainCode(8);
        for (SimilarityKernel kernel : kernels) EXPECT_EQ(similarityOf(kernel, weights, code, code), 0);
    }
}

TEST(FingerNeighborhood, ExtremeParameterValuesNeitherOverflowNorWrap)
{
    FingerMatcherParams params = defaultFingerMatcherParams(false);
    params.MinutiaCurvatureDiffMax = params.MinutiaGDiffMax = 255;
    NeighborhoodCode code = plainCode(8);
    code.type = 1;
    code.typeKnown = -1;
    for (int i = 0; i < maxNeighborSlots; ++i) {
        code.neighborType[i] = 2;
        code.neighborTypeKnown[i] = -1;
    }
    for (const YInt32 maxDistDiff : {0, 0x7FFFFFFF}) {
        params.MaxNeighborDistDiff = maxDistDiff;
        params.NeighborMinutiaTypeK = 0x7FFFFFFF;
        const SimilarityWeights weights = similarityWeights(params, 8);
        // Every slot agrees exactly and counts as of the same type.
        const __int128 weighted = __int128{8} * weights.Dt * weights.wDs + __int128{8} * weights.At * weights.wAs;
        const __int128 exact = (weighted * 255 * 255 + (1 << 19)) >> 20;
        const auto expected = static_cast<YInt32>(exact > 0x7FFFFFFF ? 0x7FFFFFFF : exact);
        EXPECT_GT(expected, 1000000);
        EXPECT_EQ(similarityOf(similaritiesScalar, weights, code, code, 1), expected) << maxDistDiff;
    }
}

// Random codes of known and unknown types, ridge counts, curvatures and Gs, with
// distances and directions close enough to agree now and then.
std::vector<NeighborhoodCode> randomCodes(uint64_t seed, int count, YInt32 slots)
{
    ytest::SyntheticRandom random(seed);
    std::vector<NeighborhoodCode> codes(static_cast<size_t>(count));
    for (NeighborhoodCode& code : codes) {
        code = plainCode(slots);
        code.type = static_cast<YInt32>(random.between(0, 3));
        code.typeKnown = code.type != 0 ? -1 : 0;
        if (random.chance(70)) {
            code.curvature = static_cast<YInt32>(random.between(100, 140));
            code.curvatureKnown = -1;
        }
        for (int i = 0; i < slots; ++i) {
            if (random.chance(15)) {
                code.distance[i] = emptySlotDistance;
                continue;
            }
            code.neighborType[i] = static_cast<YInt16>(random.between(0, 3));
            code.neighborTypeKnown[i] = static_cast<YInt16>(code.neighborType[i] != 0 ? -1 : 0);
            if (random.chance(60)) {
                code.ridgeCount[i] = static_cast<YInt16>(random.between(3, 5));
                code.ridgeCountKnown[i] = -1;
            }
            code.distance[i] = static_cast<YInt16>(random.between(0, 254));
            code.direction[i] = static_cast<YInt16>(random.between(0, 255));
            if (random.chance(50)) code.distance[i] = static_cast<YInt16>(60 + random.between(-10, 10));
            if (random.chance(50)) code.direction[i] = static_cast<YInt16>((250 + random.between(0, 12)) & 0xFF);
        }
    }
    return codes;
}

TEST(FingerNeighborhood, ScalarAndSse2KernelsAgreeOnRandomCodes)
{
    struct Case {
        YInt32 slots;
        YInt32 maxDistDiff;
        YByte maxAngleDiff;
    };
    // The defaults and the largest limits that the SSE2 kernel takes.
    const Case cases[] = {{8, 15, 11}, {4, 15, 11}, {8, 30, 30}, {4, 62, 62}, {8, 0, 0}};
    for (const Case& c : cases) {
        FingerMatcherParams params = defaultFingerMatcherParams(false);
        params.MaxNeighborDistDiff = c.maxDistDiff;
        params.MaxNeighborAngleDiff = c.maxAngleDiff;
        const SimilarityWeights weights = similarityWeights(params, c.slots);
        ASSERT_TRUE(similarityKernelFits(weights));
        const std::vector<NeighborhoodCode> gallery = randomCodes(7 + c.slots, 40, c.slots);
        const std::vector<NeighborhoodCode> probes = randomCodes(1000 + c.maxDistDiff, 60, c.slots);
        int nonZero = 0;
        for (const NeighborhoodCode& code : gallery) {
            for (YInt32 listType = 0; listType < 4; ++listType) {
                std::vector<YInt32> scalar(probes.size()), simd(probes.size());
                const auto count = static_cast<YInt32>(probes.size());
                similaritiesScalar(weights, code, listType, probes.data(), count, scalar.data());
                similaritiesSse2(weights, code, listType, probes.data(), count, simd.data());
                ASSERT_EQ(scalar, simd) << c.slots << " " << c.maxDistDiff;
                for (YInt32 value : scalar) nonZero += value > 0;
            }
        }
        if (c.maxDistDiff > 0) {
            EXPECT_GT(nonZero, 100) << "the codes should agree now and then";
        }
    }
}

TEST(FingerNeighborhood, BeyondTheSse2RangeTheKernelWouldDifferSoItIsNotUsed)
{
    FingerMatcherParams params = defaultFingerMatcherParams(false);
    params.MaxNeighborDistDiff = 31; // 8 x 32 = 256
    const SimilarityWeights weights = similarityWeights(params, 8);
    EXPECT_FALSE(similarityKernelFits(weights));
    params.MaxNeighborDistDiff = 30;
    EXPECT_TRUE(similarityKernelFits(similarityWeights(params, 8)));
    // A perfect neighbourhood's distance sum of 256 no longer fits a byte.
    const NeighborhoodCode code = plainCode(8);
    EXPECT_NE(similarityOf(similaritiesSse2, weights, code, code),
              similarityOf(similaritiesScalar, weights, code, code));
}

TEST(FingerNeighborhood, EncodesSlotsFromTheRecordLists)
{
    ytest::FingerRecordHolder record = ytest::newSyntheticRecord(false, ytfReusable);
    YFingerRecord& fields = ytest::fingerRecordFields(record);
    YFingerSubRecord& subRecord = fields.subRecords[0];
    // Minutiae are added through an ordinary record and refilled into the reusable one
    // so that the lists carry distances and directions.
    ytest::FingerRecordHolder plain = ytest::newSyntheticRecord(false);
    ASSERT_EQ(YFingerRecordSetMinutiaFormat(plain.get(), ytest::allMinutiaFields), 0);
    const std::vector<YFingerMinutia> minutiae = {{100, 100, 1, 0, 50, 20, 255}, {130, 100, 2, 64, 50, 255, 7}};
    ytest::addMinutiae(ytest::subRecordHandle(plain, 0), minutiae);
    ASSERT_EQ(YFingerRecordSetRidgeCountsType(plain.get(), yfrctEightNeighborsWithIndexes), 0);
    YSizeType size = 0;
    ASSERT_EQ(YFingerRecordGetSize(plain.get(), 0, &size), 0);
    std::vector<YByte> bytes(size);
    ASSERT_EQ(YFingerRecordSaveToMemory(plain.get(), bytes.data(), size, 0, &size), 0);
    ASSERT_EQ(YFingerRecordReadFromMemory(record.get(), bytes.data(), size, 0, nullptr), 0);
    ASSERT_EQ(YFingerSubRecordUpdate(&subRecord.base), 0);

    NeighborhoodCode code{};
    encodeNeighborhood(subRecord, 0, 8, &code);
    EXPECT_EQ(code.type, 1);
    EXPECT_EQ(code.typeKnown, -1);
    EXPECT_EQ(code.curvature, 20);
    EXPECT_EQ(code.curvatureKnown, -1);
    EXPECT_EQ(code.gKnown, 0);
    int occupied = 0;
    for (int i = 0; i < 8; ++i) {
        if (code.distance[i] == emptySlotDistance) continue;
        ++occupied;
        EXPECT_EQ(code.distance[i], 30);
        EXPECT_EQ(code.direction[i], 64); // the neighbour's direction less the minutia's
        EXPECT_EQ(code.neighborType[i], 2);
        EXPECT_EQ(code.ridgeCount[i], -1);
        EXPECT_EQ(code.ridgeCountKnown[i], 0);
    }
    EXPECT_EQ(occupied, 1);
    encodeNeighborhood(subRecord, 0, 4, &code);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(code.distance[i], emptySlotDistance);
}

} // namespace
