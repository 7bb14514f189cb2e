// The extraction driver: crop, resampling, the two ridge passes, the move into record
// units, the returned image, and the qualities, mask and ridge-counts type a record
// leaves with.
#include "biometrics/extractors/finger_iris/FingerExtractionDriver.h"

#include "biometrics/extractors/finger_iris/FingerCropPlan.h"
#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "biometrics/extractors/finger_iris/FingerRecordCoordinates.h"
#include "biometrics/extractors/finger_iris/finger/FingerPasses.h"
#include "biometrics/extractors/finger_iris/finger/RecordQualities.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YCheck.h"
#include "core/YList.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace y::finger {

namespace {

using ridges::RowImage;

// A record of the normal extractor; light records carry 512.
constexpr YUInt16 normalProductType = 256;
// The ridge passes need this many processing pixels each way; a smaller crop yields
// nothing.
constexpr YInt32 minProcessingSide = 32;

constexpr YExtractionStatus statusExtracted = YExtractionStatus(YFINGEREX_STATUS_EXTRACTED);
constexpr YExtractionStatus statusTooFewMinutiae = YExtractionStatus(YFINGEREX_STATUS_TOO_FEW_MINUTIAE);
constexpr YExtractionStatus statusPoorQuality = YExtractionStatus(YFINGEREX_STATUS_POOR_QUALITY);

using images::ObjectHolder;

// The caller's 8-bit image as the driver reads (and may overwrite) it.
struct SourceImage {
    YInt32 width;
    YInt32 height;
    YInt32 stride;
    YByte* pixels;
    YInt32 hr; // whole pixels per inch
    YInt32 vr;
};

SourceImage SourceImageOf(HYImage hImage)
{
    const YImage& image = *images::imageOf(hImage);
    return {YInt32(image.width),
            YInt32(image.height),
            YInt32(image.stride),
            static_cast<YByte*>(image.planes[0]),
            RoundedResolution(image.horzResolution),
            RoundedResolution(image.vertResolution)};
}

// The feature positions of a record in record units, kept across an update: the passes
// keep the record's features, but a round trip through processing coordinates at another
// resolution (or outside the crop) would move them.
class StoredPositions {
public:
    void save(const YFingerRecord& record)
    {
        for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i)
            savePositions<YFingerMinutia>(record.subRecords[i].Minutiae, subRecords_[i]);
        savePositions<YFingerCore>(record.Cores, cores_);
        savePositions<YFingerDelta>(record.Deltas, deltas_);
        savePositions<YFingerDoubleCore>(record.DoubleCores, doubleCores_);
    }

    void restore(YFingerRecord& record) const
    {
        for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i)
            restorePositions<YFingerMinutia>(subRecords_[i], record.subRecords[i].Minutiae);
        restorePositions<YFingerCore>(cores_, record.Cores);
        restorePositions<YFingerDelta>(deltas_, record.Deltas);
        restorePositions<YFingerDoubleCore>(doubleCores_, record.DoubleCores);
    }

private:
    struct Position {
        YUInt16 x;
        YUInt16 y;
    };
    using Positions = std::vector<Position>;

    template <typename Feature>
    static void savePositions(const YList& list, Positions& positions)
    {
        const Feature* features = static_cast<const Feature*>(list.Items);
        positions.clear();
        for (YInt32 i = 0; i < list.Count; ++i)
            positions.push_back({features[i].x, features[i].y});
    }

    template <typename Feature>
    static void restorePositions(const Positions& positions, YList& list)
    {
        Feature* features = static_cast<Feature*>(list.Items);
        const YInt32 count = std::min<YInt32>(list.Count, YInt32(positions.size()));
        for (YInt32 i = 0; i < count; ++i) {
            features[i].x = positions[i].x;
            features[i].y = positions[i].y;
        }
    }

    Positions subRecords_[YFINGERR_SUB_RECORD_COUNT];
    Positions cores_;
    Positions deltas_;
    Positions doubleCores_;
};

