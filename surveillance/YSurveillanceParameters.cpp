// The engine's parameter table, its defaults, the thread-count setter that rebuilds the
// stages, the setters that keep MinIod <= MaxIod and the enrollment template size <= the
// identification template size, and the reset, before-set and before-copy hooks.
#include "surveillance/SurveillanceInternal.h"

#include "biometrics/extractors/face/YFaceExtractor.h"
#include "core/YParametersInternal.h"

#include <cstddef>

namespace {

// Describes the engine's settings as tables that tie a parameter id to a field inside one of the
// groups embedded in Surveillance, along with its limits. Generic parameter code reaches them
// through the block at the end, which also carries the hooks. Fields that depend on one another
// have setters, which first refuse while the engine runs, then store the value and move the
// partner field. The total thread count has no field: it is summed on reading, and setting it
// frees the stages, writes new counts and builds the stages again. Creation and reset both take
// their values from the one function that writes the defaults.
constexpr YInt32 capturingThreadsMin = 0;
constexpr YInt32 capturingThreadsMax = 8;
constexpr YInt32 threadsMin = 0;
constexpr YInt32 threadsMax = 1024;
constexpr YInt32 iodMin = 10;
constexpr YInt32 iodMax = 16384;
constexpr YDouble confidenceMin = 0;
constexpr YDouble confidenceMax = 100;
constexpr YInt16 rollDeviationMin = 0;
constexpr YInt16 rollDeviationMax = 180;
constexpr YByte qualityMin = 0;
constexpr YByte qualityMax = 255;
constexpr YInt32 recordsPerTemplateMin = 1;
constexpr YInt32 recordsPerTemplateMax = 16;
constexpr YInt32 matchingThresholdMin = 0;
constexpr YInt32 matchingThresholdMax = 16384;
constexpr YInt32 bestMatchCountMin = 1;
constexpr YInt32 bestMatchCountMax = 1024;
constexpr y::StandardValue<YInt32> templateSizes[] = {{YFEX_TEMPLATE_SIZE_SMALL, L"Small"},
                                                      {YFEX_TEMPLATE_SIZE_MEDIUM, L"Medium"},
                                                      {YFEX_TEMPLATE_SIZE_LARGE, L"Large"}};

// The three stages whose threads MaxThreadCount counts and shares out.
constexpr YInt32 countedStages = 3;

// Declared ahead because the tables below name these functions as template arguments before their
// bodies appear.
YResult getMaxThreadCount(Surveillance* surveillance, YInt32* pValue);
YResult setMaxThreadCount(Surveillance* surveillance, const YInt32* pValue);
YResult setMinIod(DetectionParameters* detection, const YInt32* pValue);
YResult setMaxIod(DetectionParameters* detection, const YInt32* pValue);
YResult setEnrollmentTemplateSize(ExtractionParameters* extraction, const YInt32* pValue);
YResult setIdentificationTemplateSize(ExtractionParameters* extraction, const YInt32* pValue);
YResult resetSurveillance(HYObject hSurveillance);
YResult checkStopped(HYObject hSurveillance, YInt32 part, YParameterId parameterId);
YResult acceptCopy(HYObject hDstSurveillance, HYObject hSrcSurveillance);

// The range takes addresses, not values, so the bounds must be objects with static storage; a
// local variable or a literal would not do in a constexpr table.
constexpr auto capturingMembers = y::parameterList<CapturingParameters>(
    Y_PARAMETER(CapturingParameters, ThreadCount, ypvtInt32, YSURV_PARAMETER_CAPTURING_THREAD_COUNT, L"ThreadCount")
        .range(&capturingThreadsMin, &capturingThreadsMax));

// Both IOD entries use the same bounds. A setter that drags the other limit along therefore cannot
// push it out of its own range.
constexpr auto detectionMembers = y::parameterList<DetectionParameters>(
    Y_PARAMETER(DetectionParameters, ThreadCount, ypvtInt32, YSURV_PARAMETER_DETECTION_THREAD_COUNT, L"ThreadCount")
        .range(&threadsMin, &threadsMax),
    Y_PARAMETER(DetectionParameters, MinIod, ypvtInt32, YSURV_PARAMETER_MIN_IOD, L"MinIod")
        .range(&iodMin, &iodMax)
        .setter<setMinIod>(),
    Y_PARAMETER(DetectionParameters, MaxIod, ypvtInt32, YSURV_PARAMETER_MAX_IOD, L"MaxIod")
        .range(&iodMin, &iodMax)
        .setter<setMaxIod>(),
    Y_PARAMETER(DetectionParameters, FaceConfidenceThreshold, ypvtDouble, YSURV_PARAMETER_FACE_CONFIDENCE_THRESHOLD,
                L"FaceConfidenceThreshold")
        .range(&confidenceMin, &confidenceMax),
    Y_PARAMETER(DetectionParameters, MaxRollAngleDeviation, ypvtInt16, YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION,
                L"MaxRollAngleDeviation")
        .range(&rollDeviationMin, &rollDeviationMax));

constexpr auto extractionMembers = y::parameterList<ExtractionParameters>(
    Y_PARAMETER(ExtractionParameters, ThreadCount, ypvtInt32, YSURV_PARAMETER_EXTRACTION_THREAD_COUNT, L"ThreadCount")
        .range(&threadsMin, &threadsMax),
    Y_PARAMETER(ExtractionParameters, FaceQualityThreshold, ypvtByte, YSURV_PARAMETER_FACE_QUALITY_THRESHOLD,
                L"FaceQualityThreshold")
        .range(&qualityMin, &qualityMax),
    Y_PARAMETER(ExtractionParameters, MaxRecordsPerTemplate, ypvtInt32, YSURV_PARAMETER_MAX_RECORDS_PER_TEMPLATE,
                L"MaxRecordsPerTemplate")
        .range(&recordsPerTemplateMin, &recordsPerTemplateMax),
    Y_PARAMETER(ExtractionParameters, EnrollmentTemplateSize, ypvtInt32, YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE,
                L"EnrollmentTemplateSize")
        .standardValues<templateSizes>()
        .setter<setEnrollmentTemplateSize>(),
    Y_PARAMETER(ExtractionParameters, IdentificationTemplateSize, ypvtInt32,
                YSURV_PARAMETER_IDENTIFICATION_TEMPLATE_SIZE, L"IdentificationTemplateSize")
        .standardValues<templateSizes>()
        .setter<setIdentificationTemplateSize>());

constexpr auto identificationMembers = y::parameterList<IdentificationParameters>(
    Y_PARAMETER(IdentificationParameters, ThreadCount, ypvtInt32, YSURV_PARAMETER_IDENTIFICATION_THREAD_COUNT,
                L"ThreadCount")
        .range(&threadsMin, &threadsMax),
    Y_PARAMETER(IdentificationParameters, MatchingThreshold, ypvtInt32, YSURV_PARAMETER_MATCHING_THRESHOLD,
                L"MatchingThreshold")
        .range(&matchingThresholdMin, &matchingThresholdMax),
    Y_PARAMETER(IdentificationParameters, MaxBestMatchCount, ypvtInt32, YSURV_PARAMETER_MAX_BEST_MATCH_COUNT,
                L"MaxBestMatchCount")
        .range(&bestMatchCountMin, &bestMatchCountMax));

// MaxTemplateCount is unsigned and declares no range, unlike the thread count beside it.
constexpr auto trackingMembers = y::parameterList<TrackingParameters>(
    Y_PARAMETER(TrackingParameters, ThreadCount, ypvtInt32, YSURV_PARAMETER_TRACKING_THREAD_COUNT, L"ThreadCount")
        .range(&threadsMin, &threadsMax),
    Y_PARAMETER(TrackingParameters, MaxTemplateCount, ypvtUInt32, YSURV_PARAMETER_MAX_TEMPLATE_COUNT,
                L"MaxTemplateCount"));

// MaxThreadCount is a procedure parameter without storage or a declared range, so its setter has
// to cope with zero and negative requests itself. The other entries are groups that nest the
// member tables above.
constexpr auto rootMembers = y::parameterList<Surveillance>(
    y::procedureParameter<Surveillance, ypvtInt32>(YSURV_PARAMETER_MAX_THREAD_COUNT, L"MaxThreadCount")
        .getter<getMaxThreadCount>()
        .setter<setMaxThreadCount>(),
    Y_PARAMETER_GROUP(Surveillance, Capturing, YSURV_PARAMETER_CAPTURING, L"Capturing", capturingMembers),
    Y_PARAMETER_GROUP(Surveillance, Detection, YSURV_PARAMETER_DETECTION, L"Detection", detectionMembers),
    Y_PARAMETER_GROUP(Surveillance, Extraction, YSURV_PARAMETER_EXTRACTION, L"Extraction", extractionMembers),
    Y_PARAMETER_GROUP(Surveillance, Identification, YSURV_PARAMETER_IDENTIFICATION, L"Identification",
                      identificationMembers),
    Y_PARAMETER_GROUP(Surveillance, Tracking, YSURV_PARAMETER_TRACKING, L"Tracking", trackingMembers));

constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);

