/*
 * Checks the iris extractor's parameters through its generic set, get, reset and copy calls,
 * mostly driven by one table of ids, types, defaults, limits and second values. The table tests
 * loop over the rows, so a row added there is checked for its place in the tree, its default, its
 * reset and its limits. The four boundary values restrict each other in pairs, so the order and
 * copy tests compare them as one snapshot taken by the fixture. Each test relies on starting from
 * an extractor that holds the defaults.
 */
#include "iris_extractor.h"
#include "support/error_assertions.h"
#include "support/parameter_table.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using ytest::parameterId;

using ytest::ParameterRow;

const std::vector<ParameterRow>& parameterTable()
{
    // Stands for a limit that is not declared; the range test skips that side.
    constexpr auto none = std::nullopt;
    // Columns: group, id, name, type, default, minimum, maximum, and another value to set before a
    // reset. That other value has to be valid and differ from the default, or the reset test would
    // prove nothing. The Single's default is written as double(0.33f) because it is compared
    // exactly with a float read back and widened; a plain 0.33 would not be equal.
    static const std::vector<ParameterRow> rows = {
        {10000, 10001, L"Deinterlace", ypvtBoolean, 1, none, none, 0},
        {10000, 10002, L"InnerBoundaryFrom", ypvtInt32, 20, 10, 256, 30},
        {10000, 10003, L"InnerBoundaryTo", ypvtInt32, 80, 10, 256, 90},
        {10000, 10004, L"OuterBoundaryFrom", ypvtInt32, 70, 10, 256, 100},
        {10000, 10005, L"OuterBoundaryTo", ypvtInt32, 145, 10, 256, 200},
        {10000, 10011, L"PreciseInnerBoundary", ypvtBoolean, 1, none, none, 0},
        {10000, 10012, L"PibLeavePercent", ypvtSingle, double(0.33f), none, none, 0.25},
        {10000, 10006, L"UseSnakes", ypvtBoolean, 1, none, none, 0},
        {10000, 10010, L"UseEyelids", ypvtBoolean, 0, none, none, 1},
        {10000, 10007, L"Circle0", ypvtInt32, -1, none, none, 12},
        {10000, 10008, L"Circle1", ypvtInt32, -1, none, none, 100},
        {10000, 10009, L"Circle2", ypvtInt32, -1, none, none, 120},
        {10100, 10101, L"Width", ypvtInt32, 256, 64, 1024, 100},
        {10100, 10102, L"Height", ypvtInt32, 32, 64, 1024, 64},
        {10200, 10201, L"Threshold", ypvtByte, 0, none, none, 9},
    };
    return rows;
}

class IrisExtractorParameters : public ytest::IrisExtractorTest {
protected:
    YResult setAs(const ParameterRow& row, double value) { return ytest::setParameterAs(object, row, value); }

    double getAs(const ParameterRow& row) const { return ytest::getParameterAs(object, row); }

    struct Ranges {
        YInt32 innerFrom, innerTo, outerFrom, outerTo;
        bool operator==(const Ranges&) const = default;
    };

    // Reads all four values through the getters, so that one comparison shows whether a call
    // touched any of them.
    Ranges ranges() const
    {
        return {get<YInt32>(YIRISEX_PARAMETER_INNER_BOUNDARY_FROM), get<YInt32>(YIRISEX_PARAMETER_INNER_BOUNDARY_TO),
                get<YInt32>(YIRISEX_PARAMETER_OUTER_BOUNDARY_FROM), get<YInt32>(YIRISEX_PARAMETER_OUTER_BOUNDARY_TO)};
    }
};

TEST_F(IrisExtractorParameters, DeclaresThreeGroupsWithTheirMembersNamesAndTypes)
{
    // Two groups share the name Extract, so only their ids tell them apart.
    const YUInt16 groups[] = {10000, 10100, 10200};
    const wchar_t* groupNames[] = {L"Segment", L"Extract", L"Extract"};
    ytest::expectParameterTree(extractor, groups, groupNames, parameterTable());
}

TEST_F(IrisExtractorParameters, StartWithTheirDefaultsAndComeBackToThemOnReset)
{
    for (const ParameterRow& row : parameterTable()) EXPECT_EQ(getAs(row), row.defaultValue) << row.id;
    // The rows are set one after another on the same object, so their order matters:
    // InnerBoundaryFrom becomes 30 while To is still 80, and OuterBoundaryFrom becomes 100 while
    // To is still 145. Each step keeps From at or below To.
    for (const ParameterRow& row : parameterTable()) {
        ASSERT_EQ(setAs(row, row.other), 0) << row.id;
        // A Single comes back rounded to float, so the expected value takes the same round trip.
        EXPECT_EQ(getAs(row), row.type == ypvtSingle ? double(float(row.other)) : row.other) << row.id;
    }
    // Reset also restores Height to 32, a value its setter refuses.
    ASSERT_EQ(YObjectResetParameters(extractor), 0);
    for (const ParameterRow& row : parameterTable()) EXPECT_EQ(getAs(row), row.defaultValue) << row.id;
}

