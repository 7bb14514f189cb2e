// The extractor's generalisation: its argument checks, and its outcomes on records of
// one made-up finger at several placements and of unrelated fingers.
#include "biometrics/extractors/finger_iris/YFingerExtractor.h"
#include "core/YCheck.h"
#include "core/YParameters.h"
#include "finger_record_sets.h"
#include "support/error_assertions.h"

#include <vector>

namespace {

using ytest::ObjectHolder;

// Shared by the three checks that mix the kinds: one palm record among finger records, and a palm
// extractor given finger records through either form of the call. Those checks expect no parameter
// name, while the other argument errors in this test carry one.
const wchar_t* const wrongKind = L"One of elements in arHRecords is non-palm and the specified hExtractor is palm or vice "
                                 L"versa";

// Records of one finger: the same minutiae turned and shifted a little, each impression
// missing a few of them.
std::vector<ObjectHolder> oneFinger(int count, bool palm = false)
{
    const std::vector<YFingerMinutia> finger = ytest::MadeUpFinger(7);
    std::vector<ObjectHolder> records;
    for (int i = 0; i < count; ++i) {
        // Each impression gets its own placement from i: number 0 uses -4, -9 and 11, number 1
        // uses 0, -3 and 6, and number 3 uses -4, 9 and -4.
        std::vector<YFingerMinutia> seen = ytest::Placed(finger, 4.0 * (i % 3) - 4, 6 * i - 9, 11 - 5 * i);
        // Three neighbouring entries go, starting at index 0, 5, 10 and 15 for the first four
        // impressions. Those ranges do not overlap, so impressions lose different entries. The
        // remainder keeps the start at 25 or less, which means the finger must have at least 28
        // minutiae for the erase to stay in range.
        seen.erase(seen.begin() + (i * 5) % 30, seen.begin() + (i * 5) % 30 + 3);
        records.push_back(ytest::RecordWith(seen, palm));
    }
    return records;
}

// The result holds bare handles while the holders keep ownership, so the records must outlive
// every use of the returned vector.
std::vector<HYFingerRecord> handlesOf(const std::vector<ObjectHolder>& records)
{
    std::vector<HYFingerRecord> handles;
    for (const ObjectHolder& r : records) handles.push_back(r.get());
    return handles;
}

// The status and base start at -5, which no test expects as an answer, so an output the call
// failed to write shows up as a mismatch instead of passing by chance.
struct Outcome {
    YResult code = 0;
    YExtractionStatus status = YExtractionStatus(-5);
    YInt32 base = -5;
    ObjectHolder record;
};

// Runs the extended form and moves the new record into a holder, so a test that stops early still
// frees it. The handle starts as null, so the holder stays empty when the call makes no record.
Outcome generalizeEx(HYFingerExtractor hExtractor, const std::vector<HYFingerRecord>& handles)
{
    Outcome o;
    HYFingerRecord made = nullptr;
    o.code = YFingerExtractorGeneralizeEx(hExtractor, YInt32(handles.size()), handles.data(), &o.status, &o.base, &made);
    o.record.reset(made);
    return o;
}

// The form without a status hands out no record and a base index of -1 whenever the
// status is not 1.
void expectNoRecordFromThePlainForm(HYFingerExtractor hExtractor, const std::vector<ObjectHolder>& records)
{
    // Both outputs start with values the call should never leave behind: a non-null pattern and 7.
    // The checks for null and -1 then prove that the call wrote them. The pattern is no real
    // object and must not be freed or used.
    HYFingerRecord out = reinterpret_cast<HYFingerRecord>(1);
    YInt32 base = 7;
    const std::vector<HYFingerRecord> h = handlesOf(records);
    // Failing to generalise is an outcome and not an error, so the return code is still 0.
    EXPECT_EQ(YFingerExtractorGeneralize(hExtractor, YInt32(h.size()), h.data(), &out, &base), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(base, -1);
}

// The order is proved by passing null for the argument under test and for the pointers that are
// checked after it; the error must name the earliest one. Changing the order of the checks in the
// extractor would therefore change which name comes back.
TEST(FingerExtractorGeneralize, ChecksArgumentsInOrder)
{
    const ObjectHolder extractor = ytest::MakeFingerExtractor();
    const ObjectHolder palmExtractor = ytest::MakeFingerExtractor(true);
    std::vector<ObjectHolder> records = oneFinger(3);
    const ObjectHolder palmRecord = ytest::RecordWith(ytest::MadeUpFinger(7), true);
    std::vector<HYFingerRecord> h = handlesOf(records);
    HYFingerRecord out = nullptr;
    YExtractionStatus status = yesNone;
    YInt32 base = 0;
    HYObject ex = extractor.get();

    EXPECT_Y_ERROR(YFingerExtractorGeneralizeEx(nullptr, 3, h.data(), &status, &base, &out), -11,
                   L"hExtractor is NULL", L"hExtractor");
    // A record handle stands in for the extractor: a live object of the wrong type gives -10,
    // whereas a null handle gives -11.
    EXPECT_Y_ERROR(YFingerExtractorGeneralizeEx(h[0], 3, h.data(), &status, &base, &out), -10,
                   L"hExtractor type is not the one that is expected", L"hExtractor");
    EXPECT_Y_ERROR(YFingerExtractorGeneralizeEx(ex, 3, nullptr, nullptr, nullptr, nullptr), -11, L"arHRecords is NULL",
                   L"arHRecords");
    EXPECT_Y_ERROR(YFingerExtractorGeneralizeEx(ex, 3, h.data(), nullptr, nullptr, nullptr), -11, L"pHRecord is NULL",
                   L"pHRecord");
    EXPECT_Y_ERROR(YFingerExtractorGeneralizeEx(ex, 3, h.data(), nullptr, nullptr, &out), -11,
                   L"pBaseTemplateIndex is NULL", L"pBaseTemplateIndex");
    // The status pointer is checked like every other out-pointer.
    EXPECT_Y_ERROR(YFingerExtractorGeneralizeEx(ex, 3, h.data(), nullptr, &base, &out), -11, L"pStatus is NULL",
                   L"pStatus");
    // 2 and 11 lie just outside the accepted counts, and 0 and -1 cover empty and negative input.
    // The array really holds 11 handles, so even the largest count stays within it.
    for (YInt32 count : {2, 11, 0, -1}) {
        SCOPED_TRACE(count);
        std::vector<HYFingerRecord> many(11, h[0]);
        EXPECT_Y_ERROR(YFingerExtractorGeneralizeEx(ex, count, many.data(), &status, &base, &out), -12,
                       L"recordCount is out of range", L"recordCount");
        EXPECT_Y_ERROR(YFingerExtractorGeneralize(ex, count, many.data(), &out, &base), -12,
                       L"recordCount is out of range", L"recordCount");
    }
    // A missing or foreign element is answered under the array's name, before any
    // comparison.
    h[1] = nullptr;
    EXPECT_Y_ERROR(YFingerExtractorGeneralizeEx(ex, 3, h.data(), &status, &base, &out), -11, L"arHRecords is NULL",
                   L"arHRecords");
    h[1] = ex;
    EXPECT_Y_ERROR(YFingerExtractorGeneralizeEx(ex, 3, h.data(), &status, &base, &out), -10,
                   L"arHRecords type is not the one that is expected", L"arHRecords");
    // This element has the right type but the wrong kind, so it passes the type check and meets
    // the palm comparison.
    h[1] = palmRecord.get();
    EXPECT_Y_ERROR(YFingerExtractorGeneralizeEx(ex, 3, h.data(), &status, &base, &out), -10, wrongKind);
    // Rebuilding the handles removes the palm record, leaving the extractor as the only odd one
    // out.
    h = handlesOf(records);
    EXPECT_Y_ERROR(YFingerExtractorGeneralizeEx(palmExtractor.get(), 3, h.data(), &status, &base, &out), -10,
                   wrongKind);
    EXPECT_Y_ERROR(YFingerExtractorGeneralize(palmExtractor.get(), 3, h.data(), &out, &base), -10, wrongKind);
}

TEST(FingerExtractorGeneralize, ImpressionsOfOneFingerMakeARecordAndStayUnchanged)
{
    for (bool palm : {false, true}) {
        SCOPED_TRACE(palm ? "palm" : "finger");
        const ObjectHolder extractor = ytest::MakeFingerExtractor(palm);
        // A palm extractor asks for 100 minutiae by default; these records hold 37.
        const YInt32 minCount = 10;
        ASSERT_EQ(
            YObjectSetParameterW(extractor.get(), YFINGEREX_PARAMETER_GENERALIZATION_MIN_MINUTIA_COUNT, &minCount), 0);
        std::vector<ObjectHolder> records = oneFinger(4, palm);
        std::vector<std::vector<YByte>> before;
        // The saved bytes are taken before the call, so the comparison at the end covers whatever
        // a record saves and not just chosen fields.
        for (const ObjectHolder& r : records) before.push_back(ytest::SavedBytes(r.get()));

        // Leaves an old error in place; without it, a last code of 0 after the call would not show
        // that success clears the error.
        y::raise(Y_ERROR_ARGUMENT, L"stale");
        const Outcome o = generalizeEx(extractor.get(), handlesOf(records));
        ASSERT_EQ(o.code, 0);
        EXPECT_EQ(ytest::lastCode(), 0) << "the error record is cleared";
        EXPECT_EQ(o.status, YFINGEREX_STATUS_EXTRACTED);
        ASSERT_NE(o.record, nullptr);
        EXPECT_GE(o.base, 0);
        EXPECT_LT(o.base, 4);
        const YFingerRecord& made = *y::templates::fingerRecordOf(o.record.get());
        // Each impression misses three of the 40 minutiae; the merge keeps what most
        // of them hold.
        EXPECT_GE(made.subRecords[yfsrSubRecord].Minutiae.Count, 36);
        EXPECT_EQ(y::templates::isPalmRecord(made), palm);
        for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(ytest::SavedBytes(records[i].get()), before[i]) << i;

        HYFingerRecord plain = nullptr;
        YInt32 base = -5;
        const std::vector<HYFingerRecord> h = handlesOf(records);
        ASSERT_EQ(YFingerExtractorGeneralize(extractor.get(), 4, h.data(), &plain, &base), 0);
        // Takes ownership before the remaining checks, so the record is freed however they turn
        // out.
        const ObjectHolder plainHolder(plain);
        EXPECT_NE(plain, nullptr);
        EXPECT_EQ(base, o.base);
    }
}

TEST(FingerExtractorGeneralize, RecordsThatDoNotAllMatchGiveNoRecord)
{
    const ObjectHolder extractor = ytest::MakeFingerExtractor();
    // Two impressions of one finger and one of another: some pair scores 0.
    std::vector<ObjectHolder> records = oneFinger(2);
    // The unrelated finger brings the count to three, so the call gets past the range check on
    // recordCount and the outcome comes from matching.
    records.push_back(ytest::RecordWith(ytest::MadeUpFinger(99)));
    const Outcome o = generalizeEx(extractor.get(), handlesOf(records));
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.status, YFINGEREX_STATUS_NOT_GENERALIZED);
    EXPECT_EQ(o.record, nullptr);
    EXPECT_EQ(o.base, -1);

    expectNoRecordFromThePlainForm(extractor.get(), records);
}

TEST(FingerExtractorGeneralize, TooFewMinutiaeGiveStatus90WithTheBaseKeptByTheExtendedForm)
{
    const ObjectHolder extractor = ytest::MakeFingerExtractor();
    // The made-up finger has only 40 minutiae, so a minimum of 200 cannot be met, although the
    // records match each other well enough for a base to be chosen.
    const YInt32 minCount = 200;
    ASSERT_EQ(YObjectSetParameterW(extractor.get(), YFINGEREX_PARAMETER_GENERALIZATION_MIN_MINUTIA_COUNT, &minCount), 0);
    std::vector<ObjectHolder> records = oneFinger(3);
    const Outcome o = generalizeEx(extractor.get(), handlesOf(records));
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.status, YFINGEREX_STATUS_TOO_FEW_MINUTIAE);
    EXPECT_EQ(o.record, nullptr);
    // The base index tells this outcome from a failed match, where it is -1; the plain form
    // reports -1 in both cases.
    EXPECT_GE(o.base, 0);

