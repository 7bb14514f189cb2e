/*
 * Turns one described face into the feature blocks of a record. The eye positions are settled
 * first and checked against the border, then the image is replaced by a deinterlaced copy if the
 * face region calls for it. A short-lived extraction object walks the pose table, and each variant
 * goes from the working image through normalisation and the filter bank into the same record. A
 * refusal is reported through the status with a successful result, while failures return at once
 * through the result code.
 */
#include "biometrics/extractors/face/ExtractFaceRecordCore.h"

#include "biometrics/extractors/face/FaceBoxFromEyes.h"
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "biometrics/extractors/face/eyes/EyeEstimate.h"
#include "biometrics/extractors/face/features/FaceRecordBlocks.h"
#include "biometrics/extractors/face/features/GaborResponses.h"
#include "biometrics/extractors/face/imaging/DeinterlaceImage.h"
#include "biometrics/extractors/face/imaging/InterlaceDifference.h"
#include "biometrics/extractors/face/imaging/InterlaceRatio.h"
#include "biometrics/extractors/face/normalization/FaceQuality.h"
#include "biometrics/extractors/face/normalization/NormalizeFaceGeometry.h"
#include "biometrics/extractors/face/normalization/NormalizeFacePhotometry.h"
#include "core/YCheck.h"
#include "images/YImageCopy.h"
#include "images/YImageInternal.h"

#include <cmath>
#include <cstdint>

namespace {

using y::images::BlockHolder;
using y::images::ImageHolder;

constexpr YInt32 faceRecordProductType = 0x0302;
// An interlace difference from which the finer field-consistency measure is consulted,
// and the ratio above which the face region counts as interlaced.
constexpr YInt32 interlaceDifferenceThreshold = 10;
constexpr YSingle interlaceRatioThreshold = 0.5f;

struct Eyes {
    YEyePoint First;
    YEyePoint Second;
};

// Starts from the eyes in the details and lets the estimate overwrite them. Without a face there
// is no box to estimate from, so the given eyes stand even when UseDetectedEyes is off.
Eyes chooseEyes(const ExtractionBlock& params, const YFaceDetectionDetails& details)
{
    Eyes eyes{details.FirstEye, details.SecondEye};
    if (!params.UseDetectedEyes && details.FaceAvailable) {
        const YFaceRotation& rotation = details.Face.Rotation;
        EstimateEyesFromFace(details.Face, rotation.Yaw, rotation.Pitch, rotation.Roll, &eyes.First, &eyes.Second);
    }
    return eyes;
}

// Both eyes at least a quarter eye distance inside the left, top and right sides and
// five quarters above the bottom. In 64 bits: eyes and distances from callers may lie
// anywhere in their types.
bool eyesClearOfBorder(const Eyes& eyes, const YImage& image)
{
    // The quarter distance is rounded to the nearest integer. For eyes 60 apart q is 15, so in a
    // 640 x 480 image X must lie in 15 to 625 and Y in 15 to 405.
    const int64_t q = static_cast<int64_t>(std::floor(EyeDistance(eyes.First, eyes.Second) / 4 + 0.5));
    const int64_t width = image.width;
    const int64_t height = image.height;
    for (const YEyePoint& eye : {eyes.First, eyes.Second}) {
        if (eye.X < q || eye.X > width - q || eye.Y < q || eye.Y > height - 5 * q) return false;
    }
    return true;
}

// The image to extract from: the caller's, or a deinterlaced copy when the face region
// shows interlacing.
YResult workingImage(const ExtractionBlock& params, HYImage hImage, const YFaceRectangle& box, ImageHolder& copy,
                     HYImage* pWorking)
{
    *pWorking = hImage;
    YInt32 difference = 0;
    Y_RETURN_IF_FAILED(
        InterlaceDifference(hImage, box.X, box.Y, box.Width, box.Height, &difference, params.DeinterlaceVertically));
    // The ratio is computed for images that reach this threshold; the others keep the caller's
    // image without a copy.
    if (difference < interlaceDifferenceThreshold) return Y_OK;
    YSingle ratio = 0;
    Y_RETURN_IF_FAILED(
        InterlaceRatio(hImage, box.X, box.Y, box.Width, box.Height, &ratio, params.DeinterlaceVertically));
    // A ratio of exactly 0.5 does not count as interlaced, and the negated test sends a NaN the
    // same way.
    if (!(ratio > interlaceRatioThreshold)) return Y_OK;
    HYImage hCopy = nullptr;
    Y_RETURN_IF_FAILED(YImageClone(hImage, &hCopy));
    // The holder takes the clone before the next step can fail, so an early return does not leak
    // it. Deinterlacing works on the clone, leaving the caller's image as it was.
    copy.reset(hCopy);
    Y_RETURN_IF_FAILED(DeinterlaceImage(hCopy, params.DeinterlaceVertically));
    *pWorking = hCopy;
    return Y_OK;
}

// Makes a square 8-bit target for either normalisation step. The holder is changed only after the
// creation has succeeded.
YResult createNormalizedImage(ImageHolder& image)
{
    HYImage hImage = nullptr;
    Y_RETURN_IF_FAILED(
        YImageCreate(ypfGrayscale, NormalizedFaceSize, NormalizedFaceSize, NormalizedFaceSize, 0, 0, &hImage));
    image.reset(hImage);
    return Y_OK;
}

// The quality status of the first partial measure below the threshold.
YInt32 poorQualityStatus(const FaceQuality& quality, YByte threshold)
{
    // Expects an overall quality already found below the threshold. With threshold 100, GrayLevels
    // 120 and Flatness 80 give yesPoorQuality2; when both reach the threshold, the third status is
    // the remaining answer.
    if (quality.GrayLevels < threshold) return yesPoorQuality1;
    if (quality.Flatness < threshold) return yesPoorQuality2;
    return yesPoorQuality3;
}

// One extraction: the state shared by the pose variants of one face.
class FaceRecordExtraction {
public:
    FaceRecordExtraction(const ExtractionBlock& params, HYImage hImage, const Eyes& eyes, HYFaceRecord hRecord)
        : params_(params), image_(hImage), eyes_(eyes), record_(hRecord)
    {
    }

