/*
 * Checks a face extractor's parameters twice over: through the public get and set calls, and in
 * the internal state those calls leave behind, reached with instance(). One table of rows drives
 * the generic tests of declaration, defaults, reset and range, while the later tests cover
 * parameters whose setters do more than store a number. Several of those setters rebuild the
 * rotated detectors or rewrite neighbouring parameters, so the tests read both sides after a
 * write. Writes within a test build on each other until a reset, which makes the order of the
 * cases part of what is checked.
 */
#include "biometrics/extractors/face/FaceDetectorSet.h"
#include "data/face_cascades/FaceClassifierTable.h"
#include "face_extractor.h"
#include "support/counting_allocator.h"
#include "support/error_assertions.h"
#include "support/parameter_table.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using ytest::parameterId;

using ytest::ParameterRow;

// Rounds to float and widens back, giving the double that a float parameter reads back as.
// 1.2599211 has no exact float, so comparing with the plain double literal would fail.
constexpr double floatOf(double value) { return static_cast<double>(static_cast<float>(value)); }

// The columns are group, id, name, type, default, minimum, maximum, another accepted value and,
// where given, whether a reset keeps the written value. The other value has to lie inside the
// range and differ from the default, as 60 does for MinIod with default 40 and range 10 to 16384;
// otherwise a write that did nothing would pass.
const std::vector<ParameterRow>& parameterTable()
{
    // Marks a side without a bound, which the range test then skips.
    constexpr auto none = std::nullopt;
    static const std::vector<ParameterRow> rows = {
        {10100, 10101, L"MinIod", ypvtInt32, 40, 10, 16384, 60},
        {10100, 10102, L"MaxIod", ypvtInt32, 4000, 10, 16384, 3000},
        {10100, 10103, L"ConfidenceThreshold", ypvtDouble, 50, 0, 100, 80},
        {10100, 10104, L"FavorLargestFace", ypvtBoolean, 1, none, none, 0},
        {10100, 10105, L"MaxRollAngleDeviation", ypvtInt16, 15, 0, 180, 46},
        {10100, 10106, L"Deinterlace", ypvtBoolean, 0, none, none, 1},
        {10100, 10108, L"StretchContrast", ypvtBoolean, 0, none, none, 1},
        {10100, 10107, L"ImageRatioStep", ypvtSingle, floatOf(1.2599211), floatOf(1.0000001), floatOf(1.9999999), 1.5},
        {10200, 10213, L"UseRadialSymmetry", ypvtBoolean, 1, none, none, 0},
        {10200, 10206, L"ObserveX", ypvtInt32, 63, 0, none, 50},
        {10200, 10207, L"ObserveY", ypvtInt32, 42, 0, none, 30},
        {10200, 10208, L"MinRadius", ypvtInt32, 10, 0, none, 8},
        {10200, 10209, L"MaxRadius", ypvtInt32, 12, 0, none, 14},
        {10200, 10210, L"RsvThreshold", ypvtInt32, 200000, 0, none, 1000},
        {10200, 10211, L"RsaThreshold", ypvtSingle, floatOf(0.15707964), none, none, 0.25},
        {10200, 10212, L"RscThreshold", ypvtSingle, floatOf(0.13), none, none, 0.25},
        {10200, 10214, L"UseFrontalFaceClassifier", ypvtBoolean, 0, none, none, 1, true},
        {10300, 10319, L"UseDetectedEyes", ypvtBoolean, 0, none, none, 1},
        {10300, 10360, L"TemplateSize", ypvtInt32, 128, none, none, 64},
        {10300, 10370, L"CheckTooCloseToImageBorder", ypvtBoolean, 0, none, none, 1},
        {10300, 10312, L"YawAngle", ypvtDouble, 15, 0, 90, 20},
        {10300, 10313, L"PitchAngle", ypvtDouble, 15, 0, 90, 20},
        {10300, 10314, L"RollAngle", ypvtDouble, 0, 0, 360, 10},
        {10300, 10315, L"RadiusCoef", ypvtDouble, 1.5, 0, 10, 2},
        {10300, 10316, L"CenterTranslType", ypvtInt32, 2, -1, 3, 1},
        {10300, 10317, L"CornerTranslType", ypvtInt32, -1, -1, 3, 3},
        {10300, 10318, L"SideTranslType", ypvtInt32, 0, -1, 3, 3},
        {10300, 10303, L"UseGeometricNormalization", ypvtBoolean, 1, none, none, 0},
        {10300, 10307, L"CorrectionAngle", ypvtInt32, 0, none, none, 5},
        {10300, 10309, L"Numerator", ypvtInt32, 1, none, none, 2},
        {10300, 10310, L"Denominator", ypvtInt32, 1, none, none, 3},
        {10300, 10311, L"UpDenominator", ypvtInt32, 0, none, none, 4},
        {10300, 10304, L"CheckFaceQuality", ypvtBoolean, 1, none, none, 0},
        {10300, 10350, L"FaceQualityThreshold", ypvtByte, 128, none, none, 200},
        {10300, 10305, L"UsePhotometricNormalization", ypvtBoolean, 1, none, none, 0},
        {10300, 10320, L"UsePhnSqiWithGlobalHistEq", ypvtBoolean, 1, none, none, 0},
        {10300, 10323, L"UsePhnDog", ypvtBoolean, 0, none, none, 1},
        {10300, 10321, L"UsePhnLocalHistEq", ypvtBoolean, 1, none, none, 0},
        {10300, 10322, L"UsePhnLocalNormalization", ypvtBoolean, 1, none, none, 0},
        {10300, 10331, L"UsePhnSumOfLheAndLN", ypvtBoolean, 0, none, none, 1},
        {10300, 10330, L"SumPhotometricNormalizations", ypvtBoolean, 1, none, none, 0},
        {10300, 10340, L"PhnSqiBlurRadius", ypvtInt32, 4, 2, 128, 8},
        {10300, 10342, L"PhnLocalNormalizationRadius", ypvtInt32, 4, 2, 128, 9},
        {10300, 10341, L"PhnLocalHistEqRadius", ypvtInt32, 4, 2, 128, 10},
        {10300, 10306, L"UseClusterNormalization", ypvtBoolean, 1, none, none, 0},
        {10300, 10302, L"Compress", ypvtBoolean, 0, none, none, 1},
        {10300, 10601, L"CompressedTemplateSize", ypvtInt32, 0, none, none, 128},
        {10300, 10701, L"DeinterlaceVertically", ypvtBoolean, 0, none, none, 1},
        {10400, 10401, L"BestRecordCount", ypvtInt32, 5, 1, 16, 10},
        {10400, 10402, L"UseLivenessCheck", ypvtBoolean, 0, none, none, 1},
        {10400, 10403, L"LivenessThreshold", ypvtDouble, 50, 0, 100, 60},
        {10400, 10408, L"MaxRecordsPerTemplate", ypvtInt32, 4, 1, 255, 10},
        {10500, 10501, L"Unused", ypvtInt32, 0, none, none, 7, true},
    };
    return rows;
}

