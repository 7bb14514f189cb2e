/*
 * Checks how an iris record is read from saved bytes: into a new record, into an existing reusable
 * one, or field by field without building a record. Test buffers come from a layout description or
 * from a valid record with one part changed, and the result is compared through the record's
 * struct and its image list. Refusals are matched by code and message, and the checking function
 * must agree with the creating one. Allocation counts and pixel addresses show whether image
 * memory was reused, copied or borrowed from the caller's buffer, which then has to outlive its
 * use by the record.
 */
#include "biometrics/templates/YIrisRecord.h"

#include "iris_records.h"
#include "support/counting_allocator.h"
#include "support/error_assertions.h"

#include <memory>

namespace {

using ytest::Bytes;
using ytest::IrisRecordLayout;

// Lets unique_ptr release a record through the library's own free call, also when a failed ASSERT
// leaves the test early. unique_ptr does not call it for a null handle.
struct RecordDeleter {
    void operator()(YObject* hRecord) const { YObjectFree(hRecord); }
};
using Record = std::unique_ptr<YObject, RecordDeleter>;

const wchar_t* const invalidFormat = L"Argument is of invalid format";
const wchar_t* const endOfStream = L"Unexpected end of stream";

const YIrisRecord* fields(const Record& record) { return reinterpret_cast<const YIrisRecord*>(record.get()); }
// The index is not checked, so i must be below Features.Count; tests assert the count first. The
// reference leads into the record's own list, so it should not be kept across a refill.
const YIrisFeatureImage& image(const Record& record, int i)
{
    return Y_LIST_ITEMS(fields(record)->Features, YIrisFeatureImage)[i];
}

YSizeType sizeOf(const Bytes& bytes) { return static_cast<YSizeType>(bytes.size()); }

// A valid record with both images takes 16 + (4 + 64 * 32) + (4 + 16 * 16) = 2328 bytes. Position
// and quality can be varied without changing that size.
Bytes twoImageRecord(YByte position = 1, YByte quality = 80)
{
    IrisRecordLayout layout;
    layout.position = position;
    layout.quality = quality;
    layout.images = ytest::twoCodeImages();
    return ytest::irisRecord(layout);
}

// Keeps going after a failed create and then returns an empty Record, so a test that looks into
// the fields depends on the create having succeeded.
Record createFrom(const Bytes& bytes, YTemplateFlags flags, YIrisRecordReadInfo* pReadInfo = nullptr)
{
    HYIrisRecord hRecord = nullptr;
    EXPECT_EQ(YIrisRecordCreateFromMemory(bytes.data(), sizeOf(bytes), flags, pReadInfo, &hRecord), 0);
    return Record(hRecord);
}

// Passes no flags: whether the record can be refilled, and whether its images are copied, was
// settled by the flags it was created with.
YResult refill(const Record& record, const Bytes& bytes)
{
    return YIrisRecordReadFromMemory(record.get(), bytes.data(), sizeOf(bytes), 0, nullptr);
}

// The record holds the images of the test pattern, of the two code shapes.
void expectCodeImages(const Record& record)
{
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(fields(record)->Features.Count, 2);
    const ytest::IrisImage shapes[] = {{64, 32, {}}, {16, 16, {}}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(image(record, i).width, shapes[i].width);
        ASSERT_EQ(image(record, i).height, shapes[i].height);
        // Asserts instead of expecting, so a wrong image stops at its first bad pixel and does not
        // report up to 2048 of them.
        for (size_t j = 0; j < size_t{shapes[i].width} * shapes[i].height; ++j)
            ASSERT_EQ(image(record, i).pixels[j], ytest::imagePattern(i, j)) << i << " " << j;
    }
}

TEST(YIrisRecordRead, ReadsTheSavedFieldsAndImages)
{
    IrisRecordLayout layout;
    layout.version = 0x1F; // any minor version
    layout.headerSize = 20; // bytes 16 to 19 are skipped
    // Width is a signed 16-bit field and the reader does not refuse a negative value.
    layout.width = -2;
    layout.height = 300;
    layout.position = 2;
    layout.quality = 7;
    // The top bit is set on purpose: the same 16 bits read back as a YInt16 are -32767, which is
    // why the expected value below is cast.
    layout.featuresVersion = 0x8001;
    layout.images = ytest::twoCodeImages();
    Bytes bytes = ytest::irisRecord(layout);
    // The real length at this point is 20 + 2052 + 260 = 2332 bytes, so the images have to be
    // found from the header size and their own dimensions.
    ytest::putU16(bytes, 4, 1234); // reported, not compared with the images
    bytes.push_back(0xAB);         // bytes after the images are ignored

    YIrisRecordReadInfo info{};
    Record record = createFrom(bytes, 0, &info);
    ASSERT_NE(record, nullptr);
    expectCodeImages(record);
    EXPECT_EQ(fields(record)->width, -2);
    EXPECT_EQ(fields(record)->height, 300);
    EXPECT_EQ(fields(record)->position, 2);
    EXPECT_EQ(fields(record)->quality, 7);
    EXPECT_EQ(fields(record)->featuresVersion, static_cast<YInt16>(0x8001));
    EXPECT_EQ(info.majorVersion, 1);
    // The version byte 0x1F splits into major 1, the high four bits, and minor 15, the low four.
    EXPECT_EQ(info.minorVersion, 0x0F);
    EXPECT_EQ(info.size, 1234u);
    EXPECT_EQ(info.headerSize, 20);
    // The check accepts the same buffer as the read, wrong size field and extra byte included.
    EXPECT_EQ(YIrisRecordCheck(bytes.data(), sizeOf(bytes)), 0);

    // No image, and more than two: the first two are read.
    Record none = createFrom(ytest::irisRecord({}), 0);
    EXPECT_EQ(fields(none)->Features.Count, 0);
    // The added image has neither of the two code shapes, yet the read succeeds and yields just
    // the first two.
    layout.images.push_back({3, 5, {}});
    layout.imageCount = 3;
    Record three = createFrom(ytest::irisRecord(layout), 0);
    expectCodeImages(three);
}

TEST(YIrisRecordRead, RefusesMalformedRecordsBeforeReadingThem)
{
    const Bytes good = twoImageRecord();
    // Changes one byte of an otherwise valid record, so a refusal can be traced to that byte.
    auto with = [&good](size_t offset, YByte value) {
        Bytes bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    // Keeps the first size bytes; size must not exceed the length of good, or the end iterator
    // would lie outside the vector.
    auto truncated = [&good](size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
    // The count written to the header is given apart from the images laid down, so a record can
    // claim two images and carry one.
    auto withImages = [](int imageCount, std::vector<ytest::IrisImage> images) {
        IrisRecordLayout layout;
        layout.imageCount = imageCount;
        layout.images = std::move(images);
        return ytest::irisRecord(layout);
    };
    // An image whose pixels would reach 4 GB past its header: the bound is computed
    // in 64 bits.
    Bytes hugeImage = withImages(2, {{64, 32, {}}});
    // The first image header follows the 16-byte record header, with the width at 16 and the
    // height at 18. 65535 * 65535 is 4,294,836,225, more than a signed 32-bit integer can hold.
    // The expected answer is the end of the stream and not a bad format, so the bound is tested
    // before the shape.
    ytest::putU16(hugeImage, 16, 0xFFFF);
    ytest::putU16(hugeImage, 18, 0xFFFF);

    // The cases follow the record from front to back: signature, version, header size, position,
    // then the images. A record may have no image but not exactly one. The first image must be 64
    // x 32 and the second 16 x 16; the transposed one has the right 2048 pixels and is still
    // refused. Cutting at 16 + 4 + 2048 + 3 leaves three of the four bytes of the second image
    // header.
    const ytest::RefusalCase cases[] = {
        {"two bytes", truncated(2), -15, endOfStream},
        {"signature", with(1, 'A'), -13, L"Invalid YIrisRecord signature"},
        {"fifteen bytes", truncated(15), -15, endOfStream},
        {"major version", with(3, 0x20), -13, L"Incompatible YIrisRecord major version"},
        {"header size 15", with(6, 15), -13, L"YIrisRecord stored header size is less than minimal possible value"},
        {"header past the buffer", with(6, 255), -15, endOfStream},
        {"position 3", with(11, 3), -13, L"Invalid eye position stored in YIrisRecord"},
        {"one image", withImages(1, {{64, 32, {}}}), -13, invalidFormat},
        {"transposed fine image", withImages(2, {{32, 64, {}}, {16, 16, {}}}), -13, invalidFormat},
        {"coarse image of 16 x 15", withImages(2, {{64, 32, {}}, {16, 15, {}}}), -13, invalidFormat},
        {"second image header cut", truncated(16 + 4 + 2048 + 3), -15, endOfStream},
        {"last pixel cut", truncated(good.size() - 1), -15, endOfStream},
        {"more images than present", withImages(2, {{64, 32, {}}}), -15, endOfStream},
        {"image of 4 GB", hugeImage, -15, endOfStream},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto size = sizeOf(c.bytes);
        auto exact = ytest::exactCopy(c.bytes);
        // Begins non-null so that the check after the call proves the refused create cleared it.
        HYIrisRecord hRecord = reinterpret_cast<HYIrisRecord>(1);
        EXPECT_Y_ERROR(YIrisRecordCreateFromMemory(exact.get(), size, 0, nullptr, &hRecord), c.code, c.message);
        EXPECT_EQ(hRecord, nullptr);
        // The check must give the same code and message as the create, or callers that check first
        // would see a different reason.
        EXPECT_Y_ERROR(YIrisRecordCheck(exact.get(), size), c.code, c.message);
    }

    // A reusable record refilled from a cut record allocates nothing for its images:
    // no more than the refusal of a two-byte buffer, which records the same error.
    Record reusable = createFrom(ytest::irisRecord({}), ytfReusable);
    const Bytes cut = truncated(good.size() - 1), twoBytes = truncated(2);
    // The count covers the whole failed call, including what recording the error may allocate.
    // That is why one refusal is compared with another and not with zero.
    auto allocationsOfRefusal = [&reusable](const Bytes& bytes) {
        ytest::AllocationCounter allocations;
        EXPECT_EQ(refill(reusable, bytes), -15);
        return allocations.count();
    };
    EXPECT_EQ(allocationsOfRefusal(cut), allocationsOfRefusal(twoBytes));
    // The refused refills have left no half-read image in the list.
    EXPECT_EQ(fields(reusable)->Features.Count, 0);

    HYIrisRecord hRecord = nullptr;
    EXPECT_Y_ERROR(YIrisRecordCreateFromMemory(nullptr, 16, 0, nullptr, &hRecord), -11, L"Argument is NULL");
    // A missing output pointer is refused in the same way as a missing buffer.
    EXPECT_Y_ERROR(YIrisRecordCreateFromMemory(good.data(), 16, 0, nullptr, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YIrisRecordCheck(nullptr, 16), -11, L"Argument is NULL");
}

TEST(YIrisRecordRead, ReusableRefillOfSameSizedImagesAllocatesNothing)
{
    Record record = createFrom(twoImageRecord(), ytfReusable);
    expectCodeImages(record);
    // The addresses are kept to show after the refill that the pixels were overwritten in place.
    // This relies on both records having images of 2048 and 256 bytes.
    const YByte* fine = image(record, 0).pixels;
    const YByte* coarse = image(record, 1).pixels;

    IrisRecordLayout other;
    other.position = 2;
    other.quality = 3;
    other.images = {{64, 32, Bytes(2048, 0x11)}, {16, 16, Bytes(256, 0x22)}};
    // Built before the counter starts, since composing the bytes allocates memory of its own.
    const Bytes otherBytes = ytest::irisRecord(other);
    {
        ytest::AllocationCounter allocations;
        ASSERT_EQ(refill(record, otherBytes), 0);
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_EQ(image(record, 0).pixels, fine);
    EXPECT_EQ(image(record, 1).pixels, coarse);
    // The last pixel of the first image and the first pixel of the second lie on either side of
    // the boundary between the two, so a wrong offset or length would show here.
    EXPECT_EQ(image(record, 0).pixels[2047], 0x11);
    EXPECT_EQ(image(record, 1).pixels[0], 0x22);
    EXPECT_EQ(fields(record)->position, 2);
    EXPECT_EQ(fields(record)->quality, 3);

    // A record without images drops them; the next two-image record allocates anew.
    ASSERT_EQ(refill(record, ytest::irisRecord({})), 0);
    // An empty record empties the list even though the record is reusable, so the following refill
    // starts without image memory to reuse.
    EXPECT_EQ(fields(record)->Features.Count, 0);
    ASSERT_EQ(refill(record, twoImageRecord()), 0);
    expectCodeImages(record);
}

TEST(YIrisRecordRead, NoCopyImagesPointIntoTheBuffer)
{
    const Bytes bytes = twoImageRecord();
    Record record = createFrom(bytes, ytfReusable | ytfNoCopy);
    ASSERT_EQ(fields(record)->Features.Count, 2);
    // The pixels start after the 16-byte record header and a 4-byte image header, at byte 20. The
    // second image's pixels start at 20 + 2048 + 4 = 2072.
    EXPECT_EQ(image(record, 0).pixels, bytes.data() + 16 + 4);
    EXPECT_EQ(image(record, 1).pixels, bytes.data() + 16 + 4 + 2048 + 4);

    // From the refill on, the record's images point into this buffer. It is declared after record
    // and so is destroyed first, which means that freeing a no-copy record must not touch the
    // pixels.
    const Bytes other = twoImageRecord(0, 9);
    {
        ytest::AllocationCounter allocations;
        ASSERT_EQ(refill(record, other), 0);
        // Borrowed images need no pixel memory, so the refill just moves the pointers to the new
        // buffer.
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_EQ(image(record, 0).pixels, other.data() + 16 + 4);

    // A clone owns copies of the images and frees them itself.
    HYIrisRecord hClone = nullptr;
    ASSERT_EQ(YIrisRecordClone(record.get(), &hClone), 0);
    Record clone(hClone);
    // The clone drops noCopy because it has pixels of its own, but keeps reusable. Were noCopy
    // carried over, the clone would be marked as borrowing memory that it has to free.
    EXPECT_FALSE(fields(clone)->noCopy);
    EXPECT_TRUE(fields(clone)->reusable);
    expectCodeImages(clone);
    EXPECT_NE(image(clone, 0).pixels, image(record, 0).pixels);
}

TEST(YIrisRecordRead, RefillNeedsAReusableRecord)
{
    const Bytes bytes = twoImageRecord();
    Record record = createFrom(bytes, ytfNoCopy);
    // The record was created without ytfReusable, so even the very bytes it was built from are
    // refused.
    EXPECT_Y_ERROR(refill(record, bytes), -7, L"Attempted to execute operation that is not valid for the object");
    Record reusable = createFrom(bytes, ytfReusable);
    EXPECT_Y_ERROR(YIrisRecordReadFromMemory(reusable.get(), nullptr, 16, 0, nullptr), -11, L"Argument is NULL");
    // A null record is named in the error, while a null buffer gets the general message.
    EXPECT_Y_ERROR(YIrisRecordReadFromMemory(nullptr, bytes.data(), 16, 0, nullptr), -11, L"hRecord is NULL",
                   L"hRecord");
}

TEST(YIrisRecordRead, MemGettersReadTheSavedHeader)
{
    // No images are set, so the record is its 16-byte header, which is enough for these getters.
    IrisRecordLayout layout;
    layout.width = 320;
    layout.height = -5;
    layout.position = 2;
    layout.quality = 44;
    layout.featuresVersion = 0x0501;
    const Bytes bytes = ytest::irisRecord(layout);
    const YSizeType size = sizeOf(bytes);
    YInt16 width = 0, height = 0, features = 0;
    YByte position = 0, quality = 0;
    EXPECT_EQ(YIrisRecordGetWidthMem(bytes.data(), size, &width), 0);
    EXPECT_EQ(YIrisRecordGetHeightMem(bytes.data(), size, &height), 0);
    EXPECT_EQ(YIrisRecordGetPositionMem(bytes.data(), size, &position), 0);
    EXPECT_EQ(YIrisRecordGetQualityMem(bytes.data(), size, &quality), 0);
    EXPECT_EQ(YIrisRecordGetFeaturesVersionMem(bytes.data(), size, &features), 0);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, -5);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(quality, 44);
    EXPECT_EQ(features, 0x0501);

    Bytes otherMajor = bytes;
    // 0x21 is major version 2, minor 1. Reading accepts any minor version, so the refusal comes
    // from the major one.
    otherMajor[3] = 0x21;
    Bytes otherMagic = bytes;
    otherMagic[2] = 'T';
    // The length is given apart from the bytes, so short input is tested by passing a smaller size
    // with the same buffer. The bytes are held by reference and must outlive the table.
    const struct {
        const char* name;
        const Bytes& bytes;
        YSizeType size;
        YResult code;
        const wchar_t* message;
    } cases[] = {
        {"two bytes", bytes, 2, -15, endOfStream},
        {"magic", otherMagic, 16, -13, invalidFormat},
        {"fifteen bytes", bytes, 15, -15, endOfStream},
        {"major version", otherMajor, 16, -13, invalidFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_Y_ERROR(YIrisRecordGetPositionMem(c.bytes.data(), c.size, &position), c.code, c.message);
        EXPECT_Y_ERROR(YIrisRecordGetFeaturesVersionMem(c.bytes.data(), c.size, &features), c.code, c.message);
    }
    EXPECT_Y_ERROR(YIrisRecordGetPositionMem(nullptr, 16, &position), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YIrisRecordGetQualityMem(bytes.data(), size, nullptr), -11, L"Argument is NULL");
    // This getter names its missing output argument; the quality getter above does not.
    EXPECT_Y_ERROR(YIrisRecordGetFeaturesVersionMem(bytes.data(), size, nullptr), -11, L"pValue is NULL", L"pValue");
}

} // namespace
