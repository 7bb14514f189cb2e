/*
 * Pins down the order in which CheckExtractArguments and CheckUpdateArguments test their
 * arguments, and the ranges they accept. Many calls pass several bad arguments at once, so the
 * error that comes back tells which check ran first. Extractors and records are created in finger
 * and palm variants, because impression type, position and record must all agree with the
 * extractor's kind.
 */
#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "biometrics/templates/YFingerRecord.h"
#include "images/YImageInternal.h"
#include "support/extractor_image_checks.h"

#include <memory>

namespace {

// One deleter serves extractors and records alike, since both are released as YObject handles.
struct ObjectFree {
    void operator()(HYObject hObject) const { YObjectFree(hObject); }
};
using Holder = std::unique_ptr<YObject, ObjectFree>;

// A failed creation is reported but doesn't stop the test; if the handle is still null then,
// unique_ptr skips the deleter.
Holder makeExtractor(bool palm)
{
    HYFingerExtractor extractor = nullptr;
    EXPECT_EQ(YFingerExtractorCreateEx(palm ? Y_TRUE : Y_FALSE, &extractor), 0);
    return Holder(extractor);
}

Holder makeRecord(bool palm)
{
    HYFingerRecord record = nullptr;
    EXPECT_EQ(YFingerRecordCreateEx(palm ? Y_TRUE : Y_FALSE, 100, 100, 500, 500, 0, &record), 0);
    return Holder(record);
}

// A resolution has to be set for the image to pass: a fresh image from makeImage is refused as
// below the minimum.
ytest::Image printImage()
{
    ytest::Image image = ytest::makeImage(ypfGrayscale, 16, 16);
    y::images::imageOf(image.get())->horzResolution = 500;
    y::images::imageOf(image.get())->vertResolution = 500;
    return image;
}

// The table loop below recognises this message by its address, not its text, so rows must use this
// constant; an equal literal would land in the position branch.
const wchar_t* const wrongImpression =
    L"The specified impressionType is non-palm and the specified hExtractor is palm or vice versa";

TEST(FingerExtractArguments, CheckTheExtractorAndTheImageFirst)
{
    const Holder extractor = makeExtractor(false);
    // Both out-pointers are null throughout, so any extractor or image error seen here was raised
    // before they were looked at.
    ytest::expectExtractorAndImageChecks(extractor.get(), [](HYObject hExtractor, HYImage hImage) {
        return CheckExtractArguments(hExtractor, hImage, 0, 0, nullptr, nullptr);
    });
    // The resolution comes before the out-pointers.
    const ytest::Image unresolved = ytest::makeImage(ypfGrayscale, 16, 16);
    EXPECT_Y_ERROR(CheckExtractArguments(extractor.get(), unresolved.get(), 0, 0, nullptr, nullptr), -10,
                   L"The specified hImage horz or vert resolution is less than minimal acceptable value", L"hImage");
}

TEST(FingerExtractArguments, CheckOutPointersThenImpressionThenPosition)
{
    const Holder finger = makeExtractor(false);
    const Holder palm = makeExtractor(true);
    const ytest::Image image = printImage();
    YInt32 status = 0;
    HYFingerRecord record = nullptr;
    // Position and impression type are both 99, which no kind accepts, yet the null pointer must
    // be the error reported.
    EXPECT_Y_ERROR(CheckExtractArguments(finger.get(), image.get(), 99, 99, nullptr, &record), -11,
                   L"pExtractionStatus is NULL", L"pExtractionStatus");
    EXPECT_Y_ERROR(CheckExtractArguments(finger.get(), image.get(), 99, 99, &status, nullptr), -11,
                   L"pHRecord is NULL", L"pHRecord");
    // Rows sit on both sides of each limit: a finger takes position 10 but not 11, a palm 20 to 36
    // but not 19 or 37. Impression 9 passes for a finger, while 10 belongs to palms. The row with
    // finger, 10 and 20 has both values wrong and expects the impression error, which fixes the
    // order of those two checks.
    const struct {
        bool palm;
        YInt32 impressionType, position;
        const wchar_t* message; // NULL: accepted
    } cases[] = {
        {false, 0, 0, nullptr},           {false, 9, 10, nullptr},          {false, 2, 5, nullptr},
        {false, 10, 20, wrongImpression}, {false, -1, 0, wrongImpression},  {false, 2, 11, L"position is invalid"},
        {false, 2, 20, L"position is invalid"}, {false, 2, -1, L"position is invalid"},
        {true, 10, 20, nullptr},          {true, 15, 36, nullptr},          {true, 2, 0, wrongImpression},
        {true, 16, 20, wrongImpression},  {true, 12, 10, L"position is invalid"},
        {true, 12, 37, L"position is invalid"}, {true, 12, 19, L"position is invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.palm ? "palm " : "finger ") << c.impressionType << " at " << c.position);
        HYObject extractor = c.palm ? palm.get() : finger.get();
        // Clears what the previous row recorded, so that hasError can't match a stale error.
        YErrorClear();
        // The function takes position before impression type, the reverse of the table's columns.
        const YResult result = CheckExtractArguments(extractor, image.get(), c.position, c.impressionType, &status,
                                                     &record);
        if (c.message == nullptr) {
            EXPECT_EQ(result, 0);
        } else if (c.message == wrongImpression) {
            EXPECT_EQ(result, -10);
            EXPECT_TRUE(ytest::hasError(-10, c.message));
        } else {
            EXPECT_EQ(result, -10);
            EXPECT_TRUE(ytest::hasError(-10, c.message, L"position"));
        }
    }
}

TEST(FingerUpdateArguments, CheckHandlesBeforeTheImageAndThenTheRecordsKind)
{
    const Holder finger = makeExtractor(false);
    const Holder palm = makeExtractor(true);
    const Holder fingerRecord = makeRecord(false);
    const Holder palmRecord = makeRecord(true);
    const ytest::Image image = printImage();
    const ytest::Image narrowRange = ytest::grayImageWithRange(16, 235);

    EXPECT_Y_ERROR(CheckUpdateArguments(nullptr, image.get(), fingerRecord.get()), -11, L"hExtractor is NULL",
                   L"hExtractor");
    // Image and record are both null; the image must be named first.
    EXPECT_Y_ERROR(CheckUpdateArguments(finger.get(), nullptr, nullptr), -11, L"hImage is NULL", L"hImage");
    // The record's handle is checked before the image's content.
    EXPECT_Y_ERROR(CheckUpdateArguments(finger.get(), narrowRange.get(), nullptr), -11, L"hRecord is NULL",
                   L"hRecord");
    // A live object of the wrong type gives -10, unlike the -11 of a null handle.
    EXPECT_Y_ERROR(CheckUpdateArguments(finger.get(), image.get(), palm.get()), -10,
                   L"hRecord type is not the one that is expected", L"hRecord");
    EXPECT_Y_ERROR(CheckUpdateArguments(finger.get(), narrowRange.get(), fingerRecord.get()), -10,
                   L"The specified hImage has non-default min or max value", L"hImage");

    const wchar_t* wrongKind = L"The specified hRecord is non-palm and the specified hExtractor is palm or vice versa";
    // The mismatch is refused in both directions, and the matching pairs at the end show that the
    // kind alone made the difference.
    EXPECT_EQ(CheckUpdateArguments(finger.get(), image.get(), palmRecord.get()), -10);
    EXPECT_TRUE(ytest::hasError(-10, wrongKind));
    EXPECT_EQ(CheckUpdateArguments(palm.get(), image.get(), fingerRecord.get()), -10);
    EXPECT_TRUE(ytest::hasError(-10, wrongKind));
    EXPECT_EQ(CheckUpdateArguments(finger.get(), image.get(), fingerRecord.get()), 0);
    EXPECT_EQ(CheckUpdateArguments(palm.get(), image.get(), palmRecord.get()), 0);
}

} // namespace