// Table values are held as double whatever the parameter's type, so setAs and getAs hand the row
// along to have the value converted by its type. Tests of a single parameter use the typed set and
// get instead.
class FaceExtractorParameters : public ytest::FaceExtractorTest {
protected:
    YResult setAs(const ParameterRow& row, double value) { return ytest::setParameterAs(object, row, value); }

    double getAs(const ParameterRow& row) const { return ytest::getParameterAs(object, row); }

    // The nearest value of the row's type beyond the bound, in the direction given.
    static double beyond(const ParameterRow& row, double bound, double direction)
    {
        // The step has to be taken in float. The next double above floatOf(1.9999999) would round
        // back to the bound when narrowed, and the value meant to be refused would be a legal one.
        if (row.type == ypvtSingle)
            return std::nextafter(static_cast<float>(bound), static_cast<float>(direction * INFINITY));
        if (row.type == ypvtDouble) return std::nextafter(bound, direction * INFINITY);
        // Integer types step by one, so MinIod tries 9 and 16385. The boolean and byte rows have
        // no bounds and do not get here.
        return bound + direction;
    }

    YInt32 detectorCount() const { return instance().Face.ClassifierCount; }
};

TEST_F(FaceExtractorParameters, DeclaresEveryParameterInItsGroupWithItsNameAndType)
{
    // Ids and names are matched by position, so the two arrays must stay in the same order.
    const YUInt16 groups[] = {10100, 10200, 10300, 10400, 10500};
    const wchar_t* groupNames[] = {L"Face", L"Eyes", L"Extract", L"Stream", L"Generalization"};
    ytest::expectParameterTree(extractor, groups, groupNames, parameterTable());
}

