// The normal pass: normalisation, orientation field and singular points, bad-area
// marks, binarisation, orientation filtering, and the four sub-records.
#include "biometrics/extractors/finger_iris/finger/FingerPasses.h"

#include "biometrics/extractors/finger_iris/finger/PassStages.h"
#include "biometrics/extractors/finger_iris/finger/SubRecordExtraction.h"
#include "biometrics/extractors/finger_iris/ridges/Binarize.h"
#include "biometrics/extractors/finger_iris/ridges/BoxMean.h"
#include "biometrics/extractors/finger_iris/ridges/FilterByOrientations.h"
#include "biometrics/extractors/finger_iris/ridges/FilterIteratively.h"
#include "biometrics/extractors/finger_iris/ridges/FilteringPlan.h"
#include "biometrics/extractors/finger_iris/ridges/GImage.h"
#include "biometrics/extractors/finger_iris/ridges/NormalizeContrast.h"
#include "biometrics/extractors/finger_iris/ridges/OrientationField.h"
#include "biometrics/extractors/finger_iris/ridges/SmoothAlongRidges.h"
#include "biometrics/extractors/finger_iris/ridges/WhitenBadPixels.h"
#include "biometrics/extractors/finger_iris/ridges/WienerFilter.h"

#include <initializer_list>

namespace y::finger {

namespace {

using ridges::RowImage;

// The pass's work images, all of the pass size.
struct NormalImages {
    RowImage a;           // normalised image, then coherence
    RowImage orientation; // O
    RowImage coherence;   // C: the minutiae's quality source
    RowImage g;           // G image of the binarisation
    RowImage gSource;     // G as binarisation left it: the minutiae's G values
    RowImage unfiltered;  // U: the binary image before orientation filtering
    // O as it stood before orientation filtering. It belongs with U, so that the extra sub-records
    // are extracted with orientations that match their own binary image.
    RowImage unfilteredOrientation;
    RowImage unfilteredInverted;
    RowImage skeleton;    // S
    RowImage skeletonInverted;

