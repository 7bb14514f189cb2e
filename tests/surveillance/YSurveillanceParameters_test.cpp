// The engine's parameters: defaults, the thread-count rebuild, the setters that keep
// the IOD bounds and the template sizes in order, ranges, standard values, the refusal
// while started and the reset.
#include "support/error_assertions.h"
#include "surveillance/SurveillanceInternal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a new engine, so it starts from the defaults and may leave parameters changed.
class SurveillanceParametersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(YSurveillanceCreate(&engine), 0); }
    void TearDown() override { YObjectFree(engine); }

    // The call receives only an address, so T must be the parameter's own type, such as YByte for
    // the face quality threshold or YUInt32 for the template count. A failed read is reported as a
    // test failure and gives back zero.
    template <typename T>
    T get(YUInt16 number)
    {
        T value{};
        EXPECT_EQ(YObjectGetParameterW(engine, Y_PARAMETER_ID(number, 0, 0), &value), 0);
        return value;
    }

    // Hands the result back unchecked, because several tests expect a refusal. As with get, T has
    // to match the parameter's type.
    template <typename T>
    YResult set(YUInt16 number, T value)
    {
        return YObjectSetParameterW(engine, Y_PARAMETER_ID(number, 0, 0), &value);
    }

    struct Counts {
        YInt32 detection, extraction, identification;
        bool operator==(const Counts&) const = default;
    };

    // The values fill Counts by position, so their order here must follow the order of its fields.
    Counts threadCounts()
    {
        return {get<YInt32>(YSURV_PARAMETER_DETECTION_THREAD_COUNT), get<YInt32>(YSURV_PARAMETER_EXTRACTION_THREAD_COUNT),
                get<YInt32>(YSURV_PARAMETER_IDENTIFICATION_THREAD_COUNT)};
    }

    // Opens the handle to reach the stages behind it. A rebuild replaces the stages, so fetch them
    // again through this after changing MaxThreadCount instead of keeping an earlier pointer.
    SurveillanceEngine& parts() { return *surveillanceOf(engine)->engine; }

    HYSurveillance engine = nullptr;
};

TEST_F(SurveillanceParametersTest, NewEngineHoldsTheDefaults)
{
    // The 6 is the sum of the detection, extraction and identification counts, 2 + 2 + 2. The
    // capturing and tracking threads are not part of it.
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MAX_THREAD_COUNT), 6);
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_CAPTURING_THREAD_COUNT), 1);
    EXPECT_EQ(threadCounts(), (Counts{2, 2, 2}));
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_TRACKING_THREAD_COUNT), 1);
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MIN_IOD), 40);
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MAX_IOD), 4000);
    EXPECT_EQ(get<YDouble>(YSURV_PARAMETER_FACE_CONFIDENCE_THRESHOLD), 52.0);
    EXPECT_EQ(get<YInt16>(YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION), 15);
    EXPECT_EQ(get<YByte>(YSURV_PARAMETER_FACE_QUALITY_THRESHOLD), 128);
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MAX_RECORDS_PER_TEMPLATE), 1);
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE), 64);
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_IDENTIFICATION_TEMPLATE_SIZE), 64);
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MATCHING_THRESHOLD), 48);
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MAX_BEST_MATCH_COUNT), 10);
    EXPECT_EQ(get<YUInt32>(YSURV_PARAMETER_MAX_TEMPLATE_COUNT), 100u);
}

