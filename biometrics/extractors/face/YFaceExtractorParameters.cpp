// The face extractor's parameter table, its defaults, the setters that keep the
// detector set and the translation types in step with their parameters, and the reset,
// before-set and before-copy hooks.
#include "biometrics/extractors/face/FaceDetectorSet.h"
#include "biometrics/extractors/face/FaceExtractorInternal.h"
#include "core/YParametersInternal.h"

#include <cmath>

namespace {

// Face.
constexpr YInt32 iodMin = 10;
// MinIod and MaxIod share the one range from 10 to 16384. Their order relative to each other is
// kept by the two setters, not by the range.
constexpr YInt32 iodMax = 16384;
constexpr YInt16 rollDeviationMin = 0;
constexpr YInt16 rollDeviationMax = 180;
constexpr YSingle ratioStepMin = 1.0000001f; // the nearest floats above 1 and below 2
constexpr YSingle ratioStepMax = 1.9999999f;
// A step closer than this to the old one keeps the detectors as they are.
constexpr YSingle ratioStepTolerance = 1.1920929e-7f;
constexpr YDouble confidenceMin = 0;
constexpr YDouble confidenceMax = 100;
// Three steps of this ratio make a factor of two, as 1.2599211 cubed is about 2. The values are
// matched to the fields by position, so the order here must follow the order in
// FaceDetectorSettings.
constexpr FaceDetectorSettings defaultDetectorSettings{40, 4000, 15, 1.2599211f}; // the step is 2^(1/3)
constexpr YDouble defaultConfidenceThreshold = 50;

// Eyes.
constexpr YInt32 nonNegative = 0;
constexpr YInt32 defaultObserveX = 63;
constexpr YInt32 defaultObserveY = 42;
constexpr YInt32 defaultMinRadius = 10;
constexpr YInt32 defaultMaxRadius = 12;
constexpr YInt32 defaultRsvThreshold = 200000;
constexpr YSingle defaultRsaThreshold = 0.15707964f; // pi / 20
constexpr YSingle defaultRscThreshold = 0.13f;

// Extract.
constexpr YDouble poseAngleMin = 0;
// Yaw and pitch stop at 90, roll runs on to 360. The lower bound poseAngleMin also serves
// RollAngle and RadiusCoef, so a change to it moves four ranges.
constexpr YDouble poseAngleMax = 90;
constexpr YDouble rollAngleMax = 360;
constexpr YDouble radiusCoefMax = 10;
// -1 has to stay within the range, because the rows of translationTypes use it for corner and
// side.
constexpr YInt32 translTypeMin = -1;
constexpr YInt32 translTypeMax = 3;
constexpr YByte qualityMin = 0;
constexpr YByte qualityMax = 255;
constexpr YInt32 phnRadiusMin = 2;
constexpr YInt32 phnRadiusMax = 128;
// Shared by TemplateSize and CompressedTemplateSize, so an entry added here is listed for both. A
// new size also needs a row in translationTypes, or setTemplateSize refuses it.
constexpr y::StandardValue<YInt32> templateSizes[] = {{YFEX_TEMPLATE_SIZE_SMALL, L"Small"},
                                                      {YFEX_TEMPLATE_SIZE_MEDIUM, L"Medium"},
                                                      {YFEX_TEMPLATE_SIZE_LARGE, L"Large"},
                                                      {YFEX_TEMPLATE_SIZE_VERY_LARGE, L"VeryLarge"}};

// Stream.
constexpr YInt32 bestRecordCountMin = 1;
constexpr YInt32 bestRecordCountMax = 16;
constexpr YDouble livenessMin = 0;
constexpr YDouble livenessMax = 100;
constexpr YInt32 recordsPerTemplateMin = 1;
constexpr YInt32 recordsPerTemplateMax = 255;

// The translation types of the centre, corner and side pose variants per template size.
struct TranslationTypes {
    // The key of the row. FaceExtractorSetTemplateSize takes the first row whose key equals the
    // requested size.
    YInt32 templateSize;
    YInt32 center, corner, side;
};
// One row for each entry of templateSizes. Setting TemplateSize to Large, for example, writes 2,
// -1 and 0 to the centre, corner and side types and overwrites whatever was set there before.
constexpr TranslationTypes translationTypes[] = {{YFEX_TEMPLATE_SIZE_SMALL, 0, -1, -1},
                                                 {YFEX_TEMPLATE_SIZE_MEDIUM, 2, -1, -1},
                                                 {YFEX_TEMPLATE_SIZE_LARGE, 2, -1, 0},
                                                 {YFEX_TEMPLATE_SIZE_VERY_LARGE, 2, 2, -1}};

// The tables below name these functions as setters, getter and hooks before their bodies appear,
// hence the declarations. A changed signature has to be changed in both places.
YResult setMinIod(FaceBlock* pBlock, const YInt32* pValue);
YResult setMaxIod(FaceBlock* pBlock, const YInt32* pValue);
YResult getConfidenceThreshold(FaceBlock* pBlock, YDouble* pValue);
YResult setConfidenceThreshold(FaceBlock* pBlock, const YDouble* pValue);
YResult setMaxRollAngleDeviation(FaceBlock* pBlock, const YInt16* pValue);
YResult setImageRatioStep(FaceBlock* pBlock, const YSingle* pValue);
YResult setTemplateSize(ExtractionBlock* pBlock, const YInt32* pValue);
YResult setCompressedTemplateSize(ExtractionBlock* pBlock, const YInt32* pValue);
YResult resetFaceExtractor(HYObject hExtractor);
YResult checkNoStream(HYObject hExtractor, YInt32 part, YParameterId parameterId);
YResult copyFaceExtractor(HYObject hDstExtractor, HYObject hSrcExtractor);

// MinIod, MaxIod, MaxRollAngleDeviation and ImageRatioStep have setters because the detectors are
// built from them, so a new value must reach the detector set and not just the field.
// ConfidenceThreshold has an accessor pair because its stored form differs from the value the
// caller sees. The three booleans are plain values without a setter.
constexpr auto faceMembers = y::parameterList<FaceBlock>(
    Y_PARAMETER(FaceBlock, MinIod, ypvtInt32, YFEX_PARAMETER_MIN_IOD, L"MinIod")
        .range(&iodMin, &iodMax)
        .setter<setMinIod>(),
    Y_PARAMETER(FaceBlock, MaxIod, ypvtInt32, YFEX_PARAMETER_MAX_IOD, L"MaxIod")
        .range(&iodMin, &iodMax)
        .setter<setMaxIod>(),
    // The range is checked by the setter, which names pValue in its refusal.
    Y_PARAMETER(FaceBlock, ConfidenceThreshold, ypvtDouble, YFEX_PARAMETER_CONFIDENCE_THRESHOLD,
                L"ConfidenceThreshold")
        .getter<getConfidenceThreshold>()
        .setter<setConfidenceThreshold>(),
    Y_PARAMETER(FaceBlock, FavorLargestFace, ypvtBoolean, YFEX_PARAMETER_FAVOR_LARGEST_FACE, L"FavorLargestFace"),
    Y_PARAMETER(FaceBlock, MaxRollAngleDeviation, ypvtInt16, YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION,
                L"MaxRollAngleDeviation")
        .range(&rollDeviationMin, &rollDeviationMax)
        .setter<setMaxRollAngleDeviation>(),
    Y_PARAMETER(FaceBlock, Deinterlace, ypvtBoolean, YFEX_PARAMETER_DEINTERLACE, L"Deinterlace"),
    Y_PARAMETER(FaceBlock, StretchContrast, ypvtBoolean, YFEX_PARAMETER_STRETCH_CONTRAST, L"StretchContrast"),
    Y_PARAMETER(FaceBlock, ImageRatioStep, ypvtSingle, YFEX_PARAMETER_IMAGE_RATIO_STEP, L"ImageRatioStep")
        .range(&ratioStepMin, &ratioStepMax)
        .setter<setImageRatioStep>());

// None of these has a setter, so a write changes the field and nothing else, and a copy between
// extractors leaves them to the engine. The five integers have a lower bound of 0 and no upper
// one, and the two single-precision thresholds carry no bound here.
constexpr auto eyesMembers = y::parameterList<EyesBlock>(
    Y_PARAMETER(EyesBlock, UseRadialSymmetry, ypvtBoolean, YFEX_PARAMETER_USE_RADIAL_SYMMETRY, L"UseRadialSymmetry"),
    Y_PARAMETER(EyesBlock, ObserveX, ypvtInt32, YFEX_PARAMETER_OBSERVE_X, L"ObserveX").minimum(&nonNegative),
    Y_PARAMETER(EyesBlock, ObserveY, ypvtInt32, YFEX_PARAMETER_OBSERVE_Y, L"ObserveY").minimum(&nonNegative),
    Y_PARAMETER(EyesBlock, MinRadius, ypvtInt32, YFEX_PARAMETER_MIN_RADIUS, L"MinRadius").minimum(&nonNegative),
    Y_PARAMETER(EyesBlock, MaxRadius, ypvtInt32, YFEX_PARAMETER_MAX_RADIUS, L"MaxRadius").minimum(&nonNegative),
    Y_PARAMETER(EyesBlock, RsvThreshold, ypvtInt32, YFEX_PARAMETER_RSV_THRESHOLD, L"RsvThreshold")
        .minimum(&nonNegative),
    Y_PARAMETER(EyesBlock, RsaThreshold, ypvtSingle, YFEX_PARAMETER_RSA_THRESHOLD, L"RsaThreshold"),
    Y_PARAMETER(EyesBlock, RscThreshold, ypvtSingle, YFEX_PARAMETER_RSC_THRESHOLD, L"RscThreshold"),
    Y_PARAMETER(EyesBlock, UseFrontalFaceClassifier, ypvtBoolean, YFEX_PARAMETER_USE_FRONTAL_FACE_CLASSIFIER,
                L"UseFrontalFaceClassifier"));

// The order of writes matters to a caller: TemplateSize rewrites CenterTranslType,
// CornerTranslType and SideTranslType, so types of one's own must be set after the size. Written
// the other way round, they are lost. Only the two size parameters have setters; the rest are
// plain values, checked against a range where one is given.
constexpr auto extractMembers = y::parameterList<ExtractionBlock>(
    Y_PARAMETER(ExtractionBlock, UseDetectedEyes, ypvtBoolean, YFEX_PARAMETER_USE_DETECTED_EYES, L"UseDetectedEyes"),
    Y_PARAMETER(ExtractionBlock, TemplateSize, ypvtInt32, YFEX_PARAMETER_TEMPLATE_SIZE, L"TemplateSize")
        .standardValues<templateSizes>()
        .setter<setTemplateSize>(),
    Y_PARAMETER(ExtractionBlock, CheckTooCloseToImageBorder, ypvtBoolean, YFEX_PARAMETER_CHECK_TOO_CLOSE_TO_IMAGE_BORDER,
                L"CheckTooCloseToImageBorder"),
    Y_PARAMETER(ExtractionBlock, YawAngle, ypvtDouble, YFEX_PARAMETER_YAW_ANGLE, L"YawAngle")
        .range(&poseAngleMin, &poseAngleMax),
    Y_PARAMETER(ExtractionBlock, PitchAngle, ypvtDouble, YFEX_PARAMETER_PITCH_ANGLE, L"PitchAngle")
        .range(&poseAngleMin, &poseAngleMax),
    Y_PARAMETER(ExtractionBlock, RollAngle, ypvtDouble, YFEX_PARAMETER_ROLL_ANGLE, L"RollAngle")
        .range(&poseAngleMin, &rollAngleMax),
    Y_PARAMETER(ExtractionBlock, RadiusCoef, ypvtDouble, YFEX_PARAMETER_RADIUS_COEF, L"RadiusCoef")
        .range(&poseAngleMin, &radiusCoefMax),
    Y_PARAMETER(ExtractionBlock, CenterTranslType, ypvtInt32, YFEX_PARAMETER_CENTER_TRANSL_TYPE, L"CenterTranslType")
        .range(&translTypeMin, &translTypeMax),
    Y_PARAMETER(ExtractionBlock, CornerTranslType, ypvtInt32, YFEX_PARAMETER_CORNER_TRANSL_TYPE, L"CornerTranslType")
        .range(&translTypeMin, &translTypeMax),
    Y_PARAMETER(ExtractionBlock, SideTranslType, ypvtInt32, YFEX_PARAMETER_SIDE_TRANSL_TYPE, L"SideTranslType")
        .range(&translTypeMin, &translTypeMax),
    Y_PARAMETER(ExtractionBlock, UseGeometricNormalization, ypvtBoolean, YFEX_PARAMETER_USE_GEOMETRIC_NORMALIZATION,
                L"UseGeometricNormalization"),
    Y_PARAMETER(ExtractionBlock, CorrectionAngle, ypvtInt32, YFEX_PARAMETER_CORRECTION_ANGLE, L"CorrectionAngle"),
    Y_PARAMETER(ExtractionBlock, Numerator, ypvtInt32, YFEX_PARAMETER_NUMERATOR, L"Numerator"),
    Y_PARAMETER(ExtractionBlock, Denominator, ypvtInt32, YFEX_PARAMETER_DENOMINATOR, L"Denominator"),
    Y_PARAMETER(ExtractionBlock, UpDenominator, ypvtInt32, YFEX_PARAMETER_UP_DENOMINATOR, L"UpDenominator"),
    Y_PARAMETER(ExtractionBlock, CheckFaceQuality, ypvtBoolean, YFEX_PARAMETER_CHECK_FACE_QUALITY,
                L"CheckFaceQuality"),
    Y_PARAMETER(ExtractionBlock, FaceQualityThreshold, ypvtByte, YFEX_PARAMETER_FACE_QUALITY_THRESHOLD,
                L"FaceQualityThreshold")
        .range(&qualityMin, &qualityMax),
    Y_PARAMETER(ExtractionBlock, UsePhotometricNormalization, ypvtBoolean,
                YFEX_PARAMETER_USE_PHOTOMETRIC_NORMALIZATION, L"UsePhotometricNormalization"),
    Y_PARAMETER(ExtractionBlock, UsePhnSqiWithGlobalHistEq, ypvtBoolean, YFEX_PARAMETER_USE_PHN_SQI_WITH_GLOBAL_HIST_EQ,
                L"UsePhnSqiWithGlobalHistEq"),
    Y_PARAMETER(ExtractionBlock, UsePhnDog, ypvtBoolean, YFEX_PARAMETER_USE_PHN_DOG, L"UsePhnDog"),
    Y_PARAMETER(ExtractionBlock, UsePhnLocalHistEq, ypvtBoolean, YFEX_PARAMETER_USE_PHN_LOCAL_HIST_EQ,
                L"UsePhnLocalHistEq"),
    Y_PARAMETER(ExtractionBlock, UsePhnLocalNormalization, ypvtBoolean, YFEX_PARAMETER_USE_PHN_LOCAL_NORMALIZATION,
                L"UsePhnLocalNormalization"),
    Y_PARAMETER(ExtractionBlock, UsePhnSumOfLheAndLN, ypvtBoolean, YFEX_PARAMETER_USE_PHN_SUM_OF_LHE_AND_LN,
                L"UsePhnSumOfLheAndLN"),
    Y_PARAMETER(ExtractionBlock, SumPhotometricNormalizations, ypvtBoolean,
                YFEX_PARAMETER_SUM_PHOTOMETRIC_NORMALIZATIONS, L"SumPhotometricNormalizations"),
    Y_PARAMETER(ExtractionBlock, PhnSqiBlurRadius, ypvtInt32, YFEX_PARAMETER_PHN_SQI_BLUR_RADIUS, L"PhnSqiBlurRadius")
        .range(&phnRadiusMin, &phnRadiusMax),
    Y_PARAMETER(ExtractionBlock, PhnLocalNormalizationRadius, ypvtInt32, YFEX_PARAMETER_PHN_LOCAL_NORMALIZATION_RADIUS,
                L"PhnLocalNormalizationRadius")
        .range(&phnRadiusMin, &phnRadiusMax),
    Y_PARAMETER(ExtractionBlock, PhnLocalHistEqRadius, ypvtInt32, YFEX_PARAMETER_PHN_LOCAL_HIST_EQ_RADIUS,
                L"PhnLocalHistEqRadius")
        .range(&phnRadiusMin, &phnRadiusMax),
    Y_PARAMETER(ExtractionBlock, UseClusterNormalization, ypvtBoolean, YFEX_PARAMETER_USE_CLUSTER_NORMALIZATION,
                L"UseClusterNormalization"),
    Y_PARAMETER(ExtractionBlock, Compress, ypvtBoolean, YFEX_PARAMETER_COMPRESS, L"Compress"),
    Y_PARAMETER(ExtractionBlock, CompressedTemplateSize, ypvtInt32, YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE,
                L"CompressedTemplateSize")
        .standardValues<templateSizes>()
        .setter<setCompressedTemplateSize>(),
    Y_PARAMETER(ExtractionBlock, DeinterlaceVertically, ypvtBoolean, YFEX_PARAMETER_DEINTERLACE_VERTICALLY,
                L"DeinterlaceVertically"));

// checkNoStream refuses writes to these while a stream runs. The stream code relies on that for
// UseLivenessCheck: with the check on, each stored frame fills all three lists, with it off only
// the templates, and the last frame picks its way to the result by the same flag.
constexpr auto streamMembers = y::parameterList<FaceStreamParameters>(
    Y_PARAMETER(FaceStreamParameters, BestRecordCount, ypvtInt32, YFEX_PARAMETER_BEST_RECORD_COUNT, L"BestRecordCount")
        .range(&bestRecordCountMin, &bestRecordCountMax),
    Y_PARAMETER(FaceStreamParameters, UseLivenessCheck, ypvtBoolean, YFEX_PARAMETER_USE_LIVENESS_CHECK,
                L"UseLivenessCheck"),
    Y_PARAMETER(FaceStreamParameters, LivenessThreshold, ypvtDouble, YFEX_PARAMETER_LIVENESS_THRESHOLD,
                L"LivenessThreshold")
        .range(&livenessMin, &livenessMax),
    Y_PARAMETER(FaceStreamParameters, MaxRecordsPerTemplate, ypvtInt32, YFEX_PARAMETER_MAX_RECORDS_PER_TEMPLATE,
                L"MaxRecordsPerTemplate")
        .range(&recordsPerTemplateMin, &recordsPerTemplateMax));

constexpr auto generalizationMembers = y::parameterList<FaceGeneralizationParameters>(
    Y_PARAMETER(FaceGeneralizationParameters, Unused, ypvtInt32, YFEX_PARAMETER_UNUSED, L"Unused"));

// Ties each group to the member of FaceExtractor that holds its values. A parameter is reached
// through its group, so a new block needs an entry here as well as its own list above.
constexpr auto rootMembers = y::parameterList<FaceExtractor>(
    Y_PARAMETER_GROUP(FaceExtractor, Face, YFEX_PARAMETER_FACE, L"Face", faceMembers),
    Y_PARAMETER_GROUP(FaceExtractor, Eyes, YFEX_PARAMETER_EYES, L"Eyes", eyesMembers),
    Y_PARAMETER_GROUP(FaceExtractor, Extract, YFEX_PARAMETER_EXTRACT, L"Extract", extractMembers),
    Y_PARAMETER_GROUP(FaceExtractor, Stream, YFEX_PARAMETER_STREAM, L"Stream", streamMembers),
    Y_PARAMETER_GROUP(FaceExtractor, Generalization, YFEX_PARAMETER_GENERALIZATION, L"Generalization",
                      generalizationMembers));

// A constant at namespace scope, so the address that faceExtractorParameterBlock takes of it stays
// valid for the whole run.
constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);