// The minutia fields the extractor's settings ask for.
YInt32 MinutiaFormatOf(const FingerExtractor& extractor)
{
    return (extractor.ExtractQualities ? yfmfQuality : 0) | (extractor.ExtractCurvatures ? yfmfCurvature : 0) |
           (extractor.ExtractGs ? yfmfG : 0);
}

// The neighbour layout the passes count ridges in: eight neighbours, or the variable
// layout when that is the one asked for.
YInt32 PassRidgeCountsType(const FingerExtractor& extractor)
{
    return extractor.ExtractedRidgeCounts == yfrctVariableNeighborsWithIndexes ? yfrctVariableNeighborsWithIndexes
                                                                               : yfrctEightNeighbors;
}

// A new record as the extraction fills it: the normal extractor's product type, the
// sub-records of template size templateSize, the asked minutia fields and the passes'
// ridge-counts type.
YResult PrepareNewRecord(HYFingerRecord hRecord, const FingerExtractor& extractor, YInt32 templateSize)
{
    Y_RETURN_IF_FAILED(YFingerRecordSetCbeffProductType(hRecord, normalProductType));
    templates::fingerRecordOf(hRecord)->subRecordFlags = SubRecordMaskOfTemplateSize(templateSize);
    Y_RETURN_IF_FAILED(YFingerRecordSetMinutiaFormat(hRecord, MinutiaFormatOf(extractor)));
    return YFingerRecordSetRidgeCountsType(hRecord, PassRidgeCountsType(extractor));
}

// A caller's record before an update: stored minutiae decoded and neighbour lists in the
// record's layout, so that every list the update reads and moves is complete.
YResult BringSubRecordsUpToDate(YFingerRecord& record)
{
    for (YFingerSubRecord& subRecord : record.subRecords)
        Y_RETURN_IF_FAILED(YFingerSubRecordUpdate(templates::handleOfSubRecord(subRecord)));
    return Y_OK;
}

// Appends one sub-record's minutiae and neighbour lists to an empty one of another
// record; the indexes in the lists stay valid because the target starts empty.
YResult AppendSubRecord(const YFingerSubRecord& from, YFingerSubRecord& to)
{
    const YFingerMinutia* minutiae = templates::minutiaeOf(from);
    const YFingerMinutiaNeighbors* neighbors = templates::neighborListsOf(from);
    for (YInt32 i = 0; i < from.Minutiae.Count; ++i) {
        Y_RETURN_IF_FAILED(Y_LIST_ADD(to.Minutiae, YFingerMinutia, &minutiae[i]));
        if (i < from.MinutiaeNeighbors.Count)
            Y_RETURN_IF_FAILED(Y_LIST_ADD(to.MinutiaeNeighbors, YFingerMinutiaNeighbors, &neighbors[i]));
    }
    to.neighborsComplete = from.neighborsComplete;
    to.neighborsType = from.neighborsType;
    return Y_OK;
}

// Keeps every feature of a finger record inside its image: a position rounded half up
// from the last processing pixel can land one record unit past the image's edge, which
// the record would refuse to save. Palm records have no such bound.
template <typename Feature>
void KeepInside(YList& list, YInt32 maxX, YInt32 maxY)
{
    Feature* features = static_cast<Feature*>(list.Items);
    for (YInt32 i = 0; i < list.Count; ++i) {
        features[i].x = static_cast<YUInt16>(std::min<YInt32>(features[i].x, maxX));
        features[i].y = static_cast<YUInt16>(std::min<YInt32>(features[i].y, maxY));
    }
}

