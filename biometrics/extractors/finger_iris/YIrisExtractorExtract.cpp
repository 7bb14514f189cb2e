// Extraction of an iris record: deinterlacing, reduction, boundary search on the reduced
// image, unwrapping of the full-resolution image, encoding and quality.
//
// The search works on a local copy of the ranges, scaled to the reduced image, so that the
// extractor's parameters are never changed, whatever the outcome.
#include "biometrics/extractors/finger_iris/IrisExtractorInternal.h"
#include "biometrics/extractors/finger_iris/IrisEyeImage.h"
#include "biometrics/extractors/finger_iris/IrisStripQuality.h"
#include "biometrics/extractors/finger_iris/iris/EncodeIris.h"
#include "biometrics/extractors/finger_iris/iris/IrisBoundaries.h"
#include "biometrics/templates/IrisRecordInternal.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

using namespace y::iris;
using y::images::ObjectHolder;

constexpr YInt16 extractorFeaturesVersion = 0x0501;

// Position and size take the same factor, since left and top are measured from the image corner:
// at f = 2 a circle at left 50 with width 80 becomes left 100, width 160.
void ScaleCircle(YIrisCircle& circle, int f)
{
    circle.left *= f;
    circle.top *= f;
    circle.width *= f;
    circle.height *= f;
}

// Brings what the search found on the image reduced by f back to the image's pixels.
void ScaleFound(YIrisRecord& record, YIrisSegmentationDetails& details, int f)
{
    ScaleCircle(record.InnerCircle, f);
    ScaleCircle(record.OuterCircle, f);
    if (record.HasBoundaries) ScaleBoundaries(float(f), record.Boundaries);
    // Only the outer points are brought back to full size; details.inner stays in reduced pixels,
    // and Extract does not read it after this call.
    for (YIrisDetailPoint& point : details.outer) {
        point.x *= f;
        point.y *= f;
    }
}

YResult NewRecord(const ByteImage& image, YInt32 position, ObjectHolder& record)
{
    HYIrisRecord hRecord = nullptr;
    Y_RETURN_IF_FAILED(YIrisRecordCreate(YInt16(image.width), YInt16(image.height), 0, &hRecord));
    // The holder takes the handle before the next calls, so an early return from either of them
    // does not leak the record.
    record.reset(hRecord);
    Y_RETURN_IF_FAILED(YIrisRecordSetPosition(hRecord, position));
    return YIrisRecordSetFeaturesVersion(hRecord, extractorFeaturesVersion);
}

// The caller's output pointers. pDetails may be null; the other two have been checked by
// YIrisExtractorExtractWithMask.
struct ExtractionOutput {
    YIrisExtractionDetails* pDetails;
    YInt32* pStatus;
    HYIrisRecord* pHRecord;
};

