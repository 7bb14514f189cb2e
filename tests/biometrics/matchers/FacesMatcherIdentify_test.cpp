/*
 * Checks the matcher for templates of several face records, in which each probe record is compared
 * with each gallery record and the best similarity becomes the score. IdentifyStart prepares a
 * matcher per probe record and, on request, a details structure with one item per probe record;
 * IdentifyNext fills both the score and those items, and IdentifyEnd closes the identification.
 * The details belong to the caller and outlive it. The tests read the matcher's internal flag,
 * record count and matcher slots to see what each failure leaves behind, which differs between a
 * failed start and a failed next.
 */
#include "biometrics/matchers/YfacesMatcher.h"

#include "biometrics/matchers/FacesMatcherInternal.h"
#include "core/YParameters.h"
#include "face_blocks.h"
#include "support/counting_allocator.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

using namespace ytest;
using y::matchers::facesMatcherOf;

namespace {

const wchar_t* const invalidOperation = L"Attempted to execute operation that is not valid for the object";

// Single-block records whose similarity to the probe's base block is set by their
// agreeing bits; with the default record parameters, one block each:
// similarity = (bits / 18144 - 0.4) x 5 + 0.015.
YDouble similarityOf(int bits) { return (bits / 18144.0 - 0.4) * 5 + 0.015; }

// The probe holds three records of one random block each, so an item's index says which base a
// gallery record was made to resemble. Blocks that are not related agree on about half their bits,
// which with the default parameters still scores about 0.515, not 0.
class FacesMatcherIdentifyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(YfacesMatcherCreate(&matcher), 0); }
    void TearDown() override { YObjectFree(matcher); }

    Bytes recordAgreeingOn(int probeBlock, int bits) { return recordOf({blockAgreeingOn(bases[probeBlock], bits)}); }

    // This is the threshold on the final score of the whole template. The record comparisons
    // inside have parameters of their own, reached through YFACESM_PART_YFACEM.
    void setThreshold(YDouble value)
    {
        ASSERT_EQ(YObjectSetParameterW(matcher, Y_PARAMETER_ID(YFACESM_PARAMETER_MATCHING_THRESHOLD, 0, 0), &value), 0);
    }

    HYfacesMatcher matcher = nullptr;
    const Bytes bases[3] = {randomBlock(extractorBlockSize, 1), randomBlock(extractorBlockSize, 2),
                            randomBlock(extractorBlockSize, 3)};
    const Bytes probe = templateOf({recordOf({bases[0]}), recordOf({bases[1]}), recordOf({bases[2]})});
};

// Three probe records against two gallery records: six comparisons. Each gallery
// record resembles one probe record; with ScoreLow 0.53 the unrelated pairs (about half
// the bits agreeing) score 0, so probe record 1 finds no match.
TEST_F(FacesMatcherIdentifyTest, KeepsTheBestOfEveryRecordPairWithItsDetails)
{
    // Raising ScoreLow from 0.4 to 0.53 pushes unrelated pairs below zero, where they are clipped
    // to 0; at 0.4 probe record 1 would find a match by chance. The related pairs stay positive:
    // 10160 bits give 0.02996 / 0.07 + 0.015 = 0.443, and 9800 bits give 0.160.
    const YDouble low = 0.53;
    ASSERT_EQ(YObjectSetParameterWithPartW(matcher, YFACESM_PART_YFACEM,
                                           Y_PARAMETER_ID(YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW, 0, 0), &low),
              0);
    setThreshold(0.0);
    auto similarity = [low](int bits) { return (bits / 18144.0 - low) * (1.0 / (0.6 - low)) + 0.015; };
    // The gallery order is crossed on purpose: gallery record 0 resembles probe record 2, and
    // gallery record 1 resembles probe record 0. Swapped or mixed-up indexes would therefore fail
    // the checks below.
    const Bytes gallery = templateOf({recordAgreeingOn(2, 9800), recordAgreeingOn(0, 10160)});
    YfacesMatchingDetails* details = nullptr;
    ASSERT_EQ(YfacesMatcherIdentifyStart(matcher, probe.data(), sizeOf(probe), &details), 0);
    ASSERT_NE(details, nullptr);
    // The items are laid out at the start, one per probe record, before any gallery is known.
    EXPECT_EQ(details->itemCount, 3);
    YDouble score = 0.0;
    ASSERT_EQ(YfacesMatcherIdentifyNext(matcher, gallery.data(), sizeOf(gallery), details, &score), 0);
    EXPECT_NEAR(score, similarity(10160), 1e-12);
    EXPECT_EQ(details->score, score);
    EXPECT_EQ(details->probeRecordIndex, 0);
    EXPECT_NEAR(details->items[0].score, similarity(10160), 1e-12);
    EXPECT_EQ(details->items[0].galleryRecordIndex, 1);
    EXPECT_EQ(details->items[1].score, 0.0);
    // -1 marks a probe record without a match; index 0 would name the first gallery record.
    EXPECT_EQ(details->items[1].galleryRecordIndex, -1);
    EXPECT_NEAR(details->items[2].score, similarity(9800), 1e-12);
    EXPECT_EQ(details->items[2].galleryRecordIndex, 0);
    EXPECT_EQ(YfacesMatcherIdentifyEnd(matcher), 0);
    // The details stay the caller's after the end.
    EXPECT_EQ(details->probeRecordIndex, 0);
    YfacesMatchingDetailsFree(details);
}