TEST_F(FaceExtractorParameters, StartWithTheirDefaultsAndComeBackToThemOnReset)
{
    // Has to come before any write, because it reads the values the extractor was created with.
    for (const ParameterRow& row : parameterTable()) EXPECT_EQ(getAs(row), row.defaultValue) << row.id;
    for (const ParameterRow& row : parameterTable()) {
        // Each value is read back before the next row is written, since a later write may change
        // it: TemplateSize also sets the three translation types further down the table.
        ASSERT_EQ(setAs(row, row.other), 0) << row.id;
        EXPECT_EQ(getAs(row), row.type == ypvtSingle ? floatOf(row.other) : row.other) << row.id;
    }
    ASSERT_EQ(YObjectResetParameters(extractor), 0);
    // Two rows are expected to keep the written value: UseFrontalFaceClassifier stays 1 and Unused
    // stays 7.
    for (const ParameterRow& row : parameterTable())
        EXPECT_EQ(getAs(row), row.keptByReset ? row.other : row.defaultValue) << row.id;
    // The loop above wrote a roll deviation of 46, which needs five detectors. A count of 1 shows
    // that the reset rebuilt the set for the default 15 and did not merely restore the number.
    EXPECT_EQ(detectorCount(), 1);
}

TEST_F(FaceExtractorParameters, RefuseValuesJustOutsideTheirRange)
{
    for (const ParameterRow& row : parameterTable()) {
        SCOPED_TRACE(testing::Message() << row.id);
        // Tests whether a bound is present, not whether it is nonzero: a minimum of 0, as for
        // ObserveX, is still checked by trying -1.
        if (row.min) {
            EXPECT_EQ(setAs(row, beyond(row, *row.min, -1)), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
        }
        if (row.max) {
            EXPECT_EQ(setAs(row, beyond(row, *row.max, 1)), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
        }
        // Read after both attempts, so a refused write that still stored its value would show
        // here.
        EXPECT_EQ(getAs(row), row.defaultValue);
    }
}

TEST_F(FaceExtractorParameters, InterocularDistancesDragEachOtherAlong)
{
    // 5000 lies above the default maximum of 4000, so the maximum is raised to match and the write
    // is not refused.
    EXPECT_EQ(set<YInt32>(YFEX_PARAMETER_MIN_IOD, 5000), 0);
    EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_MIN_IOD), 5000);
    EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_MAX_IOD), 5000);
    ASSERT_EQ(YObjectResetParameters(extractor), 0);
    // The opposite direction, from the restored 40 and 4000: a maximum of 20 pulls the minimum
    // down with it.
    EXPECT_EQ(set<YInt32>(YFEX_PARAMETER_MAX_IOD, 20), 0);
    EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_MIN_IOD), 20);
    EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_MAX_IOD), 20);
    // The scales must follow the dragged minimum as well as the maximum that was written. With
    // both at 20 and the default step s, 20 / 8 = 2.5 lies between s^3 = 2 and s^4, about 2.52, so
    // the range closes in on those two powers.
    const FaceScaleRange range = FaceDetectorScaleRange(24, 20, 20, instance().Face.ImageRatioStep);
    EXPECT_EQ(instance().Face.MinScale, range.Min);
    EXPECT_EQ(instance().Face.MaxScale, range.Max);
}

