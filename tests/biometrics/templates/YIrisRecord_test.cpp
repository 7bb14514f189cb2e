/*
 * Covers iris records made in memory: their default fields, the getters and setters, saving, the
 * limit on saved size, and cloning. Records are created through the API, and images are then put
 * straight into the struct's list. Saved bytes are compared with literal bytes or with a
 * separately composed layout, and are read back to close the circle. The same save helper serves
 * to compare a clone with its source, so a change to the saved layout affects several tests at
 * once.
 */
#include "biometrics/templates/YIrisRecord.h"

#include "biometrics/templates/YFaceRecord.h"
#include "core/YMemory.h"
#include "iris_records.h"
#include "support/error_assertions.h"

#include <cstring>
#include <memory>

namespace {

using ytest::Bytes;

// Frees the record through the library when the owning unique_ptr goes out of scope, so tests need
// no cleanup of their own on early exit.
struct RecordDeleter {
    void operator()(YObject* hRecord) const { YObjectFree(hRecord); }
};
using Record = std::unique_ptr<YObject, RecordDeleter>;

// Returns a writable struct, unlike a view for checking, because tests set circles, boundaries and
// images directly.
YIrisRecord* fields(const Record& record) { return reinterpret_cast<YIrisRecord*>(record.get()); }

Record newRecord(YInt16 width, YInt16 height, YTemplateFlags flags = 0)
{
    HYIrisRecord hRecord = nullptr;
    EXPECT_EQ(YIrisRecordCreate(width, height, flags, &hRecord), 0);
    return Record(hRecord);
}

// Uses the size call and the save call together, both with flags of 0, so the two must agree on
// the length.
Bytes save(const Record& record)
{
    return ytest::savedBytes(record.get(), 0, YIrisRecordGetSize, YIrisRecordSaveToMemory);
}

// Appends an image of the given shape, filled with value, as the iris extractor fills
// its records.
void addImage(const Record& record, YUInt16 width, YUInt16 height, YByte value)
{
    YIrisFeatureImage image{width, height, nullptr};
    // One factor is widened before the multiplication, so the product is computed in YSizeType and
    // not in int.
    const YSizeType size = static_cast<YSizeType>(width) * height;
    // The pixels come from the library's allocator because the record takes them over: the list
    // stores the struct with this pointer, and nothing is freed here.
    ASSERT_EQ(YMemAlloc(size, reinterpret_cast<void**>(&image.pixels)), 0);
    std::memset(image.pixels, value, size);
    ASSERT_EQ(Y_LIST_ADD(fields(record)->Features, YIrisFeatureImage, &image), 0);
}

TEST(YIrisRecord, NewRecordSavesToSixteenBytes)
{
    Record record = newRecord(640, 480, ytfReusable | ytfNoCopy);
    EXPECT_TRUE(fields(record)->reusable);
    EXPECT_TRUE(fields(record)->noCopy);
    EXPECT_EQ(fields(record)->Features.Capacity, 16);
    // Bytes 4 and 5 hold the size 16 and byte 6 the header size, also 16. The numbers are stored
    // low byte first: 0x80, 0x02 is 640 and 0xE0, 0x01 is 480. Position starts at 0 and quality at
    // 255.
    const Bytes expected{'Y', 'I', 'R', 0x10, 16, 0, 16, 0x80, 0x02, 0xE0, 0x01, 0, 255, 0, 0, 0};
    EXPECT_EQ(save(record), expected);
}

TEST(YIrisRecord, SavesItsImagesAndReadsThemBack)
{
    Record record = newRecord(320, 240);
    ASSERT_EQ(YIrisRecordSetPosition(record.get(), 2), 0);
    ASSERT_EQ(YIrisRecordSetQuality(record.get(), 77), 0);
    ASSERT_EQ(YIrisRecordSetFeaturesVersion(record.get(), 0x0501), 0);
    addImage(record, 64, 32, 0xA5);
    addImage(record, 16, 16, 0x5A);
    const Bytes bytes = save(record);
    // 16 for the header, 4 + 2048 for the first image and 4 + 256 for the second.
    ASSERT_EQ(bytes.size(), 2328u);

    ytest::IrisRecordLayout layout;
    layout.width = 320;
    layout.height = 240;
    layout.position = 2;
    layout.quality = 77;
    layout.images = {{64, 32, Bytes(2048, 0xA5)}, {16, 16, Bytes(256, 0x5A)}};
    // The expected bytes are composed without the record's save code, so a mistake shared by
    // saving and reading would still be seen here.
    EXPECT_EQ(bytes, ytest::irisRecord(layout));

    HYIrisRecord hRead = nullptr;
    ASSERT_EQ(YIrisRecordCreateFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), 0, nullptr, &hRead), 0);
    Record read(hRead);
    EXPECT_EQ(save(read), bytes);
}