// MinIod and MaxIod drag each other along so that MinIod never exceeds MaxIod.
YResult setMinIod(FaceBlock* pBlock, const YInt32* pValue)
{
    // An unchanged value ends here, which spares a rebuild of the detector set.
    if (*pValue == pBlock->MinIod) return Y_OK;
    // The change is made on a copy of the settings, so the block still holds the old values when
    // the rebuild starts. From a MinIod of 40 and a MaxIod of 4000, a new MinIod of 5000 asks for
    // 5000 and 5000, while 100 asks for 100 and 4000.
    FaceDetectorSettings settings = FaceDetectorSettingsOf(*pBlock);
    settings.MinIod = *pValue;
    if (settings.MaxIod < *pValue) settings.MaxIod = *pValue;
    return FaceDetectorsRebuild(pBlock, settings);
}

// Mirrors setMinIod for the upper end. From 40 and 4000, a new MaxIod of 30 pulls MinIod down and
// asks for 30 and 30, while 100 leaves MinIod at 40. Both values go into one rebuild, so the
// detectors are not built for a half-changed pair.
YResult setMaxIod(FaceBlock* pBlock, const YInt32* pValue)
{
    if (*pValue == pBlock->MaxIod) return Y_OK;
    FaceDetectorSettings settings = FaceDetectorSettingsOf(*pBlock);
    settings.MaxIod = *pValue;
    if (settings.MinIod > *pValue) settings.MinIod = *pValue;
    return FaceDetectorsRebuild(pBlock, settings);
}