// The engine a group belongs to: the setters receive only the group.
Surveillance* engineOf(DetectionParameters* detection)
{
    // Steps back from the group to the object around it, in bytes, hence the char pointer. This
    // holds only for a group that really is the Detection member of a Surveillance; a
    // free-standing DetectionParameters would give a meaningless pointer.
    return reinterpret_cast<Surveillance*>(reinterpret_cast<char*>(detection) - offsetof(Surveillance, Detection));
}

Surveillance* engineOf(ExtractionParameters* extraction)
{
    return reinterpret_cast<Surveillance*>(reinterpret_cast<char*>(extraction) - offsetof(Surveillance, Extraction));
}

// A setter that reconfigures a stage's per-thread objects refuses while the engine runs.
YResult refuseWhileStarted(const Surveillance* surveillance, const YWChar* message)
{
    // Gives 0 when stopped, so that callers can wrap it in Y_RETURN_IF_FAILED and leave before
    // anything is written.
    return surveillanceStarted(surveillance) ? y::raise(Y_ERROR_INVALID_OPERATION, message) : 0;
}

YInt32 countedThreads(const Surveillance* surveillance)
{
    // Capturing and tracking threads are left out. With 2 threads in each of the three stages the
    // result is 6, whatever the other two stages use.
    return surveillance->Detection.ThreadCount + surveillance->Extraction.ThreadCount +
           surveillance->Identification.ThreadCount;
}