// The 16-bit size field holds at most 65535: a larger record is refused, not saved
// with a wrapped size.
TEST(YIrisRecord, RefusesARecordLargerThanItsSizeField)
{
    Record fits = newRecord(1, 1);
    addImage(fits, 65515, 1, 1); // 16 + 4 + 65515 = 65535
    YSizeType size = 0;
    EXPECT_EQ(YIrisRecordGetSize(fits.get(), 0, &size), 0);
    EXPECT_EQ(size, 65535u);

    Record tooLarge = newRecord(1, 1);
    // One pixel more makes 16 + 4 + 65516 = 65536. The image itself is accepted into the record;
    // it is sizing and saving that refuse it.
    addImage(tooLarge, 65516, 1, 1);
    EXPECT_Y_ERROR(YIrisRecordGetSize(tooLarge.get(), 0, &size), -8, L"Overflow occured");
    // Large enough for the whole record, so the refusal comes from the size field and not from
    // lack of room.
    Bytes buffer(70000);
    EXPECT_Y_ERROR(YIrisRecordSaveToMemory(tooLarge.get(), buffer.data(), 70000, 0, &size), -8, L"Overflow occured");
}

TEST(YIrisRecord, SaveChecksItsArguments)
{
    Record record = newRecord(1, 1);
    addImage(record, 16, 16, 0);
    // Exactly the saved size, 16 + 4 + 256 = 276, so the call with 275 is short by a single byte.
    Bytes buffer(276);
    YSizeType size = 0;
    EXPECT_Y_ERROR(YIrisRecordSaveToMemory(record.get(), buffer.data(), 275, 0, &size), -10, L"Invalid argument");
    // A null buffer with a non-zero size is an invalid argument, -10, whereas a null size output
    // is a null argument, -11.
    EXPECT_Y_ERROR(YIrisRecordSaveToMemory(record.get(), nullptr, 276, 0, &size), -10, L"Invalid argument");
    EXPECT_Y_ERROR(YIrisRecordSaveToMemory(record.get(), buffer.data(), 276, 0, nullptr), -11, L"Argument is NULL");
    EXPECT_EQ(YIrisRecordSaveToMemory(record.get(), buffer.data(), 276, 0, &size), 0);
    EXPECT_EQ(size, 276u);
}

