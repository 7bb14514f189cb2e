/*
 * Merges several face templates into one, through both the full call and its short form. The tests
 * make records from small byte blocks, copy them into Template objects and read the results back
 * as blocks, so that the expected templates can be written out as plain values. They check the
 * order in which records are gathered, the limit that decides between copying and merging, the
 * agreement of product types, the order of the argument checks and the floating-point flags. A
 * result handle belongs to the test, which must free it before reusing the variable.
 */
#include "biometrics/extractors/face/generalization/face_records.h"
#include "face_extractor.h"
#include "images/images.h"
#include "support/error_assertions.h"

#include <cfenv>
#include <functional>
#include <string>

namespace {

using ytest::Blocks;
using ytest::FaceRecords;

// A face template owned by the test, made of copies of the given records.
struct Template {
    HYFaceTemplate h = nullptr;
    Template() { EXPECT_EQ(YFaceTemplateCreate(&h), Y_OK); }
    // Delegates to the default constructor, so h is already a created template when the first
    // record is added. Records are copied in, so one source record can go into several templates.
    explicit Template(std::initializer_list<HYFaceRecord> records) : Template()
    {
        for (HYFaceRecord hRecord : records) {
            HYFaceRecord hCopy = nullptr;
            EXPECT_EQ(YFaceTemplateAddRecordCopy(h, hRecord, &hCopy), Y_OK);
        }
    }
    ~Template() { YObjectFree(h); }
    // A copy would hold the same handle, and both destructors would free it.
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
};

// Turns the records into plain values in their stored order, so that whole templates can be
// compared with ==.
std::vector<Blocks> recordsOf(HYFaceTemplate hTemplate)
{
    YInt32 count = 0;
    EXPECT_EQ(YFaceTemplateGetRecordCount(hTemplate, &count), Y_OK);
    std::vector<Blocks> result;
    for (YInt32 r = 0; r < count; ++r) {
        HYFaceRecord hRecord = nullptr;
        EXPECT_EQ(YFaceTemplateGetRecord(hTemplate, r, &hRecord), Y_OK);
        result.push_back(FaceRecords::blocksOf(hRecord));
    }
    return result;
}

class FaceExtractorGeneralize : public ytest::FaceExtractorTest {
protected:
    void setMaxRecords(YInt32 value) { ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_MAX_RECORDS_PER_TEMPLATE, value), Y_OK); }

    // The type is written explicitly because merging requires the types to agree; passing 0 makes
    // a record without a type.
    HYFaceRecord record(const Blocks& blocks, YInt32 productType = 0x0302)
    {
        HYFaceRecord h = fixture.add(blocks);
        EXPECT_EQ(YFaceRecordSetFeaturesVersion(h, productType), Y_OK);
        return h;
    }

    FaceRecords fixture;
    // The first byte of each block is the same in a and b, and the second is the bit complement
    // (0x00 and 0xFF, 0x22 and 0xDD), so it is plain which of them a merged block follows.
    const Blocks a{{0x0F, 0x00}, {0x11, 0x22}};
    const Blocks b{{0x0F, 0xFF}, {0x11, 0xDD}};
};

// The records of all templates are gathered in order; K decides copy or merge.
TEST_F(FaceExtractorGeneralize, GathersTheRecordsOfEveryTemplateInOrder)
{
    const Template first{record(a), record(b)}, second{record(b)};
    const HYFaceTemplate templates[] = {first.h, second.h};
    // Three records are gathered, so the limits 4 and 3 let them through unchanged, while 2 and 1
    // force a merge.
    const struct {
        YInt32 maxRecords;
        std::vector<Blocks> expected;
    } cases[] = {
        {4, {a, b, b}},
        {3, {a, b, b}},
        {1, {b}},    // the majority of a, b, b
        {2, {a, b}}, // the last merge joins record 1 with the cluster of b and b
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxRecords);
        setMaxRecords(c.maxRecords);
        YInt32 status = -1, baseIndex = -1;
        HYFaceTemplate hResult = nullptr;
        ASSERT_EQ(YFaceExtractorGeneralize(extractor, 2, templates, &status, &baseIndex, &hResult), Y_OK);
        EXPECT_EQ(status, yesTemplateExtracted);
        EXPECT_EQ(baseIndex, 0);
        EXPECT_EQ(recordsOf(hResult), c.expected);
        YObjectFree(hResult);

        // The short form gives neither status nor base index but must produce the same records
        // under the same limit.
        ASSERT_EQ(YFaceExtractorGeneralizeTemplates(extractor, 2, templates, &hResult), Y_OK);
        EXPECT_EQ(recordsOf(hResult), c.expected);
        YObjectFree(hResult);
    }
}

