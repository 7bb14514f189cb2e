// The saved-bytes functions of the finger template share their code with the face and
// iris templates'; these tests cover what is its own: two magics chosen by the palm
// flag, a record size field chosen by the record's major version, records of the
// template's kind only, bare records classified without reading past them, and the
// finger messages.
#include "biometrics/templates/YFingerTemplate.h"

#include "finger_templates.h"
#include "support/error_assertions.h"

namespace {

using ytest::Bytes;

YSizeType sizeOf(const Bytes& bytes) { return static_cast<YSizeType>(bytes.size()); }

// A version-2 record, built byte by byte, with this impression type in its high
// nibble; the reader refuses impression types above 9 in version 2.
Bytes v2Record(int impressionType)
{
    // The other fields keep the layout's defaults. Types 10 and 12 give records that the template
    // functions still take as finger records, since those go by the version and not by the
    // impression type.
    ytest::V2Layout layout;
    layout.impressionType = impressionType;
    return ytest::v2Record(layout);
}

// What one locate call returned. The -1 defaults show which values were left unwritten, and the
// arrays limit a test template to four records.
struct Located {
    YResult result;
    YInt32 isPalm = -1;
    YInt32 count = -1;
    const void* records[4] = {};
    YSizeType sizes[4] = {};
};

Located locate(const Bytes& bytes)
{
    const ytest::SavedBuffer buffer(bytes);
    Located located;
    // The null arguments are optional outputs that these tests do not need.
    located.result = YFingerTemplateGetRecordsMem(buffer.data(), buffer.size(), &located.isPalm, nullptr, nullptr,
                                                  nullptr, nullptr, &located.count, located.records, located.sizes);
    // Addresses as offsets into the bytes.
    for (const void*& record : located.records)
        if (record != nullptr)
            record = reinterpret_cast<const void*>(static_cast<const YByte*>(record) - buffer.data());
    // The addresses are now offsets, which stay meaningful after the buffer is gone; they must not
    // be dereferenced.
    return located;
}

// Builds the expected value for a located record. Offset 0 looks the same as an unused slot, so a
// test that expects it also checks the count and the size.
const void* at(size_t offset) { return reinterpret_cast<const void*>(offset); }

// The total is a 10-byte header plus the record sizes: 10 + 19 + 600 = 629. The limits are checked
// on the sizes alone, as no record bytes are passed.
TEST(YFingerTemplateMem, CalculateSize)
{
    const YSizeType sizes[] = {19, 600};
    YSizeType size = 0;
    EXPECT_EQ(YFingerTemplateCalculateSize(Y_TRUE, 2, sizes, &size), 0);
    EXPECT_EQ(size, 629u);
    // 19 bytes is the smallest record size accepted, so a single 18 is enough for refusal.
    const YSizeType small[] = {19, 18};
    EXPECT_Y_ERROR(YFingerTemplateCalculateSize(Y_FALSE, 2, small, &size), -10,
                   L"One of arRecordSizes elements is less than minimal possible value");
    // 0xFFFFFFF0 + 19 + 10 exceeds the 32-bit maximum by 14. The sum must be caught as an
    // overflow, not wrapped to a small size.
    const YSizeType huge[] = {0xFFFFFFF0u, 19};
    EXPECT_Y_ERROR(YFingerTemplateCalculateSize(Y_FALSE, 2, huge, &size), -8,
                   L"YFingerTemplate size is greater than Y_UINT_MAX");
    // The array has just two elements, so the count has to be refused before the sizes are read.
    EXPECT_Y_ERROR(YFingerTemplateCalculateSize(Y_FALSE, 256, sizes, &size), -12,
                   L"recordCount is greater than YFINGERT_MAX_RECORD_COUNT");
}

// Saving joins finished records behind a header. Records of different versions may share a
// template, but finger and palm records may not, and each size passed in has to match the one
// stored in its record.
TEST(YFingerTemplateMem, ComposesFingerAndPalmTemplatesOfTheirOwnRecords)
{
    const Bytes v2 = ytest::syntheticFingerRecord(false, 1);
    const Bytes v3 = ytest::syntheticFingerRecord(false, 2, ytest::savedAsVersion3);
    const Bytes palm = ytest::syntheticFingerRecord(true, 3);
    // The high nibble of byte 3 is the major version. The test would prove little if both records
    // had the same one, so this is asserted first.
    ASSERT_EQ(v2[3] >> 4, 2);
    ASSERT_EQ(v3[3] >> 4, 3);

    const void* fingers[] = {v2.data(), v3.data()};
    const YSizeType fingerSizes[] = {sizeOf(v2), sizeOf(v3)};
    // Room for the records and the 10-byte header exactly, which lets the whole buffer be compared
    // with the expected template.
    Bytes buffer(v2.size() + v3.size() + 10);
    YSizeType size = 0;
    ASSERT_EQ(YFingerTemplateSaveMem(Y_FALSE, 2, fingers, fingerSizes, buffer.data(), sizeOf(buffer), &size), 0);
    EXPECT_EQ(buffer, ytest::fingerTemplate({v2, v3}));

    const void* palms[] = {palm.data()};
    const YSizeType palmSizes[] = {sizeOf(palm)};
    buffer.assign(palm.size() + 10, 0);
    ASSERT_EQ(YFingerTemplateSaveMem(Y_TRUE, 1, palms, palmSizes, buffer.data(), sizeOf(buffer), &size), 0);
    EXPECT_EQ(buffer, ytest::palmTemplate({palm}));

    // A version-2 record is a finger record whatever its impression type.
    const Bytes v2Palmish = v2Record(10);
    // The stored size becomes one more than the real length, while the caller still passes the
    // real length; the two must be compared and found unequal.
    Bytes otherSize = v3;
    ytest::putU32(otherSize, 4, static_cast<uint32_t>(v3.size() + 1));
    // Both directions of a finger and palm mix-up share one message. The version-2 case has an
    // impression type of 10 and is still refused as a palm record.
    const struct {
        const char* name;
        YBool isPalm;
        const Bytes* record;
        const wchar_t* message;
    } cases[] = {
        {"palm record in a finger template", Y_FALSE, &palm,
         L"One of arPRecords elements specifies finger YFingerRecord in palm YFingerTemplate or vice versa"},
        {"finger record in a palm template", Y_TRUE, &v3,
         L"One of arPRecords elements specifies finger YFingerRecord in palm YFingerTemplate or vice versa"},
        {"version-2 record in a palm template", Y_TRUE, &v2Palmish,
         L"One of arPRecords elements specifies finger YFingerRecord in palm YFingerTemplate or vice versa"},
        {"32-bit size field of version 3", Y_FALSE, &otherSize,
         L"One of arRecordSizes elements value is not equal to corresponding YFingerRecord stored size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const void* records[] = {c.record->data()};
        const YSizeType sizes[] = {sizeOf(*c.record)};
        // The buffer is large enough in each case, so the refusal comes from the record and not
        // from lack of space.
        buffer.assign(c.record->size() + 10, 0);
        EXPECT_Y_ERROR(YFingerTemplateSaveMem(c.isPalm, 1, records, sizes, buffer.data(), sizeOf(buffer), &size), -10,
                       c.message);
    }
    // The record just refused for a palm template is accepted for a finger one, the other half of
    // the version-2 rule.
    const void* v2Fingers[] = {v2Palmish.data()};
    const YSizeType v2Sizes[] = {sizeOf(v2Palmish)};
    buffer.assign(v2Palmish.size() + 10, 0);
    EXPECT_EQ(YFingerTemplateSaveMem(Y_FALSE, 1, v2Fingers, v2Sizes, buffer.data(), sizeOf(buffer), &size), 0);
}

// The reader finds the next record by adding the size of the current one, so reading a size field
// of the wrong width would misplace what follows.
TEST(YFingerTemplateMem, LocatesRecordsByTheirVersionsSizeField)
{
    const Bytes v2 = ytest::syntheticFingerRecord(false, 4);
    const Bytes v3 = ytest::syntheticFingerRecord(false, 5, ytest::savedAsVersion3);
    // Were these bytes zero, a 32-bit read might still give the right size and the test could not
    // tell the difference.
    ASSERT_NE(v2[6], 0); // bytes 6-7 of a version-2 record are no part of its size
    // The 12-byte header shows that the start of the records is taken from the template and not
    // assumed to be 10. The version-2 record comes first because the offset of the second depends
    // on its size.
    Located located = locate(ytest::fingerTemplate({v2, v3}, 12));
    ASSERT_EQ(located.result, 0);
    EXPECT_EQ(located.isPalm, 0);
    EXPECT_EQ(located.count, 2);
    EXPECT_EQ(located.records[0], at(12));
    EXPECT_EQ(located.sizes[0], v2.size());
    EXPECT_EQ(located.records[1], at(12 + v2.size()));
    EXPECT_EQ(located.sizes[1], v3.size());

    const Bytes palm = ytest::syntheticFingerRecord(true, 6);
    located = locate(ytest::palmTemplate({palm}));
    ASSERT_EQ(located.result, 0);
    EXPECT_EQ(located.isPalm, 1);
    // A version-2 record counts as a finger record inside templates.
    EXPECT_EQ(locate(ytest::fingerTemplate({v2Record(12)})).result, 0);
}

// Each template has one defect, made by patching a good one or by spelling out a few bytes.
// Locating the records and checking the template must both refuse it with the same code: -15 when
// the header itself is cut short, -13 for contents that contradict each other.
TEST(YFingerTemplateMem, RefusesMalformedTemplates)
{
    const Bytes v3 = ytest::syntheticFingerRecord(false, 7, ytest::savedAsVersion3);
    const Bytes palm = ytest::syntheticFingerRecord(true, 8);
    Bytes badVersion = ytest::fingerTemplate({v3});
    // The high nibble of this byte is the major version, here 2 in place of the 1 that the
    // templates carry.
    badVersion[3] = 0x20;
    Bytes tooFewForHeader = ytest::fingerTemplate({});
    // 28 bytes less the 10-byte header leaves 18, one short of the smallest record. The size and
    // count bytes are adjusted to match, so that nothing else is wrong with the template.
    tooFewForHeader.resize(28, 0);
    tooFewForHeader[4] = 28;
    tooFewForHeader[9] = 1;
    Bytes recordTooLong = ytest::fingerTemplate({v3});
    // The record starts at offset 10 and its 32-bit size field 4 bytes further on. One more than
    // the true size reaches just past the end of the template.
    ytest::putU32(recordTooLong, 10 + 4, static_cast<uint32_t>(v3.size() + 1));
    Bytes countTooSmall = ytest::fingerTemplate({v3});
    // The record's bytes remain although the header now announces none, so they are surplus.
    countTooSmall[9] = 0;
    Bytes notRecord = ytest::fingerTemplate({v3});
    // Offset 12 is the third letter of the record's magic, which turns YFR into YFT.
    notRecord[12] = 'T';
    const ytest::RefusalCase cases[] = {
        {"other magic", {'Y', 'X', 'T', 0x10, 10, 0, 0, 0, 10, 0}, -13, L"Invalid YFingerTemplate format identifier"},
        {"major version 2", badVersion, -13, L"Invalid YFingerTemplate version"},
        {"shorter than a header", {'Y', 'P', 'T', 0x10, 10, 0, 0, 0, 10}, -15, L"Unexpected end of stream"},
        {"no room for a record header", tooFewForHeader, -13,
         L"Invalid stored YFingerTemplate size: no space for YFingerRecord header"},
        {"record longer than the rest", recordTooLong, -13,
         L"Invalid stored YFingerTemplate size: no space for YFingerRecord"},
        {"bytes after the last record", countTooSmall, -13, L"YFingerTemplate size is greater than expected"},
        {"not a record", notRecord, -13, L"YFingerTemplate record is not a YFingerRecord"},
        {"palm record in a finger template", ytest::fingerTemplate({v3, palm}), -13,
         L"Palm YFingerTemplate contains finger YFingerRecord or vice versa"},
        {"finger record in a palm template", ytest::palmTemplate({palm, v3}), -13,
         L"Palm YFingerTemplate contains finger YFingerRecord or vice versa"},
        {"version-2 record in a palm template", ytest::palmTemplate({v2Record(10)}), -13,
         L"Palm YFingerTemplate contains finger YFingerRecord or vice versa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(locate(c.bytes).result, c.code);
        // hasError is given just a code and a message, so it relies on the error left by the
        // latest call and has to come before the check below.
        EXPECT_TRUE(ytest::hasError(c.code, c.message));
        const ytest::SavedBuffer buffer(c.bytes);
        EXPECT_EQ(YFingerTemplateCheck(buffer.data(), buffer.size()), c.code);
    }
}

// A buffer may hold a single record without a template around it. It is then located as one record
// at offset 0 with the length of the whole buffer, but the functions differ in how they decide
// whether it is a palm.
TEST(YFingerTemplateMem, BareRecordsAreClassifiedByWhatTheyHold)
{
    // Byte 10 decides the kind in version 3. Ten bytes end just before it: locating falls back to
    // finger and succeeds, while asking for the kind fails with -15.
    Bytes v3Short = {'Y', 'F', 'R', 0x30, 0, 0, 0, 0, 0, 0}; // no byte 10
    Bytes v3Palm = ytest::syntheticFingerRecord(true, 9);
    // The version-2 record of type 10 is where the two answers part: locating reports a finger,
    // IsPalmMem a palm.
    const struct {
        const char* name;
        Bytes bytes;
        YInt32 locatedPalm;  // GetRecordsMem: by byte 10, from version 3 on
        YResult isPalmCode;  // IsPalmMem: by the impression type in every version
        YInt32 isPalm;
    } cases[] = {
        {"version-3 palm record", v3Palm, 1, 0, 1},
        {"version-2 record of impression type 10", v2Record(10), 0, 0, 1},
        {"version-2 finger record", v2Record(3), 0, 0, 0},
        {"ten bytes of version 3", v3Short, 0, -15, -1},
        {"three bytes", {'Y', 'F', 'R'}, 0, -15, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Located located = locate(c.bytes);
        // Locating succeeds even for three bytes, so success here does not mean that the record is
        // complete.
        ASSERT_EQ(located.result, 0);
        EXPECT_EQ(located.isPalm, c.locatedPalm);
        EXPECT_EQ(located.count, 1);
        EXPECT_EQ(located.records[0], at(0));
        EXPECT_EQ(located.sizes[0], c.bytes.size());
        const ytest::SavedBuffer buffer(c.bytes);
        // Preset to -1 so that a failing call can be seen to leave its output alone.
        YInt32 isPalm = -1, count = -1;
        EXPECT_EQ(YFingerTemplateIsPalmMem(buffer.data(), buffer.size(), &isPalm), c.isPalmCode);
        EXPECT_EQ(isPalm, c.isPalm);
        // The count of a bare record is 1, but it is given only when the kind can be determined
        // too; otherwise both calls fail with the same code.
        EXPECT_EQ(YFingerTemplateGetRecordCountMem(buffer.data(), buffer.size(), &count), c.isPalmCode);
        EXPECT_EQ(count, c.isPalmCode == 0 ? 1 : -1);
    }
}

// Kind and count come from the header alone, without walking the records, so a few bytes can be
// enough for an answer.
TEST(YFingerTemplateMem, KindAndCountOfSavedTemplates)
{
    const Bytes palm = ytest::syntheticFingerRecord(true, 10);
    // Minor version 1 is set along with major version 2. The message differs from the one
    // GetRecordsMem leaves for a wrong version.
    Bytes majorTwo = ytest::fingerTemplate({});
    majorTwo[3] = 0x21;
    // A template without records is valid and has count 0. In the failing cases -1 means that the
    // output must stay unwritten.
    const struct {
        const char* name;
        Bytes bytes;
        YResult code;
        YInt32 isPalm;
        YInt32 count;
        const wchar_t* message;
    } cases[] = {
        {"palm template", ytest::palmTemplate({palm, palm}), 0, 1, 2, nullptr},
        {"finger template", ytest::fingerTemplate({}), 0, 0, 0, nullptr},
        {"other major version", majorTwo, -13, -1, -1, L"Invalid YFingerTemplate major version"},
        {"other magic", {'Y', 'I', 'T', 0x10}, -13, -1, -1, L"Invalid YFingerTemplate format identifier"},
        {"no version byte", {'Y', 'F', 'T'}, -15, -1, -1, L"Unexpected end of stream"},
        {"two bytes", {'Y', 'F'}, -15, -1, -1, L"Unexpected end of stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ytest::SavedBuffer buffer(c.bytes);
        YInt32 isPalm = -1, count = -1;
        EXPECT_EQ(YFingerTemplateIsPalmMem(buffer.data(), buffer.size(), &isPalm), c.code);
        if (c.message != nullptr) {
            // Checked before the count is asked for, as that call fails too and could leave an
            // error of its own.
            EXPECT_TRUE(ytest::hasError(c.code, c.message));
        }
        EXPECT_EQ(isPalm, c.isPalm);
        EXPECT_EQ(YFingerTemplateGetRecordCountMem(buffer.data(), buffer.size(), &count), c.code);
        EXPECT_EQ(count, c.count);
    }
    // The kind needs byte 3 only, the count byte 9 too.
    const Bytes headerStart{'Y', 'P', 'T', 0x10, 10};
    // Five bytes include the magic and the version but stop before the count, so the first call
    // succeeds and the second reports the end of the data.
    const ytest::SavedBuffer buffer(headerStart);
    YInt32 value = -1;
    EXPECT_EQ(YFingerTemplateIsPalmMem(buffer.data(), buffer.size(), &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(YFingerTemplateGetRecordCountMem(buffer.data(), buffer.size(), &value), -15);
    EXPECT_Y_ERROR(YFingerTemplateIsPalmMem(buffer.data(), buffer.size(), nullptr), -11, L"pValue is NULL",
                   L"pValue");
}

// Locating records looks at little more than their headers; the check must also read what is
// inside them.
TEST(YFingerTemplateMem, CheckRunsTheRecordReader)
{
    Bytes palm = ytest::syntheticFingerRecord(true, 11);
    const Bytes good = ytest::palmTemplate({palm});
    EXPECT_EQ(YFingerTemplateCheck(good.data(), sizeOf(good)), 0);
    // The size and kind of the record are unchanged, so the template around it stays well formed
    // and the refusal has to come from reading the record. The good template was built earlier and
    // is not affected.
    palm[11] = 5; // a finger position in a palm record
    const Bytes bad = ytest::palmTemplate({palm});
    EXPECT_EQ(YFingerTemplateCheck(bad.data(), sizeOf(bad)), -13);
}

} // namespace
