/*
 * Checks the parameters of finger and palm extractors through the public get, set, reset and copy
 * calls, with one table as the reference for ids, names, types, defaults and bounds. The general
 * tests walk that table, while separate tests cover what it cannot express: limits that depend on
 * the kind, values a palm extractor keeps off, and the mode that rewrites other values. The
 * fixture supplies a finger extractor, and a test that needs a palm one creates it on demand. The
 * last tests leave parameters aside and check creation, the palm query and the small-record query.
 * A few checks read or write the internal structures directly, where the public calls would not
 * show or set the state.
 */
#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "biometrics/extractors/finger_iris/YFingerExtractor.h"
#include "biometrics/extractors/finger_iris/YIrisExtractor.h"
#include "support/error_assertions.h"
#include "support/parameter_table.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <optional>
#include <string>
#include <vector>

namespace {

using ytest::parameterId;
using ytest::ParameterRow;

constexpr YUInt32 root = 0;
// The table spells its groups as 10000 and 20000, and rows are sorted by comparing with these
// constants, so both notations must agree. A row whose group is neither the root nor this one is
// counted as light.
constexpr YUInt32 normal = YFINGEREX_PARAMETER_PARAMS;
constexpr YUInt32 light = YFINGEREX_PARAMETER_LIGHT_PARAMS;

// Every parameter with its finger default; group 0 is the root. Counts and values that
// a palm extractor keeps off are checked by their setters, not by declared bounds.
const std::vector<ParameterRow>& parameterTable()
{
    // Marks a bound that is not declared, so the range test skips that side. Each row reads group,
    // id, name, type, default, minimum, maximum and a second value, which must differ from the
    // default and be one the setter accepts.
    constexpr auto none = std::nullopt;
    // The row order is part of the test: members must be reported in exactly this sequence, so a
    // new row belongs where the extractor declares it. Being static, the rows are built once, and
    // references to them stay valid for the rest of the run.
    static const std::vector<ParameterRow> rows = {
        {root, 1, L"EnableBlockedParams", ypvtBoolean, 0, none, none, 1},
        {root, 200, L"Crop", ypvtBoolean, 1, none, none, 0},
        {root, 201, L"CropMaxVariance", ypvtByte, 50, none, none, 40},
        {root, 211, L"MaxCroppedWidth", ypvtInt32, INT32_MAX, 0, none, 800},
        {root, 212, L"MaxCroppedHeight", ypvtInt32, INT32_MAX, 0, none, 900},
        {root, 221, L"ProcHorzResolution", ypvtInt32, 500, 0, none, 400},
        {root, 222, L"ProcVertResolution", ypvtInt32, 500, 0, none, 400},
        {root, 230, L"HelpStretch", ypvtBoolean, 1, none, none, 0},
        {root, 1000, L"Mode", ypvtUInt32, 0, none, none, 1900},
        {root, 130, L"ExtractSingularPoints", ypvtBoolean, 1, none, none, 0},
        {root, 111, L"ExtractQualities", ypvtBoolean, 0, none, none, 1},
        {root, 112, L"ExtractCurvatures", ypvtBoolean, 1, none, none, 0},
        {root, 113, L"ExtractGs", ypvtBoolean, 1, none, none, 0},
        {root, 120, L"ExtractedRidgeCounts", ypvtInt32, 6, none, none, 2},
        {root, 119, L"MinMinutiaCount", ypvtInt32, 10, none, none, 12},
        {root, 110, L"MaxMinutiaCount", ypvtInt32, 255, none, none, 100},
        {root, 131, L"MaxCoreCount", ypvtInt32, 15, none, none, 2},
        {root, 132, L"MaxDeltaCount", ypvtInt32, 15, none, none, 3},
        {root, 133, L"MaxDoubleCoreCount", ypvtInt32, 15, none, none, 4},
        {root, 100, L"TemplateSize", ypvtInt32, 256, none, none, 128},
        {root, 140, L"ExtractMinutiaType", ypvtInt32, 0, none, none, 2},
        {root, 900, L"UseQuality", ypvtBoolean, 1, none, none, 0},
        {root, 990, L"UseSubRecordQualities", ypvtBoolean, 1, none, none, 0},
        {root, 901, L"SelfMatchMaximalRotation", ypvtByte, 11, none, none, 20},
        {root, 910, L"QualityThreshold", ypvtByte, 100, none, none, 80},
        {root, 955, L"SelfMatchYfingermUseNeighborRidgeCounts", ypvtBoolean, 1, none, none, 0},
        {root, 962, L"SelfMatchYfingermUseCurvatures", ypvtBoolean, 1, none, none, 0},
        {root, 964, L"SelfMatchYfingermUseGs", ypvtBoolean, 1, none, none, 0},
        {root, 190, L"ReturnedImage", ypvtInt32, 1, none, none, 2},
        {root, 300, L"GeneralizationThreshold", ypvtInt32, 60, 0, none, 70},
        {root, 301, L"GeneralizationMaximalRotation", ypvtByte, 128, none, 128, 64},
        {root, 319, L"GeneralizationMinMinutiaCount", ypvtInt32, 10, none, none, 20},
        {10000, 10210, L"UareU4KTweaks", ypvtBoolean, 0, none, none, 1},
        {10000, 10211, L"UareU4KEdgesMinWhite", ypvtByte, 230, none, none, 231},
        {10000, 10212, L"UareU4KEdgesWindow", ypvtInt32, 5, 0, none, 6},
        {10000, 10213, L"UareU4KEdgesPercent", ypvtInt32, 30, 0, 100, 31},
        {10000, 10214, L"UareU4KEdgesSmoothWindow", ypvtInt32, 2, 0, none, 3},
        {10000, 10301, L"WienerFirst", ypvtBoolean, 0, none, none, 1},
        {10000, 10401, L"NormalizationSmoothingWindow", ypvtInt32, 4, 0, none, 5},
        {10000, 10402, L"NormalizationWindow", ypvtInt32, 128, 0, none, 129},
        {10000, 10500, L"UseOldOrients", ypvtBoolean, 0, none, none, 1},
        {10000, 10501, L"OrientsWindow", ypvtInt32, 12, 0, none, 13},
        {10000, 10502, L"OrientsMinModule", ypvtByte, 70, none, none, 71},
        {10000, 10511, L"BadAreaWindow", ypvtInt32, 16, 0, none, 17},
        {10000, 10512, L"BadAreaMinCoherence", ypvtByte, 60, none, none, 61},
        {10000, 10513, L"BadAreaSPDistance", ypvtInt32, 16, 0, none, 17},
        {10000, 10541, L"SPCurvatureWindow", ypvtInt32, 2, 0, none, 3},
        {10000, 10542, L"SPDirectionRadius", ypvtInt32, 40, 0, none, 41},
        {10000, 10600, L"UseGImage", ypvtBoolean, 1, none, none, 0},
        {10000, 10601, L"GImageWindow", ypvtInt32, 16, 0, none, 17},
        {10000, 10602, L"GImageSmoothingWindow", ypvtInt32, 16, 0, none, 17},
        {10000, 10701, L"BinarizationWindow1", ypvtInt32, 3, 0, none, 4},
        {10000, 10702, L"BinarizationWindow2", ypvtInt32, 5, 0, none, 6},
        {10000, 10703, L"BinarizationWindow3", ypvtInt32, 7, 0, none, 8},
        {10000, 10711, L"BinarizationThreshold1", ypvtByte, 130, none, none, 131},
        {10000, 10712, L"BinarizationThreshold2", ypvtByte, 115, none, none, 116},
        {10000, 10801, L"OrientFilteringWindow", ypvtInt32, 12, 0, none, 13},
        {10000, 10802, L"OrientFilteringIterations", ypvtInt32, 2, none, none, 3},
        {10000, 10901, L"FilteringOrientsWindow", ypvtInt32, 12, 0, none, 13},
        {10000, 10902, L"FilteringMaxCoherence", ypvtByte, 255, none, none, 254},
        {10000, 10903, L"FilteringMinCoherence", ypvtByte, 245, none, none, 246},
        {10000, 10911, L"FilteringNecessaryIterations", ypvtInt32, 0, 0, 7, 1},
        {10000, 10912, L"FilteringAdditionalIterations", ypvtInt32, 4, 0, 7, 5},
        {10000, 11001, L"SkeletonizationMaxIterations", ypvtInt32, 6, none, none, 7},
        {10000, 11101, L"LinesEliminationTraceLength", ypvtInt32, 10, 0, none, 11},
        {10000, 11102, L"LinesEliminationMinLength", ypvtInt32, 4, 0, none, 5},
        {10000, 11103, L"LinesEliminationWindow", ypvtInt32, 15, 0, none, 16},
        {10000, 11104, L"LinesEliminationDirDiff", ypvtByte, 117, none, none, 118},
        {10000, 11201, L"EyesEliminationTraceLength", ypvtInt32, 30, 0, none, 31},
        {10000, 11202, L"EyesEliminationDir1", ypvtByte, 117, none, none, 118},
        {10000, 11203, L"EyesEliminationDir2", ypvtByte, 100, none, none, 101},
        {10000, 11204, L"EyesEliminationDir3", ypvtByte, 75, none, none, 76},
        {10000, 11205, L"EyesEliminationDir4", ypvtByte, 53, none, none, 54},
        {10000, 11206, L"EyesEliminationDir5", ypvtByte, 32, none, none, 33},
        {10000, 11207, L"EyesEliminationLength1", ypvtInt32, 10, 0, none, 11},
        {10000, 11208, L"EyesEliminationLength2", ypvtInt32, 15, 0, none, 16},
        {10000, 11209, L"EyesEliminationLength3", ypvtInt32, 5, 0, none, 6},
        {10000, 11210, L"EyesEliminationLengthT", ypvtInt32, 3, 0, none, 4},
        {10000, 11211, L"EyesEliminationDirDiff", ypvtByte, 43, none, none, 44},
        {10000, 11301, L"LineTraceLength", ypvtInt32, 20, 0, none, 21},
        {10000, 11302, L"EndMinLength", ypvtInt32, 20, 0, none, 21},
        {10000, 11303, L"BranchMinLength", ypvtInt32, 10, 0, none, 11},
        {10000, 11304, L"TraceCorrectLength", ypvtBoolean, 0, none, none, 1},
        {10000, 11305, L"UseOldDirCompute", ypvtBoolean, 0, none, none, 1},
        {10000, 11306, L"UseBranchHeuristics", ypvtBoolean, 1, none, none, 0},
        {10000, 11311, L"MinutiaQualityWindow", ypvtInt32, 16, 0, none, 17},
        {10000, 11321, L"MinutiaCurvatureWindow", ypvtInt32, 10, 0, none, 11},
        {10000, 11401, L"BadMinutiaeDistance", ypvtInt32, 15, 0, none, 16},
        {10000, 11402, L"BadMinutiaeCount", ypvtInt32, 5, 1, none, 6},
        {10000, 11403, L"BadMinutiaeEndsDistance", ypvtInt32, 3, 0, none, 4},
        {10000, 11404, L"BadMinutiaeBifurcationsDistance", ypvtInt32, 6, 0, none, 7},
        {10000, 11405, L"BadMinutiaeDirDiff", ypvtByte, 21, none, none, 22},
        {10000, 11406, L"BadMinutiaeEdgeDistance", ypvtInt32, 10, 0, none, 11},
        {10000, 18000, L"RidgeCountsPWA", ypvtBoolean, 1, none, none, 0},
        {10000, 18001, L"RidgeCountsWindow", ypvtInt32, 4, 0, none, 5},
        {10000, 18002, L"RidgeCountsEdge", ypvtInt32, 10, 0, none, 11},
        {10000, 19200, L"DoNotInvertInvertedMinutiaTypes", ypvtBoolean, 0, none, none, 1},
        {20000, 20210, L"UareU4KTweaks", ypvtBoolean, 0, none, none, 1},
        {20000, 20211, L"UareU4KEdgesMinWhite", ypvtByte, 230, none, none, 231},
        {20000, 20212, L"UareU4KEdgesWindow", ypvtInt32, 5, 0, none, 6},
        {20000, 20213, L"UareU4KEdgesPercent", ypvtInt32, 30, 0, 100, 31},
        {20000, 20214, L"UareU4KEdgesSmoothWindow", ypvtInt32, 2, 0, none, 3},
        {20000, 20401, L"NormalizationSmoothingWindow", ypvtInt32, 2, 0, none, 3},
        {20000, 20402, L"NormalizationWindow", ypvtInt32, 64, 0, none, 65},
        {20000, 20500, L"UseOldOrients", ypvtBoolean, 0, none, none, 1},
        {20000, 20501, L"OrientsWindow", ypvtInt32, 6, 0, none, 7},
        {20000, 20502, L"OrientsMinModule", ypvtByte, 70, none, none, 71},
        {20000, 20511, L"BadAreaWindow", ypvtInt32, 8, 0, none, 9},
        {20000, 20512, L"BadAreaMinCoherence", ypvtByte, 70, none, none, 71},
        {20000, 20513, L"BadAreaSPDistance", ypvtInt32, 8, 0, none, 9},
        {20000, 20541, L"SPCurvatureWindow", ypvtInt32, 2, 0, none, 3},
        {20000, 20542, L"SPDirectionRadius", ypvtInt32, 20, 0, none, 21},
        {20000, 20600, L"UseGImage", ypvtBoolean, 1, none, none, 0},
        {20000, 20601, L"GImageWindow", ypvtInt32, 16, 0, none, 17},
        {20000, 20602, L"GImageSmoothingWindow", ypvtInt32, 16, 0, none, 17},
        {20000, 20701, L"BinarizationWindow1", ypvtInt32, 1, 0, none, 2},
        {20000, 20702, L"BinarizationWindow2", ypvtInt32, 2, 0, none, 3},
        {20000, 20703, L"BinarizationWindow3", ypvtInt32, 3, 0, none, 4},
        {20000, 20711, L"BinarizationThreshold1", ypvtByte, 160, none, none, 161},
        {20000, 20712, L"BinarizationThreshold2", ypvtByte, 140, none, none, 141},
        {20000, 20801, L"OrientFilteringWindow", ypvtInt32, 6, 0, none, 7},
        {20000, 20802, L"OrientFilteringIterations", ypvtInt32, 3, none, none, 4},
        {20000, 21001, L"SkeletonizationMaxIterations", ypvtInt32, 6, none, none, 7},
        {20000, 21101, L"LinesEliminationTraceLength", ypvtInt32, 5, 0, none, 6},
        {20000, 21102, L"LinesEliminationMinLength", ypvtInt32, 3, 0, none, 4},
        {20000, 21103, L"LinesEliminationWindow", ypvtInt32, 8, 0, none, 9},
        {20000, 21104, L"LinesEliminationDirDiff", ypvtByte, 117, none, none, 118},
        {20000, 21201, L"EyesEliminationTraceLength", ypvtInt32, 15, 0, none, 16},
        {20000, 21202, L"EyesEliminationDir1", ypvtByte, 117, none, none, 118},
        {20000, 21203, L"EyesEliminationDir2", ypvtByte, 100, none, none, 101},
        {20000, 21204, L"EyesEliminationDir3", ypvtByte, 75, none, none, 76},
        {20000, 21205, L"EyesEliminationDir4", ypvtByte, 53, none, none, 54},
        {20000, 21206, L"EyesEliminationDir5", ypvtByte, 32, none, none, 33},
        {20000, 21207, L"EyesEliminationLength1", ypvtInt32, 5, 0, none, 6},
        {20000, 21208, L"EyesEliminationLength2", ypvtInt32, 8, 0, none, 9},
        {20000, 21209, L"EyesEliminationLength3", ypvtInt32, 3, 0, none, 4},
        {20000, 21210, L"EyesEliminationLengthT", ypvtInt32, 2, 0, none, 3},
        {20000, 21211, L"EyesEliminationDirDiff", ypvtByte, 43, none, none, 44},
        {20000, 21301, L"LineTraceLength", ypvtInt32, 10, 0, none, 11},
        {20000, 21302, L"EndMinLength", ypvtInt32, 9, 0, none, 10},
        {20000, 21303, L"BranchMinLength", ypvtInt32, 5, 0, none, 6},
        {20000, 21304, L"TraceCorrectLength", ypvtBoolean, 0, none, none, 1},
        {20000, 21305, L"UseOldDirCompute", ypvtBoolean, 0, none, none, 1},
        {20000, 21306, L"UseBranchHeuristics", ypvtBoolean, 1, none, none, 0},
        {20000, 21311, L"MinutiaQualityWindow", ypvtInt32, 8, 0, none, 9},
        {20000, 21321, L"MinutiaCurvatureWindow", ypvtInt32, 5, 0, none, 6},
        {20000, 21401, L"BadMinutiaeDistance", ypvtInt32, 8, 0, none, 9},
        {20000, 21402, L"BadMinutiaeCount", ypvtInt32, 5, 1, none, 6},
        {20000, 21403, L"BadMinutiaeTwoDistance", ypvtInt32, 3, 0, none, 4},
        {20000, 21406, L"BadMinutiaeEdgeDistance", ypvtInt32, 5, 0, none, 6},
        {20000, 28000, L"RidgeCountsPWA", ypvtBoolean, 1, none, none, 0},
        {20000, 28001, L"RidgeCountsWindow", ypvtInt32, 2, 0, none, 3},
        {20000, 28002, L"RidgeCountsEdge", ypvtInt32, 5, 0, none, 6},
        {20000, 29200, L"DoNotInvertInvertedMinutiaTypes", ypvtBoolean, 0, none, none, 1},
    };
    return rows;
}

// Returns the setter's code unchanged, so callers can expect a refusal as well as success. Only
// the unsigned 32-bit type is handled here, which in the table means Mode alone; the other types
// go to the shared helper.
YResult setAs(HYObject object, const ParameterRow& row, double value)
{
    if (row.type == ypvtUInt32) {
        // A double holds every unsigned 32-bit number exactly, so the table can carry Mode in the
        // same column as the other values without loss.
        const YUInt32 typed = static_cast<YUInt32>(value);
        return YObjectSetParameterW(object, parameterId(row.id), &typed);
    }
    return ytest::setParameterAs(object, row, value);
}

// Counterpart of setAs. A failed read is recorded with the id but does not stop the test, so the
// caller's own comparison may report a second failure for the same parameter.
double getAs(HYObject object, const ParameterRow& row)
{
    if (row.type == ypvtUInt32) {
        YUInt32 value = 0;
        EXPECT_EQ(YObjectGetParameterW(object, parameterId(row.id), &value), 0) << row.id;
        return value;
    }
    return ytest::getParameterAs(object, row);
}

const ParameterRow& rowOf(YUInt32 id)
{
    for (const ParameterRow& row : parameterTable())
        if (row.id == id) return row;
    // An id missing from the table is a mistake in the test itself. Throwing makes the running
    // test fail at once, and callers can use the returned reference without checking it.
    throw std::invalid_argument("no such parameter");
}

// The values that differ between the kinds: finger, palm.
struct KindDefault {
    YUInt32 id;
    double finger, palm;
};
// The finger column repeats defaults from parameterTable, such as 10 for the smallest minutia
// count, so a changed finger default has to be changed in both places.
constexpr KindDefault kindDefaults[] = {
    {YFINGEREX_PARAMETER_EXTRACT_SINGULAR_POINTS, 1, 0},
    {YFINGEREX_PARAMETER_MIN_MINUTIA_COUNT, 10, 100},
    {YFINGEREX_PARAMETER_MAX_MINUTIA_COUNT, 255, 65535},
    {YFINGEREX_PARAMETER_MAX_CORE_COUNT, 15, 255},
    {YFINGEREX_PARAMETER_MAX_DELTA_COUNT, 15, 255},
    {YFINGEREX_PARAMETER_MAX_DOUBLE_CORE_COUNT, 15, 255},
    {YFINGEREX_PARAMETER_TEMPLATE_SIZE, 256, 0},
    {YFINGEREX_PARAMETER_USE_QUALITY, 1, 0},
    {YFINGEREX_PARAMETER_USE_SUB_RECORD_QUALITIES, 1, 0},
    {YFINGEREX_PARAMETER_QUALITY_THRESHOLD, 100, 0},
    {YFINGEREX_PARAMETER_GENERALIZATION_MIN_MINUTIA_COUNT, 10, 100},
};

// The base fixture is built on YFingerExtractorCreate, so its object is a finger extractor, and
// its set and get work on that one. Calls on the palm extractor have to name the handle, through
// setAs and getAs or the plain C functions.
class FingerExtractorParameters : public ytest::ObjectParametersTest<YFingerExtractorCreate> {
protected:
    // Frees the palm extractor before the base fixture cleans up its own object. It runs after
    // tests that never called makePalm too, and then passes a null handle.
    void TearDown() override
    {
        YObjectFree(palm);
        ytest::ObjectParametersTest<YFingerExtractorCreate>::TearDown();
    }