// Records without a product type may lead; the first one with a type sets it for all.
TEST_F(FaceExtractorGeneralize, ProductTypesMustAgreeAfterTheFirstNonZeroOne)
{
    const Template untyped{record(a, 0)}, typed{record(b, 0x0302), record(a, 0x0302)};
    const Template otherType{record(b, 0x0301)}, typedThenUntyped{record(a, 0x0302), record(b, 0)};
    // The gathered types are 0, 0x0302, 0x0302: a leading 0 is accepted.
    const HYFaceTemplate accepted[] = {untyped.h, typed.h};
    // The first pair mixes 0x0302 with 0x0301. The second gathers 0, 0x0302, 0, where the last 0
    // is refused because a type has already been set.
    const HYFaceTemplate refused[][2] = {{typed.h, otherType.h}, {untyped.h, typedThenUntyped.h}};
    HYFaceTemplate hResult = nullptr;
    EXPECT_EQ(YFaceExtractorGeneralizeTemplates(extractor, 2, accepted, &hResult), Y_OK);
    YObjectFree(hResult);
    for (const auto& templates : refused) {
        // Unusual starting values show what a refusal writes: the status becomes 0, while the base
        // index and the result pointer keep what they held.
        YInt32 status = -1, baseIndex = -7;
        hResult = reinterpret_cast<HYFaceTemplate>(&status);
        EXPECT_Y_ERROR(YFaceExtractorGeneralize(extractor, 2, templates, &status, &baseIndex, &hResult), -10,
                       L"Inconsistent CbeffProductType field in the records");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(baseIndex, -7);
        EXPECT_EQ(hResult, reinterpret_cast<HYFaceTemplate>(&status));
    }
}