TEST_F(FaceExtractorParameters, ConfidenceThresholdIsStoredAsTheConfidenceAFaceMustExceed)
{
    // The stored confidence is not the parameter value throughout: 50 is kept as 50, but 100 is
    // kept as 75, and the getter has to turn 75 back into 100. The value 1e-17 ends up as exactly
    // 0 and reads back as 0. It stands last because the refusals below expect 0 to be in place.
    const struct {
        YDouble value, stored;
    } cases[] = {{0, 0}, {50, 50}, {100, 75}, {1e-17, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(set(YFEX_PARAMETER_CONFIDENCE_THRESHOLD, c.value), 0) << c.value;
        EXPECT_EQ(instance().Face.ConfidenceThreshold, c.stored) << c.value;
        EXPECT_EQ(get<YDouble>(YFEX_PARAMETER_CONFIDENCE_THRESHOLD), c.stored == 0 ? 0 : c.value) << c.value;
    }
    // NaN compares false with both bounds, so a check that only asks whether the value is below 0
    // or above 100 would let it through.
    for (const YDouble refused : {100.5, -0.5, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_Y_ERROR(set(YFEX_PARAMETER_CONFIDENCE_THRESHOLD, refused), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                       L"pValue is out of range", L"pValue");
        EXPECT_EQ(get<YDouble>(YFEX_PARAMETER_CONFIDENCE_THRESHOLD), 0);
    }
}

TEST_F(FaceExtractorParameters, RollDeviationChoosesHowManyRotatedDetectorsRun)
{
    // The counts fit 1 + 2 * ceil((deviation - 15) / 30), held to 12. For 46 that is 1 + 2 * 2 = 5
    // and for 165 it is 1 + 2 * 5 = 11; 166 would give 13, so the last step adds one detector
    // rather than a pair. The closing 0 takes the set from twelve back down to one.
    const struct {
        YInt16 deviation;
        YInt32 detectors;
    } cases[] = {{15, 1}, {16, 3}, {45, 3}, {46, 5}, {165, 11}, {166, 12}, {180, 12}, {0, 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(set(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, c.deviation), 0) << c.deviation;
        // Must stop the test on a mismatch, because the loop below indexes the detector array up
        // to the expected count.
        ASSERT_EQ(detectorCount(), c.detectors) << c.deviation;
        EXPECT_EQ(FaceDetectorCount(c.deviation), c.detectors);
        // Detectors are taken from the front of FaceClassifierTable in table order, so a smaller
        // set is a prefix of a larger one.
        for (YInt32 i = 0; i < c.detectors; ++i) {
            const CascadeClassifier& detector = *instance().Face.Classifiers[i];
            EXPECT_EQ(detector.Angle, FaceClassifierTable[i].Angle);
            EXPECT_EQ(detector.FeatureCount, FaceClassifierTable[i].FeatureCount);
            EXPECT_GT(detector.ScaleCount, 0);
        }
    }
}

TEST_F(FaceExtractorParameters, ImageRatioStepRebuildsOnlyForAChangeAboveTheTolerance)
{
    // The address serves as a mark of identity: while it stays the same, the set has not been
    // rebuilt.
    CascadeClassifier* const before = instance().Face.Classifiers[0];
    const YSingle step = instance().Face.ImageRatioStep;
    // The next float above the current step is the smallest change that can be made.
    const YSingle nearby = std::nextafter(step, 2.0f);
    ASSERT_EQ(set(YFEX_PARAMETER_IMAGE_RATIO_STEP, nearby), 0);
    EXPECT_EQ(instance().Face.Classifiers[0], before);
    // The new value is stored even though the detectors built for the old one stay in use.
    EXPECT_EQ(get<YSingle>(YFEX_PARAMETER_IMAGE_RATIO_STEP), nearby);
    ASSERT_EQ(set(YFEX_PARAMETER_IMAGE_RATIO_STEP, 1.5f), 0);
    // The rebuild is read from the scale, since a new detector could be given the old one's
    // address. For a step of 1.5 the lower bound is 1.5^3 = 3.375, the last power below 40 / 8 =
    // 5, where the default step gives 4.
    EXPECT_EQ(instance().Face.MinScale, FaceDetectorScaleRange(24, 40, 4000, 1.5f).Min);
}

TEST_F(FaceExtractorParameters, TemplateSizeSetsTheTranslationTypesOfItsPoseVariants)
{
    // Each write sets all three translation types, whatever they held before: 128 turns the side
    // type to 0 and the following 256 puts it back to -1. The last case also leaves the 256 and
    // corner type 2 that the refusals below must preserve.
    const struct {
        YInt32 size, center, corner, side;
    } cases[] = {{0, 0, -1, -1}, {64, 2, -1, -1}, {128, 2, -1, 0}, {256, 2, 2, -1}};
    for (const auto& c : cases) {
        ASSERT_EQ(set(YFEX_PARAMETER_TEMPLATE_SIZE, c.size), 0) << c.size;
        EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_TEMPLATE_SIZE), c.size);
        EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_CENTER_TRANSL_TYPE), c.center) << c.size;
        EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_CORNER_TRANSL_TYPE), c.corner) << c.size;
        EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_SIDE_TRANSL_TYPE), c.side) << c.size;
    }
    // The parameter engine refuses sizes outside the standard values; the setting step
    // used directly by the extraction steps refuses them itself.
    EXPECT_EQ(set<YInt32>(YFEX_PARAMETER_TEMPLATE_SIZE, 100), Y_ERROR_ARGUMENT);
    EXPECT_Y_ERROR(FaceExtractorSetTemplateSize(&instance().Extract, 100), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"templateSize is out of range", L"templateSize");
    // Both refusals have to come before anything is assigned, so the size and the types derived
    // from it still belong together.
    EXPECT_EQ(instance().Extract.TemplateSize, 256);
    EXPECT_EQ(instance().Extract.CornerTranslType, 2);
}