    // The fixture keeps ownership of the returned handle, so a test must not free it. Call it once
    // per test, because a second call would overwrite the first handle. The check is non-fatal
    // because a fatal one cannot be used in a function that returns a value.
    HYFingerExtractor makePalm()
    {
        EXPECT_EQ(YFingerExtractorCreateEx(Y_TRUE, &palm), 0);
        return palm;
    }

    // Null until makePalm runs; released in TearDown.
    HYFingerExtractor palm = nullptr;
};

// Walks the table once to check types and names while sorting the ids by group, then compares each
// group's member list with the ids collected, position by position.
TEST_F(FingerExtractorParameters, DeclareTheRootAndBothGroupsInTableOrderWithNamesAndTypes)
{
    // The fatal checks leave only this lambda, so a wrong count in one group stops that group's
    // comparison, and the other groups are still examined by the later calls.
    const auto expectMembers = [this](YUInt32 group, const std::vector<YUInt32>& ids) {
        YInt32 count = 0;
        ASSERT_EQ(YObjectGetParameterW(object, parameterId(group, ypcSubParameterCount), &count), 0);
        ASSERT_EQ(count, static_cast<YInt32>(ids.size())) << group;
        for (YUInt32 i = 0; i < ids.size(); ++i) {
            // Member ids are read as 16-bit numbers; the largest id in the table, 29200, fits.
            YUInt16 number = 0;
            EXPECT_EQ(YObjectGetParameterW(object, parameterId(group, ypcSubParameterId, i), &number), 0);
            EXPECT_EQ(number, ids[i]) << "member " << i << " of " << group;
        }
    };
    std::vector<YUInt32> rootIds, normalIds, lightIds;
    for (const ParameterRow& row : parameterTable()) {
        (row.group == root ? rootIds : row.group == normal ? normalIds : lightIds).push_back(row.id);
        SCOPED_TRACE(testing::Message() << row.id);
        YInt32 type = -1;
        EXPECT_EQ(YObjectGetParameterW(object, parameterId(row.id, ypcValueType), &type), 0);
        EXPECT_EQ(type, row.type);
        YWChar name[64] = {};
        // Reading a name counts as successful with any result that is not negative, whereas
        // reading a type or a value must return exactly 0.
        EXPECT_GE(YObjectGetParameterW(object, parameterId(row.id, ypcName), name), 0);
        EXPECT_EQ(std::wstring(name), row.name);
    }
    // Nine normal rows have no light counterpart: WienerFirst, the five whose names start with
    // Filtering, and the ends, bifurcations and direction variants of BadMinutiae. The light group
    // adds one of its own, so 65 - 9 + 1 gives 57.
    EXPECT_EQ(normalIds.size(), 65u);
    EXPECT_EQ(lightIds.size(), 57u);
    for (std::size_t i = 0; i < lightIds.size(); ++i) {
        const ParameterRow& lightRow = rowOf(lightIds[i]);
        // The two groups share names; a light id is the normal id plus 10000, except for
        // the one light-only value.
        if (std::wstring(lightRow.name) != L"BadMinutiaeTwoDistance") {
            // For 20501 this looks up 10501, and both are OrientsWindow. The exception cannot go
            // through the same check, because 21403 leads to 11403, which exists under a different
            // name. A light id with no normal row would make rowOf throw.
            EXPECT_EQ(std::wstring(rowOf(lightIds[i] - 10000).name), lightRow.name);
        }
    }
    // The two groups are themselves members of the root and come after its last value. They are
    // added by hand because the table has rows for values only.
    rootIds.push_back(normal);
    rootIds.push_back(light);
    expectMembers(root, rootIds);
    expectMembers(normal, normalIds);
    expectMembers(light, lightIds);
    YWChar name[32] = {};
    EXPECT_GE(YObjectGetParameterW(object, parameterId(normal, ypcName), name), 0);
    EXPECT_EQ(std::wstring(name), L"Params");
    EXPECT_GE(YObjectGetParameterW(object, parameterId(light, ypcName), name), 0);
    EXPECT_EQ(std::wstring(name), L"LightParams");
}

// Reading everything before any change covers the defaults set at creation; the second full read
// covers the reset.
TEST_F(FingerExtractorParameters, StartWithTheirDefaultsAndComeBackToThemOnReset)
{
    for (const ParameterRow& row : parameterTable()) EXPECT_EQ(getAs(object, row), row.defaultValue) << row.id;
    for (const ParameterRow& row : parameterTable()) {
        // Each value is read back right after it is set, not in a second loop, because rows affect
        // each other: setting Mode rewrites both groups and some root values, so an earlier change
        // may no longer be there at the end.
        ASSERT_EQ(setAs(object, row, row.other), 0) << row.id;
        EXPECT_EQ(getAs(object, row), row.other) << row.id;
    }
    // By now every row has been changed, so a parameter that the reset forgets keeps its second
    // value and fails the comparison below.
    ASSERT_EQ(YObjectResetParameters(object), 0);
    for (const ParameterRow& row : parameterTable()) EXPECT_EQ(getAs(object, row), row.defaultValue) << row.id;
}

// The finger extractor is checked next to the palm one throughout, so a reset that applied one
// kind's defaults to both would be noticed.
TEST_F(FingerExtractorParameters, PalmExtractorsHaveTheirOwnDefaultsAndKeepThemOnReset)
{
    makePalm();
    YBool isPalm = Y_FALSE;
    ASSERT_EQ(YFingerExtractorIsPalm(palm, &isPalm), 0);
    EXPECT_EQ(isPalm, Y_TRUE);
    ASSERT_EQ(YFingerExtractorIsPalm(object, &isPalm), 0);
    EXPECT_EQ(isPalm, Y_FALSE);
    // The first pass sees the defaults from creation. It then changes a value on both extractors
    // and resets them, so the second pass sees the defaults after a reset. The value 3 is the
    // default of neither kind, which are 10 and 100.
    for (int pass = 0; pass < 2; ++pass) {
        for (const KindDefault& kind : kindDefaults) {
            EXPECT_EQ(getAs(object, rowOf(kind.id)), kind.finger) << kind.id;
            EXPECT_EQ(getAs(palm, rowOf(kind.id)), kind.palm) << kind.id;
        }
        ASSERT_EQ(set<YInt32>(YFINGEREX_PARAMETER_MIN_MINUTIA_COUNT, 3), 0);
        const YInt32 changed = 3;
        ASSERT_EQ(YObjectSetParameterW(palm, parameterId(YFINGEREX_PARAMETER_MIN_MINUTIA_COUNT), &changed), 0);
        ASSERT_EQ(YObjectResetParameters(object), 0);
        ASSERT_EQ(YObjectResetParameters(palm), 0);
    }
}

// Tests each declared bound from both sides: the bound itself is accepted and the next value
// beyond it refused. For UareU4KEdgesPercent, with 0 to 100, that means -1 and 101 fail while 0
// and 100 pass.
TEST_F(FingerExtractorParameters, RefuseValuesOutsideTheirDeclaredRange)
{
    for (const ParameterRow& row : parameterTable()) {
        SCOPED_TRACE(testing::Message() << row.id);
        if (row.min) {
            // The rows with a minimum are all signed 32-bit, so one below it can be stored even
            // when the minimum is 0. A byte row with a minimum of 0 could not hold the -1 this
            // would try.
            EXPECT_Y_ERROR(setAs(object, row, *row.min - 1), -12,
                           L"Value pValue points to is less than minimal parameter value");
        }
        if (row.max) {
            // The one byte row with a maximum stops at 128, so 129 still fits the type and reaches
            // the range check.
            EXPECT_Y_ERROR(setAs(object, row, *row.max + 1), -12,
                           L"Value pValue points to is greater than maximal parameter value");
            EXPECT_EQ(setAs(object, row, *row.max), 0);
        }
        if (row.min) {
            EXPECT_EQ(setAs(object, row, *row.min), 0);
        }
    }
}

// These limits come from the setters, which know the extractor's kind, and not from declared
// bounds. That is why the expected message differs from the one in the test of declared ranges.
TEST_F(FingerExtractorParameters, LimitCountsByTheExtractorsKind)
{
    makePalm();
    struct Case {
        YUInt32 id;
        YInt32 fingerMax, palmMax;
    };
    const Case cases[] = {{YFINGEREX_PARAMETER_MIN_MINUTIA_COUNT, 255, 65535},
                          {YFINGEREX_PARAMETER_MAX_MINUTIA_COUNT, 255, 65535},
                          {YFINGEREX_PARAMETER_GENERALIZATION_MIN_MINUTIA_COUNT, 255, 65535},
                          {YFINGEREX_PARAMETER_MAX_CORE_COUNT, 15, 255},
                          {YFINGEREX_PARAMETER_MAX_DELTA_COUNT, 15, 255},
                          {YFINGEREX_PARAMETER_MAX_DOUBLE_CORE_COUNT, 15, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id);
        for (HYObject extractor : {object, palm}) {
            const YInt32 max = extractor == palm ? c.palmMax : c.fingerMax;
            // Read afresh for each parameter and extractor, since a refused value must leave
            // behind whatever was stored before it.
            const YInt32 before = static_cast<YInt32>(getAs(extractor, rowOf(c.id)));
            // For the core count this tries -1 and 16 on the finger extractor, and -1 and 256 on
            // the palm one.
            for (YInt32 refused : {-1, max + 1}) {
                EXPECT_Y_ERROR(YObjectSetParameterW(extractor, parameterId(c.id), &refused), -12,
                               L"Value pValue points to is out of range");
                EXPECT_EQ(getAs(extractor, rowOf(c.id)), before);
            }
            // Both ends are allowed, 0 included. Each parameter is left at its maximum, so the
            // largest minutia count is later set to 0 while the smallest is still 255: the setters
            // do not compare the two.
            for (YInt32 accepted : {0, max}) {
                EXPECT_EQ(YObjectSetParameterW(extractor, parameterId(c.id), &accepted), 0);
                EXPECT_EQ(getAs(extractor, rowOf(c.id)), accepted);
            }
        }
    }
    // The cases the two kinds answer differently.
    const YInt32 minutiae = 256, cores = 16;
    // 256 is one more than a finger extractor allows but well within the palm limit of 65535.
    EXPECT_EQ(set<YInt32>(YFINGEREX_PARAMETER_MAX_MINUTIA_COUNT, minutiae), -12);
    EXPECT_EQ(YObjectSetParameterW(palm, parameterId(YFINGEREX_PARAMETER_MAX_MINUTIA_COUNT), &minutiae), 0);
    EXPECT_EQ(set<YInt32>(YFINGEREX_PARAMETER_MAX_CORE_COUNT, cores), -12);
}

// A blocked value is dropped quietly: the palm extractor's setter reports success, and only
// reading the value back shows that 0 was stored.
TEST_F(FingerExtractorParameters, PalmExtractorsKeepBlockedValuesOffUnlessEnabled)
{
    makePalm();
    const YUInt32 blocked[] = {YFINGEREX_PARAMETER_EXTRACT_SINGULAR_POINTS, YFINGEREX_PARAMETER_USE_QUALITY,
                               YFINGEREX_PARAMETER_USE_SUB_RECORD_QUALITIES, YFINGEREX_PARAMETER_TEMPLATE_SIZE};
    for (YUInt32 id : blocked) {
        SCOPED_TRACE(testing::Message() << id);
        // The template size accepts only values from its standard list, so it gets 128, which is
        // on it; the other three are switches and get 1.
        const YInt32 value = id == YFINGEREX_PARAMETER_TEMPLATE_SIZE ? 128 : 1;
        // Stored as 0 without an error on a palm extractor, as given on a finger one.
        ASSERT_EQ(set<YInt32>(id, 0), 0);
        // The finger extractor was set to 0 just before, because 1 is already the default of the
        // switches and a setter that did nothing would otherwise pass.
        EXPECT_EQ(set<YInt32>(id, value), 0);
        EXPECT_EQ(get<YInt32>(id), value);
        EXPECT_EQ(YObjectSetParameterW(palm, parameterId(id), &value), 0);
        EXPECT_EQ(getAs(palm, rowOf(id)), 0);
    }
    const YBool enable = Y_TRUE;
    // The switch has to be on before the values are set. The loop below sets them again, since the
    // earlier attempts were stored as 0.
    ASSERT_EQ(YObjectSetParameterW(palm, parameterId(YFINGEREX_PARAMETER_ENABLE_BLOCKED_PARAMS), &enable), 0);
    for (YUInt32 id : blocked) {
        const YInt32 value = id == YFINGEREX_PARAMETER_TEMPLATE_SIZE ? 128 : 1;
        EXPECT_EQ(YObjectSetParameterW(palm, parameterId(id), &value), 0);
        EXPECT_EQ(getAs(palm, rowOf(id)), value) << id;
    }
}

// Values are first moved away from their defaults, one or more from each class: group values a
// profile rewrites, group values it leaves alone, and root values of both sorts. Several modes
// then follow each other on the same extractor, to show that nothing of one profile leaks into the
// next.
TEST_F(FingerExtractorParameters, ModeRewritesBothGroupsButKeepsProfileIndependentValues)
{
    ASSERT_EQ(set<YInt32>(10501, 20), 0);                                     // OrientsWindow
    ASSERT_EQ(set<YInt32>(20501, 9), 0);                                      // light OrientsWindow
    ASSERT_EQ(set<YBool>(11306, Y_FALSE), 0);                                 // UseBranchHeuristics
    ASSERT_EQ(set<YBool>(29200, Y_TRUE), 0);                                  // light DoNotInvert...
    ASSERT_EQ(set<YByte>(YFINGEREX_PARAMETER_CROP_MAX_VARIANCE, YByte{10}), 0);
    ASSERT_EQ(set<YInt32>(YFINGEREX_PARAMETER_TEMPLATE_SIZE, 64), 0);

    ASSERT_EQ(set<YUInt32>(YFINGEREX_PARAMETER_MODE, 300u), 0);
    EXPECT_EQ(get<YUInt32>(YFINGEREX_PARAMETER_MODE), 300u);
    // The changed windows, 20 and 9, are overwritten with 12 and 6. These equal the table
    // defaults, so this profile has no special value for them, yet choosing it still discards what
    // the caller had set.
    EXPECT_EQ(get<YInt32>(10501), 12);
    EXPECT_EQ(get<YInt32>(20501), 6);
    // From here come values particular to this profile: 102 and 92 replace the defaults 130 and
    // 115, then 50 replaces 70 and 80 replaces 60.
    EXPECT_EQ(get<YByte>(10711), 102); // BinarizationThreshold1
    EXPECT_EQ(get<YByte>(10712), 92);
    EXPECT_EQ(get<YByte>(10502), 50); // OrientsMinModule
    EXPECT_EQ(get<YByte>(10512), 80); // BadAreaMinCoherence
    EXPECT_EQ(get<YBool>(11306), Y_FALSE);
    EXPECT_EQ(get<YBool>(29200), Y_TRUE);
    // A root value that the mode does rewrite: the 10 set above becomes 50 again. Callers who want
    // their own value must set it after the mode.
    EXPECT_EQ(get<YByte>(YFINGEREX_PARAMETER_CROP_MAX_VARIANCE), 50);
    EXPECT_EQ(get<YInt32>(YFINGEREX_PARAMETER_TEMPLATE_SIZE), 64); // other top-level values stay

    // A profile with light overrides, then one whose light group has none.
    ASSERT_EQ(set<YUInt32>(YFINGEREX_PARAMETER_MODE, 100u), 0);
    EXPECT_EQ(get<YBool>(10210), Y_TRUE);
    // Back at the default 130 and not at the 102 of the mode before, so a profile starts from the
    // general values and not from the current ones.
    EXPECT_EQ(get<YByte>(10711), 130);
    // The light group has its own overrides here: 8, 80 and 8 in place of the defaults 6, 70 and
    // 3.
    EXPECT_EQ(get<YInt32>(20501), 8);
    EXPECT_EQ(get<YByte>(20502), 80);
    EXPECT_EQ(get<YInt32>(20801), 8);
    ASSERT_EQ(set<YUInt32>(YFINGEREX_PARAMETER_MODE, 400u), 0);
    // The switch that the previous mode turned on goes off again, as this profile does not set it.
    EXPECT_EQ(get<YBool>(10210), Y_FALSE);
    EXPECT_EQ(get<YByte>(10512), 30);
    EXPECT_EQ(get<YByte>(10711), 145);
    // The light values return to their defaults 0, 6 and 70; leftovers from the previous mode
    // would read 8 and 80 in the last two.
    EXPECT_EQ(get<YBool>(20210), Y_FALSE);
    EXPECT_EQ(get<YInt32>(20501), 6);
    EXPECT_EQ(get<YByte>(20502), 70);

    // Only a reset brings the profile-independent values back.
    ASSERT_EQ(YObjectResetParameters(object), 0);
    EXPECT_EQ(get<YBool>(11306), Y_TRUE);
    EXPECT_EQ(get<YBool>(29200), Y_FALSE);
    EXPECT_EQ(get<YUInt32>(YFINGEREX_PARAMETER_MODE), 0u);
}

TEST_F(FingerExtractorParameters, AnUnlistedModeIsStoredWithTheGeneralProfile)
{
    // Moves BinarizationThreshold1 to 102 first. Without this step the 130 checked below would
    // also be found if the unlisted number changed nothing.
    ASSERT_EQ(set<YUInt32>(YFINGEREX_PARAMETER_MODE, 300u), 0);
    ASSERT_EQ(set<YUInt32>(YFINGEREX_PARAMETER_MODE, 12345u), 0);
    EXPECT_EQ(get<YUInt32>(YFINGEREX_PARAMETER_MODE), 12345u);
    EXPECT_EQ(get<YByte>(10711), 130); // BinarizationThreshold1 of the general profile, not 300's 102
    EXPECT_EQ(get<YInt32>(10501), 12);

    // The other values with standard lists still refuse what is not on them.
    EXPECT_EQ(set<YInt32>(YFINGEREX_PARAMETER_TEMPLATE_SIZE, 100), -10);
    EXPECT_EQ(set<YInt32>(YFINGEREX_PARAMETER_RETURNED_IMAGE, 3), -10);
}

TEST_F(FingerExtractorParameters, ModeOffersTheScannerProfilesAsStandardValues)
{
    YInt32 count = 0;
    // With 26 values the indexes run from 0 to 25, so the queries for index 25 read the last
    // entry; adding a profile changes both the count and what is last.
    EXPECT_EQ(YObjectGetParameterW(object, parameterId(YFINGEREX_PARAMETER_MODE, ypcStdValueCount), &count), 26);
    YUInt32 value = 0;
    EXPECT_GE(YObjectGetParameterW(object, parameterId(YFINGEREX_PARAMETER_MODE, ypcStdValue, 25), &value), 0);
    EXPECT_EQ(value, 2100u);
    YWChar name[64] = {};
    EXPECT_GE(YObjectGetParameterW(object, parameterId(YFINGEREX_PARAMETER_MODE, ypcStdValueName, 25), name), 0);
    EXPECT_EQ(std::wstring(name), L"Tacoma CMOS");
    EXPECT_GE(YObjectGetParameterW(object, parameterId(YFINGEREX_PARAMETER_MODE, ypcStdValueName, 1), name), 0);
    EXPECT_EQ(std::wstring(name), L"DigitalPersona U.are.U");
}

// A copy takes the stored values as they are and does not replay the setters. Each half of the
// test builds a source whose state the setters would not reproduce in the destination: a window
// changed after the mode was chosen, then a blocked value that is on.
TEST_F(FingerExtractorParameters, CopyValuesAsStoredBetweenExtractorsOfOneKind)
{
    HYFingerExtractor source = nullptr;
    ASSERT_EQ(YFingerExtractorCreate(&source), 0);
    const YUInt32 mode = 300;
    const YInt32 window = 20, cores = 3, size = 64;
    const YBool off = Y_FALSE;
    // The mode must come first, because setting it later would overwrite the window and the crop
    // variance given to the source below.
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFINGEREX_PARAMETER_MODE), &mode), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(10501), &window), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFINGEREX_PARAMETER_MAX_CORE_COUNT), &cores), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFINGEREX_PARAMETER_TEMPLATE_SIZE), &size), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFINGEREX_PARAMETER_USE_QUALITY), &off), 0);
    // Gives the destination a value of its own, so the 30 read after the copy can come neither
    // from the default of 50 nor from this 7.
    ASSERT_EQ(set<YByte>(YFINGEREX_PARAMETER_CROP_MAX_VARIANCE, YByte{7}), 0);
    const YByte variance = 30;
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFINGEREX_PARAMETER_CROP_MAX_VARIANCE), &variance), 0);

    ASSERT_EQ(YTypeCopyParameters(object, source), 0);
    // Mode arrives without rewriting the groups: the source's changed window stays.
    EXPECT_EQ(get<YUInt32>(YFINGEREX_PARAMETER_MODE), 300u);
    EXPECT_EQ(get<YInt32>(10501), 20);
    // 102 belongs to mode 300, so the group values came across together with the mode number.
    EXPECT_EQ(get<YByte>(10711), 102);
    EXPECT_EQ(get<YByte>(YFINGEREX_PARAMETER_CROP_MAX_VARIANCE), 30);
    EXPECT_EQ(get<YInt32>(YFINGEREX_PARAMETER_MAX_CORE_COUNT), 3);
    EXPECT_EQ(get<YInt32>(YFINGEREX_PARAMETER_TEMPLATE_SIZE), 64);
    EXPECT_EQ(get<YBool>(YFINGEREX_PARAMETER_USE_QUALITY), Y_FALSE);
    YObjectFree(source);

    // Palm values as stored, blocked ones included.
    HYFingerExtractor otherPalm = nullptr;
    ASSERT_EQ(YFingerExtractorCreateEx(Y_TRUE, &otherPalm), 0);
    makePalm();
    const YBool on = Y_TRUE;
    ASSERT_EQ(YObjectSetParameterW(otherPalm, parameterId(YFINGEREX_PARAMETER_ENABLE_BLOCKED_PARAMS), &on), 0);
    ASSERT_EQ(YObjectSetParameterW(otherPalm, parameterId(YFINGEREX_PARAMETER_EXTRACT_SINGULAR_POINTS), &on), 0);
    // Switching the permission off again leaves a source whose singular points are on while
    // blocked values are disabled. A copy that went through the setter would store 0 in the
    // destination, whose own permission is off as well.
    ASSERT_EQ(YObjectSetParameterW(otherPalm, parameterId(YFINGEREX_PARAMETER_ENABLE_BLOCKED_PARAMS), &off), 0);
    ASSERT_EQ(YTypeCopyParameters(palm, otherPalm), 0);
    // Reads the stored field itself, so the check does not depend on how the public getter treats
    // a blocked value.
    EXPECT_EQ(fingerExtractorOf(palm)->ExtractSingularPoints, Y_TRUE);
    YObjectFree(otherPalm);
}