YResult getMaxThreadCount(Surveillance* surveillance, YInt32* pValue)
{
    *pValue = countedThreads(surveillance);
    return 0;
}

// Shares n threads equally among detection, extraction and identification, rounding up
// to a multiple of 3 (at least 1 each), and rebuilds every stage with the new counts.
YResult setMaxThreadCount(Surveillance* surveillance, const YInt32* pValue)
{
    Y_RETURN_IF_FAILED(refuseWhileStarted(surveillance, L"Cannot change number of threads while running"));
    // A request equal to the current sum leaves the stages and the source alone, even if the three
    // counts are uneven. The comparison is with the rounded sum: after asking for 7 the sum is 9,
    // so asking for 7 again rebuilds once more.
    if (*pValue == countedThreads(surveillance)) return 0;
    // The old stages go while the counts still describe them; the new counts must be in place
    // before the build at the end.
    SurveillanceFreeStages(surveillance);
    // Integer division rounded up: 7 gives (7 + 2) / 3 = 3 each, 9 in all, and 4 gives 2 each, 6
    // in all. Requests of 3 or less, including 0 and negative ones, give 1 each.
    const YInt32 each = *pValue > countedStages ? (*pValue + countedStages - 1) / countedStages : 1;
    // These two return to a single thread on every rebuild, whatever they were set to before.
    surveillance->Capturing.ThreadCount = 1;
    surveillance->Tracking.ThreadCount = 1;
    surveillance->Detection.ThreadCount = each;
    surveillance->Extraction.ThreadCount = each;
    surveillance->Identification.ThreadCount = each;
    return SurveillanceBuildStages(surveillance);
}

YResult setMinIod(DetectionParameters* detection, const YInt32* pValue)
{
    Y_RETURN_IF_FAILED(refuseWhileStarted(engineOf(detection), L"Cannot change Detection MinIod while running"));
    detection->MinIod = *pValue;
    // The newest value wins and the other limit follows: with limits 40 and 4000, setting MinIod
    // to 5000 makes both 5000. A caller setting a valid pair reaches it in either order.
    if (detection->MaxIod < *pValue) detection->MaxIod = *pValue;
    return 0;
}

