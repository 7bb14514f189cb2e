/*
 * Extracts templates from generated grey faces and checks the status, the block count and a
 * checksum of the result. A typical test writes parameters to the fixture's extractor, draws a
 * face, takes the detection details from the same face description and calls extract, which
 * returns an object owning the template. Parameters stay set until they are written again, so
 * later steps of a test build on earlier ones. Checksums are compared with each other or with
 * pinned values, and one test calls the core function directly to see the record after a refusal.
 */
#include "biometrics/extractors/face/ExtractFaceRecordCore.h"
#include "biometrics/extractors/face/imaging/DeinterlaceImage.h"
#include "biometrics/templates/FaceRecordInternal.h"
#include "extraction_goldens.h"
#include "face_extractor.h"
#include "generated_faces.h"
#include "images/images.h"
#include "support/error_assertions.h"

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

using ytest::GeneratedFace;
using ytest::Image;

// The generated pixels are packed, so row y starts at y * width; y is widened to size_t before the
// multiplication. The copy goes through rowBytes because the rows of the image need not be packed
// in the same way.
Image imageOf(const GeneratedFace& face)
{
    const std::vector<YByte> pixels = ytest::generatedFacePixels(face);
    Image image = ytest::makeImage(ypfGrayscale, face.width, face.height);
    for (YUInt32 y = 0; y < face.height; ++y) {
        std::copy_n(pixels.begin() + size_t(y) * face.width, face.width, ytest::rowBytes(image, y));
    }
    return image;
}

// A template handed out by the extractor, freed with the test.
struct Extracted {
    YResult result = 0;
    // Starts at -1, so that a call which never writes the status is not mistaken for one that set
    // it to 0.
    YInt32 status = -1;
    HYFaceTemplate h = nullptr;
    Extracted() = default;
    // Moving takes the handle and leaves NULL behind, so that one object alone frees the template.
    // Declaring this constructor also removes the implicit copy, which would have led to the same
    // handle being freed twice.
    Extracted(Extracted&& other) noexcept
        : result(other.result), status(other.status), h(std::exchange(other.h, nullptr))
    {
    }
    ~Extracted() { YObjectFree(h); }

    // Needs a template in h. The record handle is used while this object still holds the template,
    // and nothing here frees it separately.
    HYFaceRecord record() const
    {
        HYFaceRecord hRecord = nullptr;
        EXPECT_EQ(YFaceTemplateGetRecord(h, 0, &hRecord), Y_OK);
        return hRecord;
    }
    // Counts the blocks through the internal record structure, after checking that the template
    // holds exactly one record.
    YInt32 blockCount() const
    {
        YInt32 count = 0;
        EXPECT_EQ(YFaceTemplateGetRecordCount(h, &count), Y_OK);
        EXPECT_EQ(count, 1);
        return y::templates::faceRecordOf(record())->Subrecords.Count;
    }
    YByte quality() const
    {
        YByte value = 0;
        EXPECT_EQ(YFaceRecordGetQuality(record(), &value), Y_OK);
        return value;
    }
    // Stands for the whole template in comparisons: two extractions count as equal when these
    // numbers match.
    YUInt64 checksum() const { return ytest::savedTemplateChecksum(h); }
};

// One parameter write: id and int32 value (booleans and sizes alike).
using Setting = std::pair<YUInt32, YInt32>;

class FaceExtractorExtract : public ytest::FaceExtractorTest {
protected:
    // A failed write stops the loop and prints the parameter id. The assertion leaves this
    // function only, so the calling test carries on.
    void apply(const std::vector<Setting>& settings)
    {
        for (const auto& [id, value] : settings) ASSERT_EQ(set<YInt32>(id, value), Y_OK) << id;
    }

    // Stores the result code instead of asserting on it, so the same helper serves extractions
    // that are meant to be turned down.
    Extracted extract(const Image& image, const YFaceDetectionDetails& details)
    {
        Extracted out;
        out.result = YFaceExtractorExtract(extractor, image.get(), &details, &out.status, &out.h);
        return out;
    }
};

// Details with eyes but no face: whatever is not assigned here stays zeroed, including the face
// box.
YFaceDetectionDetails eyesAt(YEyePoint first, YEyePoint second)
{
    YFaceDetectionDetails details{};
    details.EyesAvailable = Y_TRUE;
    details.FirstEye = first;
    details.SecondEye = second;
    details.FirstEyeConfidence = details.SecondEyeConfidence = 50;
    return details;
}