TEST_F(FaceExtractorGeneralize, RefusesBadArgumentsInOrder)
{
    // The last template has one block of one byte against two blocks of two bytes in the good one,
    // so the records cannot be merged.
    const Template good{record(a)}, empty, otherShape{record(Blocks{{0x01}})};
    // An image handle compiles as a template handle, so the call has to refuse it by the type of
    // the object at run time.
    const ytest::Image notATemplate = ytest::makeImage(ypfGrayscale, 4, 4);
    YInt32 status = 0, baseIndex = 0;
    HYFaceTemplate hResult = nullptr;
    const HYFaceTemplate one[] = {good.h};
    // The good template comes first in these arrays, so the check must go past index 0 to find the
    // bad one.
    const HYFaceTemplate withNull[] = {good.h, nullptr};
    const HYFaceTemplate withEmpty[] = {good.h, empty.h};
    const HYFaceTemplate withImage[] = {good.h, notATemplate.get()};
    const HYFaceTemplate withOtherShape[] = {good.h, otherShape.h};
    HYFaceExtractor e = extractor;
    // The rows fill in one more argument at a time. The count is already 0 in the rows with NULL
    // outputs but is reported only once the pointers are all present, so the range check comes
    // after them.
    const struct {
        const char* what;
        std::function<YResult()> call;
        YResult code;
        const wchar_t* message;
        const wchar_t* paramName;
    } cases[] = {
        {"no extractor", [&] { return YFaceExtractorGeneralize(nullptr, 1, nullptr, nullptr, nullptr, nullptr); }, -11, L"hExtractor is NULL", L"hExtractor"},
        {"no templates", [&] { return YFaceExtractorGeneralize(e, 0, nullptr, nullptr, nullptr, nullptr); }, -11, L"arHTemplates is NULL", L"arHTemplates"},
        {"no status", [&] { return YFaceExtractorGeneralize(e, 0, one, nullptr, nullptr, nullptr); }, -11, L"pStatus is NULL", L"pStatus"},
        {"no base index", [&] { return YFaceExtractorGeneralize(e, 0, one, &status, nullptr, nullptr); }, -11, L"pBaseTemplateIndex is NULL", L"pBaseTemplateIndex"},
        {"no result", [&] { return YFaceExtractorGeneralize(e, 0, one, &status, &baseIndex, nullptr); }, -11, L"pHTemplate is NULL", L"pHTemplate"},
        {"count 0", [&] { return YFaceExtractorGeneralize(e, 0, one, &status, &baseIndex, &hResult); }, -12, L"templateCount is out of range", L"templateCount"},
        {"count 0, short form", [&] { return YFaceExtractorGeneralizeTemplates(e, 0, one, &hResult); }, -12, L"templateCount is out of range", L"templateCount"},
        {"a NULL template", [&] { return YFaceExtractorGeneralize(e, 2, withNull, &status, &baseIndex, &hResult); }, -11, L"arHTemplates[i] is NULL", L"arHTemplates[i]"},
        {"an empty template", [&] { return YFaceExtractorGeneralize(e, 2, withEmpty, &status, &baseIndex, &hResult); }, -10, L"arHTemplates[i] is invalid", L"arHTemplates[i]"},
        {"an image", [&] { return YFaceExtractorGeneralize(e, 2, withImage, &status, &baseIndex, &hResult); }, -10, L"arHTemplates[i] type is not the one that is expected", L"arHTemplates[i]"},
        {"another shape", [&] { return YFaceExtractorGeneralize(e, 2, withOtherShape, &status, &baseIndex, &hResult); }, -10, L"ppRecords[i] is invalid", L"ppRecords[i]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        status = 5;
        EXPECT_Y_ERROR(c.call(), c.code, c.message, c.paramName);
        EXPECT_EQ(hResult, nullptr);
    }
    // The 5 was written again before the last row, so this 0 comes from the refusal of the other
    // shape.
    EXPECT_EQ(status, 0);
}

// Nothing the clustering raises reaches the caller, and the caller's flags survive.
TEST_F(FaceExtractorGeneralize, HoldsFloatingPointExceptions)
{
    std::vector<HYFaceRecord> records;
    for (int r = 0; r < 6; ++r) {
        // Six distinct records: r * 37 runs from 0 to 185 and 1 << r from 1 to 32, so both fit in
        // a byte.
        records.push_back(record(Blocks{{static_cast<YByte>(r * 37), static_cast<YByte>(1 << r)}}));
    }
    const Template all{records[0], records[1], records[2], records[3], records[4], records[5]};
    // Six records against a limit of 2 make the call cluster them instead of just copying.
    setMaxRecords(2);
    // One round starts with no flag and one with divide-by-zero raised. Comparing for equality
    // catches both a flag added by the call and a caller's flag that it cleared.
    for (const int callerFlags : {0, FE_DIVBYZERO}) {
        SCOPED_TRACE(callerFlags);
        std::feclearexcept(FE_ALL_EXCEPT);
        if (callerFlags != 0) std::feraiseexcept(callerFlags);
        HYFaceTemplate hResult = nullptr;
        ASSERT_EQ(YFaceExtractorGeneralizeTemplates(extractor, 1, &all.h, &hResult), Y_OK);
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), callerFlags);
        YObjectFree(hResult);
    }
    // The second round leaves its flag raised; clearing it keeps it from reaching later tests on
    // this thread.
    std::feclearexcept(FE_ALL_EXCEPT);
}

} // namespace