TEST_F(FacesMatcherIdentifyTest, BelowTheThresholdScoresZeroButKeepsTheItems)
{
    // A best similarity just below the threshold: no match, while the item keeps it.
    const int bits = 9434;
    const Bytes gallery = templateOf({recordAgreeingOn(1, bits)});
    // The similarity is 0.61476 and the threshold lies 1e-9 above it, then 1e-9 below it further
    // down, so the same pair is seen on both sides of the cut.
    setThreshold(similarityOf(bits) + 1e-9);
    YfacesMatchingDetails* details = nullptr;
    YDouble score = -1.0;
    ASSERT_EQ(YfacesMatcherVerify(matcher, probe.data(), sizeOf(probe), gallery.data(), sizeOf(gallery), &details,
                                  &score),
              0);
    EXPECT_EQ(score, 0.0);
    EXPECT_EQ(details->score, 0.0);
    // With the total cut to 0 no probe record counts as the match, hence -1, although the item
    // below still names its gallery record. The threshold acts on the total and not on the items.
    EXPECT_EQ(details->probeRecordIndex, -1);
    EXPECT_NEAR(details->items[1].score, similarityOf(bits), 1e-12);
    EXPECT_EQ(details->items[1].galleryRecordIndex, 0);
    YfacesMatchingDetailsFree(details);

    setThreshold(similarityOf(bits) - 1e-9);
    // The details are optional: with a null pointer the score is still computed and written.
    EXPECT_EQ(YfacesMatcherVerify(matcher, probe.data(), sizeOf(probe), gallery.data(), sizeOf(gallery), nullptr,
                                  &score),
              0);
    EXPECT_NEAR(score, similarityOf(bits), 1e-12);
}

TEST_F(FacesMatcherIdentifyTest, TakesABareRecordAsATemplateOfOne)
{
    const Bytes bare = recordAgreeingOn(0, 10160);
    YDouble asTemplate = 0.0, asRecord = 0.0;
    const Bytes wrapped = templateOf({bare});
    // The two temporary records live until the whole call has returned, so the pointer stays valid
    // during it. Both are built from the same block and have the same size.
    ASSERT_EQ(YfacesMatcherVerify(matcher, recordOf({bases[0]}).data(), sizeOf(recordOf({bases[0]})), wrapped.data(),
                                  sizeOf(wrapped), nullptr, &asTemplate),
              0);
    // Here the bare record is the gallery and the probe has three records. The two unrelated ones
    // score about 0.515, so record 0 with 0.81482 remains the best and the result equals the one
    // above exactly.
    ASSERT_EQ(YfacesMatcherVerify(matcher, probe.data(), sizeOf(probe), bare.data(), sizeOf(bare), nullptr, &asRecord),
              0);
    EXPECT_NEAR(asTemplate, similarityOf(10160), 1e-12);
    EXPECT_EQ(asRecord, asTemplate);
}