    // Runs the variants; *pStatus becomes a quality status when the frontal variant is
    // refused.
    YResult run(YInt32* pStatus)
    {
        // The centre variant comes first in the table, so a refusal ends the run before any block
        // has been added. A type of -1 for it leaves out its quality check too, as that is tied to
        // v == 0.
        for (int v = 0; v < 9; ++v) {
            const YInt32 type = PoseTranslationType(params_, poseVariants[v].Translation);
            if (type == -1) continue;
            bool refused = false;
            Y_RETURN_IF_FAILED(runVariant(poseVariants[v], type, v == 0, &refused, pStatus));
            if (refused) return Y_OK;
        }
        return Y_OK;
    }

private:
    // Takes one variant from the working image to its blocks. Every variant starts again from
    // image_, so the result of one pose does not feed the next.
    YResult runVariant(const PoseVariant& variant, YInt32 type, bool frontal, bool* pRefused, YInt32* pStatus)
    {
        ImageHolder normalized;
        Y_RETURN_IF_FAILED(createNormalizedImage(normalized));
        // The sign picks the direction and the block gives the size: sign -1 with a YawAngle of 15
        // degrees is about -0.262 radians.
        const YDouble yaw = variant.YawSign * params_.YawAngle * poseRadiansPerDegree;
        const YDouble pitch = variant.PitchSign * params_.PitchAngle * poseRadiansPerDegree;
        Y_RETURN_IF_FAILED(NormalizeFaceGeometry(image_, &eyes_.First, &eyes_.Second, yaw, pitch, normalized.get()));
        // Quality is judged on the geometrically normalised image, before photometric
        // normalisation can replace its grey values.
        if (frontal) {
            Y_RETURN_IF_FAILED(checkQuality(normalized.get(), pRefused, pStatus));
            if (*pRefused) return Y_OK;
        }
        if (params_.UsePhotometricNormalization) {
            ImageHolder photometric;
            Y_RETURN_IF_FAILED(createNormalizedImage(photometric));
            Y_RETURN_IF_FAILED(NormalizeFacePhotometry(normalized.get(), &params_, photometric.get()));
            // From here on the photometric result stands in for the geometric one, so encode needs
            // no knowledge of which steps ran.
            normalized = std::move(photometric);
        }
        return encode(normalized.get(), type);
    }

    YResult checkQuality(HYImage hNormalized, bool* pRefused, YInt32* pStatus)
    {
        // Stays at 255 when checking is off, and is then stored as the record's quality.
        YByte quality = 255;
        if (params_.CheckFaceQuality) {
            FaceQuality details{};
            Y_RETURN_IF_FAILED(FaceQualityDetails(hNormalized, &details));
            quality = details.Overall;
            // A quality equal to the threshold passes, and a threshold of 0 refuses nothing
            // because the quality is an unsigned byte.
            if (quality < params_.FaceQualityThreshold) {
                *pStatus = poorQualityStatus(details, params_.FaceQualityThreshold);
                *pRefused = true;
                return Y_OK;
            }
        }
        return YFaceRecordSetQuality(record_, quality);
    }

