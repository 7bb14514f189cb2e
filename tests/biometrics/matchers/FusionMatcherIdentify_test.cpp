#include "biometrics/matchers/FingersMatcherInternal.h"
#include "biometrics/matchers/FusionMatcherInternal.h"
#include "biometrics/matchers/FusionScore.h"
#include "biometrics/matchers/YMatcher.h"

#include "core/YMemory.h"
#include "core/YParameters.h"
#include "fusion_templates.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <memory>

using y::matchers::fusionMatcherOf;
using namespace ytest;

namespace {

constexpr YParameterId id(YUInt32 number) { return Y_PARAMETER_ID(number, 0, ypcValue); }

const wchar_t* const palmFusion = L"Palm fusion with other modalities is not supported";

struct DetailsFree {
    void operator()(YMatchingDetails* pDetails) const { YMatchingDetailsFree(pDetails); }
};
using DetailsHolder = std::unique_ptr<YMatchingDetails, DetailsFree>;

class FusionMatcherIdentifyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(YMatcherCreate(&matcher), 0); }
    void TearDown() override { YObjectFree(matcher); }

    template <typename T>
    void set(YUInt32 number, T value)
    {
        ASSERT_EQ(YObjectSetParameterW(matcher, id(number), &value), 0) << number;
    }

    YResult start(const Bytes& probe, YMatchingDetails** ppDetails = nullptr)
    {
        return YMatcherIdentifyStart(matcher, probe.data(), savedSize(probe), ppDetails);
    }

    YInt32 next(const Bytes& gallery, YMatchingDetails* pDetails = nullptr)
    {
        YInt32 score = -1;
        EXPECT_EQ(YMatcherIdentifyNext(matcher, gallery.data(), savedSize(gallery), pDetails, &score), 0);
        return score;
    }

    YInt32 verify(const Bytes& probe, const Bytes& gallery)
    {
        YInt32 score = -1;
        EXPECT_EQ(YMatcherVerify(matcher, probe.data(), savedSize(probe), gallery.data(), savedSize(gallery), nullptr,
                                 &score),
                  0);
        EXPECT_FALSE(fusionMatcherOf(matcher)->identifying);
        return score;
    }

    const y::matchers::FusionMatcher& fusion() const { return *fusionMatcherOf(matcher); }

    HYMatcher matcher = nullptr;
    const Bytes faceBlock = randomBlock(extractorBlockSize, 5);
    const Bytes face = faceTemplateOf(faceBlock);
    const Bytes faceAt080 = faceTemplateAgreeingOn(faceBlock, faceBits080);
    const Bytes faceAt060 = faceTemplateAgreeingOn(faceBlock, faceBits060);
    const Bytes twoFingers = savedTemplate(false, {fingerRecordAt(1, 21), fingerRecordAt(2, 22)});
    const IrisCodes eye = randomIrisCodes(4);
    const Bytes iris = irisTemplate({irisRecordOf(eye)});
    const Bytes irisAgain = irisTemplate({irisRecordOf(genuineCodes(eye, 1, 0.2, 9))});
};

TEST_F(FusionMatcherIdentifyTest, AFaceOnlyProbeScoresTheFaceScore)
{
    const Bytes probe = containerOf({{}, face, {}, {}});
    EXPECT_EQ(verify(probe, containerOf({{}, faceAt080, {}, {}})), 100);
    EXPECT_EQ(verify(probe, containerOf({{}, faceAt060, {}, {}})), 0); // 20, below 48
    // A bare face template is a container of that one part.
    EXPECT_EQ(verify(face, faceAt080), 100);
    set<YInt32>(YM_PARAMETER_MATCHING_THRESHOLD, 0);
    EXPECT_EQ(verify(probe, faceAt060), 20);
    EXPECT_EQ(verify(probe, faceTemplateAgreeingOn(faceBlock, 9000)), 0); // below FacesB
    EXPECT_EQ(fusion().fusionWeight, 1000);
    set<YInt32>(YM_PARAMETER_FACES_K, 0);
    EXPECT_EQ(verify(probe, faceAt080), 0);
}

TEST_F(FusionMatcherIdentifyTest, FingersAndFacesFuseWithTheWeightOfTwoFingerRecords)
{
    const Bytes probe = containerOf({twoFingers, face, {}, {}});
    const Bytes gallery = containerOf({twoFingers, faceAt080, {}, {}});
    YMatchingDetails* pDetails = nullptr;
    ASSERT_EQ(start(probe, &pDetails), 0);
    DetailsHolder details(pDetails);
    EXPECT_EQ(fusion().fusionWeight, 1370);
    EXPECT_EQ(fusion().modalityCount, 2);
    ASSERT_NE(details->fingers, nullptr);
    ASSERT_NE(details->faces, nullptr);
    EXPECT_EQ(details->irises, nullptr);
    EXPECT_EQ(details->palms, nullptr);
    const YInt32 score = next(gallery, details.get());
    EXPECT_GT(details->fingers->score, 48);
    EXPECT_NEAR(details->faces->score, faceSimilarityOf(faceBits080), 1e-12);
    EXPECT_EQ(score, y::matchers::fusedScore(1370, details->fingers->score + 100, 2));
    EXPECT_EQ(details->score, score);
    ASSERT_EQ(YMatcherIdentifyEnd(matcher), 0);
    EXPECT_EQ(fusion().modalityCount, 0);
    // The details stay the caller's after the end.
    EXPECT_EQ(details->score, score);
}

