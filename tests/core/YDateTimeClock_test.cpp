/*
 * Checks the conversions between UTC and local time and the functions that read the clock.
 * Conversion rows pair a UTC instant with its local time in a named zone, and a second table holds
 * values whose result leaves the supported range. The zone comes from the TZ variable, which is
 * process-wide, so a scoped object sets it and puts it back. The clock is compared with the C++
 * system clock, with slack for the time between two readings.
 */
#include "core/YDateTime.h"

#include "support/error_assertions.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <time.h>

namespace {

// The last valid tick; one more is rejected as an invalid date. A tick is 100 nanoseconds, so an
// hour has 3600 * 10000000 ticks.
constexpr YDateTime maxDateTime = 3155378975999999999;
constexpr YInt64 ticksPerHour = 36000000000;

// Sets the process's time zone for one test and restores the previous one after it.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned. The tzset call then makes the C library take over the new zone.
        if (const char* previous = std::getenv("TZ")) previous_ = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        // A variable that was unset must be removed again, since an empty TZ does not mean the
        // same as none. The optional keeps the two cases apart.
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // A copy would restore the old zone a second time, possibly while another object is in force.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

struct Instant {
    YInt32 year, month, day, hour, minute, second, millisecond;
};

YDateTime at(const Instant& i)
{
    YDateTime dateTime = 0;
    EXPECT_EQ(YDateTimeCreate(i.year, i.month, i.day, i.hour, i.minute, i.second, i.millisecond, &dateTime), 0);
    return dateTime;
}

// The C library falls back to UTC for a zone it cannot find, so without this check the tests would
// fail with misleading offsets.
bool zoneDataInstalled()
{
    return std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin") &&
           std::filesystem::exists("/usr/share/zoneinfo/America/New_York");
}

// Some rows hold in one direction only. Local 02:30 on 31 October 2021 in Berlin occurs at 00:30
// and at 01:30 UTC, and converting it back can give just one of them.
enum Direction { both, toLocalOnly, toUniversalOnly };

// Each instant converts with the offset in force at that instant: winter and summer
// dates of one zone differ by the daylight-saving hour, whatever today's season is.
TEST(YDateTimeClock, ConversionsUseTheOffsetOfTheInstant)
{
    ASSERT_TRUE(zoneDataInstalled()) << "the tzdata package is missing";
    // Local mean time explains the odd values of 1601: Berlin is 53 minutes 28 seconds ahead of
    // UTC, and New York 4 hours 56 minutes 2 seconds behind.
    const struct {
        const char* zone;
        Instant utc, local;
        Direction direction;
    } cases[] = {
        {"Europe/Berlin", {2021, 1, 15, 12, 0, 0, 0}, {2021, 1, 15, 13, 0, 0, 0}, both},
        {"Europe/Berlin", {2021, 7, 15, 12, 0, 0, 0}, {2021, 7, 15, 14, 0, 0, 0}, both},
        // Clocks go forward at 01:00 UTC.
        {"Europe/Berlin", {2021, 3, 28, 0, 59, 59, 999}, {2021, 3, 28, 1, 59, 59, 999}, both},
        {"Europe/Berlin", {2021, 3, 28, 1, 0, 0, 0}, {2021, 3, 28, 3, 0, 0, 0}, both},
        // A skipped local time reads with the offset before the change.
        {"Europe/Berlin", {2021, 3, 28, 1, 30, 0, 0}, {2021, 3, 28, 2, 30, 0, 0}, toUniversalOnly},
        // Clocks go back at 01:00 UTC; a repeated local time reads as its first occurrence.
        {"Europe/Berlin", {2021, 10, 31, 0, 59, 59, 999}, {2021, 10, 31, 2, 59, 59, 999}, both},
        {"Europe/Berlin", {2021, 10, 31, 1, 30, 0, 0}, {2021, 10, 31, 2, 30, 0, 0}, toLocalOnly},
        {"Europe/Berlin", {2021, 10, 31, 0, 30, 0, 0}, {2021, 10, 31, 2, 30, 0, 0}, toUniversalOnly},
        {"Europe/Berlin", {2021, 10, 31, 2, 0, 0, 0}, {2021, 10, 31, 3, 0, 0, 0}, both},
        // The ends of the range: local mean time in 1601, the standing rule in 9999.
        {"Europe/Berlin", {1601, 1, 1, 0, 0, 0, 0}, {1601, 1, 1, 0, 53, 28, 0}, both},
        {"Europe/Berlin", {9999, 7, 1, 12, 0, 0, 0}, {9999, 7, 1, 14, 0, 0, 0}, both},
        {"Europe/Berlin", {9999, 12, 31, 22, 59, 59, 999}, {9999, 12, 31, 23, 59, 59, 999}, both},
        {"America/New_York", {1601, 1, 1, 4, 56, 2, 0}, {1601, 1, 1, 0, 0, 0, 0}, both},
        {"America/New_York", {9999, 12, 31, 12, 0, 0, 0}, {9999, 12, 31, 7, 0, 0, 0}, both},
        {"America/New_York", {2021, 3, 14, 7, 0, 0, 0}, {2021, 3, 14, 3, 0, 0, 0}, both},
        {"America/New_York", {2021, 11, 7, 5, 30, 0, 0}, {2021, 11, 7, 1, 30, 0, 0}, both},
    };
    for (const auto& c : cases) {
        // The zone is set anew for each row and restored at the end of the iteration, also when an
        // assertion leaves the test early.
        TimeZone zone(c.zone);
        YDateTime utc = at(c.utc), local = at(c.local);
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(utc));
        YDateTime converted = -1;
        if (c.direction != toUniversalOnly) {
            // The rows resolve to milliseconds. The extra 1234 ticks, or 0.1234 ms, show that a
            // conversion keeps the finer part; they are too few to carry a row across a clock
            // change.
            ASSERT_EQ(YDateTimeToLocalTime(utc + 1234, &converted), 0);
            EXPECT_EQ(converted, local + 1234);
        }
        if (c.direction != toLocalOnly) {
            ASSERT_EQ(YDateTimeToUniversalTime(local + 1234, &converted), 0);
            EXPECT_EQ(converted, utc + 1234);
        }
    }
}

