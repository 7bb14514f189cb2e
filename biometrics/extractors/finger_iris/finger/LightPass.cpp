// The light pass at half the processing resolution: a quicker orientation stage on a
// smoothed image, one binarisation with a clean-up instead of the majority filter, and
// the main and inverted sub-records.
#include "biometrics/extractors/finger_iris/finger/FingerPasses.h"

#include "biometrics/extractors/finger_iris/finger/PassStages.h"
#include "biometrics/extractors/finger_iris/finger/SubRecordExtraction.h"
#include "biometrics/extractors/finger_iris/ridges/Binarize.h"
#include "biometrics/extractors/finger_iris/ridges/BoxMean.h"
#include "biometrics/extractors/finger_iris/ridges/CleanBinaryImage.h"
#include "biometrics/extractors/finger_iris/ridges/FilterByOrientations.h"
#include "biometrics/extractors/finger_iris/ridges/GImage.h"
#include "biometrics/extractors/finger_iris/ridges/NormalizeContrast.h"
#include "biometrics/extractors/finger_iris/ridges/OrientationField.h"
#include "biometrics/extractors/finger_iris/ridges/SmoothAlongRidges.h"
#include "biometrics/extractors/finger_iris/ridges/SmoothLight.h"
#include "biometrics/extractors/finger_iris/ridges/WhitenBadPixels.h"

#include <initializer_list>