// An empty template is valid input on either side. As the probe it still yields a details
// structure, with no items, which the caller has to free.
TEST_F(FacesMatcherIdentifyTest, EmptyTemplatesScoreZero)
{
    const Bytes empty = templateOf({});
    YfacesMatchingDetails* details = nullptr;
    YDouble score = -1.0;
    ASSERT_EQ(YfacesMatcherVerify(matcher, empty.data(), sizeOf(empty), probe.data(), sizeOf(probe), &details, &score),
              0);
    EXPECT_EQ(score, 0.0);
    EXPECT_EQ(details->itemCount, 0);
    YfacesMatchingDetailsFree(details);
    ASSERT_EQ(YfacesMatcherVerify(matcher, probe.data(), sizeOf(probe), empty.data(), sizeOf(empty), nullptr, &score),
              0);
    EXPECT_EQ(score, 0.0);
}

// A details record other than the start's has too few items (or none): refused before
// anything is written into it.
TEST_F(FacesMatcherIdentifyTest, RefusesDetailsThatTheStartDidNotMake)
{
    const Bytes gallery = templateOf({recordAgreeingOn(2, 10160)});
    YfacesMatchingDetails* own = nullptr;
    // Has no items while the running identification needs three. The index 7 is a marker: finding
    // it unchanged after the refusal shows that the structure was not reset first.
    YfacesMatchingDetails stranger{0.5, 7, 0, nullptr};
    YDouble score = -1.0;
    ASSERT_EQ(YfacesMatcherIdentifyStart(matcher, probe.data(), sizeOf(probe), &own), 0);
    EXPECT_Y_ERROR(YfacesMatcherIdentifyNext(matcher, gallery.data(), sizeOf(gallery), &stranger, &score),
                   Y_ERROR_ARGUMENT, L"pDetails is invalid", L"pDetails");
    EXPECT_EQ(stranger.probeRecordIndex, 7);
    EXPECT_EQ(score, -1.0);
    EXPECT_EQ(YfacesMatcherIdentifyNext(matcher, gallery.data(), sizeOf(gallery), own, &score), 0);
    // Details made at the start need not be passed to each IdentifyNext; null skips them for that
    // call.
    EXPECT_EQ(YfacesMatcherIdentifyNext(matcher, gallery.data(), sizeOf(gallery), nullptr, &score), 0);
    EXPECT_EQ(YfacesMatcherIdentifyEnd(matcher), 0);

    // Without details at the start, none may be passed.
    ASSERT_EQ(YfacesMatcherIdentifyStart(matcher, probe.data(), sizeOf(probe), nullptr), 0);
    // These details have three items, as many as the probe has records, yet they come from an
    // earlier start. The current start made none, so the item count alone does not let them in.
    EXPECT_EQ(YfacesMatcherIdentifyNext(matcher, gallery.data(), sizeOf(gallery), own, &score), Y_ERROR_ARGUMENT);
    EXPECT_EQ(YfacesMatcherIdentifyEnd(matcher), 0);
    YfacesMatchingDetailsFree(own);
}

