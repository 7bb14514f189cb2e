// Resampling only the part of an image that a set of rotated patches reads.
//
// The roll refinement and the eye location bring a face to a working size by a whole
// factor and then sample rotated patches from the result. Enlarging the whole image for
// that can ask for gigabytes (a face 2 pixels wide on a 4000 x 3000 frame is enlarged
// 36 times), although the patches read a few thousand pixels of it. Here the patches are
// laid out for the factor first, the pixels their samples read are found by walking the
// very positions the sampler will walk, and only that box (plus 2 pixels, within the
// image; its origin aligned down to the factor when shrinking, so that the blocks are
// the whole image's) is resampled. The samples are those of the whole resampled image.
#pragma once

#include "biometrics/extractors/face/imaging/ResampleByIntegerFactor.h"
#include "biometrics/extractors/face/imaging/SampleRotatedPatch.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <cstdint>

// The resampled part of an image and where it lies in the whole resampled image.
struct ResampledRegion {
    y::images::ImageHolder Part; // the resampled pixels made for the patches, if any
    SampleSource Source;         // what the patches sample from
    YDouble Factor = 1;          // maps source coordinates into the whole resampled image
};

// The pixels of a whole (virtual) image that samples read, columns Left..Right and rows
// Top..Bottom inclusive; empty until a sample reads one.
struct SampledBox {
    bool Empty = true;
    YInt64 Left = 0;
    YInt64 Top = 0;
    YInt64 Right = 0;
    YInt64 Bottom = 0;

    // Adds the pixels the patch's samples read from an image of the whole size.
    void include(const RotatedPatch& patch, double wholeWidth, double wholeHeight);
};

// The resampling of pImage by scaling whose patches read box: done into pRegion when its
// part stays within kResampleMaxResultPixels (or the scaling does not enlarge), with
// *pDone set; otherwise *pDone is 0 and pScaling holds a smaller factor to try. A scaling
// of 1 borrows pImage itself. The failures of image creation (-4 for no memory).
YResult ResampleSampledBox(HYImage pImage, IntegerScaling* pScaling, const SampledBox& box, ResampledRegion* pRegion,
                           bool* pDone);

// Resamples by the factor ResampleByIntegerFactor takes from current to desired the part
// of pImage that the patches read. layout(factor, add) calls add(const RotatedPatch&) for
// every patch to be sampled from the result at that factor; it may be called more than
// once, with lower factors, when an enlargement would exceed kResampleMaxResultPixels.
// pImage must outlive the region. NULL pImage or pRegion -11, an image that is not
// 8-bit grayscale -10, a size that is not positive and finite -12, and the failures of
// image creation.
template <typename Layout>
YResult ResampleForPatches(HYImage pImage, YDouble current, YDouble desired, Layout layout, ResampledRegion* pRegion)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pRegion);
    IntegerScaling scaling;
    Y_RETURN_IF_FAILED(IntegerScalingOf(current, desired, &scaling));
    const YImage& image = *y::images::imageOf(pImage);
    for (;;) {
        const double factor = ScalingFactor(scaling);
        const double wholeWidth = scaling.Enlarging ? double(image.width) * scaling.N : double(image.width / scaling.N);
        const double wholeHeight =
            scaling.Enlarging ? double(image.height) * scaling.N : double(image.height / scaling.N);
        SampledBox box;
        layout(factor, [&](const RotatedPatch& patch) { box.include(patch, wholeWidth, wholeHeight); });
        bool done = false;
        Y_RETURN_IF_FAILED(ResampleSampledBox(pImage, &scaling, box, pRegion, &done));
        if (done) return 0;
    }
}

// Samples the patch from the region, exactly as SampleRotatedPatch would from the whole
// resampled image.
inline YResult SampleRotatedPatchFromRegion(const ResampledRegion& region, const RotatedPatch& patch,
                                            HYImage pDestination)
{
    return SampleRotatedPatchFrom(region.Source, patch, pDestination);
}