    YResult encode(HYImage hNormalized, YInt32 type)
    {
        // Type 0 means the coarse bank and plain blocks, any other type the fine bank and
        // translated blocks. This choice and the one at the end of the method must stay in step,
        // because the bank decides how many values the buffer holds.
        const GaborFilterBank* bank = type == 0 ? params_.CoarseBank : params_.FineBank;
        // Each grid point takes one value more than there are filters: 81 points and 4 filters
        // would need 81 * 5 = 405 doubles. The count is widened before the multiplication.
        const YSizeType valueCount =
            static_cast<YSizeType>(GaborPointCount(*bank)) * static_cast<YSizeType>(GaborFilterCount(*bank) + 1);
        void* block = nullptr;
        Y_RETURN_IF_FAILED(YMemAlloc(valueCount * sizeof(YDouble), &block));
        // Owns the buffer through every return below; values is a plain view into it and ends with
        // this call.
        const BlockHolder responses(block);
        auto* values = static_cast<YDouble*>(block);
        Y_RETURN_IF_FAILED(GaborResponsesCompute(hNormalized, bank, values));
        if (type == 0) return FaceRecordAddBlock(&params_, values, record_);
        return FaceRecordAddTranslatedBlocks(&params_, values, type, record_);
    }

    // The parameters are held by reference and the image and record as bare handles, so all three
    // must outlive this object.
    const ExtractionBlock& params_;
    HYImage image_;
    Eyes eyes_;
    HYFaceRecord record_;
};

} // namespace

YInt32 PoseTranslationType(const ExtractionBlock& params, PoseTranslation translation)
{
    // The result steers two choices in the extraction: -1 skips the variant, and 0 or another
    // value selects the bank and the kind of block.
    switch (translation) {
    case PoseTranslation::Center: return params.CenterTranslType;
    case PoseTranslation::Side: return params.SideTranslType;
    case PoseTranslation::Corner: return params.CornerTranslType;
    }
    return -1;
}

YResult ExtractFaceRecordCore(const ExtractionBlock* pParams, HYImage hImage, const YFaceDetectionDetails* pDetails,
                              YInt32* pStatus, HYFaceRecord hRecord)
{
    Y_CHECK_NOT_NULL(pParams);
    Y_CHECK_NOT_NULL(hImage);
    Y_CHECK_NOT_NULL(pDetails);
    Y_CHECK_NOT_NULL(pStatus);
    Y_CHECK_NOT_NULL(hRecord);
    const ExtractionBlock& params = *pParams;
    const YFaceDetectionDetails& details = *pDetails;
    const Eyes eyes = chooseEyes(params, details);
    // Runs on the caller's image before any copying or filtering, so a refused face costs little
    // and leaves the record untouched.
    if (params.CheckTooCloseToImageBorder && !eyesClearOfBorder(eyes, *y::images::imageOf(hImage))) {
        *pStatus = yesFaceTooCloseToImageBorder;
        return Y_OK;
    }
    // The box serves the interlace measurement alone; the normalisation is driven by the eyes.
    const YFaceRectangle box =
        details.FaceAvailable ? details.Face.Rectangle : FaceBoxFromEyes(eyes.First, eyes.Second).Rectangle;
    // Declared at this level because hWorking may point to the image it owns, which has to live
    // until the variants have run.
    ImageHolder deinterlaced;
    HYImage hWorking = nullptr;
    Y_RETURN_IF_FAILED(workingImage(params, hImage, box, deinterlaced, &hWorking));

    // The outcome is gathered in a local, so a failing variant leaves the caller's status as it
    // was.
    YInt32 status = yesTemplateExtracted;
    Y_RETURN_IF_FAILED(FaceRecordExtraction(params, hWorking, eyes, hRecord).run(&status));
    // A refused face skips this, so the version is written only for a record whose extraction ran
    // to its end.
    if (status == yesTemplateExtracted) {
        Y_RETURN_IF_FAILED(YFaceRecordSetFeaturesVersion(hRecord, faceRecordProductType));
    }
    *pStatus = status;
    return Y_OK;
}