TEST_F(FaceExtractorParameters, TemplateSizesListFourStandardValues)
{
    const struct {
        YInt32 value;
        const wchar_t* name;
    } sizes[] = {{0, L"Small"}, {64, L"Medium"}, {128, L"Large"}, {256, L"VeryLarge"}};
    // Both parameters list the same four sizes, although the compressed size does not accept the
    // largest of them.
    for (const YUInt32 id : {YFEX_PARAMETER_TEMPLATE_SIZE, YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE}) {
        YInt32 count = 0;
        EXPECT_GE(YObjectGetParameterW(extractor, parameterId(id, ypcStdValueCount), &count), 0);
        ASSERT_EQ(count, 4);
        for (YUInt32 i = 0; i < 4; ++i) {
            // Starts at -1, which is none of the listed sizes, so a query that succeeds without
            // writing is noticed.
            YInt32 value = -1;
            YWChar name[16] = {};
            EXPECT_GE(YObjectGetParameterW(extractor, parameterId(id, ypcStdValue, i), &value), 0);
            EXPECT_GE(YObjectGetParameterW(extractor, parameterId(id, ypcStdValueName, i), name), 0);
            EXPECT_EQ(value, sizes[i].value);
            EXPECT_EQ(std::wstring(name), sizes[i].name);
        }
    }
}

TEST_F(FaceExtractorParameters, CompressedTemplateSizeRefusesVeryLarge)
{
    // 256 is one of the listed standard values, so it takes a check of its own to refuse it, and
    // the error is out of range where an unlisted TemplateSize such as 100 gives Y_ERROR_ARGUMENT.
    EXPECT_Y_ERROR(set<YInt32>(YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE, 256), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"pValue is out of range", L"pValue");
    EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE), 0);
    for (const YInt32 size : {64, 128, 0}) {
        EXPECT_EQ(set(YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE, size), 0);
        EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE), size);
    }
}