// The field holds a converted form of the threshold, so reading has to turn it back. Code that
// works on the field directly must use the same pair of conversions, or move the stored form
// unchanged as copyFaceExtractor does.
YResult getConfidenceThreshold(FaceBlock* pBlock, YDouble* pValue)
{
    *pValue = FaceConfidenceThresholdRead(pBlock->ConfidenceThreshold);
    return Y_OK;
}

YResult setConfidenceThreshold(FaceBlock* pBlock, const YDouble* pValue)
{
    // The test asks whether the value is inside the range and negates the answer, so that a NaN,
    // for which both comparisons are false, is refused too. Written as "below or above", it would
    // let a NaN through.
    if (!(*pValue >= confidenceMin && *pValue <= confidenceMax)) return y::raiseOutOfRange(L"pValue");
    pBlock->ConfidenceThreshold = FaceConfidenceThresholdStored(*pValue);
    return Y_OK;
}

// Follows the same steps as the two distance setters, but no other setting has to move along with
// this one.
YResult setMaxRollAngleDeviation(FaceBlock* pBlock, const YInt16* pValue)
{
    if (*pValue == pBlock->MaxRollAngleDeviation) return Y_OK;
    FaceDetectorSettings settings = FaceDetectorSettingsOf(*pBlock);
    settings.MaxRollAngleDeviation = *pValue;
    return FaceDetectorsRebuild(pBlock, settings);
}