YResult setMaxIod(DetectionParameters* detection, const YInt32* pValue)
{
    Y_RETURN_IF_FAILED(refuseWhileStarted(engineOf(detection), L"Cannot change Detection MaxIod while running"));
    detection->MaxIod = *pValue;
    // The mirror case: with MinIod at 40, setting MaxIod to 20 lowers MinIod to 20 too. Equal
    // limits are allowed.
    if (detection->MinIod > *pValue) detection->MinIod = *pValue;
    return 0;
}

YResult setEnrollmentTemplateSize(ExtractionParameters* extraction, const YInt32* pValue)
{
    Y_RETURN_IF_FAILED(
        refuseWhileStarted(engineOf(extraction), L"Cannot change Extraction EnrollmentTemplateSize while running"));
    extraction->EnrollmentTemplateSize = *pValue;
    // YsedGetSubjectTemplate fails when the enrollment size is above the identification size, so
    // the identification size is raised to match. Equal sizes are fine.
    if (extraction->IdentificationTemplateSize < *pValue) extraction->IdentificationTemplateSize = *pValue;
    return 0;
}

YResult setIdentificationTemplateSize(ExtractionParameters* extraction, const YInt32* pValue)
{
    Y_RETURN_IF_FAILED(refuseWhileStarted(engineOf(extraction),
                                          L"Cannot change Extraction IdentificationTemplateSize while running"));
    extraction->IdentificationTemplateSize = *pValue;
    // Lowers the enrollment size when the new identification size falls below it, keeping the same
    // order from the other side.
    if (extraction->EnrollmentTemplateSize > *pValue) extraction->EnrollmentTemplateSize = *pValue;
    return 0;
}

YResult resetSurveillance(HYObject hSurveillance)
{
    if (hSurveillance == nullptr) return 0; // no static parameters
    Surveillance* surveillance = surveillanceOf(hSurveillance);
    // Stopping comes first so that no worker thread reads the groups while they are overwritten.
    // On a running engine this also calls the running-state callbacks.
    SurveillanceStop(surveillance);
    SurveillanceWriteDefaults(surveillance);
    return 0;
}

// Part and id are ignored, so the refusal covers fields without a setter of their own as well. A
// null handle passes, as there is no engine to be running.
YResult checkStopped(HYObject hSurveillance, YInt32 /*part*/, YParameterId /*parameterId*/)
{
    if (hSurveillance != nullptr && surveillanceStarted(surveillanceOf(hSurveillance)))
        return y::raise(Y_ERROR_INVALID_OPERATION);
    return 0;
}

// Another engine's plain values may be copied in any state; the thread counts, the
// IOD bounds and the template sizes are set through their own setters only.
YResult acceptCopy(HYObject /*hDstSurveillance*/, HYObject /*hSrcSurveillance*/) { return 0; }

} // namespace

// The engine's type definition refers to this block from another source file, so it needs external
// linkage, which a namespace-scope const has only through an extern declaration.
const YParameterBlock surveillanceParameterBlock =
    y::parameterBlock(&parameterRoot, resetSurveillance, checkStopped, acceptCopy);

// Creation calls this before it hands the dispatcher the addresses of the two template sizes and
// before it builds the stages from the counts. The groups are assigned in place, so those
// addresses stay valid after a reset.
void SurveillanceWriteDefaults(Surveillance* surveillance)
{
    surveillance->Capturing = CapturingParameters{1};
    // The values are matched to fields by position, so reordering or inserting a field in the
    // struct shifts them. They bypass the setters and must satisfy the ordering rules themselves:
    // 40 is below 4000, and the two template sizes are equal.
    surveillance->Detection = DetectionParameters{2, 40, 4000, 52.0, 15};
    surveillance->Extraction =
        ExtractionParameters{2, 128, 1, YFEX_TEMPLATE_SIZE_MEDIUM, YFEX_TEMPLATE_SIZE_MEDIUM};
    surveillance->Identification = IdentificationParameters{2, 48, 10};
    surveillance->Tracking = TrackingParameters{1, 100};
}