namespace y::finger {

namespace {

using ridges::RowImage;

// Work images of the pass size, two of which change role: L first holds the normalised image and
// then the orientations, K first the smoothed image and then the coherence. Code that needs the
// earlier content must run before ComputePixelOrientations.
struct LightImages {
    RowImage orientation; // L
    RowImage coherence;   // K
    RowImage g;
    RowImage skeleton;    // S
    RowImage skeletonInverted;
    RowImage work;
};

// Leaves orientations in L, coherence in K and, outside update mode, singular points in the
// record. In update mode the record's point lists are neither searched for nor cut, so MarkBadArea
// works with the points the record arrived with.
YResult orientationStage(const PassArguments& in, const LightParams& p, LightImages& images)
{
    const YInt32 w = in.w, h = in.h;
    YFingerRecord& record = *in.record;
    // The edge repair is a refinement here: the pass goes on without it.
    if (p.UareU4KTweaks) (void)ridges::FillUareU4KEdges(w, h, in.image, uareU4KSettingsOf(p));
    RowImage& l = images.orientation;
    RowImage& k = images.coherence;
    // Normalisation works on a copy, because the later ridge smoothing and binarisation start from
    // in.image itself.
    Y_RETURN_IF_FAILED(ridges::CopyImageRows(l.rows(), in.image, w, h));
    Y_RETURN_IF_FAILED(ridges::BoxMean(w, h, l.rows(), p.NormalizationSmoothingWindow));
    Y_RETURN_IF_FAILED(ridges::NormalizeContrast(w, h, in.image, l.rows(), p.NormalizationWindow));
    ridges::SmoothLight(w, h, l.rows(), k.rows());
    SingularPointSearch singular;
    // The block search reads the smoothed grey image in K, so it has to run before
    // ComputePixelOrientations replaces K with the coherence.
    if (!in.updateMode) {
        Y_RETURN_IF_FAILED(singular.begin());
        Y_RETURN_IF_FAILED(
            singular.findBlockPoints(ridges::lightBlockSize, w, h, k.rows(), orientationSettingsOf(p)));
    }
    Y_RETURN_IF_FAILED(ridges::ComputePixelOrientations(w, h, k.rows(), l.rows(), p.OrientsWindow, p.OrientsMinModule,
                                                        p.UseOldOrients != 0));
    if (!in.updateMode) {
        Y_RETURN_IF_FAILED(singular.locate(ridges::lightBlockSize, w, h, l.rows(), record, p.SPCurvatureWindow,
                                           p.SPDirectionRadius, in.limX, in.limY));
        // The lists are cut before the bad area is marked, so MarkBadArea sees just the points
        // that are kept, and none when singular points are not wanted. The normal pass makes this
        // cut later.
        KeepSingularPoints(record, in);
    }
    return ridges::MarkBadArea(w, h, l.rows(), k.rows(), record, p.BadAreaWindow, p.BadAreaMinCoherence,
                               p.BadAreaSPDistance, &record.quality);
}

// Builds the G image once; the second binarisation and the minutiae extraction reuse it. Without
// UseGImage nothing fills g, and BinarizeByGroup returns before it would use it.
YResult binariseFirst(const PassArguments& in, const LightParams& p, LightImages& images)
{
    const YInt32 w = in.w, h = in.h;
    if (p.UseGImage) {
        Y_RETURN_IF_FAILED(
            ridges::BinarizeByTwoMeans(w, h, in.image, images.g.rows(), p.BinarizationWindow1, p.BinarizationWindow3));
        Y_RETURN_IF_FAILED(
            ridges::ComputeGImageLight(w, h, images.g.rows(), images.orientation.rows(), p.GImageWindow));
        // The window is halved to suit the half resolution: a setting of 16 averages over 8.
        Y_RETURN_IF_FAILED(ridges::BoxMean(w, h, images.g.rows(), p.GImageSmoothingWindow / 2));
    }
    return BinarizeByGroup(in, p, images.g.rows());
}

// Rewrites in.image in place: smoothed along the ridges, binarised, optionally filtered and
// binarised again, replaced by the cleaned binary image and finally whitened. The caller gets that
// last state.
YResult minutiaeStage(const PassArguments& in, const LightParams& p, LightImages& images)
{
    const YInt32 w = in.w, h = in.h;
    YFingerRecord& record = *in.record;
    const YByte* const* l = images.orientation.rows();
    Y_RETURN_IF_FAILED(ridges::SmoothAlongRidgesLight(w, h, in.image, l));
    Y_RETURN_IF_FAILED(binariseFirst(in, p, images));
    if (p.OrientFilteringIterations != 0) {
        Y_RETURN_IF_FAILED(ridges::FilterByOrientationsLight(w, h, in.image, p.OrientFilteringWindow,
                                                             p.OrientFilteringIterations, p.UseOldOrients != 0));
        // The filter has rewritten the image, so it is binarised again, against the same G image
        // as before.
        Y_RETURN_IF_FAILED(BinarizeByGroup(in, p, images.g.rows()));
    }
    ridges::BinarizeSmoothed(w, h, in.image, images.skeleton.rows());
    // The inverse is taken before the clean-up so that each polarity is cleaned on its own,
    // instead of the inverse inheriting what was done to the ridges.
    Y_RETURN_IF_FAILED(ridges::InvertImageRows(images.skeleton.rows(), images.skeletonInverted.rows(), w, h));
    Y_RETURN_IF_FAILED(ridges::CleanBinaryImage(w, h, images.skeleton.rows()));
    Y_RETURN_IF_FAILED(ridges::CleanBinaryImage(w, h, images.skeletonInverted.rows()));
    // in.image takes the cleaned pixels before extraction is handed the skeleton buffer; the
    // record's G and the final whitening work on them.
    Y_RETURN_IF_FAILED(ridges::CopyImageRows(in.image, images.skeleton.rows(), w, h));
    record.g = YByte(ridges::ComputeRecordGLight(w, h, in.image, l));

    // Without qualities in the record's minutia format the coherence is not read.
    const YByte* const* quality = (record.minutiaFormat & yfmfQuality) != 0 ? images.coherence.rows() : nullptr;
    const YByte* const* gSource = p.UseGImage ? images.g.rows() : nullptr;
    // With a minutia type the merge of the twins filters and truncates; a main sub-record
    // without its twin is filtered and truncated as it is found.
    const bool invertedTwin = (record.subRecordFlags & yfsrfInvertedSubRecord) != 0;
    // With minutiaType 0 both sub-records filter and truncate themselves and no merge runs. With a
    // nonzero type and a twin neither does, and with a nonzero type but no twin the main one does.
    const bool filterAndTruncate = in.minutiaType == 0;
    YFingerSubRecord* sub = record.subRecords;
    Y_RETURN_IF_FAILED(ExtractSubRecordLight({w, h, images.skeleton.rows(), l, quality, gSource, images.work.rows()},
                                             record, sub[yfsrSubRecord], p,
                                             {in.updateMode, in.maxMinutiae, in.limX, in.limY, false, filterAndTruncate || !invertedTwin}));
    if (invertedTwin) {
        // A ridge ending shows up as a bifurcation in the inverted image and the reverse, so the
        // types are swapped back unless the setting forbids it.
        const bool swap = !p.DoNotInvertInvertedMinutiaTypes;
        Y_RETURN_IF_FAILED(ExtractSubRecordLight(
            {w, h, images.skeletonInverted.rows(), l, quality, gSource, images.work.rows()}, record,
            sub[yfsrInvertedSubRecord], p, {in.updateMode, in.maxMinutiae, in.limX, in.limY, swap, filterAndTruncate}));
        if (in.minutiaType != 0)
            Y_RETURN_IF_FAILED(MergeInvertedSubRecordsLight(
                p, sub[yfsrSubRecord], sub[yfsrInvertedSubRecord],
                {w, h, l, in.minutiaType, in.maxMinutiae, in.limX, in.limY}));
    }
    return ridges::WhitenBadPixels(w, in.image, l, h);
}

} // namespace

// Every work image is allocated before the first stage, so a failed allocation leaves the image
// and the record untouched, while a later failure can leave both partly changed. The orientation
// stage must come first because the minutiae stage reads its L and K.
YResult ExtractFingerLightCore(const PassArguments& in, const LightParams& p)
{
    Y_CHECK_NOT_NULL(in.image);
    Y_CHECK_NOT_NULL(in.record);
    LightImages images;
    for (RowImage* image : {&images.orientation, &images.coherence, &images.g, &images.skeleton,
                            &images.skeletonInverted, &images.work})
        Y_RETURN_IF_FAILED(image->allocate(in.w, in.h));
    Y_RETURN_IF_FAILED(orientationStage(in, p, images));
    return minutiaeStage(in, p, images);
}

} // namespace y::finger
