// Ticks to wxDateTime: rounding to the millisecond, the refusal before 1970, and the
// time-zone step. wxWidgets reads the local zone once per process, so the zone cases run
// in processes of their own (tests/gui/CMakeLists.txt sets TZ for them); in any other
// zone they are skipped.
#include "gui/wxYDateTime.h"

#include "exception_assertions.h"

#include <cstdlib>
#include <string>

using namespace Yarvelle;

namespace {

constexpr YDateTime epoch = 621355968000000000LL;
constexpr YInt64 ticksPerSecond = 10000000;

// The zone's shift in seconds for a January and a July instant, for the zones the suite
// is run in; false for another zone.
bool knownZoneShifts(long* january, long* july)
{
    const char* zone = std::getenv("TZ");
    const std::string name = zone != nullptr ? zone : "";
    if (name == "UTC") {
        *january = *july = 0;
        return true;
    }
    if (name == "Europe/Berlin") { // one hour east, two in summer time
        *january = -3600;
        *july = -7200;
        return true;
    }
    return false;
}

} // namespace

TEST(wxYDateTimeFromTicks, RoundsToTheNearestMillisecondInTheZone)
{
    long january = 0, july = 0;
    if (!knownZoneShifts(&january, &july)) GTEST_SKIP() << "run with TZ=UTC or TZ=Europe/Berlin";
    const struct {
        YDateTime ticks;
        long long milliseconds; // since 1970, before the zone's shift
        bool summer;
    } cases[] = {
        {epoch, 0, false},
        {epoch + 4999, 0, false},
        {epoch + 5000, 1, false},
        {epoch + 9999999, 1000, false},                    // 999.9999 ms rounds up to the next second
        {epoch + 1234 * ticksPerSecond + 5678, 1234001, false},
        {epoch + 1593561600LL * ticksPerSecond, 1593561600000LL, true}, // 2020-07-01
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        const wxDateTime result = wxYDateTimeFromTicks(c.ticks);
        const long shift = c.summer ? july : january;
        EXPECT_EQ(result.GetValue().GetValue(), c.milliseconds + shift * 1000LL);
    }
}

TEST(wxYDateTimeFromTicks, TicksBefore1970Overflow)
{
    EXPECT_Y_RAISES(wxYOverflowException, wxYDateTimeFromTicks(epoch - 1), L"Overflow occured");
    EXPECT_Y_RAISES(wxYOverflowException, wxYDateTimeFromTicks(0), L"Overflow occured");
}