    // Stops at the first image that cannot be allocated, which is before the pass has changed the
    // input image or the record.
    YResult allocate(YInt32 w, YInt32 h)
    {
        for (RowImage* image : {&a, &orientation, &coherence, &g, &gSource, &unfiltered, &unfilteredOrientation,
                                &unfilteredInverted, &skeleton, &skeletonInverted})
            Y_RETURN_IF_FAILED(image->allocate(w, h));
        return 0;
    }
};

// Yields two images: in.image, averaged and optionally repaired and Wiener filtered, from which
// ridge smoothing and binarisation go on, and the contrast-normalised a, from which the
// orientations are computed. A failed edge repair ends this pass, whereas the light pass carries
// on.
YResult normalise(const PassArguments& in, const Params& p, NormalImages& images)
{
    const YInt32 w = in.w, h = in.h;
    if (p.UareU4KTweaks)
        Y_RETURN_IF_FAILED(ridges::FillUareU4KEdges(w, h, in.image, uareU4KSettingsOf(p)));
    if (p.WienerFirst) {
        // g and gSource hold nothing yet and are lent to the filter as buffers; binariseFirst
        // gives them their contents later. The result is a noise value or, when negative, an error
        // code.
        const YInt32 noise =
            ridges::WienerFilter(w, h, in.image, images.g.rows(), images.gSource.rows(), in.image);
        if (noise < 0) return noise;
    }
    // Averaging before the copy makes both images start from the same smoothed pixels.
    Y_RETURN_IF_FAILED(ridges::BoxMean3x3(w, h, in.image));
    Y_RETURN_IF_FAILED(ridges::CopyImageRows(images.a.rows(), in.image, w, h));
    Y_RETURN_IF_FAILED(ridges::BoxMean(w, h, images.a.rows(), p.NormalizationSmoothingWindow));
    Y_RETURN_IF_FAILED(ridges::NormalizeContrast(w, h, in.image, images.a.rows(), p.NormalizationWindow));
    return ridges::BoxMean3x3(w, h, images.a.rows());
}

// Leaves the first binary image in in.image and prepares g for two later readers, the filtering
// plan and the second binarisation.
YResult binariseFirst(const PassArguments& in, const Params& p, NormalImages& images)
{
    const YInt32 w = in.w, h = in.h;
    if (p.UseGImage) {
        Y_RETURN_IF_FAILED(
            ridges::BinarizeByTwoMeans(w, h, in.image, images.g.rows(), p.BinarizationWindow1, p.BinarizationWindow3));
        Y_RETURN_IF_FAILED(ridges::ComputeGImage(w, h, images.g.rows(), images.orientation.rows(), p.GImageWindow));
        Y_RETURN_IF_FAILED(ridges::BoxMean(w, h, images.g.rows(), p.GImageSmoothingWindow));
        // The copy is made now because the filtering plan later writes into g, and the minutiae
        // need the G values without its pass counts.
        Y_RETURN_IF_FAILED(ridges::CopyImageRows(images.gSource.rows(), images.g.rows(), w, h));
    } else {
        // The filtering plan keeps its pass counts in G's low bits.
        Y_RETURN_IF_FAILED(ridges::FillImageRows(images.g.rows(), 0, w, h));
    }
    return BinarizeByGroup(in, p, images.g.rows());
}

// Runs up to two filters on in.image and binarises the result again. With
// OrientFilteringIterations 0, 2 necessary and 3 additional iterations, planned is 5: the first
// filter is skipped and the planned one runs. With all three at 0 the image stays as binariseFirst
// left it.
YResult filterByOrientations(const PassArguments& in, const Params& p, NormalImages& images)
{
    const YInt32 w = in.w, h = in.h;
    const YInt32 planned = p.FilteringNecessaryIterations + p.FilteringAdditionalIterations;
    if (p.OrientFilteringIterations == 0 && planned == 0) return 0;
    if (p.OrientFilteringIterations != 0)
        Y_RETURN_IF_FAILED(ridges::FilterByOrientations(w, h, in.image, p.OrientFilteringWindow,
                                                        p.OrientFilteringIterations, p.UseOldOrients != 0));
    if (planned > 0) {
        const ridges::FilteringPlanSettings settings{p.FilteringOrientsWindow,        p.FilteringMaxCoherence,
                                                     p.FilteringMinCoherence,         p.FilteringNecessaryIterations,
                                                     p.FilteringAdditionalIterations, p.BadAreaSPDistance,
                                                     p.UseOldOrients != 0};
        // The plan stores its pass counts in g and FilterIteratively then takes them from there,
        // so the two calls must stay in this order and share the buffer.
        Y_RETURN_IF_FAILED(ridges::PlanFilteringIterations(w, h, in.image, images.orientation.rows(),
                                                           images.g.rows(), *in.record, settings));
        Y_RETURN_IF_FAILED(ridges::FilterIteratively(w, h, in.image, images.orientation.rows(), images.g.rows()));
    }
    return BinarizeByGroup(in, p, images.g.rows());
}

// Extracts the main pair from the filtered image and the extra pair from the unfiltered one. In
// each pair the upright sub-record comes before the inverted one, because the merge needs both
// results.
YResult extractSubRecords(const PassArguments& in, const Params& p, NormalImages& images)
{
    YFingerRecord& record = *in.record;
    const YInt32 w = in.w, h = in.h;
    const YByte* const* gSource = p.UseGImage ? images.gSource.rows() : nullptr;
    const bool swapInverted = !p.DoNotInvertInvertedMinutiaTypes;
    // The pairs differ in binary image and orientations but share coherence and G values. Image a
    // can serve as the work buffer because its coherence has already been copied to
    // images.coherence.
    const auto sourcesOf = [&](RowImage& binary, RowImage& orientation) {
        return SubRecordSources{w, h, binary.rows(), orientation.rows(), images.coherence.rows(), gSource,
                                images.a.rows()};
    };
    // With a minutia type the merge of twins filters and truncates; a sub-record whose
    // twin the record lacks is filtered and truncated as it is found.
    const auto rulesOf = [&](bool swap, bool merged) {
        return SubRecordRules{in.updateMode, in.maxMinutiae, in.limX, in.limY, swap, in.minutiaType == 0 || !merged};
    };
    const bool invertedTwin = (record.subRecordFlags & yfsrfInvertedSubRecord) != 0;
    const bool extraInvertedTwin = (record.subRecordFlags & yfsrfExtraInvertedSubRecord) != 0;
    const MergeRules merge{w, h, images.orientation.rows(), in.minutiaType, in.maxMinutiae, in.limX, in.limY};
    YFingerSubRecord* sub = record.subRecords;

    Y_RETURN_IF_FAILED(ExtractSubRecord(sourcesOf(images.skeleton, images.orientation), record, sub[yfsrSubRecord], p,
                                        rulesOf(false, invertedTwin)));
    // Until extraction the skeleton buffer held the same pixels as in.image, so the copy back is
    // useful only after it. Without returnSkeleton the caller receives the binary image instead.
    if (in.returnSkeleton) Y_RETURN_IF_FAILED(ridges::CopyImageRows(in.image, images.skeleton.rows(), w, h));
    // Whitening follows the copy so that it applies to whichever image is returned. The remaining
    // sub-records have buffers of their own and do not read in.image.
    Y_RETURN_IF_FAILED(ridges::WhitenBadPixels(w, in.image, images.orientation.rows(), h));

    if (invertedTwin) {
        // Passing merged as true is right here because the main sub-record has always been
        // extracted just before.
        Y_RETURN_IF_FAILED(ExtractSubRecord(sourcesOf(images.skeletonInverted, images.orientation), record,
                                            sub[yfsrInvertedSubRecord], p, rulesOf(swapInverted, true)));
        if (in.minutiaType != 0)
            Y_RETURN_IF_FAILED(MergeInvertedSubRecords(p, sub[yfsrSubRecord], sub[yfsrInvertedSubRecord], merge));
    }
    // The extra pair is merged along the orientations saved before filtering, the same ones it is
    // extracted with.
    const MergeRules unfilteredMerge{w, h, images.unfilteredOrientation.rows(), in.minutiaType, in.maxMinutiae,
                                     in.limX, in.limY};
    if ((record.subRecordFlags & yfsrfExtraSubRecord) != 0)
        Y_RETURN_IF_FAILED(ExtractSubRecord(sourcesOf(images.unfiltered, images.unfilteredOrientation), record,
                                            sub[yfsrExtraSubRecord], p, rulesOf(false, extraInvertedTwin)));
    if (extraInvertedTwin) {
        Y_RETURN_IF_FAILED(ExtractSubRecord(sourcesOf(images.unfilteredInverted, images.unfilteredOrientation), record,
                                            sub[yfsrExtraInvertedSubRecord], p, rulesOf(swapInverted, true)));
        if (in.minutiaType != 0)
            Y_RETURN_IF_FAILED(MergeInvertedSubRecords(p, sub[yfsrExtraSubRecord], sub[yfsrExtraInvertedSubRecord],
                                                       unfilteredMerge));
    }
    return 0;
}

} // namespace

// Carries the picture through the stages in in.image, which is overwritten on the way from grey to
// binary. An error in a stage ends the pass at once and can leave the image and the record partly
// changed.
YResult ExtractFingerCore(const PassArguments& in, const Params& p)
{
    Y_CHECK_NOT_NULL(in.image);
    Y_CHECK_NOT_NULL(in.record);
    const YInt32 w = in.w, h = in.h;
    YFingerRecord& record = *in.record;
    NormalImages images;
    Y_RETURN_IF_FAILED(images.allocate(w, h));
    SingularPointSearch singular;
    // The candidate list has to exist before findBlockPoints fills it and locate reads it. In
    // update mode all three steps and the final cut are skipped, so the record keeps its own
    // points.
    if (!in.updateMode) Y_RETURN_IF_FAILED(singular.begin());

    Y_RETURN_IF_FAILED(normalise(in, p, images));
    // This must precede ComputePixelOrientations, which replaces the normalised image in a with
    // the coherence.
    if (!in.updateMode)
        Y_RETURN_IF_FAILED(singular.findBlockPoints(ridges::normalBlockSize, w, h, images.a.rows(),
                                                    orientationSettingsOf(p)));
    Y_RETURN_IF_FAILED(ridges::ComputePixelOrientations(w, h, images.a.rows(), images.orientation.rows(),
                                                        p.OrientsWindow, p.OrientsMinModule, p.UseOldOrients != 0));
    // The coherence gets its own image because a becomes a work buffer during extraction.
    Y_RETURN_IF_FAILED(ridges::CopyImageRows(images.coherence.rows(), images.a.rows(), w, h));
    if (!in.updateMode)
        Y_RETURN_IF_FAILED(singular.locate(ridges::normalBlockSize, w, h, images.orientation.rows(), record,
                                           p.SPCurvatureWindow, p.SPDirectionRadius, in.limX, in.limY));
    // The singular-point lists are still uncut here, so the bad area and later the filtering plan
    // take account of points that the caller's limits will remove.
    Y_RETURN_IF_FAILED(ridges::MarkBadArea(w, h, images.orientation.rows(), images.coherence.rows(), record,
                                           p.BadAreaWindow, p.BadAreaMinCoherence, p.BadAreaSPDistance,
                                           &record.quality));
    Y_RETURN_IF_FAILED(ridges::SmoothAlongRidges(w, h, in.image, images.orientation.rows()));
    Y_RETURN_IF_FAILED(binariseFirst(in, p, images));
    // The binary image and its orientations are saved together before filtering can change them;
    // the extra sub-records are built from these copies.
    Y_RETURN_IF_FAILED(ridges::CopyImageRows(images.unfiltered.rows(), in.image, w, h));
    Y_RETURN_IF_FAILED(ridges::CopyImageRows(images.unfilteredOrientation.rows(), images.orientation.rows(), w, h));
    Y_RETURN_IF_FAILED(filterByOrientations(in, p, images));
    // The majority filter runs before the inversion, so one run serves both polarities. The
    // filtered image below is treated the same way.
    Y_RETURN_IF_FAILED(ridges::MajorityFilter(w, h, images.unfiltered.rows()));
    Y_RETURN_IF_FAILED(ridges::InvertImageRows(images.unfiltered.rows(), images.unfilteredInverted.rows(), w, h));
    Y_RETURN_IF_FAILED(ridges::MajorityFilter(w, h, in.image));
    // G is computed from the final binary image, before extraction can replace in.image with the
    // skeleton or whiten it.
    record.g = YByte(ridges::ComputeRecordG(w, h, in.image, images.orientation.rows()));
    Y_RETURN_IF_FAILED(ridges::CopyImageRows(images.skeleton.rows(), in.image, w, h));
    Y_RETURN_IF_FAILED(ridges::InvertImageRows(in.image, images.skeletonInverted.rows(), w, h));
    // The cut waits until marking and planning have used the full lists, and comes before
    // extraction, which is also given the record.
    if (!in.updateMode) KeepSingularPoints(record, in);
    return extractSubRecords(in, p, images);
}

} // namespace y::finger
