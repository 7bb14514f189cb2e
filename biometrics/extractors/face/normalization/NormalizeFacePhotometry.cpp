/*
 * Evens out the lighting of a face by stretching its contrast straight into the destination and
 * running the chosen filters from there. PhotometricChain either feeds each filter's output to the
 * next or adds the outputs up, and its finish() leaves the last image or the mean in the
 * destination. Each filter writes to a TemporaryPlane of its own, which the chain refers to
 * without owning. The combined equalise-and-normalise path writes the destination itself and
 * returns without finish().
 */
#include "biometrics/extractors/face/normalization/NormalizeFacePhotometry.h"

#include "biometrics/extractors/face/imaging/ContrastStretch.h"
#include "biometrics/extractors/face/imaging/LocalHistEqualize.h"
#include "biometrics/extractors/face/imaging/LocalNormalize.h"
#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "biometrics/extractors/face/imaging/SelfQuotientEqualize.h"
#include "core/YCheck.h"
#include "core/YErrors.h"
#include "images/YImageInternal.h"

#include <cstring>

namespace {

using y::images::imageOf;

constexpr YInt32 stretchCutPercent = 1;
constexpr YInt32 normalizedMean = 128;
constexpr YInt32 normalizedGain = 128;

// A temporary plane of the face's size, freed on every return.
class TemporaryPlane {
public:
    // Runs for planes of switched-off filters too, which were never allocated, so a newly built
    // BytePlane must be one that BytePlaneFree accepts.
    ~TemporaryPlane() { BytePlaneFree(&plane_); }
    YResult allocate(YInt32 width, YInt32 height) { return BytePlaneAlloc(&plane_, width, height); }
    BytePlane* get() { return &plane_; }

private:
    BytePlane plane_;
};

YResult notImplemented() { return y::raise(Y_ERROR_NOT_IMPLEMENTED); }

// The filters side by side on the stretched image, or chained, as pParams asks.
class PhotometricChain {
public:
    // The current image starts as the destination, which must already hold the stretched image.
    // When summing it stays there, so each filter reads the same input.
    PhotometricChain(BytePlane destination, YInt32* sums, bool summing)
        : destination_(destination), current_(destination), sums_(sums), summing_(summing)
    {
    }

    // Runs filter from the current image into a new temporary, which is then either added
    // to the sums or becomes the current image.
    template <typename Filter>
    YResult apply(TemporaryPlane& temporary, Filter filter)
    {
        Y_RETURN_IF_FAILED(temporary.allocate(destination_.Width, destination_.Height));
        Y_RETURN_IF_FAILED(filter(temporary.get(), current_.Pixels));
        if (!summing_) {
            // Only the view is copied, not the pixels. The temporary must therefore live until
            // finish(), and a later filter needs a different one, or it would overwrite its own
            // input.
            current_ = *temporary.get();
            return 0;
        }
        const size_t count = PlaneSampleCount(destination_.Width, destination_.Height);
        for (size_t i = 0; i < count; ++i) sums_[i] += temporary.get()->Pixels[i];
        ++summed_;
        return 0;
    }

    // The rounded mean of the summed results, or the current image.
    YResult finish()
    {
        const size_t count = PlaneSampleCount(destination_.Width, destination_.Height);
        if (!summing_) {
            // With no filter applied the current image is still the destination, so the stretched
            // image is already the result and there is nothing to copy.
            if (current_.Pixels != destination_.Pixels) std::memcpy(destination_.Pixels, current_.Pixels, count);
            return 0;
        }
        // Without a summed result there would be nothing to average and the division below would
        // be by zero.
        if (summed_ == 0) return notImplemented();
        // Adding half the divisor first rounds to nearest, halves up: results of 10 and 13 give (1
        // + 23) / 2 = 12.
        for (size_t i = 0; i < count; ++i) destination_.Pixels[i] = YByte((summed_ / 2 + sums_[i]) / summed_);
        return 0;
    }