// The request is divided by three and rounded up, with at least one thread for each of the three
// stages. So 7 gives 3 each and reads back as 9, while 0 and -4 give 1 each and read back as 3.
TEST_F(SurveillanceParametersTest, MaxThreadCountSharesThreadsInMultiplesOfThree)
{
    struct Case {
        YInt32 requested;
        Counts counts;
        YInt32 reads;
    };
    // The cases share one engine without a reset, so each starts from the counts the one before it
    // left.
    const Case cases[] = {{5, {2, 2, 2}, 6}, {7, {3, 3, 3}, 9}, {1, {1, 1, 1}, 3},
                          {0, {1, 1, 1}, 3}, {-4, {1, 1, 1}, 3}, {10, {4, 4, 4}, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        // Zero and negative requests also return 0: this parameter adjusts them, where a single
        // stage's count of -1 is refused as out of range.
        EXPECT_EQ(set<YInt32>(YSURV_PARAMETER_MAX_THREAD_COUNT, c.requested), 0);
        EXPECT_EQ(threadCounts(), c.counts);
        EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MAX_THREAD_COUNT), c.reads);
        EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_CAPTURING_THREAD_COUNT), 1);
        EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_TRACKING_THREAD_COUNT), 1);
        // The stages are rebuilt with the new counts.
        ASSERT_TRUE(parts().identification);
        EXPECT_EQ(parts().identification->threadCount, c.counts.identification);
        EXPECT_EQ(parts().identification->matchers.size(), static_cast<size_t>(c.counts.identification));
        // A rebuild makes new queues, so the link from tracking to identification has to be set
        // again. A link left from before would point into a stage that is gone.
        EXPECT_EQ(parts().tracking->identified.queue, &parts().identification->queue);
        EXPECT_EQ(parts().detection->extractors.size(), static_cast<size_t>(c.counts.detection));
        EXPECT_EQ(parts().extraction->extractors.size(), static_cast<size_t>(c.counts.extraction));
    }
}

// Tracks take their best-match capacity from the detection stage, which copies
// MaxBestMatchCount when it is built.
TEST_F(SurveillanceParametersTest, TheBestMatchCapacityChangesOnlyWithARebuild)
{
    // The new value 5 is stored at once, but the detection stage still holds its copy of 10.
    // Setting 9 threads differs from the current sum of 6, so it rebuilds the stages and the 5 is
    // picked up.
    ASSERT_EQ(set<YInt32>(YSURV_PARAMETER_MAX_BEST_MATCH_COUNT, 5), 0);
    EXPECT_EQ(parts().detection->bestMatchCapacity, 10);
    ASSERT_EQ(set<YInt32>(YSURV_PARAMETER_MAX_THREAD_COUNT, 9), 0);
    EXPECT_EQ(parts().detection->bestMatchCapacity, 5);
}

TEST_F(SurveillanceParametersTest, TheCurrentSumAgainRebuildsNothing)
{
    // Kept only to compare addresses: the same pointer afterwards means the stage was not
    // replaced.
    const IdentificationStage* before = parts().identification.get();
    ASSERT_EQ(set<YInt32>(YSURV_PARAMETER_IDENTIFICATION_THREAD_COUNT, 4), 0); // stored only
    EXPECT_EQ(parts().identification->threadCount, 2);
    // The stored counts now add up to 2 + 2 + 4 = 8, so asking for 8 changes nothing. Had it been
    // treated as a new request, 8 would have been rounded up to 3 threads each.
    EXPECT_EQ(set<YInt32>(YSURV_PARAMETER_MAX_THREAD_COUNT, 8), 0);
    EXPECT_EQ(parts().identification.get(), before);
    EXPECT_EQ(threadCounts(), (Counts{2, 2, 4}));
}