YResult setImageRatioStep(FaceBlock* pBlock, const YSingle* pValue)
{
    // The tolerance is 2^-23, the spacing of floats between 1 and 2, and a difference equal to it
    // is not greater than it. A move to the neighbouring float therefore only stores the new
    // value, while a move of two floats or more rebuilds the detectors.
    if (!(std::fabs(*pValue - pBlock->ImageRatioStep) > ratioStepTolerance)) {
        pBlock->ImageRatioStep = *pValue;
        return Y_OK;
    }
    FaceDetectorSettings settings = FaceDetectorSettingsOf(*pBlock);
    settings.ImageRatioStep = *pValue;
    return FaceDetectorsRebuild(pBlock, settings);
}

// Uses the same function as the defaults, so that a size set by parameter brings its translation
// types along in the same way.
YResult setTemplateSize(ExtractionBlock* pBlock, const YInt32* pValue)
{
    return FaceExtractorSetTemplateSize(pBlock, *pValue);
}

// VeryLarge is among the standard values but templates are never compressed to it.
YResult setCompressedTemplateSize(ExtractionBlock* pBlock, const YInt32* pValue)
{
    if (*pValue != YFEX_TEMPLATE_SIZE_SMALL && *pValue != YFEX_TEMPLATE_SIZE_MEDIUM &&
        *pValue != YFEX_TEMPLATE_SIZE_LARGE)
        return y::raiseOutOfRange(L"pValue");
    // Reached only by an accepted size, so a refusal leaves the old one in place. No translation
    // types hang on this size, which is why a plain store is enough here and not for TemplateSize.
    pBlock->CompressedTemplateSize = *pValue;
    return Y_OK;
}