TEST_F(IrisExtractorParameters, RefuseValuesOutsideTheirDeclaredRange)
{
    for (const ParameterRow& row : parameterTable()) {
        SCOPED_TRACE(testing::Message() << row.id);
        // One step beyond the limit is enough: with a minimum of 10, 9 is refused.
        if (row.min) {
            EXPECT_Y_ERROR(setAs(row, *row.min - 1), -12, L"Value pValue points to is less than minimal parameter value");
        }
        if (row.max) {
            EXPECT_Y_ERROR(setAs(row, *row.max + 1), -12,
                           L"Value pValue points to is greater than maximal parameter value");
        }
        // A refused value leaves the default in place.
        EXPECT_EQ(getAs(row), row.defaultValue);
    }
    // Height's reset value lies below its range: it cannot be set back.
    EXPECT_Y_ERROR(set<YInt32>(YIRISEX_PARAMETER_HEIGHT, 32), -12,
                   L"Value pValue points to is less than minimal parameter value");
    // The limits themselves are accepted.
    EXPECT_EQ(set<YInt32>(YIRISEX_PARAMETER_HEIGHT, 64), 0);
    EXPECT_EQ(set<YInt32>(YIRISEX_PARAMETER_WIDTH, 1024), 0);
}

TEST_F(IrisExtractorParameters, KeepEachBoundaryRangeOrdered)
{
    // The steps share one object, so each accepted value becomes the ground for the next. The
    // first four cross the opposite end by one and fail; the rest succeed, and 80..80 shows that
    // equal ends are allowed.
    struct Step {
        YUInt32 id;
        YInt32 value;
        YResult result;
    };
    // Inner 20..80, outer 70..145 at the start.
    const Step steps[] = {
        {YIRISEX_PARAMETER_INNER_BOUNDARY_FROM, 81, -12}, {YIRISEX_PARAMETER_INNER_BOUNDARY_TO, 19, -12},
        {YIRISEX_PARAMETER_OUTER_BOUNDARY_FROM, 146, -12}, {YIRISEX_PARAMETER_OUTER_BOUNDARY_TO, 69, -12},
        {YIRISEX_PARAMETER_INNER_BOUNDARY_FROM, 80, 0},   {YIRISEX_PARAMETER_INNER_BOUNDARY_TO, 80, 0},
        {YIRISEX_PARAMETER_INNER_BOUNDARY_TO, 200, 0},    {YIRISEX_PARAMETER_INNER_BOUNDARY_FROM, 150, 0},
        {YIRISEX_PARAMETER_OUTER_BOUNDARY_FROM, 10, 0},   {YIRISEX_PARAMETER_OUTER_BOUNDARY_TO, 10, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.id << " = " << step.value);
        const Ranges before = ranges();
        // Clears the last error, so that the code checked below comes from this step and not from
        // an earlier refusal.
        YErrorClear();
        EXPECT_EQ(set<YInt32>(step.id, step.value), step.result);
        if (step.result < 0) {
            EXPECT_EQ(ytest::lastCode(), -12);
            EXPECT_EQ(ranges(), before);
        } else {
            EXPECT_EQ(get<YInt32>(step.id), step.value);
        }
    }
    // The inner range went 80..80, 80..200, 150..200 and the outer 10..145, 10..10. The inner one
    // now lies wholly above the outer, so the order is kept within each range but not between
    // them.
    EXPECT_EQ(ranges(), (Ranges{150, 200, 10, 10}));
}

TEST_F(IrisExtractorParameters, CopyAnyValidPairOfRanges)
{
    // Pairs that setters in either order would refuse against the destination's ranges.
    const Ranges pairs[] = {{200, 256, 250, 256}, {10, 12, 10, 11}, {10, 256, 10, 256}};
    // Against the default inner range 20..80, setting From to 200 first would fail, and so would
    // setting To to 12 first. No single order of setters serves both pairs.
    for (const Ranges& pair : pairs) {
        HYIrisExtractor source = nullptr;
        ASSERT_EQ(YIrisExtractorCreate(&source), 0);
        // Writing the fields directly bypasses the setters, whose order checks would get in the
        // way of building the source.
        IrisSegmentParameters& segment = irisExtractorOf(source)->Segment;
        segment.InnerBoundaryFrom = pair.innerFrom;
        segment.InnerBoundaryTo = pair.innerTo;
        segment.OuterBoundaryFrom = pair.outerFrom;
        segment.OuterBoundaryTo = pair.outerTo;
        segment.UseSnakes = Y_FALSE;
        irisExtractorOf(source)->Extract.Width = 100;
        EXPECT_EQ(YTypeCopyParameters(extractor, source), 0);
        EXPECT_EQ(ranges(), pair);
        EXPECT_EQ(get<YInt32>(YIRISEX_PARAMETER_USE_SNAKES), 0);
        EXPECT_EQ(get<YInt32>(YIRISEX_PARAMETER_WIDTH), 100);
        YObjectFree(source);
        // Puts the destination back to 20..80 and 70..145, so that every pair meets the same
        // starting ranges.
        ASSERT_EQ(YObjectResetParameters(extractor), 0);
    }
}

} // namespace