    expectNoRecordFromThePlainForm(extractor.get(), records);
}

TEST(FingerExtractorGeneralize, TheThresholdAndTheScannerProfileReachTheMatcher)
{
    const ObjectHolder extractor = ytest::MakeFingerExtractor();
    std::vector<ObjectHolder> records = oneFinger(3);
    // No score reaches an unreachable threshold: nothing matches.
    const YInt32 threshold = 1000000;
    ASSERT_EQ(YObjectSetParameterW(extractor.get(), YFINGEREX_PARAMETER_GENERALIZATION_THRESHOLD, &threshold), 0);
    EXPECT_EQ(generalizeEx(extractor.get(), handlesOf(records)).status, YFINGEREX_STATUS_NOT_GENERALIZED);
    // The matcher takes the extractor's scanner profile.
    const YInt32 zero = 0;
    const YUInt32 keytronic = 300;
    // The threshold has to come down first: left at 1000000 it would still block every match and
    // hide the effect of the mode.
    ASSERT_EQ(YObjectSetParameterW(extractor.get(), YFINGEREX_PARAMETER_GENERALIZATION_THRESHOLD, &zero), 0);
    ASSERT_EQ(YObjectSetParameterW(extractor.get(), YFINGEREX_PARAMETER_MODE, &keytronic), 0);
    const Outcome o = generalizeEx(extractor.get(), handlesOf(records));
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.status, YFINGEREX_STATUS_EXTRACTED);
}

} // namespace