TEST_F(FaceExtractorExtract, ChecksItsArgumentsStatusFirst)
{
    const Image image = imageOf(GeneratedFace{});
    const YFaceDetectionDetails details = ytest::generatedFaceDetails(GeneratedFace{});
    YInt32 status = 7;
    HYFaceTemplate hTemplate = nullptr;
    // All five arguments are NULL and the error is about the status, which proves that it is
    // checked first.
    EXPECT_Y_ERROR(YFaceExtractorExtract(nullptr, nullptr, nullptr, nullptr, nullptr), -11, L"pStatus is NULL",
                   L"pStatus");
    EXPECT_Y_ERROR(YFaceExtractorExtract(nullptr, image.get(), &details, &status, &hTemplate), -11,
                   L"hExtractor is NULL", L"hExtractor");
    // The status held 7 and the call stopped at the extractor, so the 0 shows that a valid pStatus
    // is reset even when a later argument is refused.
    EXPECT_EQ(status, 0);
    EXPECT_Y_ERROR(YFaceExtractorExtract(extractor, nullptr, &details, &status, &hTemplate), -11, L"hImage is NULL",
                   L"hImage");
    EXPECT_Y_ERROR(YFaceExtractorExtract(extractor, image.get(), nullptr, &status, &hTemplate), -11,
                   L"pDetectionDetails is NULL", L"pDetectionDetails");
    EXPECT_Y_ERROR(YFaceExtractorExtract(extractor, image.get(), &details, &status, nullptr), -11,
                   L"pHTemplate is NULL", L"pHTemplate");

    // Neither face nor eyes: refused, the status 0 and the template untouched.
    const YFaceDetectionDetails nothing{};
    status = 7;
    // The address of status serves as a recognisable non-null value that is only compared, so an
    // untouched output can be told from one set to NULL.
    hTemplate = reinterpret_cast<HYFaceTemplate>(&status);
    EXPECT_Y_ERROR(YFaceExtractorExtract(extractor, image.get(), &nothing, &status, &hTemplate), -10,
                   L"Face of facial features locations are not present in the detection details");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(hTemplate, reinterpret_cast<HYFaceTemplate>(&status));
}