TEST_F(FusionMatcherIdentifyTest, FacesAndIrisesFuseWithTableB)
{
    set<YInt32>(YM_PARAMETER_MATCHING_THRESHOLD, 0);
    const Bytes probe = containerOf({{}, face, iris, {}});
    YMatchingDetails* pDetails = nullptr;
    ASSERT_EQ(start(probe, &pDetails), 0);
    DetailsHolder details(pDetails);
    EXPECT_EQ(fusion().fusionWeight, 1520);
    const YInt32 score = next(containerOf({{}, faceAt080, irisAgain, {}}), details.get());
    ASSERT_NE(details->irises, nullptr);
    EXPECT_GT(details->irises->score, 48);
    EXPECT_EQ(score, y::matchers::fusedScore(1520, 100 + details->irises->score, 2));
    // A gallery without the iris part: 0 for the irises, which still count.
    EXPECT_EQ(next(containerOf({{}, faceAt080, {}, {}}), details.get()), y::matchers::fusedScore(1520, 100, 2));
    EXPECT_EQ(details->irises->score, 0);
    // A gallery with no part the probe has.
    EXPECT_EQ(next(containerOf({twoFingers, {}, {}, {}}), details.get()), 0);
    ASSERT_EQ(YMatcherIdentifyEnd(matcher), 0);
    // With fingers too: table B by the finger record count.
    ASSERT_EQ(start(containerOf({twoFingers, face, iris, {}})), 0);
    EXPECT_EQ(fusion().fusionWeight, 1800);
    ASSERT_EQ(YMatcherIdentifyEnd(matcher), 0);
}

TEST_F(FusionMatcherIdentifyTest, PalmsFuseWithNothingElse)
{
    const Bytes palms = savedTemplate(true, {palmRecordAt(21, palmMinutiae(31, 120, 2400))});
    YMatchingDetails* pDetails = nullptr;
    EXPECT_Y_ERROR(start(containerOf({twoFingers, {}, {}, palms}), &pDetails), Y_ERROR_NOT_SUPPORTED, palmFusion);
    EXPECT_EQ(pDetails, nullptr);
    EXPECT_FALSE(fusion().identifying);
    EXPECT_EQ(YMatcherIdentifyEnd(matcher), Y_ERROR_INVALID_OPERATION);
    EXPECT_FALSE(y::matchers::fingersMatcherOf(fusion().fingersMatcher)->identifying);
    EXPECT_Y_ERROR(start(containerOf({{}, face, {}, palms})), Y_ERROR_NOT_SUPPORTED, palmFusion);

    // Palms alone are scored by the palm matcher.
    ASSERT_EQ(start(containerOf({{}, {}, {}, palms}), &pDetails), 0);
    DetailsHolder details(pDetails);
    ASSERT_NE(details->palms, nullptr);
    EXPECT_EQ(details->palms->isPalm, Y_TRUE);
    EXPECT_GT(next(palms, details.get()), 48);
    EXPECT_EQ(details->palms->score, details->score);
    ASSERT_EQ(YMatcherIdentifyEnd(matcher), 0);
}

TEST_F(FusionMatcherIdentifyTest, SelectByFaceThenFuseComparesTheRestOnlyAfterAGoodFace)
{
    set<YInt32>(YM_PARAMETER_FUSION_TYPE, YM_FUSION_TYPE_SELECT_BY_FACE_THEN_FUSE);
    const Bytes probe = containerOf({twoFingers, face, {}, {}});
    YMatchingDetails* pDetails = nullptr;
    ASSERT_EQ(start(probe, &pDetails), 0);
    DetailsHolder details(pDetails);
    // Below FacesMatchingThreshold: 0, and the fingers are never compared.
    EXPECT_EQ(next(containerOf({twoFingers, faceAt060, {}, {}}), details.get()), 0);
    EXPECT_EQ(details->fingers->items[0].galleryRecordIndex, -1);
    EXPECT_EQ(details->fingers->items[1].galleryRecordIndex, -1);
    // Above it the fingers are added.
    const YInt32 score = next(containerOf({twoFingers, faceAt080, {}, {}}), details.get());
    EXPECT_EQ(details->fingers->items[0].galleryRecordIndex, 0);
    EXPECT_EQ(score, y::matchers::fusedScore(1370, details->fingers->score + 100, 2));
    ASSERT_EQ(YMatcherIdentifyEnd(matcher), 0);
    // Without a face part everything is fused.
    EXPECT_GT(verify(twoFingers, twoFingers), 48);
}