// A rebuild that cannot finish keeps the old detectors and the old value.
TEST_F(FaceExtractorParameters, FailedRebuildKeepsTheOldDetectorsAndValue)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    // Five detectors are neither the default nor the target of any change below, so a set that was
    // rebuilt or reset halfway would show in the count.
    ASSERT_EQ(set<YInt16>(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, 46), 0);
    CascadeClassifier** const detectors = instance().Face.Classifiers;
    const YSingle minScale = instance().Face.MinScale;
    // Each of these changes needs new detectors or new scales. The maximum of 20 would also drag
    // the minimum down from 40, so two values are at stake there.
    const struct {
        YUInt32 id;
        double value;
    } changes[] = {{YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, 180},
                   {YFEX_PARAMETER_MIN_IOD, 100},
                   {YFEX_PARAMETER_MAX_IOD, 20},
                   {YFEX_PARAMETER_IMAGE_RATIO_STEP, 1.5}};
    for (const auto& change : changes) {
        // Failing at once, after three and after seven allocations stops the rebuild at different
        // depths, including points where part of the new set already exists and has to be given
        // up.
        for (const size_t successes : {0, 3, 7}) {
            SCOPED_TRACE(testing::Message() << change.id << " failing after " << successes << " allocations");
            YResult result = 0;
            {
                ytest::AllocationFailure failure(successes);
                // set takes the parameter's type from its argument, so the double from the table
                // must be cast to the exact type of the parameter being written.
                if (change.id == YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION)
                    result = set(change.id, static_cast<YInt16>(change.value));
                else if (change.id == YFEX_PARAMETER_IMAGE_RATIO_STEP)
                    result = set(change.id, static_cast<YSingle>(change.value));
                else
                    result = set(change.id, static_cast<YInt32>(change.value));
                // Without this, a rebuild needing no more allocations than were allowed would
                // succeed and the case would prove nothing about failure.
                ASSERT_TRUE(failure.failed());
            }
            EXPECT_EQ(result, Y_ERROR_OUT_OF_MEMORY);
            EXPECT_EQ(instance().Face.Classifiers, detectors);
            EXPECT_EQ(detectorCount(), 5);
            EXPECT_EQ(get<YInt16>(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION), 46);
            // Both distances are read after every change, which catches a failed write of one that
            // had already moved the other.
            EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_MIN_IOD), 40);
            EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_MAX_IOD), 4000);
            EXPECT_EQ(instance().Face.MinScale, minScale);
        }
    }
    // The first change in the list now goes through, so the failures have left the extractor able
    // to rebuild.
    ASSERT_EQ(set<YInt16>(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, 180), 0);
    EXPECT_EQ(detectorCount(), 12);
}

TEST_F(FaceExtractorParameters, FrontalFaceClassifierChoiceSurvivesAReset)
{
    ASSERT_EQ(set<YBool>(YFEX_PARAMETER_USE_FRONTAL_FACE_CLASSIFIER, Y_TRUE), 0);
    ASSERT_EQ(YObjectResetParameters(extractor), 0);
    // The default is false, so true can only be the value written before the reset.
    EXPECT_EQ(get<YBool>(YFEX_PARAMETER_USE_FRONTAL_FACE_CLASSIFIER), Y_TRUE);
    // The classifier is there either way, bound to the roll strip's single scale.
    const CascadeClassifier* classifier = instance().Eyes.FrontalFaceClassifier;
    ASSERT_NE(classifier, nullptr);
    EXPECT_EQ(classifier->Angle, 0);
    EXPECT_EQ(classifier->ScaleCount, 1);
    EXPECT_EQ(classifier->Scales[0].Scale, 3.0f);
}

TEST_F(FaceExtractorParameters, NothingChangesWhileAStreamExtractionRuns)
{
    // The state is set by hand, without starting a stream. Duration gets a value other than -1 so
    // that its return to -1 after the reset can be seen.
    instance().StreamState.Active = Y_TRUE;
    instance().StreamState.Duration = 5;
    EXPECT_Y_ERROR(set<YInt32>(YFEX_PARAMETER_MIN_IOD, 60), Y_ERROR_INVALID_OPERATION,
                   L"Attempted to execute operation that is not valid for the object");
    // Even a parameter that drives nothing is refused, so the stream check applies whatever is
    // being written.
    EXPECT_EQ(set<YInt32>(YFEX_PARAMETER_UNUSED, 1), Y_ERROR_INVALID_OPERATION);
    HYFaceExtractor source = nullptr;
    ASSERT_EQ(YFaceExtractorCreate(&source), 0);
    // The destination comes first: the copy is refused because the extractor receiving the values
    // is the one with the active stream.
    EXPECT_EQ(YTypeCopyParameters(extractor, source), Y_ERROR_INVALID_OPERATION);
    // A reset abandons the stream; writes are taken again.
    ASSERT_EQ(YObjectResetParameters(extractor), 0);
    EXPECT_EQ(instance().StreamState.Active, Y_FALSE);
    EXPECT_EQ(instance().StreamState.Duration, -1);
    EXPECT_EQ(set<YInt32>(YFEX_PARAMETER_MIN_IOD, 60), 0);
    YObjectFree(source);
}