void KeepFeaturesInsideImage(YFingerRecord& record)
{
    if (templates::isPalmRecord(record) || record.unboundedCoordinates) return;
    const YInt32 maxX = templates::largestInsideCoordinate(record.width, record.horzResolution);
    const YInt32 maxY = templates::largestInsideCoordinate(record.height, record.vertResolution);
    for (YFingerSubRecord& subRecord : record.subRecords) KeepInside<YFingerMinutia>(subRecord.Minutiae, maxX, maxY);
    KeepInside<YFingerCore>(record.Cores, maxX, maxY);
    KeepInside<YFingerDelta>(record.Deltas, maxX, maxY);
    KeepInside<YFingerDoubleCore>(record.DoubleCores, maxX, maxY);
}

// What the driver works with during one call.
struct DriverCall {
    const FingerExtractor& extractor;
    HYFingerRecord hRecord;
    YFingerRecord& record;
    bool updateMode;
    SourceImage image;
    CropPlan plan;
};

PassArguments PassArgumentsOf(const DriverCall& call, const ProcessingGeometry& geometry, ridges::RowArray rows,
                              YFingerRecord* record)
{
    const FingerExtractor& ex = call.extractor;
    PassArguments arguments{};
    arguments.w = geometry.pw;
    arguments.h = geometry.ph;
    arguments.image = rows;
    arguments.record = record;
    arguments.updateMode = call.updateMode;
    arguments.maxMinutiae = ex.MaxMinutiaCount;
    // An update keeps the record's minutiae as they are: no exchange between a
    // sub-record and its inverted twin, which would add copies of them.
    arguments.minutiaType = call.updateMode ? YFINGEREX_MINUTIA_TYPE_UNKNOWN : ex.ExtractMinutiaType;
    return arguments;
}

// Resamples the crop into a new processing image of the geometry's size.
YResult ProcessingImageOf(const DriverCall& call, const ProcessingGeometry& geometry, RowImage* pImage)
{
    Y_RETURN_IF_FAILED(pImage->allocate(geometry.pw, geometry.ph));
    ResampleToProcessing(call.plan.crop, call.image.stride, call.image.pixels, geometry.pw, geometry.ph,
                         pImage->rows());
    return Y_OK;
}

// The normal pass on the normal processing image, which it leaves as the image to
// hand back.
YResult RunNormalPass(const DriverCall& call, RowImage& image)
{
    const FingerExtractor& ex = call.extractor;
    const ProcessingGeometry& geometry = call.plan.normal;
    PassArguments arguments = PassArgumentsOf(call, geometry, image.rows(), &call.record);
    arguments.returnSkeleton = ex.ReturnedImage == YFINGEREX_RETURNED_IMAGE_SKELETONIZED;
    arguments.wantSingularPoints = ex.ExtractSingularPoints != Y_FALSE;
    arguments.maxCores = ex.MaxCoreCount;
    arguments.maxDeltas = ex.MaxDeltaCount;
    arguments.maxDoubleCores = ex.MaxDoubleCoreCount;
    arguments.limX = call.plan.limit - geometry.offX;
    arguments.limY = call.plan.limit - geometry.offY;
    return ExtractFingerCore(arguments, ex.Params);
}