TEST(YIrisRecord, FieldAccess)
{
    Record record = newRecord(-3, 7);
    // The starting values differ from the expected results, so a getter that succeeds without
    // writing is caught.
    YInt16 width = 0, height = 0, features = 1;
    YInt32 position = -1;
    YByte quality = 0;
    EXPECT_EQ(YIrisRecordGetWidth(record.get(), &width), 0);
    EXPECT_EQ(YIrisRecordGetHeight(record.get(), &height), 0);
    EXPECT_EQ(YIrisRecordGetPosition(record.get(), &position), 0);
    EXPECT_EQ(YIrisRecordGetQuality(record.get(), &quality), 0);
    EXPECT_EQ(YIrisRecordGetFeaturesVersion(record.get(), &features), 0);
    EXPECT_EQ(width, -3);
    EXPECT_EQ(height, 7);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(quality, 255);
    EXPECT_EQ(features, 0);

    EXPECT_EQ(YIrisRecordSetPosition(record.get(), 2), 0);
    // The values just outside the accepted range on either side; the refused calls must leave the
    // position at 2.
    for (YInt32 refused : {3, -1}) {
        EXPECT_Y_ERROR(YIrisRecordSetPosition(record.get(), refused), -12, L"Argument is out of range");
    }
    EXPECT_EQ(YIrisRecordGetPosition(record.get(), &position), 0);
    EXPECT_EQ(position, 2);
    // Quality is not range-checked: 0x1FE is cut to its low byte, 0xFE, and the call still
    // succeeds.
    EXPECT_EQ(YIrisRecordSetQuality(record.get(), 0x1FE), 0);
    EXPECT_EQ(YIrisRecordGetQuality(record.get(), &quality), 0);
    EXPECT_EQ(quality, 0xFE);

    // A handle of another object type must be detected and not read as an iris record. It is a
    // plain handle, not a Record, so it is freed by hand below.
    HYFaceRecord faceRecord = nullptr;
    ASSERT_EQ(YFaceRecordCreate(0, &faceRecord), 0);
    EXPECT_Y_ERROR(YIrisRecordSetPosition(faceRecord, 1), -10, L"hRecord type is not the one that is expected",
                   L"hRecord");
    YObjectFree(faceRecord);
    EXPECT_Y_ERROR(YIrisRecordCreate(1, 1, 0, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YIrisRecordGetWidth(nullptr, &width), -11, L"hRecord is NULL", L"hRecord");
    EXPECT_Y_ERROR(YIrisRecordGetWidth(record.get(), nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YIrisRecordClone(record.get(), nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YIrisRecordSetQuality(nullptr, 1), -11, L"hRecord is NULL", L"hRecord");
    // Disposing of a null read info does nothing and counts as success.
    EXPECT_EQ(YIrisRecordReadInfoDispose(nullptr), 0);
}

TEST(YIrisRecord, CloneCopiesEveryFieldAndOwnsItsImages)
{
    Record record = newRecord(100, 50, ytfReusable);
    ASSERT_EQ(YIrisRecordSetPosition(record.get(), 1), 0);
    ASSERT_EQ(YIrisRecordSetQuality(record.get(), 12), 0);
    ASSERT_EQ(YIrisRecordSetFeaturesVersion(record.get(), 0x0501), 0);
    // The circles and boundaries are written into the struct directly, with different values for
    // the inner and outer circle so that a mix-up between them would show.
    fields(record)->InnerCircle = {Y_TRUE, 1, 2, 30, 30};
    fields(record)->OuterCircle = {Y_TRUE, -4, -5, 90, 90};
    fields(record)->HasBoundaries = Y_TRUE;
    // The values rise with the index, so a copy that is shifted or cut short fails the byte
    // comparison below.
    for (int i = 0; i < YIRISR_BOUNDARY_VALUE_COUNT; ++i) fields(record)->Boundaries[i] = 0.5f * static_cast<float>(i);
    addImage(record, 64, 32, 3);
    addImage(record, 16, 16, 4);

    HYIrisRecord hClone = nullptr;
    ASSERT_EQ(YIrisRecordClone(record.get(), &hClone), 0);
    Record clone(hClone);
    EXPECT_TRUE(fields(clone)->reusable);
    EXPECT_EQ(fields(clone)->width, 100);
    EXPECT_EQ(fields(clone)->position, 1);
    EXPECT_EQ(fields(clone)->OuterCircle.left, -4);
    EXPECT_EQ(fields(clone)->InnerCircle.width, 30);
    EXPECT_EQ(fields(clone)->HasBoundaries, Y_TRUE);
    EXPECT_EQ(std::memcmp(fields(clone)->Boundaries, fields(record)->Boundaries, sizeof fields(record)->Boundaries), 0);
    EXPECT_EQ(save(clone), save(record));
    const auto* images = Y_LIST_ITEMS(fields(clone)->Features, YIrisFeatureImage);
    // Separate pixel memory matters because both records are freed at the end of the test; shared
    // pixels would be freed twice.
    EXPECT_NE(images[0].pixels, Y_LIST_ITEMS(fields(record)->Features, YIrisFeatureImage)[0].pixels);
}

} // namespace