TEST_F(FaceExtractorParameters, CopyBringsTheDetectorSetAndTheSetterValuesAlong)
{
    HYFaceExtractor source = nullptr;
    ASSERT_EQ(YFaceExtractorCreate(&source), 0);
    // The calls on the second extractor take a pointer to the value, so each value needs a
    // variable of exactly its parameter's type.
    const YInt16 deviation = 46;
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION), &deviation),
              0);
    const YInt32 minIod = 80, templateSize = 0, compressed = 64;
    const YDouble threshold = 30;
    const YBool deinterlace = Y_TRUE;
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFEX_PARAMETER_MIN_IOD), &minIod), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFEX_PARAMETER_CONFIDENCE_THRESHOLD), &threshold), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFEX_PARAMETER_TEMPLATE_SIZE), &templateSize), 0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE), &compressed),
              0);
    ASSERT_EQ(YObjectSetParameterW(source, parameterId(YFEX_PARAMETER_DEINTERLACE), &deinterlace), 0);

    ASSERT_EQ(YTypeCopyParameters(extractor, source), 0);
    // The copied deviation of 46 calls for five detectors where the destination had one, so
    // copying has to build detectors as well as carry numbers.
    EXPECT_EQ(detectorCount(), 5);
    EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_MIN_IOD), 80);
    EXPECT_EQ(get<YDouble>(YFEX_PARAMETER_CONFIDENCE_THRESHOLD), 30);
    EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_TEMPLATE_SIZE), 0);
    // Size 0 gives a side type of -1, while the default size 128 gives 0, so -1 shows that the
    // derived types came along with the size.
    EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_SIDE_TRANSL_TYPE), -1);
    EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE), 64);
    EXPECT_EQ(get<YBool>(YFEX_PARAMETER_DEINTERLACE), Y_TRUE);
    EXPECT_EQ(instance().Face.MinScale, faceExtractorOf(source)->Face.MinScale);
    // The filter banks are the same for every extractor.
    EXPECT_EQ(instance().Extract.FineBank, faceExtractorOf(source)->Extract.FineBank);
    YObjectFree(source);
}

TEST(FaceDetectorScaleRange, CoversTheInterocularDistancesOnPowersOfTheStep)
{
    // The step is the cube root of two, so every third power is a power of two: s^6 = 4 and s^27 =
    // 512.
    EXPECT_EQ(1.2599211f, static_cast<float>(std::cbrt(2.0)));
    // 40 / 8 = 5 lies between s^6 = 4 and s^7; 4000 / 8 = 500 between s^26 and s^27 = 512.
    const FaceScaleRange range = FaceDetectorScaleRange(24, 40, 4000, 1.2599211f);
    // Powers of an inexact step gather rounding error, hence the tolerant comparison. The powers
    // of 2 further down are exact and are compared exactly.
    EXPECT_FLOAT_EQ(range.Min, 4.0f);
    EXPECT_FLOAT_EQ(range.Max, 512.0f);
    // A distance on the series itself is its own bound.
    const FaceScaleRange exact = FaceDetectorScaleRange(24, 16, 16, 2.0f);
    // 16 / 8 = 2 is the first power of the step 2, so the lower and upper bounds meet and the
    // range holds a single scale.
    EXPECT_EQ(exact.Min, 2.0f);
    EXPECT_EQ(exact.Max, 2.0f);
}

} // namespace