// The light pass at half the processing resolution into a record of its own, whose
// main and inverted sub-records become the record's two light sub-records.
YResult RunLightPass(const DriverCall& call)
{
    const ProcessingGeometry& geometry = call.plan.light;
    // A processing resolution of 1 halves to none: there is nothing to run on.
    if (geometry.pw <= 0 || geometry.ph <= 0) return Y_OK;
    RowImage image;
    Y_RETURN_IF_FAILED(ProcessingImageOf(call, geometry, &image));

    HYFingerRecord created = nullptr;
    Y_RETURN_IF_FAILED(YFingerRecordCreateEx(templates::isPalmRecord(call.record) ? Y_TRUE : Y_FALSE,
                                             YUInt16(call.image.width), YUInt16(call.image.height),
                                             YUInt16(call.image.hr), YUInt16(call.image.vr), 0, &created));
    const ObjectHolder lightHolder(created);
    YFingerRecord& light = *templates::fingerRecordOf(created);
    light.subRecordFlags = yfsrfInvertedSubRecord;
    light.minutiaFormat = call.record.minutiaFormat;
    Y_RETURN_IF_FAILED(YFingerRecordSetRidgeCountsType(created, call.record.ridgeCountsType));

    PassArguments arguments = PassArgumentsOf(call, geometry, image.rows(), &light);
    arguments.limX = (call.plan.limit - call.plan.normal.offX) / 2;
    arguments.limY = (call.plan.limit - call.plan.normal.offY) / 2;
    Y_RETURN_IF_FAILED(ExtractFingerLightCore(arguments, call.extractor.LightParams));

    Y_RETURN_IF_FAILED(AppendSubRecord(light.subRecords[yfsrSubRecord], call.record.subRecords[yfsrLightSubRecord]));
    return AppendSubRecord(light.subRecords[yfsrInvertedSubRecord],
                           call.record.subRecords[yfsrLightInvertedSubRecord]);
}

// Both passes over the crop, every feature back in record units, and the processed
// image handed back when asked.
YResult RunPasses(const DriverCall& call, YInt32 templateSize)
{
    RowImage normal;
    Y_RETURN_IF_FAILED(ProcessingImageOf(call, call.plan.normal, &normal));
    Y_RETURN_IF_FAILED(RunNormalPass(call, normal));
    if (templateSize == YFINGEREX_TEMPLATE_SIZE_LARGE) Y_RETURN_IF_FAILED(RunLightPass(call));
    const ProcessingResolutions resolutions{call.extractor.ProcHorzResolution, call.extractor.ProcVertResolution};
    Y_RETURN_IF_FAILED(MoveRecordToRecordUnits(call.record, call.plan, resolutions));
    KeepFeaturesInsideImage(call.record);
    if (call.extractor.ReturnedImage != YFINGEREX_RETURNED_IMAGE_NONE)
        WriteReturnedImage(call.plan.normal.pw, call.plan.normal.ph, normal.rows(), call.plan.crop, call.image.width,
                           call.image.height, call.image.stride, call.image.pixels);
    return Y_OK;
}

QualitySettings QualitySettingsOf(const FingerExtractor& ex)
{
    QualitySettings settings;
    settings.palm = ex.isPalm != Y_FALSE;
    settings.mode = ex.Mode;
    settings.useQuality = ex.UseQuality != Y_FALSE;
    settings.useSubRecordQualities = ex.UseSubRecordQualities != Y_FALSE;
    settings.selfMatchMaximalRotation = ex.SelfMatchMaximalRotation;
    settings.useNeighborRidgeCounts = ex.SelfMatchYfingermUseNeighborRidgeCounts != Y_FALSE;
    settings.useCurvatures = ex.SelfMatchYfingermUseCurvatures != Y_FALSE;
    settings.useGs = ex.SelfMatchYfingermUseGs != Y_FALSE;
    settings.templateSize = ex.TemplateSize;
    return settings;
}

bool TooFewMinutiae(const DriverCall& call)
{
    return call.record.subRecords[yfsrSubRecord].Minutiae.Count < call.extractor.MinMinutiaCount;
}

// The template size the passes work for. The self-comparison needs all six
// sub-records, so it raises Small to Large; the mask of the asked size comes back after
// the comparison. An update extracts no sub-record of its own.
YInt32 WorkingTemplateSize(const FingerExtractor& ex, bool updateMode, bool selfComparison)
{
    if (updateMode) return YFINGEREX_TEMPLATE_SIZE_SMALL;
    if (selfComparison && ex.TemplateSize == YFINGEREX_TEMPLATE_SIZE_SMALL) return YFINGEREX_TEMPLATE_SIZE_LARGE;
    return ex.TemplateSize;
}