// The kinds have different limits and defaults, so a copy between them is refused as a whole,
// whichever of the two is the destination.
TEST_F(FingerExtractorParameters, RefuseToCopyBetweenKindsAndChangeNothing)
{
    makePalm();
    // The kinds already differ in some root values; this makes a group value differ too, so a copy
    // that got as far as the groups would be noticed.
    ASSERT_EQ(set<YInt32>(10501, 20), 0);
    for (auto [dst, src] : {std::pair{object, palm}, std::pair{palm, object}}) {
        // A snapshot of the whole structure, compared byte by byte after the refused call, catches
        // a copy that stopped halfway in any field without listing the fields.
        const FingerExtractor before = *fingerExtractorOf(dst);
        EXPECT_Y_ERROR(YTypeCopyParameters(dst, src), -10,
                       L"Both hDstExtractor and hSrcExtractor are either not both palm nor both non-palm");
        EXPECT_EQ(std::memcmp(&before, fingerExtractorOf(dst), sizeof before), 0);
    }
}

// Null arguments give -11 and live objects of another type give -10, each with the name of the
// argument at fault.
TEST(FingerExtractorObject, ChecksItsArguments)
{
    EXPECT_Y_ERROR(YFingerExtractorCreate(nullptr), -11, L"pHExtractor is NULL", L"pHExtractor");
    EXPECT_Y_ERROR(YFingerExtractorCreateEx(Y_TRUE, nullptr), -11, L"pHExtractor is NULL", L"pHExtractor");

    YBool value = Y_FALSE;
    EXPECT_Y_ERROR(YFingerExtractorIsPalm(nullptr, &value), -11, L"hExtractor is NULL", L"hExtractor");
    // An iris extractor is a valid object of a related sort, which shows that the exact type is
    // checked and not merely that the handle is alive.
    HYIrisExtractor iris = nullptr;
    ASSERT_EQ(YIrisExtractorCreate(&iris), 0);
    EXPECT_Y_ERROR(YFingerExtractorIsPalm(iris, &value), -10, L"hExtractor type is not the one that is expected",
                   L"hExtractor");
    YObjectFree(iris);
    HYFingerExtractor extractor = nullptr;
    // 7 is used instead of Y_TRUE so that the final read shows the kind stored as a plain yes or
    // no and not as the number passed in.
    ASSERT_EQ(YFingerExtractorCreateEx(7, &extractor), 0);
    EXPECT_Y_ERROR(YFingerExtractorIsPalm(extractor, nullptr), -11, L"pValue is NULL", L"pValue");
    ASSERT_EQ(YFingerExtractorIsPalm(extractor, &value), 0);
    EXPECT_EQ(value, Y_TRUE); // any non-zero kind is a palm
    YObjectFree(extractor);
}