void setEyesDefaults(EyesBlock& eyes)
{
    eyes.UseRadialSymmetry = Y_TRUE;
    eyes.ObserveX = defaultObserveX;
    eyes.ObserveY = defaultObserveY;
    eyes.MinRadius = defaultMinRadius;
    eyes.MaxRadius = defaultMaxRadius;
    eyes.RsvThreshold = defaultRsvThreshold;
    eyes.RsaThreshold = defaultRsaThreshold;
    eyes.RscThreshold = defaultRscThreshold;
}

void setExtractDefaults(ExtractionBlock& extract)
{
    extract.UseDetectedEyes = Y_FALSE;
    // Large has a row in translationTypes, so this call cannot be refused and its result is not
    // looked at. It also sets the centre, corner and side types to 2, -1 and 0, which is why they
    // are not assigned below.
    FaceExtractorSetTemplateSize(&extract, YFEX_TEMPLATE_SIZE_LARGE);
    extract.CheckTooCloseToImageBorder = Y_FALSE;
    extract.YawAngle = 15;
    extract.PitchAngle = 15;
    extract.RollAngle = 0;
    extract.RadiusCoef = 1.5;
    extract.UseGeometricNormalization = Y_TRUE;
    extract.CorrectionAngle = 0;
    extract.Numerator = 1;
    extract.Denominator = 1;
    extract.UpDenominator = 0;
    extract.CheckFaceQuality = Y_TRUE;
    // On the byte scale of 0 to 255 this is the first value of the upper half.
    extract.FaceQualityThreshold = 128;
    extract.UsePhotometricNormalization = Y_TRUE;
    extract.UsePhnSqiWithGlobalHistEq = Y_TRUE;
    extract.UsePhnDog = Y_FALSE;
    extract.UsePhnLocalHistEq = Y_TRUE;
    extract.UsePhnLocalNormalization = Y_TRUE;
    extract.UsePhnSumOfLheAndLN = Y_FALSE;
    extract.SumPhotometricNormalizations = Y_TRUE;
    extract.PhnSqiBlurRadius = 4;
    extract.PhnLocalNormalizationRadius = 4;
    extract.PhnLocalHistEqRadius = 4;
    extract.UseClusterNormalization = Y_TRUE;
    extract.Compress = Y_FALSE;
    // Assigned past setCompressedTemplateSize, so the default itself has to be one of the three
    // sizes which that setter accepts.
    extract.CompressedTemplateSize = YFEX_TEMPLATE_SIZE_SMALL;
    extract.DeinterlaceVertically = Y_FALSE;
}

