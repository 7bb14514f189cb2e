/*
 * Exercises the stopwatch functions through their C handles: type identity, accumulation over
 * several runs, argument errors and the two clock sources. Tests of measuring use a small owner
 * that creates and frees the handle, and spin until the count moves instead of sleeping for a
 * fixed time. The clock source is state that the tests share, so the fallback test has to select
 * the counter again at its end, since other tests here expect 1000000000 counts per second.
 */
#include "core/YStopwatch.h"

#include "core/YDateTime.h"
#include "core/YStopwatchInternal.h"
#include "support/error_assertions.h"

#include <string>

namespace {

// Owns a stopwatch for one test.
struct Stopwatch {
    HYStopwatch handle = nullptr;
    // EXPECT is used because the fatal ASSERT macros return from the enclosing function, which a
    // constructor does not allow.
    Stopwatch() { EXPECT_EQ(YStopwatchCreate(&handle), 0); }
    ~Stopwatch() { YObjectFree(handle); }
    // A copy would free the same handle a second time in its destructor.
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

    YInt64 counts() const
    {
        // The start value is one that no valid count has, so a call that returns 0 without writing
        // is noticed.
        YInt64 value = -1;
        EXPECT_EQ(YStopwatchGetElapsedTicks(handle, &value), 0);
        return value;
    }
    YTimeSpan elapsed() const
    {
        YTimeSpan value = -1;
        EXPECT_EQ(YStopwatchGetElapsed(handle, &value), 0);
        return value;
    }
    bool running() const
    {
        // An unwritten value would read as running and fail the checks that expect a stopped
        // stopwatch.
        YBool value = -1;
        EXPECT_EQ(YStopwatchIsRunning(handle, &value), 0);
        return value != 0;
    }
    // Waits until the running stopwatch has measured more than it has so far.
    void runPast(YInt64 counts) const
    {
        // The stopwatch must be running: a stopped one returns the same count on each pass, and
        // the loop would not end. On return the count is at least one above the argument.
        while (this->counts() <= counts) {
        }
    }
};

TEST(YStopwatch, IsAPlainObjectType)
{
    HYType type = YStopwatchTypeDescriptor();
    YWChar name[32] = {};
    // The result is the length of the name without its terminator, 10 for YStopwatch.
    ASSERT_EQ(YTypeGetNameW(type, name), 10);
    EXPECT_EQ(std::wstring(name), L"YStopwatch");
    HYType base = nullptr;
    ASSERT_EQ(YTypeGetBaseType(type, &base), 0);
    EXPECT_EQ(base, YObjectTypeDescriptor());
    YBool abstract = 1;
    ASSERT_EQ(YTypeIsAbstract(type, &abstract), 0);
    EXPECT_EQ(abstract, 0);
}

TEST(YStopwatch, CountsOnTheMonotonicCounterAfterStartup)
{
    EXPECT_EQ(YStopwatchIsHighResolution(), 1);
    EXPECT_EQ(YStopwatchGetFrequency(), 1000000000);
    YInt64 first = 0, second = 0;
    ASSERT_EQ(YStopwatchGetTimestamp(&first), 0);
    ASSERT_EQ(YStopwatchGetTimestamp(&second), 0);
    // Two reads may fall into the same count, so equality is allowed.
    EXPECT_GE(second, first);
    EXPECT_Y_ERROR(YStopwatchGetTimestamp(nullptr), -11, L"pValue is NULL", L"pValue");
}

TEST(YStopwatch, AccumulatesRunsAndIgnoresRepeatedStartsAndStops)
{
    Stopwatch watch;
    EXPECT_FALSE(watch.running());
    EXPECT_EQ(watch.counts(), 0);

    ASSERT_EQ(YStopwatchStart(watch.handle), 0);
    EXPECT_TRUE(watch.running());
    watch.runPast(0);
    // This is a lower bound for what follows: if the second start began the measurement anew, the
    // next count could fall below it.
    YInt64 beforeSecondStart = watch.counts();
    ASSERT_EQ(YStopwatchStart(watch.handle), 0); // keeps the first start
    EXPECT_GE(watch.counts(), beforeSecondStart);

    ASSERT_EQ(YStopwatchStop(watch.handle), 0);
    ASSERT_EQ(YStopwatchStop(watch.handle), 0);
    EXPECT_FALSE(watch.running());
    YInt64 firstRun = watch.counts();
    EXPECT_GE(firstRun, beforeSecondStart);
    EXPECT_EQ(watch.counts(), firstRun); // stopped: nothing more is counted

    ASSERT_EQ(YStopwatchStart(watch.handle), 0);
    watch.runPast(firstRun); // the running part is included while running
    ASSERT_EQ(YStopwatchStop(watch.handle), 0);
    // Read once after the stop, so that both conversions below are compared with the same count.
    YInt64 bothRuns = watch.counts();
    EXPECT_GT(bothRuns, firstRun);

    // Nanosecond counts become ticks of 100 ns and whole milliseconds, truncated.
    EXPECT_EQ(watch.elapsed(), bothRuns / 100);
    YInt64 milliseconds = -1;
    ASSERT_EQ(YStopwatchGetElapsedMilliseconds(watch.handle, &milliseconds), 0);
    // For example, 2567890 counts give 25678 ticks and 2 milliseconds.
    EXPECT_EQ(milliseconds, bothRuns / 1000000);

    ASSERT_EQ(YStopwatchReset(watch.handle), 0);
    EXPECT_FALSE(watch.running());
    EXPECT_EQ(watch.counts(), 0);
}

TEST(YStopwatch, StartNewRuns)
{
    HYStopwatch handle = nullptr;
    ASSERT_EQ(YStopwatchStartNew(&handle), 0);
    YBool running = 0;
    ASSERT_EQ(YStopwatchIsRunning(handle, &running), 0);
    EXPECT_EQ(running, 1);
    // The handle belongs to the caller even when the function also starts the stopwatch.
    YObjectFree(handle);
    EXPECT_Y_ERROR(YStopwatchStartNew(nullptr), -11, L"pHStopwatch is NULL", L"pHStopwatch");
    EXPECT_Y_ERROR(YStopwatchCreate(nullptr), -11, L"pHStopwatch is NULL", L"pHStopwatch");
}

TEST(YStopwatch, HandleAndValueChecks)
{
    // An object header of another type: YObject itself.
    YObject other = {YObjectTypeDescriptor(), nullptr};
    Stopwatch watch;
    YInt64 value = 0;
    YBool running = 0;
    using Call = YResult (*)(HYStopwatch);
    // The compiler accepts &other as an HYStopwatch, so only the check of the type at run time can
    // refuse it.
    for (Call call : {YStopwatchReset, YStopwatchStart, YStopwatchStop}) {
        EXPECT_Y_ERROR(call(nullptr), -11, L"hStopwatch is NULL", L"hStopwatch");
        EXPECT_Y_ERROR(call(&other), -10, L"hStopwatch type is not the one that is expected", L"hStopwatch");
    }
    EXPECT_Y_ERROR(YStopwatchGetElapsedTicks(nullptr, &value), -11, L"hStopwatch is NULL", L"hStopwatch");
    EXPECT_Y_ERROR(YStopwatchGetElapsed(&other, &value), -10, L"hStopwatch type is not the one that is expected",
                   L"hStopwatch");
    EXPECT_Y_ERROR(YStopwatchIsRunning(&other, &running), -10, L"hStopwatch type is not the one that is expected",
                   L"hStopwatch");
    EXPECT_Y_ERROR(YStopwatchGetElapsedTicks(watch.handle, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YStopwatchGetElapsed(watch.handle, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YStopwatchGetElapsedMilliseconds(watch.handle, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YStopwatchIsRunning(watch.handle, nullptr), -11, L"pValue is NULL", L"pValue");
}

// Without the high-resolution counter the stopwatch counts system-clock ticks.
TEST(YStopwatch, FallsBackToTheSystemClock)
{
    y::time::useCounter(false);
    EXPECT_EQ(YStopwatchIsHighResolution(), 0);
    // This is 10000000 ticks of 100 ns per second, which is why elapsed ticks and counts are equal
    // further down.
    EXPECT_EQ(YStopwatchGetFrequency(), 10000000);
    YInt64 stamp = 0;
    YDateTime utcNow = 0;
    // The stamp is taken before the current time, so it can't be the later of the two. The window
    // of 60 seconds shows that both count from the same origin in the same unit.
    ASSERT_EQ(YStopwatchGetTimestamp(&stamp), 0);
    ASSERT_EQ(YDateTimeGetUtcNow(&utcNow), 0);
    EXPECT_LE(stamp, utcNow);
    EXPECT_GT(stamp, utcNow - 10000000 * 60);
    {
        // The inner block ends this stopwatch before the source changes back, so its counts are
        // all in one unit.
        Stopwatch watch;
        ASSERT_EQ(YStopwatchStart(watch.handle), 0);
        watch.runPast(0);
        ASSERT_EQ(YStopwatchStop(watch.handle), 0);
        EXPECT_EQ(watch.elapsed(), watch.counts());
    }
    YStopwatchInitialize();
    EXPECT_EQ(YStopwatchIsHighResolution(), 1);
    EXPECT_EQ(YStopwatchGetFrequency(), 1000000000);
}

} // namespace
