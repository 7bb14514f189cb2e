// The face template wrapper: it owns its template and mirrors the records, whose
// wrappers have the template's wrapper as owner.
#include "gui/wxYFaceTemplate.h"

#include "exception_assertions.h"
#include "images/images.h"

#include <memory>
#include <vector>

using namespace Yarvelle;
using namespace Yarvelle::Biometrics;

namespace {

// The caller gets the handle and has to free it or give it to a wrapper. The checks are EXPECT
// because the ASSERT macros cannot be used in a function that returns a value.
HYFaceTemplate newTemplate(int recordCount)
{
    HYFaceTemplate handle = nullptr;
    EXPECT_EQ(YFaceTemplateCreate(&handle), 0);
    for (int i = 0; i < recordCount; ++i) {
        HYFaceRecord record = nullptr;
        EXPECT_EQ(YFaceTemplateAddRecord(handle, 0, &record), 0);
    }
    return handle;
}

} // namespace

TEST(wxYFaceTemplate, RecordsAreMirroredAndOwnedByTheTemplateWrapper)
{
    // Kept beside the wrapper so that the native functions can be asked about the same template
    // while the wrapper lives.
    const HYFaceTemplate handle = newTemplate(3);
    const std::unique_ptr<wxYFaceTemplate> faceTemplate(wxYFaceTemplate::FromHandle(handle)); // frees it
    EXPECT_TRUE(faceTemplate->IsClaimed());
    wxYFaceTemplate::RecordCollection* records = faceTemplate->GetRecords();
    ASSERT_EQ(records->GetCount(), 3);
    // Each record is fetched from the native template too, which proves that the order matches.
    // The record wrappers do not claim their handles, since the records belong to the template.
    for (YInt32 i = 0; i < 3; ++i) {
        HYFaceRecord record = nullptr;
        ASSERT_EQ(YFaceTemplateGetRecord(handle, i, &record), 0);
        EXPECT_EQ(records->Get(i)->GetHandle(), record);
        EXPECT_EQ(records->Get(i)->GetOwner(), faceTemplate.get());
        EXPECT_FALSE(records->Get(i)->IsClaimed());
    }
    EXPECT_EQ(records->Get(0)->GetClassInfo(), wxCLASSINFO(wxYFaceRecord));

    // Removing through the collection changes the native template, so its count drops from 3 to 2.
    // Adding a wrapper is refused.
    records->RemoveAt(1);
    YInt32 count = 0;
    ASSERT_EQ(YFaceTemplateGetRecordCount(handle, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_Y_RAISES(wxYNotSupportedException, records->Add(records->Get(0)), L"Operation is not supported");
}

TEST(wxYFaceTemplate, SaveAsksForTheSizeThenWritesIt)
{
    const std::unique_ptr<wxYFaceTemplate> faceTemplate(wxYFaceTemplate::FromHandle(newTemplate(2)));
    // With no buffer the call only returns the size needed.
    const YSizeType size = faceTemplate->Save(nullptr, 0);
    ASSERT_GT(size, 0u);
    std::vector<YByte> bytes(size);
    EXPECT_EQ(faceTemplate->Save(bytes.data(), size), size);
    EXPECT_EQ(YFaceTemplateCheck(bytes.data(), size), 0);

    // One byte too few must fail. The thrown pointer is deleted and replaced by an int, so that
    // EXPECT_THROW has a type to match and the exception does not leak.
    EXPECT_THROW(
        {
            try {
                faceTemplate->Save(bytes.data(), size - 1);
            } catch (wxYException* exception) {
                delete exception;
                throw 1;
            }
        },
        int);
}

TEST(wxYFaceTemplate, ATemplateThatCannotBeWrappedIsFreed)
{
    // An image is no template: refused, and freed (LeakSanitizer reports it otherwise).
    HYImage image = nullptr;
    // FromHandle takes the image over even when it refuses it, so the test must not free it again.
    ASSERT_EQ(YImageCreate(ypfGrayscale, 1, 1, 0, 0, 0, &image), 0);
    EXPECT_Y_RAISES(wxYArgumentException, wxYFaceTemplate::FromHandle(image),
                    L"handle is not an instance of requiredType", L"handle");
    EXPECT_STREQ(wxCLASSINFO(wxYFaceTemplate)->GetClassName(), L"wxYFaceTemplate");
    EXPECT_STREQ(wxCLASSINFO(wxYFaceRecord)->GetClassName(), L"wxYFaceRecord");
}