// The fields are written directly and no range is checked on the way. A changed default must be
// held against the limits above by hand, here 1 to 16 for BestRecordCount and 1 to 255 for
// MaxRecordsPerTemplate.
void setStreamDefaults(FaceStreamParameters& stream)
{
    stream.BestRecordCount = 5;
    stream.UseLivenessCheck = Y_FALSE;
    stream.LivenessThreshold = 50;
    stream.MaxRecordsPerTemplate = 4;
}

YResult resetFaceExtractor(HYObject hExtractor)
{
    if (hExtractor == nullptr) return Y_OK; // no static parameters
    return FaceExtractorSetDefaults(faceExtractorOf(hExtractor));
}

// Neither the part nor the parameter id is looked at, so during a stream every parameter is
// refused alike. This keeps the settings the same from the first frame to the last. A null handle
// has no stream and passes.
YResult checkNoStream(HYObject hExtractor, YInt32 /*part*/, YParameterId /*parameterId*/)
{
    if (hExtractor != nullptr && faceExtractorOf(hExtractor)->StreamState.Active)
        return y::raise(Y_ERROR_INVALID_OPERATION);
    return Y_OK;
}

// The engine copies the plain values after this hook; what hangs on setters is copied
// here, the detector set first so that a failure leaves the destination as it was.
YResult copyFaceExtractor(HYObject hDstExtractor, HYObject hSrcExtractor)
{
    // Only the destination is checked, as only its settings change; the source may be in the
    // middle of a stream. The two zeros are placeholders that the check ignores.
    Y_RETURN_IF_FAILED(checkNoStream(hDstExtractor, 0, 0));
    FaceExtractor* pDst = faceExtractorOf(hDstExtractor);
    const FaceExtractor* pSrc = faceExtractorOf(hSrcExtractor);
    // The destination gets detectors built from the source's settings; the source's own detector
    // set is not handed over.
    Y_RETURN_IF_FAILED(FaceDetectorsRebuild(&pDst->Face, FaceDetectorSettingsOf(pSrc->Face)));
    // Both sides hold the converted form, so it is copied as it is, without a trip through the
    // getter and setter.
    pDst->Face.ConfidenceThreshold = pSrc->Face.ConfidenceThreshold;
    // Assigned directly, because setTemplateSize would also write the table's translation types.
    // Those types are plain values which the engine copies afterwards, so types set by hand on the
    // source arrive unchanged.
    pDst->Extract.TemplateSize = pSrc->Extract.TemplateSize;
    pDst->Extract.CompressedTemplateSize = pSrc->Extract.CompressedTemplateSize;
    return Y_OK;
}

} // namespace

