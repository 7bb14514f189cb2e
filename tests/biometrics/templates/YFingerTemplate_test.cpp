// The finger template shares its object code with the face and iris templates; these
// tests cover what is its own: the finger and palm kinds, which the records added,
// built and cloned must share, and the saved layout of each kind.
#include "biometrics/templates/YFingerTemplate.h"

#include "finger_templates.h"
#include "support/error_assertions.h"

#include <memory>

namespace {

using ytest::Bytes;

using ytest::Object;

// The API takes lengths as YSizeType, so the vector's size_t length is narrowed here once instead
// of at each call.
YSizeType sizeOf(const Bytes& bytes) { return static_cast<YSizeType>(bytes.size()); }

// Starts an empty template of the wanted kind; the kind is fixed by the first argument of the
// create call. A failed create is reported by EXPECT, and the null handle is still wrapped, so the
// calling test goes on.
Object newTemplate(bool palm)
{
    HYFingerTemplate hTemplate = nullptr;
    EXPECT_EQ(YFingerTemplateCreateEx(palm ? Y_TRUE : Y_FALSE, ytfReusable, &hTemplate), 0);
    return Object(hTemplate);
}

// Builds a template from saved bytes, which may also be one bare record. The read info is
// optional; a test that passes one releases its record list with YFingerTemplateReadInfoDispose
// before using it again.
Object fromMemory(const Bytes& bytes, YTemplateFlags flags = 0, YFingerTemplateReadInfo* pReadInfo = nullptr)
{
    HYFingerTemplate hTemplate = nullptr;
    EXPECT_EQ(YFingerTemplateCreateFromMemory(bytes.data(), sizeOf(bytes), flags, pReadInfo, &hTemplate), 0);
    return Object(hTemplate);
}

// Hands the size and save functions to the shared helper as a pair, with the same flags, because
// flags such as ytfFirstRecordOnly change the length as well as the content.
Bytes save(const Object& fingerTemplate, YTemplateFlags flags = 0)
{
    return ytest::savedBytes(fingerTemplate.get(), flags, YFingerTemplateGetSize, YFingerTemplateSaveToMemory);
}

YInt32 isPalm(const Object& fingerTemplate)
{
    // Starts at -1, which is neither kind, so a call that reports success without writing its
    // result does not pass for a finger template.
    YInt32 value = -1;
    EXPECT_EQ(YFingerTemplateIsPalm(fingerTemplate.get(), &value), 0);
    return value;
}

YInt32 countOf(const Object& fingerTemplate)
{
    YInt32 count = -1;
    EXPECT_EQ(YFingerTemplateGetRecordCount(fingerTemplate.get(), &count), 0);
    return count;
}

YInt32 impressionTypeAt(const Object& fingerTemplate, YInt32 index)
{
    // The record handle is viewed as its struct to read the field directly, without going through
    // a getter. The record belongs to the template, so nothing is freed here.
    HYFingerRecord hRecord = nullptr;
    EXPECT_EQ(YFingerTemplateGetRecord(fingerTemplate.get(), index, &hRecord), 0);
    return reinterpret_cast<const YFingerRecord*>(hRecord)->impressionType;
}

TEST(YFingerTemplate, EmptyTemplatesSaveToTenBytes)
{
    const Object fingers = newTemplate(false), palms = newTemplate(true);
    EXPECT_EQ(isPalm(fingers), 0);
    EXPECT_EQ(isPalm(palms), 1);
    // An empty template is its header alone: the tag, the version byte 0x10, the total size 10,
    // the header size 10 and a record count of 0. The second letter of the tag, F or P, is what
    // tells the kinds apart.
    EXPECT_EQ(save(fingers), (Bytes{'Y', 'F', 'T', 0x10, 0x0A, 0, 0, 0, 0x0A, 0}));
    EXPECT_EQ(save(palms), (Bytes{'Y', 'P', 'T', 0x10, 0x0A, 0, 0, 0, 0x0A, 0}));

    HYFingerTemplate hTemplate = nullptr;
    ASSERT_EQ(YFingerTemplateCreate(&hTemplate), 0);
    const Object plain(hTemplate);
    // The plain create call takes no kind and gives a finger template.
    EXPECT_EQ(isPalm(plain), 0);
    EXPECT_Y_ERROR(YFingerTemplateIsPalm(hTemplate, nullptr), -11, L"pValue is NULL", L"pValue");
    // With both arguments null the error names hTemplate, so the handle is checked before the
    // output pointer.
    EXPECT_Y_ERROR(YFingerTemplateIsPalm(nullptr, nullptr), -11, L"hTemplate is NULL", L"hTemplate");
}

TEST(YFingerTemplate, BuildsAndSavesEachKind)
{
    const Bytes first = ytest::syntheticFingerRecord(false, 21), second = ytest::syntheticFingerRecord(false, 22);
    const Bytes saved = ytest::fingerTemplate({first, second});
    YFingerTemplateReadInfo info{};
    const Object fingers = fromMemory(saved, 0, &info);
    EXPECT_EQ(isPalm(fingers), 0);
    ASSERT_EQ(countOf(fingers), 2);
    // The template and its records carry separate versions: 1 for the template here, 2 for the
    // records inside it.
    EXPECT_EQ(info.majorVersion, 1);
    EXPECT_EQ(info.size, saved.size());
    ASSERT_EQ(info.recordCount, 2);
    EXPECT_EQ(info.records[1].majorVersion, 2);
    EXPECT_EQ(info.records[1].size, second.size());
    EXPECT_EQ(YFingerTemplateReadInfoDispose(&info), 0);
    // Dispose also clears the pointer, which is why the same info can be passed to a second read
    // further down.
    EXPECT_EQ(info.records, nullptr);
    EXPECT_EQ(save(fingers), saved);
    // With ytfFirstRecordOnly the saved header has to describe one record too, so the result
    // equals a template composed from the first record alone.
    EXPECT_EQ(save(fingers, ytfFirstRecordOnly), ytest::fingerTemplate({first}));
    // The flags choose the records' saved version.
    const Bytes asVersion3 = save(fingers, ytest::savedAsVersion3);
    const void* records[2] = {};
    YSizeType sizes[2] = {};
    // Outputs that are not wanted may be null. The call is given no array length, so records and
    // sizes must have room for the stored count, two here.
    ASSERT_EQ(YFingerTemplateGetRecordsMem(asVersion3.data(), sizeOf(asVersion3), nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, records, sizes),
              0);
    // Byte 3 of a record is its version, with the major number in the high four bits: 0x30 is
    // version 3.0.
    for (const void* record : records) EXPECT_EQ(static_cast<const YByte*>(record)[3], 0x30);
    // The same flag works on reading: the second stored record is left out of the built template.
    EXPECT_EQ(countOf(fromMemory(saved, ytfFirstRecordOnly)), 1);

    // A bare version-3 palm record builds a palm template of one record.
    const Bytes palm = ytest::syntheticFingerRecord(true, 23);
    const Object palms = fromMemory(palm, 0, &info);
    EXPECT_EQ(isPalm(palms), 1);
    ASSERT_EQ(countOf(palms), 1);
    // A bare record has no template header, so the template's major version is reported as 0,
    // while the record itself is still listed.
    EXPECT_EQ(info.majorVersion, 0);
    EXPECT_EQ(info.records[0].size, palm.size());
    YFingerTemplateReadInfoDispose(&info);
    // Saving puts a palm template header around the record, so the output is compared with a
    // composed template and not with the bytes that were read.
    EXPECT_EQ(save(palms), ytest::palmTemplate({palm}));
}

TEST(YFingerTemplate, RefusedBuildLeavesNothing)
{
    Bytes palm = ytest::syntheticFingerRecord(true, 24);
    Bytes badPosition = palm;
    badPosition[11] = 5;
    // The valid record comes first, so the refusal is due to a later one, and the caller must
    // still get neither a template nor a list of records.
    const Bytes failing = ytest::palmTemplate({palm, badPosition});
    YFingerTemplateReadInfo info{};
    // A non-null starting value makes the null check below meaningful: the failed call itself has
    // to clear the output.
    HYFingerTemplate hTemplate = reinterpret_cast<HYFingerTemplate>(1);
    EXPECT_EQ(YFingerTemplateCreateFromMemory(failing.data(), sizeOf(failing), 0, &info, &hTemplate), -13);
    EXPECT_EQ(hTemplate, nullptr);
    EXPECT_EQ(info.records, nullptr);
    EXPECT_EQ(info.recordCount, 0);
}

TEST(YFingerTemplate, AddsOnlyRecordsOfItsKind)
{
    const Object fingers = newTemplate(false), palms = newTemplate(true);
    HYFingerRecord hFinger = nullptr, hPalm = nullptr, hRecord = nullptr;
    ASSERT_EQ(YFingerTemplateAddRecord(fingers.get(), 500, 500, 500, 500, 0, &hFinger), 0);
    ASSERT_EQ(YFingerTemplateAddRecord(palms.get(), 500, 500, 500, 500, 0, &hPalm), 0);
    // A new record takes its impression type from the template that creates it: 0 in a finger
    // template, 10 in a palm one.
    EXPECT_EQ(impressionTypeAt(fingers, 0), 0);
    EXPECT_EQ(impressionTypeAt(palms, 0), 10);

    const Bytes palmRecord = ytest::syntheticFingerRecord(true, 25);
    const Bytes fingerRecord = ytest::syntheticFingerRecord(false, 26);
    // Set to a non-null value so that the refused add can be seen to reset it.
    hRecord = reinterpret_cast<HYFingerRecord>(1);
    EXPECT_Y_ERROR(YFingerTemplateAddRecordFromMemory(fingers.get(), palmRecord.data(), sizeOf(palmRecord), 0,
                                                      &hRecord),
                   -10, L"Can not add to palm YFingerTemplate finger YFingerRecord or vice versa");
    EXPECT_EQ(hRecord, nullptr);
    // hFinger still belongs to the finger template; the copy is refused for its kind, just as the
    // bytes of a palm record were above.
    EXPECT_Y_ERROR(YFingerTemplateAddRecordCopy(palms.get(), hFinger, &hRecord), -10,
                   L"Can not add to palm YFingerTemplate finger YFingerRecord or vice versa");
    // A null source gives the argument error -11 and not the kind error -10.
    EXPECT_Y_ERROR(YFingerTemplateAddRecordCopy(palms.get(), nullptr, &hRecord), -11, L"Argument is NULL");
    // Neither template has changed after the refusals: both still hold just the record created at
    // the start.
    EXPECT_EQ(countOf(fingers), 1);
    EXPECT_EQ(countOf(palms), 1);

    ASSERT_EQ(YFingerTemplateAddRecordFromMemory(palms.get(), palmRecord.data(), sizeOf(palmRecord), 0, &hRecord), 0);
    ASSERT_EQ(YFingerTemplateAddRecordFromMemory(fingers.get(), fingerRecord.data(), sizeOf(fingerRecord), 0,
                                                 &hRecord),
              0);
    HYObject owner = nullptr;
    EXPECT_EQ(YObjectGetOwner(hRecord, &owner), 0);
    // hRecord was last written by the add to fingers, so that template must be its owner.
    EXPECT_EQ(owner, fingers.get());

    // A clone keeps the kind, and its records theirs.
    HYFingerTemplate hClone = nullptr;
    ASSERT_EQ(YFingerTemplateClone(palms.get(), &hClone), 0);
    const Object clone(hClone);
    EXPECT_EQ(isPalm(clone), 1);
    // One record was created in place and one was read from memory. The one at index 1 came from
    // the saved bytes and must still be a palm record in the clone.
    ASSERT_EQ(countOf(clone), 2);
    EXPECT_EQ(impressionTypeAt(clone, 1), 10);
    EXPECT_EQ(save(clone), save(palms));
    // Removal comes after the clone was compared with its source, since the two differ from here
    // on.
    ASSERT_EQ(YFingerTemplateRemoveRecordAt(palms.get(), 0), 0);
    EXPECT_EQ(countOf(palms), 1);
    ASSERT_EQ(YFingerTemplateClearRecords(palms.get()), 0);
    EXPECT_EQ(countOf(palms), 0);
}

} // namespace