// The setters pull the other bound or size along so that MinIod <= MaxIod and the
// enrollment size <= the identification size.
TEST_F(SurveillanceParametersTest, BoundsAndSizesPullEachOther)
{
    // lowId and highId name the ordered pair and setId the one of the two that is written. low and
    // high are the values expected in the pair afterwards.
    struct Case {
        const char* name;
        YUInt16 lowId, highId, setId;
        YInt32 value;
        YInt32 low, high;
    };
    // From the defaults 40 and 4000, a MinIod of 5000 lifts MaxIod to 5000, and a MaxIod of 20
    // lowers MinIod to 20. A MinIod of 100 fits below 4000 and moves nothing. The template sizes,
    // both 64 at first, follow the same pattern.
    const Case cases[] = {
        {"MinIod above MaxIod", YSURV_PARAMETER_MIN_IOD, YSURV_PARAMETER_MAX_IOD, YSURV_PARAMETER_MIN_IOD, 5000, 5000,
         5000},
        {"MaxIod below MinIod", YSURV_PARAMETER_MIN_IOD, YSURV_PARAMETER_MAX_IOD, YSURV_PARAMETER_MAX_IOD, 20, 20, 20},
        {"MinIod within", YSURV_PARAMETER_MIN_IOD, YSURV_PARAMETER_MAX_IOD, YSURV_PARAMETER_MIN_IOD, 100, 100, 4000},
        {"identification size below enrollment", YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE,
         YSURV_PARAMETER_IDENTIFICATION_TEMPLATE_SIZE, YSURV_PARAMETER_IDENTIFICATION_TEMPLATE_SIZE, 0, 0, 0},
        {"enrollment size above identification", YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE,
         YSURV_PARAMETER_IDENTIFICATION_TEMPLATE_SIZE, YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE, 128, 128, 128},
        {"identification size above enrollment", YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE,
         YSURV_PARAMETER_IDENTIFICATION_TEMPLATE_SIZE, YSURV_PARAMETER_IDENTIFICATION_TEMPLATE_SIZE, 128, 64, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts on the defaults. Without the reset, the third would start from 20 and
        // 20, and its MinIod of 100 would give 100 and 100 instead of 100 and 4000.
        ASSERT_EQ(YObjectResetParameters(engine), 0);
        EXPECT_EQ(set<YInt32>(c.setId, c.value), 0);
        EXPECT_EQ(get<YInt32>(c.lowId), c.low);
        EXPECT_EQ(get<YInt32>(c.highId), c.high);
    }
}

TEST_F(SurveillanceParametersTest, ValuesOutsideRangeOrStandardValuesAreRefused)
{
    // The cases hold references to these strings, so the strings must be declared first and
    // outlive the table.
    const std::wstring belowMin = L"Value pValue points to is less than minimal parameter value";
    const std::wstring aboveMax = L"Value pValue points to is greater than maximal parameter value";
    const std::wstring notStandard = L"Value pValue points to is not in parameter standard values list";
    struct Case {
        YUInt16 number;
        YInt32 value;
        YResult code;
        const std::wstring& message;
    };
    // The last two rows fail in another way: a template size must be one of the standard values 0,
    // 64 and 128. So 32 is refused although it lies between two of them, and with a different code
    // than a value outside a range.
    const Case cases[] = {
        {YSURV_PARAMETER_MAX_RECORDS_PER_TEMPLATE, 0, Y_ERROR_ARGUMENT_OUT_OF_RANGE, belowMin},
        {YSURV_PARAMETER_MAX_RECORDS_PER_TEMPLATE, 17, Y_ERROR_ARGUMENT_OUT_OF_RANGE, aboveMax},
        {YSURV_PARAMETER_MAX_BEST_MATCH_COUNT, 0, Y_ERROR_ARGUMENT_OUT_OF_RANGE, belowMin},
        {YSURV_PARAMETER_MAX_BEST_MATCH_COUNT, 1025, Y_ERROR_ARGUMENT_OUT_OF_RANGE, aboveMax},
        {YSURV_PARAMETER_MIN_IOD, 9, Y_ERROR_ARGUMENT_OUT_OF_RANGE, belowMin},
        {YSURV_PARAMETER_MAX_IOD, 16385, Y_ERROR_ARGUMENT_OUT_OF_RANGE, aboveMax},
        {YSURV_PARAMETER_CAPTURING_THREAD_COUNT, 9, Y_ERROR_ARGUMENT_OUT_OF_RANGE, aboveMax},
        {YSURV_PARAMETER_DETECTION_THREAD_COUNT, -1, Y_ERROR_ARGUMENT_OUT_OF_RANGE, belowMin},
        {YSURV_PARAMETER_MATCHING_THRESHOLD, 16385, Y_ERROR_ARGUMENT_OUT_OF_RANGE, aboveMax},
        {YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE, 256, Y_ERROR_ARGUMENT, notStandard},
        {YSURV_PARAMETER_IDENTIFICATION_TEMPLATE_SIZE, 32, Y_ERROR_ARGUMENT, notStandard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " = " << c.value);
        // Reading the value first lets one check serve the whole table, whatever each default is.
        // It works because the parameters listed are all read as YInt32; the YDouble and YInt16
        // ones are tested separately after the loop.
        const YInt32 before = get<YInt32>(c.number);
        EXPECT_Y_ERROR(set<YInt32>(c.number, c.value), c.code, c.message);
        EXPECT_EQ(get<YInt32>(c.number), before);
    }
    EXPECT_Y_ERROR(set<YDouble>(YSURV_PARAMETER_FACE_CONFIDENCE_THRESHOLD, 100.5), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   aboveMax);
    EXPECT_Y_ERROR(set<YInt16>(YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, 181), Y_ERROR_ARGUMENT_OUT_OF_RANGE, aboveMax);
}

TEST_F(SurveillanceParametersTest, TemplateSizesOfferSmallMediumLarge)
{
    YInt32 count = 0;
    // The count comes back both as the result and in the value.
    EXPECT_EQ(YObjectGetParameterW(engine, Y_PARAMETER_ID(YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE, 0, ypcStdValueCount),
                                   &count),
              3);
    EXPECT_EQ(count, 3);
    const std::pair<YInt32, std::wstring> expected[] = {{0, L"Small"}, {64, L"Medium"}, {128, L"Large"}};
    // The second part of the parameter id picks the standard value and the third part what to read
    // about it: the count, the value or the name.
    for (YInt32 index = 0; index < 3; ++index) {
        // The first standard value is 0, so a start of 0 would hide a call that wrote nothing.
        YInt32 value = -1;
        YWChar name[32] = {};
        EXPECT_GE(YObjectGetParameterW(engine, Y_PARAMETER_ID(YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE, index, ypcStdValue),
                                       &value),
                  0);
        EXPECT_GE(YObjectGetParameterW(engine,
                                       Y_PARAMETER_ID(YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE, index, ypcStdValueName),
                                       name),
                  0);
        EXPECT_EQ(value, expected[index].first);
        EXPECT_EQ(std::wstring(name), expected[index].second);
    }
}

TEST_F(SurveillanceParametersTest, NothingIsSetWhileStarted)
{
    // Setting the flag by hand gives the started state without a camera or running threads.
    parts().started = true; // as Start leaves it
    EXPECT_Y_ERROR(set<YInt32>(YSURV_PARAMETER_MATCHING_THRESHOLD, 60), Y_ERROR_INVALID_OPERATION,
                   L"Attempted to execute operation that is not valid for the object");
    EXPECT_Y_ERROR(set<YInt32>(YSURV_PARAMETER_MAX_THREAD_COUNT, 9), Y_ERROR_INVALID_OPERATION,
                   L"Attempted to execute operation that is not valid for the object");
    // Reading still works while started, and both refused values have left the defaults in place.
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MATCHING_THRESHOLD), 48);
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MAX_THREAD_COUNT), 6);
    // Cleared so that TearDown frees an engine that counts as stopped.
    parts().started = false;
}

TEST_F(SurveillanceParametersTest, ResetWritesTheDefaultsWithoutRebuilding)
{
    ASSERT_EQ(set<YInt32>(YSURV_PARAMETER_MAX_THREAD_COUNT, 9), 0);
    // This also pulls MaxIod up to 5000, so the reset has both bounds to bring back.
    ASSERT_EQ(set<YInt32>(YSURV_PARAMETER_MIN_IOD, 5000), 0);
    ASSERT_EQ(set<YUInt32>(YSURV_PARAMETER_MAX_TEMPLATE_COUNT, 7u), 0);
    ASSERT_EQ(YObjectResetParameters(engine), 0);
    EXPECT_EQ(threadCounts(), (Counts{2, 2, 2}));
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MIN_IOD), 40);
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MAX_IOD), 4000);
    EXPECT_EQ(get<YUInt32>(YSURV_PARAMETER_MAX_TEMPLATE_COUNT), 100u);
    // The 9 set above built the stages with 3 threads each. The parameters now read 2, but the
    // built stage still has 3, so the two can differ after a reset.
    EXPECT_EQ(parts().identification->threadCount, 3); // the stages keep their build
}

} // namespace