// Joins the table to its hooks. The before-set hook guards single writes, while copies are guarded
// by copyFaceExtractor, which calls the same check itself.
const YParameterBlock faceExtractorParameterBlock =
    y::parameterBlock(&parameterRoot, resetFaceExtractor, checkNoStream, copyFaceExtractor);

// Writes the size and its three translation types together, so that they cannot get out of step.
// Nothing is written before a row matches, so an unknown size is refused with the block unchanged.
YResult FaceExtractorSetTemplateSize(ExtractionBlock* pBlock, YInt32 templateSize)
{
    for (const TranslationTypes& types : translationTypes) {
        if (types.templateSize != templateSize) continue;
        pBlock->TemplateSize = templateSize;
        pBlock->CenterTranslType = types.center;
        pBlock->CornerTranslType = types.corner;
        pBlock->SideTranslType = types.side;
        return Y_OK;
    }
    return y::raiseOutOfRange(L"templateSize");
}

YResult FaceExtractorSetDefaults(FaceExtractor* pExtractor)
{
    // Comes first because it is the step whose failure is passed on: a failed rebuild returns
    // before any of the assignments below. The distances, the roll deviation and the ratio step
    // come from this call, which is why they are not assigned afterwards.
    Y_RETURN_IF_FAILED(FaceDetectorsRebuild(&pExtractor->Face, defaultDetectorSettings));
    FaceBlock& face = pExtractor->Face;
    // The default is given on the caller's scale of 0 to 100 and must be converted like any value
    // that comes through the setter.
    face.ConfidenceThreshold = FaceConfidenceThresholdStored(defaultConfidenceThreshold);
    face.FavorLargestFace = Y_TRUE;
    face.Deinterlace = Y_FALSE;
    face.StretchContrast = Y_FALSE;
    setEyesDefaults(pExtractor->Eyes);
    setExtractDefaults(pExtractor->Extract);
    setStreamDefaults(pExtractor->Stream);
    // The reset reaches past the parameters to the stream, through the same function that
    // YFaceExtractorExtractStart calls before it opens a new one.
    FaceStreamStateReset(&pExtractor->StreamState);
    return Y_OK;
}