TEST(YDateTimeClock, ConversionsPastTheRangeOverflow)
{
    ASSERT_TRUE(zoneDataInstalled()) << "the tzdata package is missing";
    // These rows lie just outside the limits. In Berlin, the last valid tick minus one hour plus
    // one tick becomes one tick too many. Local 00:53:27 on 1 January 1601 would fall in 1600, and
    // 20:00 in New York on the last day of 9999 is already 01:00 UTC on the next.
    const struct {
        const char* zone;
        Direction direction;
        YDateTime dateTime;
    } cases[] = {
        {"Europe/Berlin", toLocalOnly, maxDateTime},
        {"Europe/Berlin", toLocalOnly, maxDateTime - ticksPerHour + 1},
        {"Europe/Berlin", toLocalOnly, at({1000, 6, 1, 0, 0, 0, 0})}, // before the file-time origin
        {"Europe/Berlin", toUniversalOnly, at({1601, 1, 1, 0, 53, 27, 0})},
        {"Europe/Berlin", toUniversalOnly, 0},
        {"America/New_York", toLocalOnly, at({1601, 1, 1, 4, 56, 1, 0})},
        {"America/New_York", toUniversalOnly, at({9999, 12, 31, 20, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        TimeZone zone(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.dateTime));
        YDateTime converted = 7;
        YResult result = c.direction == toLocalOnly ? YDateTimeToLocalTime(c.dateTime, &converted)
                                                    : YDateTimeToUniversalTime(c.dateTime, &converted);
        EXPECT_Y_ERROR(result, -8, L"Overflow occured");
        // A failed conversion must leave the caller's variable as it was.
        EXPECT_EQ(converted, 7);
    }
    TimeZone zone("Europe/Berlin");
    YDateTime converted = 0;
    // One tick less than the second row above still fits and gives exactly the maximum.
    ASSERT_EQ(YDateTimeToLocalTime(maxDateTime - ticksPerHour, &converted), 0);
    EXPECT_EQ(converted, maxDateTime);
}

TEST(YDateTimeClock, ConversionChecksValueBeforeOutArgument)
{
    // Both arguments are bad here, and the error about the value is the one expected.
    EXPECT_Y_ERROR(YDateTimeToLocalTime(-1, nullptr), -10, L"dateTime is invalid", L"dateTime");
    EXPECT_Y_ERROR(YDateTimeToUniversalTime(maxDateTime + 1, nullptr), -10, L"dateTime is invalid", L"dateTime");
    EXPECT_Y_ERROR(YDateTimeToLocalTime(0, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YDateTimeToUniversalTime(0, nullptr), -11, L"pResult is NULL", L"pResult");
}

TEST(YDateTimeClock, NowFollowsTheSystemClock)
{
    TimeZone zone("Europe/Berlin");
    auto before = std::chrono::system_clock::now();
    YDateTime utcNow = 0, now = 0, today = 0;
    ASSERT_EQ(YDateTimeGetUtcNow(&utcNow), 0);
    auto after = std::chrono::system_clock::now();
    auto toTicks = [](std::chrono::system_clock::time_point t) {
        // The ticks from the start of year 1 to the start of 1970, where the system clock counts
        // from on Linux.
        constexpr YInt64 unixEpochTicks = 621355968000000000;
        auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
        return unixEpochTicks + nanoseconds / 100;
    };
    // The reading must lie between the two system clock readings; the one tick of slack allows for
    // rounding.
    EXPECT_GE(utcNow, toTicks(before) - 1);
    EXPECT_LE(utcNow, toTicks(after) + 1);

    ASSERT_EQ(YDateTimeGetNow(&now), 0);
    YDateTime expectedNow = 0;
    ASSERT_EQ(YDateTimeToLocalTime(utcNow, &expectedNow), 0);
    // The local time is read later than utcNow, so up to a minute of difference in either
    // direction is accepted.
    EXPECT_NEAR(static_cast<double>(now - expectedNow), 0.0, 60 * 10000000.0);

    ASSERT_EQ(YDateTimeGetToday(&today), 0);
    YTimeSpan timeOfDay = -1;
    ASSERT_EQ(YDateTimeGetTimeOfDay(today, &timeOfDay), 0);
    EXPECT_EQ(timeOfDay, 0);
    // Midnight may pass between the two calls. If now is read at 23:59:59.9, today can be the
    // following day and lie 0.1 seconds after it.
    EXPECT_LE(today, now + 60 * 10000000LL);

    EXPECT_Y_ERROR(YDateTimeGetUtcNow(nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YDateTimeGetNow(nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YDateTimeGetToday(nullptr), -11, L"pValue is NULL", L"pValue");
}

} // namespace
