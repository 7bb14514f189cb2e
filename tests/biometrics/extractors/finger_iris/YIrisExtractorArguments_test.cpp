// The argument checks of the public functions, in the order each function runs them.
#include "iris_extractor.h"
#include "support/error_assertions.h"
#include "support/extractor_image_checks.h"

#include <functional>
#include <vector>

namespace {

using ytest::Image;
using ytest::makeImage;

using ytest::grayImageWithRange;

// One expected failure: the code, the message and the parameter name the call must report. The
// text in what goes into the trace, so a failing row of a table can be told from its neighbours.
struct Refusal {
    const char* what;
    YResult code;
    const wchar_t* message; // NULL: the code's default message
    const wchar_t* paramName;
};

class IrisExtractorArguments : public ytest::IrisExtractorTest {
protected:
    using Call = std::function<YResult(HYIrisExtractor, HYImage)>;

    // The extractor and image checks that every function starts with; the call passes
    // NULL for whatever comes after them.
    void expectExtractorAndImageChecks(const Call& call)
    {
        ytest::expectExtractorAndImageChecks(extractor, call);
    }

    // The checks of a mask image beside an 8 x 8 image.
    void expectMaskChecks(const std::function<YResult(HYImage image, HYImage mask)>& call)
    {
        // This image has to pass the checks itself, so that the mask is what each row gets refused
        // for. The holders own the images while the table keeps bare handles, so they must outlive
        // the loop.
        const Image image = ytest::grayImage(8, 8, 0);
        const Image rgb = makeImage(ypfRgb, 8, 8);
        const Image narrowRange = grayImageWithRange(1, 255);
        // 65536 is one more than the largest 16-bit value, 65535. This mask also differs in size
        // from the 8 x 8 image, so its row passes only if the limit is checked before the sizes
        // are compared.
        const Image tooWide = makeImage(ypfGrayscale, 65536, 1);
        const Image otherSize = ytest::grayImage(8, 7, 0);
        const struct {
            HYImage mask;
            Refusal refusal;
        } cases[] = {
            {rgb.get(), {"an RGB mask", -10, L"hImageMask type is not the one that is expected", L"hImageMask"}},
            {narrowRange.get(), {"a 1 to 255 mask", -10, L"The specified hImageMask has non-default min or max value", L"hImageMask"}},
            {tooWide.get(), {"65536 wide", -10, L"The specified hImageMask width or height is greater than Y_USHORT_MAX", L"hImageMask"}},
            {otherSize.get(), {"8 x 7", -10, L"The specified hImageMask size differs from the size of hImage", L"hImageMask"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.refusal.what);
            // Without this, an error left by the row before could be taken for the one this call
            // should raise.
            YErrorClear();
            EXPECT_Y_ERROR(call(image.get(), c.mask), c.refusal.code, c.refusal.message, c.refusal.paramName);
        }
    }
};

TEST_F(IrisExtractorArguments, CreateRefusesANullHandlePointer)
{
    EXPECT_Y_ERROR(YIrisExtractorCreate(nullptr), -10, L"pHExtractor is invalid", L"pHExtractor");
}

TEST_F(IrisExtractorArguments, ExtractFunctionsCheckTheirArgumentsInOrder)
{
    using Extract = std::function<YResult(HYIrisExtractor, HYImage, YInt32*, HYIrisRecord*)>;
    // Wrappers that bring the three entry points to one signature, so that one loop can check them
    // all. Position is 0 and the details pointer is null in each; the extra pointer of the other
    // two, reserved or mask, is null as well.
    const Extract calls[] = {
        [](HYIrisExtractor e, HYImage i, YInt32* s, HYIrisRecord* r) { return YIrisExtractorExtract(e, i, 0, nullptr, s, r); },
        [](HYIrisExtractor e, HYImage i, YInt32* s, HYIrisRecord* r) {
            return YIrisExtractorExtractEx(e, i, nullptr, 0, nullptr, s, r);
        },
        [](HYIrisExtractor e, HYImage i, YInt32* s, HYIrisRecord* r) {
            return YIrisExtractorExtractWithMask(e, i, nullptr, 0, nullptr, s, r);
        },
    };
    const Image image = ytest::grayImage(8, 8, 0);
    for (const Extract& call : calls) {
        // Both output pointers are null here, so a function that looked at them before the
        // extractor or the image would report the wrong parameter.
        expectExtractorAndImageChecks([&](HYIrisExtractor e, HYImage i) { return call(e, i, nullptr, nullptr); });
        YInt32 status = 0;
        // With both outputs null the status pointer must be reported first; the next call supplies
        // it, which brings the record pointer to light.
        EXPECT_Y_ERROR(call(extractor, image.get(), nullptr, nullptr), -11, L"pExtractionStatus is NULL",
                       L"pExtractionStatus");
        EXPECT_Y_ERROR(call(extractor, image.get(), &status, nullptr), -11, L"pHRecord is NULL", L"pHRecord");
    }
    // Real outputs are passed this time, which leaves the mask as the argument to refuse.
    expectMaskChecks([&](HYImage i, HYImage mask) {
        YInt32 status = 0;
        HYIrisRecord record = nullptr;
        return YIrisExtractorExtractWithMask(extractor, i, mask, 0, nullptr, &status, &record);
    });
}

TEST_F(IrisExtractorArguments, SegmentChecksItsArgumentsInOrder)
{
    expectExtractorAndImageChecks([](HYIrisExtractor e, HYImage i) { return YIrisExtractorSegment(e, i, nullptr, nullptr, nullptr); });
    const Image image = ytest::grayImage(8, 8, 0);
    // The record and the details are both null, and the record has to be named first.
    EXPECT_Y_ERROR(YIrisExtractorSegment(extractor, image.get(), nullptr, nullptr, nullptr), -11, L"hRecord is NULL",
                   L"hRecord");
    HYIrisRecord hRecord = nullptr;
    ASSERT_EQ(YIrisRecordCreate(8, 8, 0, &hRecord), 0);
    const ytest::IrisRecordHolder record(hRecord);
    // An image handle in the record's place is a live object of the wrong type, which gives -10
    // where a null handle gives -11. The details are still null, so the type check must come
    // before theirs.
    EXPECT_Y_ERROR(YIrisExtractorSegment(extractor, image.get(), nullptr, image.get(), nullptr), -10,
                   L"hRecord type is not the one that is expected", L"hRecord");
    EXPECT_Y_ERROR(YIrisExtractorSegment(extractor, image.get(), nullptr, hRecord, nullptr), -11, L"pDetails is NULL",
                   L"pDetails");
    // The mask is not read by the search: one of another size passes.
    const Image otherSize = ytest::grayImage(3, 3, 0);
    YIrisSegmentationDetails details;
    // The image is blank, so a result of 0 means that the call ran, not that it found an iris.
    EXPECT_EQ(YIrisExtractorSegment(extractor, image.get(), otherSize.get(), hRecord, &details), 0);
}

TEST_F(IrisExtractorArguments, UnwrapChecksItsArgumentsInOrder)
{
    expectExtractorAndImageChecks([](HYIrisExtractor e, HYImage i) {
        return YIrisExtractorUnwrap(e, i, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
    // The record and both buffers are null in these calls, so the mask image has to be checked
    // before any of them.
    expectMaskChecks([&](HYImage i, HYImage mask) {
        return YIrisExtractorUnwrap(extractor, i, nullptr, mask, nullptr, nullptr, nullptr, nullptr);
    });
    const Image image = ytest::grayImage(8, 8, 0);
    // A null record is reported here by code alone. Clearing first keeps the parameter name of an
    // earlier refusal from being read as this one's.
    YErrorClear();
    EXPECT_EQ(YIrisExtractorUnwrap(extractor, image.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -11);
    EXPECT_EQ(ytest::lastParamName(), L"");

    HYIrisRecord hRecord = nullptr;
    ASSERT_EQ(YIrisRecordCreate(8, 8, 0, &hRecord), 0);
    const ytest::IrisRecordHolder record(hRecord);
    // One byte for each position of a 256 x 32 strip, 8192 in each buffer. The last call of the
    // test succeeds and needs both at full size.
    std::vector<YByte> pixels(256 * 32), mask(256 * 32);
    EXPECT_Y_ERROR(YIrisExtractorUnwrap(extractor, image.get(), nullptr, nullptr, hRecord, nullptr, nullptr, mask.data()),
                   -11, L"pPixels is NULL", L"pPixels");
    EXPECT_Y_ERROR(YIrisExtractorUnwrap(extractor, image.get(), nullptr, nullptr, hRecord, nullptr, pixels.data(), nullptr),
                   -11, L"pMask is NULL", L"pMask");
    // Between circles the mask image is required; along curves it may be left out.
    ASSERT_EQ(set<YInt32>(YIRISEX_PARAMETER_USE_SNAKES, 0), 0);
    // The record and both buffers are now given, so the missing mask image is what gets refused.
    // The same call succeeds below once the curves are switched back on.
    EXPECT_Y_ERROR(YIrisExtractorUnwrap(extractor, image.get(), nullptr, nullptr, hRecord, nullptr, pixels.data(), mask.data()),
                   -11, L"imageMask is NULL", L"imageMask");
    ASSERT_EQ(set<YInt32>(YIRISEX_PARAMETER_USE_SNAKES, 1), 0);
    EXPECT_EQ(YIrisExtractorUnwrap(extractor, image.get(), nullptr, nullptr, hRecord, nullptr, pixels.data(), mask.data()), 0);
}

} // namespace