YResult Extract(const IrisExtractor& extractor, HYImage hImage, HYImage hImageMask, YInt32 position,
                const ExtractionOutput& out)
{
    // Deinterlacing rewrites this packed copy, so the caller's image keeps its pixels.
    ByteImage working = IrisByteImageOf(hImage);
    // Without a mask image an all-zero one stands in, which masks nothing and gives IrisUnwrap a
    // mask in either mode.
    const ByteImage mask = hImageMask != nullptr ? IrisByteImageOf(hImageMask) : ByteImage(working.width, working.height, 0);
    if (extractor.Segment.Deinterlace) DeinterlaceRows(working);

    IrisSegmentSettings settings = IrisSegmentSettingsOf(extractor.Segment);
    const int n = ReductionFactor(working.height);
    ByteImage reduced;
    if (n > 1) reduced = ReduceImage(working, n);
    const ByteImage& searched = n > 1 ? reduced : working;
    // The factor comes from the actual heights: 480 rows reduced to 240 give f = 2. When the
    // reduction leaves no rows, the height test avoids a division by zero and f stays 1.
    const int f = n > 1 && reduced.height > 0 ? working.height / reduced.height : 1;
    if (f > 1) ReduceSearchRanges(settings, f);

    ObjectHolder record;
    // The record takes the full-resolution size, because the circles are scaled back to those
    // pixels before it is handed out.
    Y_RETURN_IF_FAILED(NewRecord(working, position, record));
    YIrisRecord& irisRecord = *y::templates::irisRecordOf(record.get());

    // Zero-initialised, so both found flags read false when the search below is skipped.
    YIrisSegmentationDetails found{};
    // A reduction that leaves no pixel finds nothing.
    if (searched.width > 0 && searched.height > 0)
        Y_RETURN_IF_FAILED(IrisSegment(searched, settings, &irisRecord, &found));
    if (!found.innerFound || !found.outerFound) {
        *out.pStatus = YIRISEX_STATUS_IRIS_NOT_FOUND;
        // Not finding an iris is a normal outcome: the result is Y_OK, the holder discards the
        // unfinished record and *pHRecord stays null.
        return Y_OK;
    }
    // This must come before IrisUnwrap, which applies the record's boundaries to the
    // full-resolution image.
    if (f > 1) ScaleFound(irisRecord, found, f);
    // Filled before unwrapping and encoding, so if one of those fails, found is already true
    // although no record is returned.
    if (out.pDetails != nullptr) {
        out.pDetails->found = Y_TRUE;
        std::copy(std::begin(found.outer), std::end(found.outer), out.pDetails->outer);
    }

    const IrisStripParameters& strip = extractor.Extract;
    // One byte per angle and radius: 256 x 32 gives 8192 bytes for each buffer.
    const std::size_t stripSize = std::size_t(strip.Width) * std::size_t(strip.Height);
    std::vector<YByte> pixels(stripSize), stripMask(stripSize);
    Y_RETURN_IF_FAILED(IrisUnwrap(working, &mask, extractor.Segment.UseSnakes != Y_FALSE, strip, irisRecord,
                                  pixels.data(), stripMask.data()));
    Y_RETURN_IF_FAILED(EncodeIris(pixels.data(), stripMask.data(), strip.Width, strip.Height, &irisRecord));
    // Quality is computed from the strip mask alone, not the pixels. It is the last step that can
    // fail, so ownership passes to the caller only for a complete record.
    Y_RETURN_IF_FAILED(YIrisRecordSetQuality(record.get(), IrisStripQuality(stripMask.data(), stripMask.size())));
    *out.pHRecord = record.release();
    return Y_OK;
}

} // namespace

extern "C" {

YResult YIrisExtractorExtractWithMask(HYIrisExtractor hExtractor, HYImage hImage, HYImage hImageMask,
                                      YInt32 position, YIrisExtractionDetails* pDetails, YInt32* pExtractionStatus,
                                      HYIrisRecord* pHRecord)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(CheckIrisExtractorAndImage(hExtractor, hImage));
    if (hImageMask != nullptr) Y_RETURN_IF_FAILED(CheckIrisImageMask(hImageMask, hImage));
    Y_CHECK_NOT_NULL(pExtractionStatus);
    Y_CHECK_NOT_NULL(pHRecord);
    *pHRecord = nullptr;
    *pExtractionStatus = YIRISEX_STATUS_EXTRACTED;
    if (pDetails != nullptr) pDetails->found = Y_FALSE;
    // The image copies and strip buffers allocate memory; the exception is turned into a result
    // here so that it does not cross the C interface.
    try {
        // Extract changes the status only when no iris is found, so on an error it still reads as
        // extracted; the returned result has to be checked first.
        return Extract(*irisExtractorOf(hExtractor), hImage, hImageMask, position,
                       {pDetails, pExtractionStatus, pHRecord});
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
}

YResult YIrisExtractorExtract(HYIrisExtractor hExtractor, HYImage hImage, YInt32 position,
                              YIrisExtractionDetails* pDetails, YInt32* pExtractionStatus, HYIrisRecord* pHRecord)
{
    return YIrisExtractorExtractWithMask(hExtractor, hImage, nullptr, position, pDetails, pExtractionStatus, pHRecord);
}

YResult YIrisExtractorExtractEx(HYIrisExtractor hExtractor, HYImage hImage, void* /*reserved*/, YInt32 position,
                                YIrisExtractionDetails* pDetails, YInt32* pExtractionStatus, HYIrisRecord* pHRecord)
{
    return YIrisExtractorExtractWithMask(hExtractor, hImage, nullptr, position, pDetails, pExtractionStatus, pHRecord);
}

} // extern "C"