// The statuses of Small extractions of generated faces.
TEST_F(FaceExtractorExtract, StatusesOfGeneratedFaces)
{
    GeneratedFace flatLowerFace;
    flatLowerFace.flatFrom = 0.1; // many grey levels, but a third of the face flat
    // Eyes 40 apart at y = 101 of an image 150 high: 101 > 150 - 5 x 10.
    GeneratedFace lowFace;
    lowFace.height = 150;
    lowFace.side = 80;
    lowFace.centerY = 121;
    const YFaceDetectionDetails lowEyes = ytest::generatedFaceEyes(lowFace);
    // Guards the case itself: the limit is 150 - 50 = 100, so eyes at 101 lie a single pixel past
    // it. If the generator placed them elsewhere, the case would no longer test the edge.
    ASSERT_EQ(lowEyes.FirstEye.Y, 101);
    ASSERT_EQ(lowEyes.SecondEye.X - lowEyes.FirstEye.X, 40);
    // The X distance between these points is 4294967295, which does not fit in a signed 32-bit
    // integer, so these cases reach the eye arithmetic where a plain int32 subtraction would
    // overflow.
    const YEyePoint farLeft{INT32_MIN, INT32_MIN}, farRight{INT32_MAX, INT32_MAX};
    const std::vector<Setting> bothChecks{{YFEX_PARAMETER_CHECK_TOO_CLOSE_TO_IMAGE_BORDER, 1},
                                          {YFEX_PARAMETER_CHECK_FACE_QUALITY, 1}};
    // With the border check off, the quality statuses can show. The same extreme eyes give
    // yesFaceTooCloseToImageBorder under bothChecks and yesPoorQuality1 under this set, so the
    // border check takes precedence.
    const std::vector<Setting> qualityCheck{{YFEX_PARAMETER_CHECK_TOO_CLOSE_TO_IMAGE_BORDER, 0},
                                            {YFEX_PARAMETER_CHECK_FACE_QUALITY, 1}};
    const std::vector<Setting> noChecks{{YFEX_PARAMETER_CHECK_TOO_CLOSE_TO_IMAGE_BORDER, 0},
                                        {YFEX_PARAMETER_CHECK_FACE_QUALITY, 0}};
    const struct {
        const char* what;
        GeneratedFace face;
        YFaceDetectionDetails details;
        std::vector<Setting> settings;
        YInt32 status;
    } cases[] = {
        {"face and eyes", GeneratedFace{}, ytest::generatedFaceDetails(GeneratedFace{}), bothChecks, yesTemplateExtracted},
        {"eyes only", GeneratedFace{}, ytest::generatedFaceEyes(GeneratedFace{}), bothChecks, yesTemplateExtracted},
        {"second quality measure low", flatLowerFace, ytest::generatedFaceDetails(flatLowerFace), qualityCheck, yesPoorQuality2},
        {"eyes near the bottom", lowFace, lowEyes, bothChecks, yesFaceTooCloseToImageBorder},
        {"eyes near the bottom, unchecked", lowFace, lowEyes, noChecks, yesTemplateExtracted},
        {"eyes at the int32 ends", GeneratedFace{}, eyesAt(farLeft, farRight), bothChecks, yesFaceTooCloseToImageBorder},
        {"eyes at the int32 ends, unchecked", GeneratedFace{}, eyesAt(farLeft, farRight), qualityCheck, yesPoorQuality1},
        {"eyes far apart, unchecked", GeneratedFace{}, eyesAt({INT32_MAX, 5}, {INT32_MIN, 5}), qualityCheck, yesPoorQuality1},
    };
    // The size is written once and holds for all cases, while the two checks are written again for
    // each case and so do not leak into the next.
    apply({{YFEX_PARAMETER_TEMPLATE_SIZE, YFEX_TEMPLATE_SIZE_SMALL}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        apply(c.settings);
        const Image image = imageOf(c.face);
        const Extracted out = extract(image, c.details);
        EXPECT_EQ(out.result, Y_OK);
        EXPECT_EQ(out.status, c.status);
        // A face that is turned down is still a successful call: the result is Y_OK, the status
        // gives the reason, and a template exists exactly when the status says it was extracted.
        EXPECT_EQ(out.h != nullptr, c.status == yesTemplateExtracted);
        if (out.h != nullptr) {
            EXPECT_EQ(out.blockCount(), 1);
        }
    }
}

// With UseDetectedEyes off the eyes come from the face box, whatever the details say.
TEST_F(FaceExtractorExtract, EyesOfTheDetailsCountOnlyWhenUsed)
{
    apply({{YFEX_PARAMETER_TEMPLATE_SIZE, YFEX_TEMPLATE_SIZE_SMALL}});
    const Image image = imageOf(GeneratedFace{});
    const YFaceDetectionDetails located = ytest::generatedFaceDetails(GeneratedFace{});
    YFaceDetectionDetails moved = located;
    moved.FirstEye.X += 6;
    moved.SecondEye.Y -= 5;
    // The details differ in the eyes alone, by 6 pixels in one X and 5 in one Y. Equal checksums
    // here show that the shift is ignored, and the same pair must differ once the parameter is
    // switched on.
    EXPECT_EQ(extract(image, located).checksum(), extract(image, moved).checksum());
    apply({{YFEX_PARAMETER_USE_DETECTED_EYES, 1}});
    EXPECT_NE(extract(image, located).checksum(), extract(image, moved).checksum());
}

// Without the frontal variant no quality is measured: the record keeps 255.
TEST_F(FaceExtractorExtract, NoFrontalVariantLeavesTheQualityUnmeasured)
{
    // The -1 for the centre leaves out the frontal variant. The 0 for the side keeps variants that
    // give the 4 blocks expected below, against the single block of the Small extractions in the
    // status test.
    apply({{YFEX_PARAMETER_TEMPLATE_SIZE, YFEX_TEMPLATE_SIZE_SMALL},
           {YFEX_PARAMETER_CENTER_TRANSL_TYPE, -1},
           {YFEX_PARAMETER_SIDE_TRANSL_TYPE, 0}});
    GeneratedFace flatLowerFace;
    flatLowerFace.flatFrom = 0.1; // its frontal quality would be refused
    const Extracted out = extract(imageOf(flatLowerFace), ytest::generatedFaceDetails(flatLowerFace));
    // The next test extracts the same face without these settings and gets yesPoorQuality2, so
    // success here shows that the quality check had nothing to judge.
    ASSERT_EQ(out.status, yesTemplateExtracted);
    EXPECT_EQ(out.blockCount(), 4);
    EXPECT_EQ(out.quality(), 255);
}

// A refused quality leaves the record as it was: no blocks, quality unset.
TEST_F(FaceExtractorExtract, RefusedQualityLeavesTheRecordUntouched)
{
    GeneratedFace flatLowerFace;
    flatLowerFace.flatFrom = 0.1;
    const Image image = imageOf(flatLowerFace);
    const YFaceDetectionDetails details = ytest::generatedFaceDetails(flatLowerFace);
    HYFaceRecord hRecord = nullptr;
    ASSERT_EQ(YFaceRecordCreate(0, &hRecord), Y_OK);
    YInt32 status = 0;
    // The core function gets a record owned by the test, because the public call hands out no
    // template on a refusal and there would be no record to look at.
    EXPECT_EQ(ExtractFaceRecordCore(&instance().Extract, image.get(), &details, &status, hRecord), Y_OK);
    EXPECT_EQ(status, yesPoorQuality2);
    EXPECT_EQ(y::templates::faceRecordOf(hRecord)->Subrecords.Count, 0);
    EXPECT_EQ(y::templates::faceRecordOf(hRecord)->quality, 255);
    YObjectFree(hRecord);
}

// An interlaced face region is extracted from a deinterlaced copy: the same template as
// from the image deinterlaced beforehand, and the caller's image is not changed.
TEST_F(FaceExtractorExtract, InterlacedFacesAreDeinterlacedFirst)
{
    // The quality check is off so that the striped picture cannot be turned down: the comparison
    // needs a template from both images.
    apply({{YFEX_PARAMETER_TEMPLATE_SIZE, YFEX_TEMPLATE_SIZE_SMALL}, {YFEX_PARAMETER_CHECK_FACE_QUALITY, 0}});
    const GeneratedFace face;
    const Image interlaced = imageOf(face);
    // Brightens the odd rows by 55 to imitate two fields that do not match: 100 becomes 155, and
    // values from 200 up become 255. The largest sum is 199 + 55 = 254, so the cast cannot wrap.
    for (YUInt32 y = 1; y < face.height; y += 2) {
        for (YUInt32 x = 0; x < face.width; ++x) {
            YByte& pixel = ytest::rowBytes(interlaced, y)[x];
            pixel = static_cast<YByte>(pixel < 200 ? pixel + 55 : 255);
        }
    }
    // Drawn anew just to get a second image of the same size; its rows are then overwritten with
    // the striped ones. It has pixels of its own, so deinterlacing it in place leaves the first
    // image striped.
    const Image deinterlaced = imageOf(face);
    for (YUInt32 y = 0; y < face.height; ++y) {
        std::copy_n(ytest::rowBytes(interlaced, y), face.width, ytest::rowBytes(deinterlaced, y));
    }
    ASSERT_EQ(DeinterlaceImage(deinterlaced.get(), Y_FALSE), Y_OK);
    // Taken after the stripes are drawn and before the extraction, so a change made by the
    // extractor would show in the last comparison.
    const auto before = ytest::pixelsOf(interlaced);
    const YFaceDetectionDetails details = ytest::generatedFaceDetails(face);
    const Extracted fromInterlaced = extract(interlaced, details);
    ASSERT_EQ(fromInterlaced.status, yesTemplateExtracted);
    EXPECT_EQ(fromInterlaced.checksum(), extract(deinterlaced, details).checksum());
    EXPECT_EQ(ytest::pixelsOf(interlaced), before);
}

// Each template size gives its pinned template, its block count and product type 0x0302;
// a compressed template equals the one extracted at the smaller size. Large and
// VeryLarge take seconds under the sanitizers and run in the optimised build only.
TEST_F(FaceExtractorExtract, TemplatesOfEachSizeArePinned)
{
    const Image image = imageOf(ytest::goldenFace());
    const YFaceDetectionDetails details = ytest::generatedFaceDetails(ytest::goldenFace());
    std::vector<YUInt64> compressedToSmall;
    for (const ytest::GoldenTemplate& golden : ytest::goldenTemplates) {
        SCOPED_TRACE(golden.templateSize);
#if defined(__SANITIZE_ADDRESS__)
        // Compares the size constants as numbers, so it relies on those of Large and VeryLarge
        // being greater than that of Medium.
        if (golden.templateSize > YFEX_TEMPLATE_SIZE_MEDIUM) continue;
#endif
        // Compress is written as 0 so that the pinned checksum is that of the extraction itself
        // and not of a template cut down afterwards.
        apply({{YFEX_PARAMETER_TEMPLATE_SIZE, golden.templateSize}, {YFEX_PARAMETER_COMPRESS, 0}});
        const Extracted out = extract(image, details);
        ASSERT_EQ(out.status, yesTemplateExtracted);
        EXPECT_EQ(out.blockCount(), golden.blockCount);
        YInt16 productType = 0;
        EXPECT_EQ(YFaceRecordGetFeaturesVersion(out.record(), &productType), Y_OK);
        EXPECT_EQ(productType, 0x0302);
        EXPECT_EQ(out.checksum(), golden.checksum) << std::hex << out.checksum();
        // Small is itself the target of the comparison below, and VeryLarge is not compared.
        if (golden.templateSize == YFEX_TEMPLATE_SIZE_SMALL || golden.templateSize == YFEX_TEMPLATE_SIZE_VERY_LARGE) {
            continue;
        }
        Extracted compressed;
        ASSERT_EQ(YFaceExtractorCompress(out.h, YFEX_TEMPLATE_SIZE_SMALL, &compressed.h), Y_OK);
        // Entry 0 is taken to be the Small template, so the table must keep that size first.
        EXPECT_EQ(compressed.checksum(), ytest::goldenTemplates[0].checksum);
    }
}

// With Compress the result is cut to CompressedTemplateSize; a compression that fails
// leaves status 1 and the template pointer untouched.
TEST_F(FaceExtractorExtract, CompressesWhenAsked)
{
    const Image image = imageOf(ytest::goldenFace());
    const YFaceDetectionDetails details = ytest::generatedFaceDetails(ytest::goldenFace());
    // Cutting a Small template to Small changes nothing, so the result must match the pinned Small
    // checksum.
    apply({{YFEX_PARAMETER_TEMPLATE_SIZE, YFEX_TEMPLATE_SIZE_SMALL},
           {YFEX_PARAMETER_COMPRESS, 1},
           {YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE, YFEX_TEMPLATE_SIZE_SMALL}});
    const Extracted compressed = extract(image, details);
    ASSERT_EQ(compressed.status, yesTemplateExtracted);
    EXPECT_EQ(compressed.checksum(), ytest::goldenTemplates[0].checksum);

    // Small and Compress stay in force from the first apply. A Small template cannot be cut to
    // Medium, so the extraction succeeds and sets status 1, and then the compression fails.
    apply({{YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE, YFEX_TEMPLATE_SIZE_MEDIUM}});
    YInt32 status = 0;
    HYFaceTemplate hTemplate = reinterpret_cast<HYFaceTemplate>(&status);
    EXPECT_Y_ERROR(YFaceExtractorExtract(extractor, image.get(), &details, &status, &hTemplate), -10,
                   L"YFaceRecord is already compressed");
    EXPECT_EQ(status, yesTemplateExtracted);
    EXPECT_EQ(hTemplate, reinterpret_cast<HYFaceTemplate>(&status));
}

TEST_F(FaceExtractorExtract, DetectAndExtractOfAFaceFreeImage)
{
    Image image = ytest::makeImage(ypfGrayscale, 160, 120);
    for (YUInt32 y = 0; y < 120; ++y) std::fill_n(ytest::rowBytes(image, y), 160, YByte(128));
    YFaceDetectionDetails details = ytest::generatedFaceDetails(GeneratedFace{});
    YInt32 status = 0;
    HYFaceTemplate hTemplate = nullptr;
    // The order differs from YFaceExtractorExtract: the details, the status and the template
    // pointer are checked before the extractor, so a NULL extractor is reported only once these
    // three are given.
    EXPECT_Y_ERROR(YFaceExtractorDetectAndExtract(nullptr, nullptr, nullptr, &status, &hTemplate), -11,
                   L"pDetectionDetails is NULL", L"pDetectionDetails");
    EXPECT_Y_ERROR(YFaceExtractorDetectAndExtract(nullptr, nullptr, &details, nullptr, &hTemplate), -11,
                   L"pStatus is NULL", L"pStatus");
    EXPECT_Y_ERROR(YFaceExtractorDetectAndExtract(nullptr, nullptr, &details, &status, nullptr), -11,
                   L"pHTemplate is NULL", L"pHTemplate");
    EXPECT_Y_ERROR(YFaceExtractorDetectAndExtract(nullptr, image.get(), &details, &status, &hTemplate), -11,
                   L"hExtractor is NULL", L"hExtractor");

    // Filled again so that the face and the eyes start as available; the Y_FALSE values below must
    // then come from the call.
    details = ytest::generatedFaceDetails(GeneratedFace{});
    hTemplate = reinterpret_cast<HYFaceTemplate>(&status);
    EXPECT_EQ(YFaceExtractorDetectAndExtract(extractor, image.get(), &details, &status, &hTemplate), Y_OK);
    EXPECT_EQ(status, yesFaceNotDetected);
    EXPECT_EQ(details.FaceAvailable, Y_FALSE);
    EXPECT_EQ(details.EyesAvailable, Y_FALSE);
    // Finding no face is a success that sets the template to NULL, unlike a failed call of
    // YFaceExtractorExtract, which leaves the pointer as it was.
    EXPECT_EQ(hTemplate, nullptr);
}

} // namespace