TEST_F(FusionMatcherIdentifyTest, SelectByIrisThenFuseGatesOnTheIrisScore)
{
    set<YInt32>(YM_PARAMETER_FUSION_TYPE, YM_FUSION_TYPE_SELECT_BY_IRIS_THEN_FUSE);
    set<YInt32>(YM_PARAMETER_MATCHING_THRESHOLD, 0);
    const Bytes probe = containerOf({{}, face, iris, {}});
    EXPECT_EQ(verify(probe, containerOf({{}, faceAt080, irisTemplate({irisRecordOf(randomIrisCodes(77))}), {}})), 0);
    YMatchingDetails* pDetails = nullptr;
    ASSERT_EQ(start(probe, &pDetails), 0);
    DetailsHolder details(pDetails);
    const YInt32 score = next(containerOf({{}, faceAt080, irisAgain, {}}), details.get());
    EXPECT_EQ(score, y::matchers::fusedScore(1520, 100 + details->irises->score, 2));
    ASSERT_EQ(YMatcherIdentifyEnd(matcher), 0);
}

TEST_F(FusionMatcherIdentifyTest, AnEmptyProbeScoresZero)
{
    const Bytes empty = containerOf({});
    set<YInt32>(YM_PARAMETER_MATCHING_THRESHOLD, 0);
    YMatchingDetails* pDetails = nullptr;
    ASSERT_EQ(start(empty, &pDetails), 0);
    DetailsHolder details(pDetails);
    EXPECT_EQ(fusion().modalityCount, 0);
    EXPECT_EQ(next(containerOf({twoFingers, face, iris, {}}), details.get()), 0);
    EXPECT_EQ(next(empty, details.get()), 0);
    EXPECT_EQ(details->fingers, nullptr);
    ASSERT_EQ(YMatcherIdentifyEnd(matcher), 0);
}

TEST_F(FusionMatcherIdentifyTest, RefusesCallsOutOfTurnAndForeignDetails)
{
    const Bytes probe = containerOf({twoFingers, face, iris, {}});
    YInt32 score = -1;
    EXPECT_EQ(YMatcherIdentifyNext(matcher, probe.data(), savedSize(probe), nullptr, &score),
              Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YMatcherIdentifyEnd(matcher), Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YMatcherIdentifyStart(matcher, nullptr, 10, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_LT(YMatcherIdentifyStart(matcher, probe.data(), 5, nullptr), 0);
    EXPECT_FALSE(fusion().identifying);

    YMatchingDetails* pOwn = nullptr;
    ASSERT_EQ(start(probe, &pOwn), 0);
    DetailsHolder own(pOwn);
    // Details of another identification hold sub-records of other shapes.
    YMatchingDetails* pForeign = nullptr;
    ASSERT_EQ(YMatcherVerify(matcher, face.data(), savedSize(face), face.data(), savedSize(face), &pForeign, &score),
              Y_ERROR_INVALID_OPERATION);
    EXPECT_FALSE(fusion().identifying); // the refused start ended the running one
    ASSERT_EQ(start(probe, &pOwn), 0);
    own.reset(pOwn);
    HYMatcher other = nullptr;
    ASSERT_EQ(YMatcherCreate(&other), 0);
    ASSERT_EQ(YMatcherVerify(other, face.data(), savedSize(face), face.data(), savedSize(face), &pForeign, &score), 0);
    DetailsHolder foreign(pForeign);
    YObjectFree(other);
    EXPECT_Y_ERROR(YMatcherIdentifyNext(matcher, probe.data(), savedSize(probe), foreign.get(), &score),
                   Y_ERROR_ARGUMENT, L"pDetails is invalid", L"pDetails");
    EXPECT_EQ(YMatcherIdentifyNext(matcher, probe.data(), savedSize(probe), nullptr, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_LT(YMatcherIdentifyNext(matcher, probe.data(), 12, own.get(), &score), 0);
    // A failing sub-matcher: the iris record matcher refuses an older record.
    const Bytes older = containerOf({{}, {}, irisTemplate({irisRecordOf(eye, 0x0001)}), {}});
    EXPECT_Y_ERROR(YMatcherIdentifyNext(matcher, older.data(), savedSize(older), own.get(), &score), Y_ERROR_FAILED,
                   L"Cannot match with template which was generated by Oculara 2.0");
    EXPECT_TRUE(fusion().identifying);
    const YInt32 value = 0;
    EXPECT_EQ(YObjectSetParameterW(matcher, id(YM_PARAMETER_MATCHING_THRESHOLD), &value), Y_ERROR_INVALID_OPERATION);
    // Next and end leave the error record as they found it when they succeed.
    EXPECT_GE(next(probe, own.get()), 48);
    ASSERT_EQ(YMatcherIdentifyEnd(matcher), 0);
    EXPECT_EQ(ytest::lastCode(), Y_ERROR_INVALID_OPERATION);

    // Verify ends on every path and hands out no details on failure.
    YMatchingDetails* pVerified = own.get();
    EXPECT_EQ(YMatcherVerify(matcher, probe.data(), savedSize(probe), older.data(), savedSize(older), &pVerified,
                             &score),
              Y_ERROR_FAILED);
    EXPECT_EQ(pVerified, nullptr);
    EXPECT_FALSE(fusion().identifying);
}

} // namespace