// A newly created record counts as small, and with each of the flag values tried below it no
// longer does.
TEST(FingerExtractorObject, TellsSmallRecordsByTheirSubRecords)
{
    HYFingerRecord record = nullptr;
    ASSERT_EQ(YFingerRecordCreate(300, 400, 500, 500, 0, &record), 0);
    YBool small = Y_FALSE;
    EXPECT_EQ(YFingerExtractorIsSmallRecord(record, &small), 0);
    EXPECT_EQ(small, Y_TRUE);
    // The flags are tried as the lowest bit alone, the five lowest bits together and bit 3 alone,
    // so a test of one particular bit would not pass.
    for (YInt32 flags : {1, 31, 8}) {
        // Written straight into the record's structure, which sets the flags without building the
        // sub-records they stand for.
        y::instanceOf<YFingerRecord>(record)->subRecordFlags = flags;
        EXPECT_EQ(YFingerExtractorIsSmallRecord(record, &small), 0);
        EXPECT_EQ(small, Y_FALSE) << flags;
    }
    EXPECT_Y_ERROR(YFingerExtractorIsSmallRecord(record, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YFingerExtractorIsSmallRecord(nullptr, &small), -11, L"hRecord is NULL", L"hRecord");
    // An extractor passed as the record gives the type error, the reverse of the mistake tested
    // for YFingerExtractorIsPalm.
    HYFingerExtractor extractor = nullptr;
    ASSERT_EQ(YFingerExtractorCreate(&extractor), 0);
    EXPECT_Y_ERROR(YFingerExtractorIsSmallRecord(extractor, &small), -10,
                   L"hRecord type is not the one that is expected", L"hRecord");
    YObjectFree(extractor);
    YObjectFree(record);
}

} // namespace
