// The unwrapping of the iris ring into the caller's strip buffers: between the record's
// circles, or with UseSnakes between its refined curves.
#include "biometrics/extractors/finger_iris/IrisExtractorInternal.h"
#include "biometrics/extractors/finger_iris/iris/UnwrapIrisBoundaries.h"
#include "biometrics/extractors/finger_iris/iris/UnwrapIrisCircles.h"
#include "biometrics/templates/IrisRecordInternal.h"
#include "core/YCheck.h"

#include <new>
#include <optional>

using namespace y::iris;

// The record must already hold what the chosen branch reads: Boundaries for the curves,
// InnerCircle and OuterCircle otherwise.
YResult IrisUnwrap(const ByteImage& image, const ByteImage* pMaskImage, bool useSnakes,
                   const IrisStripParameters& strip, const YIrisRecord& record, YByte* pPixels, YByte* pMask)
{
    if (useSnakes) {
        UnwrapIrisBoundaries(image, pMaskImage, record.Boundaries, strip.Width, strip.Height, pPixels, pMask);
        return Y_OK;
    }
    // The circle unwrapping takes its mask by reference, so a missing one has to be refused before
    // the dereference. The curve branch passes the pointer on and leaves the mask optional.
    if (pMaskImage == nullptr) return y::raiseNull(L"imageMask");
    UnwrapIrisCircles(image, *pMaskImage, record.InnerCircle, record.OuterCircle, strip.Width, strip.Height, pPixels,
                      pMask);
    return Y_OK;
}

extern "C" {

YResult YIrisExtractorUnwrap(HYIrisExtractor hExtractor, HYImage hImage, HYImage /*hSourceImage*/,
                             HYImage hImageMask, HYIrisRecord hRecord, void* /*reserved*/, YByte* pPixels,
                             YByte* pMask)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(CheckIrisExtractorAndImage(hExtractor, hImage));
    if (hImageMask != nullptr) Y_RETURN_IF_FAILED(CheckIrisImageMask(hImageMask, hImage));
    if (hRecord == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    Y_CHECK_HANDLE(hRecord, YIrisRecordTypeDescriptor());
    // The buffers come without a length. The strip is written by the extractor's Width and Height,
    // so the caller must size them from the same values.
    Y_CHECK_NOT_NULL(pPixels);
    Y_CHECK_NOT_NULL(pMask);
    const IrisExtractor& extractor = *irisExtractorOf(hExtractor);
    try {
        const ByteImage image = IrisByteImageOf(hImage);
        // Holds the mask image for the length of the call, since IrisUnwrap gets a pointer into
        // it; an empty optional becomes a null pointer.
        std::optional<ByteImage> mask;
        if (hImageMask != nullptr) mask = IrisByteImageOf(hImageMask);
        return IrisUnwrap(image, mask ? &*mask : nullptr, extractor.Segment.UseSnakes != Y_FALSE, extractor.Extract,
                          *y::templates::irisRecordOf(hRecord), pPixels, pMask);
    } catch (const std::bad_alloc&) {
        // Exceptions must not cross the C interface, so a failed allocation becomes a result code.
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
}

} // extern "C"