TEST_F(FacesMatcherIdentifyTest, RefusesBadArguments)
{
    YDouble score = 0.0;
    const void* bytes = probe.data();
    EXPECT_Y_ERROR(YfacesMatcherIdentifyStart(nullptr, bytes, 1, nullptr), Y_ERROR_ARGUMENT_NULL, L"hMatcher is NULL",
                   L"hMatcher");
    // The inner template matcher is a live object of another type, so this reaches the type check
    // rather than the null check.
    EXPECT_Y_ERROR(YfacesMatcherIdentifyStart(facesMatcherOf(matcher)->templateMatcher, bytes, 1, nullptr),
                   Y_ERROR_ARGUMENT, L"hMatcher type is not the one that is expected", L"hMatcher");
    EXPECT_Y_ERROR(YfacesMatcherIdentifyStart(matcher, nullptr, 1, nullptr), Y_ERROR_ARGUMENT_NULL,
                   L"Argument is NULL");
    // Negative sizes are refused before they become huge unsigned buffer sizes.
    EXPECT_Y_ERROR(YfacesMatcherIdentifyStart(matcher, bytes, -1, nullptr), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"templateSize is less than zero", L"templateSize");
    EXPECT_EQ(YfacesMatcherIdentifyNext(matcher, bytes, sizeOf(probe), nullptr, &score), Y_ERROR_INVALID_OPERATION);
    EXPECT_Y_ERROR(YfacesMatcherIdentifyEnd(matcher), Y_ERROR_INVALID_OPERATION, invalidOperation);

    ASSERT_EQ(YfacesMatcherIdentifyStart(matcher, bytes, sizeOf(probe), nullptr), 0);
    EXPECT_EQ(YfacesMatcherIdentifyNext(matcher, nullptr, 1, nullptr, &score), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YfacesMatcherIdentifyNext(matcher, bytes, 1, nullptr, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_Y_ERROR(YfacesMatcherIdentifyNext(matcher, bytes, -7, nullptr, &score),
                   Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"templateSize is less than zero", L"templateSize");
    // None of the refused calls above ended the identification, so IdentifyEnd can still close it
    // normally.
    EXPECT_TRUE(facesMatcherOf(matcher)->identifying);
    EXPECT_EQ(YfacesMatcherIdentifyEnd(matcher), 0);
}

TEST_F(FacesMatcherIdentifyTest, AFailedNextKeepsTheIdentificationAndWhatWasFound)
{
    // The third gallery record's blocks are half the probe's size: the comparison fails
    // there, after the first probe record has found its best among the first two.
    const Bytes gallery = templateOf(
        {recordAgreeingOn(0, 10000), recordAgreeingOn(0, 10160), recordOf({randomBlock(extractorBlockSize / 2, 9)})});
    YfacesMatchingDetails* details = nullptr;
    ASSERT_EQ(YfacesMatcherIdentifyStart(matcher, probe.data(), sizeOf(probe), &details), 0);
    YDouble score = -1.0;
    EXPECT_Y_ERROR(YfacesMatcherIdentifyNext(matcher, gallery.data(), sizeOf(gallery), details, &score),
                   Y_ERROR_FAILED, L"Operation failed");
    EXPECT_EQ(score, -1.0);
    // Items are updated as the comparison goes along. Gallery record 0 with 10000 bits was
    // replaced by record 1 with 10160 before record 2 failed, and that partial result stays in the
    // details, while the score, written on success, is still -1.
    EXPECT_EQ(details->items[0].galleryRecordIndex, 1);
    EXPECT_TRUE(facesMatcherOf(matcher)->identifying);
    // The same details serve again after the failure. The gallery is now the probe itself, so the
    // score is 1.
    EXPECT_EQ(YfacesMatcherIdentifyNext(matcher, probe.data(), sizeOf(probe), details, &score), 0);
    EXPECT_EQ(score, 1.0);
    EXPECT_EQ(YfacesMatcherIdentifyEnd(matcher), 0);
    YfacesMatchingDetailsFree(details);
}

// Unlike a failed IdentifyNext, a failed IdentifyStart closes the identification, even when it is
// refused because one is already running. The caller then has to start again, and the details
// pointer stays null, so there is nothing to free.
TEST_F(FacesMatcherIdentifyTest, AnyFailedStartEndsTheIdentification)
{
    ASSERT_EQ(YfacesMatcherIdentifyStart(matcher, probe.data(), sizeOf(probe), nullptr), 0);
    EXPECT_EQ(facesMatcherOf(matcher)->probeRecordCount, 3);
    // A second start is refused and ends the running one.
    YfacesMatchingDetails* details = nullptr;
    EXPECT_Y_ERROR(YfacesMatcherIdentifyStart(matcher, probe.data(), sizeOf(probe), &details),
                   Y_ERROR_INVALID_OPERATION, invalidOperation);
    EXPECT_EQ(details, nullptr);
    EXPECT_FALSE(facesMatcherOf(matcher)->identifying);
    EXPECT_EQ(facesMatcherOf(matcher)->probeRecordCount, 0);

    // A probe whose second record does not read: the first record's matcher is freed.
    Bytes broken = templateOf({recordOf({bases[0]}), recordOf({bases[1]})});
    // The first record is left intact, so the start has already read it when it meets the second.
    // That is the case in which a matcher has to be released again.
    broken[10 + 18 + extractorBlockSize + 8] = 10; // the second record's header size
    EXPECT_Y_ERROR(YfacesMatcherIdentifyStart(matcher, broken.data(), sizeOf(broken), &details), Y_ERROR_FORMAT,
                   L"YFaceRecord stored header size is less than minimal possible value");
    EXPECT_EQ(details, nullptr);
    EXPECT_FALSE(facesMatcherOf(matcher)->identifying);
    // The slot is cleared as well, so no pointer to the freed matcher remains.
    EXPECT_EQ(facesMatcherOf(matcher)->probeMatchers[0], nullptr);
}

TEST_F(FacesMatcherIdentifyTest, IdentifyNextAllocatesNothing)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    // Records of many blocks, with the speed that compares every pair.
    std::vector<Bytes> blocks;
    for (uint32_t i = 0; i < 25; ++i) blocks.push_back(randomBlock(extractorBlockSize, 40 + i));
    const Bytes large = templateOf({recordOf(blocks), recordOf({bases[0]})});
    YfacesMatchingDetails* details = nullptr;
    ASSERT_EQ(YfacesMatcherIdentifyStart(matcher, large.data(), sizeOf(large), &details), 0);
    YDouble score = 0.0;
    // Counting begins after the start, which is where the memory may be taken, and the count is
    // read before the end and before the details are freed. Only the two IdentifyNext calls lie
    // between.
    AllocationCounter allocations;
    EXPECT_EQ(YfacesMatcherIdentifyNext(matcher, large.data(), sizeOf(large), details, &score), 0);
    // The second gallery has another shape: three records of one block after two records of up to
    // 25. The score checked below comes from this call and is 1 because bases[0] occurs in both
    // templates.
    EXPECT_EQ(YfacesMatcherIdentifyNext(matcher, probe.data(), sizeOf(probe), details, &score), 0);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(score, 1.0);
    EXPECT_EQ(YfacesMatcherIdentifyEnd(matcher), 0);
    YfacesMatchingDetailsFree(details);
}

TEST_F(FacesMatcherIdentifyTest, VerifyFreesTheDetailsOnFailureAndEndsAlways)
{
    const Bytes half = templateOf({recordOf({randomBlock(extractorBlockSize / 2, 9)})});
    YfacesMatchingDetails* details = nullptr;
    YDouble score = 0.0;
    EXPECT_EQ(YfacesMatcherVerify(matcher, probe.data(), sizeOf(probe), half.data(), sizeOf(half), &details, &score),
              Y_ERROR_FAILED);
    // On failure the details made inside the call are released and the caller's pointer is null,
    // so the same variable can be passed again below.
    EXPECT_EQ(details, nullptr);
    EXPECT_FALSE(facesMatcherOf(matcher)->identifying);
    EXPECT_EQ(lastCode(), Y_ERROR_FAILED);
    EXPECT_EQ(YfacesMatcherVerify(matcher, probe.data(), sizeOf(probe), probe.data(), sizeOf(probe), &details, &score),
              0);
    EXPECT_EQ(score, 1.0);
    // All three probe records match their own copy and are clipped to 1. On such a tie the first
    // record is kept, hence index 0.
    EXPECT_EQ(details->probeRecordIndex, 0);
    EXPECT_FALSE(facesMatcherOf(matcher)->identifying);
    YfacesMatchingDetailsFree(details);
}

} // namespace