// The record's features in the processing images' frame, the passes over a crop large
// enough for them (nothing otherwise), and the features back in record units.
YResult ExtractFeatures(const DriverCall& call, YInt32 templateSize)
{
    const FingerExtractor& ex = call.extractor;
    const ProcessingResolutions resolutions{ex.ProcHorzResolution, ex.ProcVertResolution};
    if (call.updateMode) Y_RETURN_IF_FAILED(MoveRecordToProcessing(call.record, call.plan, resolutions));
    else Y_RETURN_IF_FAILED(PrepareNewRecord(call.hRecord, ex, templateSize));
    const bool processed = call.plan.normal.pw >= minProcessingSide && call.plan.normal.ph >= minProcessingSide;
    if (processed) return RunPasses(call, templateSize);
    if (!call.updateMode) call.record.quality = 0;
    return Y_OK;
}

// The sub-record mask, the qualities and the final ridge-counts type; status 100 for a
// record quality below the threshold.
YResult SettleRecord(const DriverCall& call, bool selfComparison, YExtractionStatus* pStatus)
{
    const FingerExtractor& ex = call.extractor;
    YFingerRecord& record = call.record;
    if (selfComparison) Y_RETURN_IF_FAILED(ComputeRecordQualities(call.hRecord, QualitySettingsOf(ex)));
    else if (call.updateMode) record.subRecordFlags = 0; // only the main sub-record is saved
    if (!ex.UseSubRecordQualities || call.updateMode)
        for (YFingerSubRecord& subRecord : record.subRecords) subRecord.quality = 255;
    if (!ex.UseQuality || call.updateMode) {
        record.quality = 255;
    } else if (record.quality < ex.QualityThreshold) {
        *pStatus = statusPoorQuality;
        return Y_OK;
    }
    return YFingerRecordSetRidgeCountsType(call.hRecord, ex.ExtractedRidgeCounts);
}

YResult Drive(DriverCall& call, YExtractionStatus* pStatus)
{
    const FingerExtractor& ex = call.extractor;
    YFingerRecord& record = call.record;
    StoredPositions stored;
    std::vector<RecordPoint> recordPoints;
    if (call.updateMode) {
        if (record.cbeffProductType != normalProductType) return raise(Y_ERROR_ARGUMENT);
        Y_RETURN_IF_FAILED(BringSubRecordsUpToDate(record));
        stored.save(record);
        recordPoints = CollectRecordPoints(record);
    }
    const SourceImage& image = call.image;
    call.plan = PlanFingerCrop(ex, image.width, image.height, image.stride, image.pixels, image.hr, image.vr,
                               call.updateMode ? &recordPoints : nullptr);
    const bool selfComparison = !call.updateMode && (ex.UseQuality || ex.UseSubRecordQualities);

    const YResult extracted = ExtractFeatures(call, WorkingTemplateSize(ex, call.updateMode, selfComparison));
    // The caller's features go back where they were, also when a pass failed.
    if (call.updateMode) stored.restore(record);
    Y_RETURN_IF_FAILED(extracted);
    if (!call.updateMode) {
        *pStatus = TooFewMinutiae(call) ? statusTooFewMinutiae : statusExtracted;
        if (*pStatus != statusExtracted) return Y_OK;
    }
    return SettleRecord(call, selfComparison, pStatus);
}

} // namespace

YResult ExtractOrUpdateRecord(HYImage hImage, HYFingerExtractor hExtractor, HYFingerRecord hRecord, bool updateMode,
                              YExtractionStatus* pExtractionStatus)
{
    Y_CHECK_HANDLE(hExtractor, YFingerExtractorTypeDescriptor());
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    if (!updateMode) Y_CHECK_NOT_NULL(pExtractionStatus);
    DriverCall call{*fingerExtractorOf(hExtractor), hRecord, *templates::fingerRecordOf(hRecord), updateMode,
                    SourceImageOf(hImage), CropPlan{}};
    return Drive(call, pExtractionStatus);
}

} // namespace y::finger