    BytePlane current() const { return current_; }

private:
    BytePlane destination_;
    BytePlane current_;
    YInt32* sums_;
    bool summing_;
    YInt32 summed_ = 0;
};

YResult checkImages(HYImage pImageSrc, HYImage pImageDst)
{
    const YImage& source = *imageOf(pImageSrc);
    const YImage& destination = *imageOf(pImageDst);
    if (source.width != destination.width || source.height != destination.height) {
        return y::raise(Y_ERROR_ARGUMENT, L"Source and destination images must have the same width and height");
    }
    // The filters receive bare pixel pointers with a width and height but no stride, so rows must
    // follow each other without gaps. The INT32_MAX bounds let the caller convert both sides to
    // YInt32; the destination shares them through the size check above.
    if (source.stride != source.width || source.width > YUInt32(INT32_MAX) || source.height > YUInt32(INT32_MAX)) {
        return y::raiseInvalid(L"pImageSrc");
    }
    if (destination.stride != destination.width) return y::raiseInvalid(L"pImageDst");
    return 0;
}

} // namespace

YResult NormalizeFacePhotometry(HYImage pImageSrc, const ExtractionBlock* pParams, HYImage pImageDst)
{
    Y_CHECK_HANDLE(pImageSrc, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pParams);
    Y_CHECK_HANDLE(pImageDst, YGrayscaleImageTypeDescriptor());
    Y_RETURN_IF_FAILED(checkImages(pImageSrc, pImageDst));
    const YImage& source = *imageOf(pImageSrc);
    const auto width = YInt32(source.width), height = YInt32(source.height);
    // Allocated before the destination is written, so a failure here leaves it unchanged. The
    // entries must start at zero because the chain adds to them.
    ScratchArray<YInt32> sums;
    Y_RETURN_IF_FAILED(sums.allocate(PlaneSampleCount(width, height), true));

    BytePlane destination;
    // Wraps the image's own pixels, so whatever is written to this plane lands in the caller's
    // image.
    BytePlaneWrap(&destination, static_cast<YByte*>(imageOf(pImageDst)->planes[0]), width, height);
    // The source is read here and not again; later steps start from the destination. If one of
    // them fails, the destination keeps the stretched image.
    Y_RETURN_IF_FAILED(ContrastStretch(&destination, width, height, static_cast<YByte*>(source.planes[0]),
                                       stretchCutPercent));

    const bool summing = pParams->SumPhotometricNormalizations != 0;
    PhotometricChain chain(destination, sums.get(), summing);
    // Declared at function level rather than inside the branches, because finish() may still read
    // the plane of the last filter.
    TemporaryPlane selfQuotient, equalized, normalized;
    const auto equalize = [&](BytePlane* out, YByte* in) {
        return LocalHistEqualize(out, width, height, in, pParams->PhnLocalHistEqRadius);
    };
    const auto normalize = [&](BytePlane* out, YByte* in) {
        return LocalNormalize(out, width, height, in, pParams->PhnLocalNormalizationRadius, normalizedMean,
                              normalizedGain);
    };
    if (pParams->UsePhnSqiWithGlobalHistEq) {
        Y_RETURN_IF_FAILED(chain.apply(selfQuotient, [&](BytePlane* out, YByte* in) {
            return SelfQuotientEqualize(out, width, height, in, pParams->PhnSqiBlurRadius);
        }));
    }
    // Takes the self-quotient result as input if that filter ran, otherwise the stretched image.
    // It returns before the two separate filter switches below are looked at, so they have no
    // effect here.
    if (pParams->UsePhnSumOfLheAndLN) {
        if (summing) return notImplemented();
        Y_RETURN_IF_FAILED(equalized.allocate(width, height));
        Y_RETURN_IF_FAILED(normalized.allocate(width, height));
        Y_RETURN_IF_FAILED(equalize(equalized.get(), chain.current().Pixels));
        // Reads the equalised plane, not the chain's current image, so normalisation builds on
        // equalisation.
        Y_RETURN_IF_FAILED(normalize(normalized.get(), equalized.get()->Pixels));
        // The bytes are added as int, so the sum cannot wrap. The shift rounds down, unlike the
        // mean in finish(): 100 and 101 give 100.
        for (size_t i = 0; i < PlaneSampleCount(width, height); ++i) {
            destination.Pixels[i] = YByte((equalized.get()->Pixels[i] + normalized.get()->Pixels[i]) >> 1);
        }
        return 0;
    }
    if (pParams->UsePhnLocalHistEq) Y_RETURN_IF_FAILED(chain.apply(equalized, equalize));
    if (pParams->UsePhnLocalNormalization) Y_RETURN_IF_FAILED(chain.apply(normalized, normalize));
    return chain.finish();
}
