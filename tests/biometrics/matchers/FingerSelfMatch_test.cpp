// A finger record compared with itself: the table of sub-record results and the
// refusals.
#include "biometrics/matchers/FingerMatcherInternal.h"
#include "biometrics/matchers/FingerSelfMatch.h"
#include "biometrics/matchers/YFaceMatcher.h"
#include "core/YParameters.h"
#include "finger_templates.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using y::matchers::SelfMatchTable;

struct ObjectFree {
    void operator()(YObject* h) const { YObjectFree(h); }
};
using Holder = std::unique_ptr<YObject, ObjectFree>;

Holder newMatcher()
{
    HYFingerMatcher hMatcher = nullptr;
    EXPECT_EQ(YFingerMatcherCreate(&hMatcher), 0);
    return Holder(hMatcher);
}

struct Table {
    SelfMatchTable table{};
    ~Table() { y::matchers::FreeSelfMatchTable(&table); }
};

const ytest::SavedBytes& saved()
{
    static const ytest::SavedBytes bytes = ytest::savedMinutiaeRecord(ytest::fingerMinutiae(41, 40));
    return bytes;
}

// The record holds only its main sub-record: that one pair is compared, every minutia
// pairs with itself, and every other entry stays uncompared.
TEST(FingerSelfMatch, ComparesWhatTakesPart)
{
    Holder matcher = newMatcher();
    Table result;
    ASSERT_EQ(y::matchers::SelfMatchRecord(matcher.get(), saved().data(), saved().size(), 11, &result.table), 0);
    const YFingerSubRecordMatchingDetails& main = result.table.results[0][0];
    EXPECT_GT(main.score, 0);
    EXPECT_GE(main.pairCount, 36);
    for (YInt32 k = 0; k < main.pairCount; ++k) EXPECT_EQ(main.pairs[k].probeIndex, main.pairs[k].galleryIndex);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            if (i == 0 && j == 0) continue;
            EXPECT_EQ(result.table.results[i][j].score, -1) << i << "," << j;
            EXPECT_EQ(result.table.results[i][j].pairs, nullptr);
        }

    // Without the main sub-record nothing takes part.
    const YBool off = Y_FALSE;
    ASSERT_EQ(YObjectSetParameterW(matcher.get(), YFINGERM_PARAMETER_USE_SUB_RECORD, &off), 0);
    Table none;
    ASSERT_EQ(y::matchers::SelfMatchRecord(matcher.get(), saved().data(), saved().size(), 11, &none.table), 0);
    EXPECT_EQ(none.table.results[0][0].score, -1);
    EXPECT_EQ(none.table.results[0][0].pairCount, -1);
}

TEST(FingerSelfMatch, Refusals)
{
    Holder matcher = newMatcher();
    Table result;
    const void* bytes = saved().data();
    const YSizeType size = saved().size();
    EXPECT_Y_ERROR(y::matchers::SelfMatchRecord(nullptr, bytes, size, 11, &result.table), Y_ERROR_ARGUMENT_NULL,
                   L"hMatcher is NULL", L"hMatcher");
    HYFaceMatcher created = nullptr;
    ASSERT_EQ(YFaceMatcherCreate(&created), 0);
    Holder face(created);
    EXPECT_Y_ERROR(y::matchers::SelfMatchRecord(face.get(), bytes, size, 11, &result.table), Y_ERROR_ARGUMENT,
                   L"hMatcher type is not the one that is expected", L"hMatcher");
    EXPECT_EQ(y::matchers::SelfMatchRecord(matcher.get(), bytes, size, 11, nullptr), Y_ERROR_ARGUMENT_NULL);
    ASSERT_EQ(YFingerMatcherIdentifyStart(matcher.get(), bytes, YInt32(size), nullptr), 0);
    EXPECT_EQ(y::matchers::SelfMatchRecord(matcher.get(), bytes, size, 11, &result.table), Y_ERROR_INVALID_OPERATION);
    EXPECT_TRUE(y::matchers::fingerMatcherOf(matcher.get())->identifying);
    EXPECT_EQ(YFingerMatcherIdentifyEnd(matcher.get()), 0);
    y::matchers::FreeSelfMatchTable(nullptr);
}

} // namespace
