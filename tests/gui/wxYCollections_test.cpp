// The collection templates over the image formats (static), a face template's records
// (object), and a fake native owner with a list of borrowed handles (flat, with more than
// the engine's single source) and a list of best-match records (struct).
#include "gui/wxYCollections.h"

#include "biometrics/templates/YFaceTemplate.h"
#include "core/YObjectInternal.h"
#include "exception_assertions.h"
#include "images/formats/YImageFormat.h"
#include "native_face_template.h"
#include "surveillance/YSurveillanceEventDetails.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace Yarvelle;
using namespace Yarvelle::Collections;

// A native owner with a list of borrowed handles, as the engine keeps its sources, and a
// list of best matches, as event details do.
struct FakeOwner {
    YObject header;
    HYObject items[8];
    YInt32 itemCount;
    YsedMatch matches[4];
    YInt32 matchCount;
};

static void freeFakeOwner(HYObject hObject) { YObjectFreeInstance(hObject); }

Y_DEFINE_TYPE(FakeOwner, YObjectTypeDescriptor, Y_FALSE, FakeOwner, freeFakeOwner, 0, nullptr, nullptr)

namespace {

FakeOwner* fakeOf(HYObject handle) { return y::instanceOf<FakeOwner>(handle); }

YResult refuse(YResult code, const wchar_t* message)
{
    YErrorSet(code, message, nullptr, nullptr, nullptr, 0, Y_FALSE);
    return code;
}

YResult outOfRange() { return refuse(Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"index is out of range"); }

YResult fakeItemCount(HYObject hOwner, YInt32* pValue)
{
    *pValue = fakeOf(hOwner)->itemCount;
    return 0;
}

YResult fakeItem(HYObject hOwner, YInt32 index, HYObject* pValue)
{
    if (index < 0 || index >= fakeOf(hOwner)->itemCount) return outOfRange();
    *pValue = fakeOf(hOwner)->items[index];
    return 0;
}

YResult fakeAddItem(HYObject hOwner, HYObject hElement)
{
    FakeOwner* owner = fakeOf(hOwner);
    if (owner->itemCount == 8) return refuse(Y_ERROR_INVALID_OPERATION, L"list is full");
    owner->items[owner->itemCount++] = hElement;
    return 0;
}

YResult fakeRemoveItemAt(HYObject hOwner, YInt32 index)
{
    FakeOwner* owner = fakeOf(hOwner);
    if (index < 0 || index >= owner->itemCount) return outOfRange();
    std::copy(owner->items + index + 1, owner->items + owner->itemCount, owner->items + index);
    --owner->itemCount;
    return 0;
}

YResult fakeRemoveAllItems(HYObject hOwner)
{
    fakeOf(hOwner)->itemCount = 0;
    return 0;
}

YResult fakeMatchCount(HYObject hOwner, YInt32* pValue)
{
    *pValue = fakeOf(hOwner)->matchCount;
    return 0;
}

YResult fakeMatch(HYObject hOwner, YInt32 index, YsedMatch* pValue)
{
    if (index < 0 || index >= fakeOf(hOwner)->matchCount) return outOfRange();
    *pValue = fakeOf(hOwner)->matches[index];
    return 0;
}

YResult fakeAllMatches(HYObject hOwner, YsedMatch* arValues)
{
    std::copy_n(fakeOf(hOwner)->matches, fakeOf(hOwner)->matchCount, arValues);
    return 0;
}

// A fake owner and its wrapper, freed at the end of the test.
struct FakeOwnerObject {
    FakeOwnerObject()
    {
        EXPECT_EQ(YObjectCreateInstance(FakeOwnerTypeDescriptor(), &handle), 0);
        wrapper = std::make_unique<wxYObject>(handle, FakeOwnerTypeDescriptor(), true);
    }
    FakeOwner* operator->() const { return fakeOf(handle); }
    HYObject handle = nullptr;
    std::unique_ptr<wxYObject> wrapper;
};

// Image formats ------------------------------------------------------------------------

wxYObject* newFormatWrapper(HYObject handle) { return new wxYObject(handle, YImageFormatTypeDescriptor(), false); }

typedef wxYObjectStaticReadOnlyCollection<wxYObject> StaticCollection;

std::unique_ptr<StaticCollection> formatCollection()
{
    return std::make_unique<StaticCollection>(YImageFormatGetFormatCount, YImageFormatGetFormat, newFormatWrapper, true);
}

HYImageFormat formatAt(YInt32 index)
{
    HYImageFormat format = nullptr;
    EXPECT_EQ(YImageFormatGetFormat(index, &format), 0);
    return format;
}

// The wrappers of the formats, as one collection that lives for the whole binary (the way
// the camera manager's collection holds the cameras that the engine's sources borrow).
StaticCollection& formatRegistry()
{
    static StaticCollection* registry = formatCollection().release();
    return *registry;
}

wxYObject* registeredFormat(HYObject handle, wxYObject* /*pOwner*/)
{
    StaticCollection& registry = formatRegistry();
    for (YInt32 i = 0; i < registry.GetCount(); ++i) {
        if (registry.Get(i)->GetHandle() == handle) return registry.Get(i);
    }
    return nullptr;
}

// Face template records -----------------------------------------------------------------

wxYObject* newRecordWrapper(HYObject handle) { return new wxYObject(handle, YFaceRecordTypeDescriptor(), false); }

typedef wxYObjectCollection<wxYObject> RecordCollection;

// A face template and a wrapper over it.
struct FaceTemplateObject {
    explicit FaceTemplateObject(int recordCount)
        : native(recordCount),
          wrapper(std::make_unique<wxYObject>(native.handle, YFaceTemplateTypeDescriptor(), false)), handle(native.handle)
    {
    }
    std::vector<HYObject> records() const { return native.records(); }

    guitest::NativeFaceTemplate native;
    std::unique_ptr<wxYObject> wrapper;
    HYObject handle;
};

std::unique_ptr<RecordCollection> recordCollection(const FaceTemplateObject& faceTemplate,
                                                   RecordCollection::RemoveAtProc removeAt = YFaceTemplateRemoveRecordAt,
                                                   RecordCollection::RemoveAllProc removeAll = YFaceTemplateClearRecords)
{
    return std::make_unique<RecordCollection>(faceTemplate.wrapper.get(), YFaceTemplateGetRecordCount,
                                              YFaceTemplateGetRecord, newRecordWrapper,
                                              YFaceTemplateGetRecordCapacity, YFaceTemplateSetRecordCapacity,
                                              removeAt, nullptr, removeAll);
}

// The cached wrappers' handles, in order.
template <typename Collection>
std::vector<HYObject> cachedHandles(Collection& collection)
{
    std::vector<HYObject> handles;
    for (YInt32 i = 0; i < collection.GetCount(); ++i) handles.push_back(collection.Get(i)->GetHandle());
    return handles;
}

int removalsBeforeFailure = 0;

// The face template's removal, refused once removalsBeforeFailure removals succeeded.
YResult flakyRemoveRecordAt(HYObject hOwner, YInt32 index)
{
    if (removalsBeforeFailure-- <= 0) return refuse(Y_ERROR_INVALID_OPERATION, L"removal refused");
    return YFaceTemplateRemoveRecordAt(hOwner, index);
}

} // namespace

TEST(wxYCollections, StaticCollectionOfImageFormats)
{
    auto formats = formatCollection();
    ASSERT_EQ(formats->GetCount(), 7);
    EXPECT_EQ(formats->GetChangeCount(), 1);
    EXPECT_EQ(formats->GetClassInfo(), wxCLASSINFO(wxObject));
    for (YInt32 i = 0; i < 7; ++i) {
        EXPECT_EQ(formats->Get(i)->GetHandle(), formatAt(i));
        EXPECT_EQ(formats->Get(i)->GetOwner(), formats->Get(i)); // static formats own themselves
    }
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, formats->Get(-1), L"index is less than zero", L"index");
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, formats->Get(7), L"is greater than or equal to GetCount()",
                    L"index");

    std::vector<wxYObject*> all(7);
    EXPECT_EQ(formats->GetAll(all.data()), 7);
    EXPECT_EQ(all[3], formats->Get(3));
    EXPECT_Y_RAISES(wxYArgumentNullException, formats->GetAll(nullptr), L"arValues is NULL", L"arValues");
    EXPECT_EQ(formats->IndexOf(all[5]), 5);
    EXPECT_EQ(formats->IndexOf(nullptr), -1);
    formats->IncrementChangeCount();
    EXPECT_EQ(formats->GetChangeCount(), 2);
    // Deleting an owning collection deletes its wrappers (LeakSanitizer checks it); one
    // that borrows them leaves them alone.
    StaticCollection borrowing(YImageFormatGetFormatCount, YImageFormatGetFormat,
                               [](HYObject handle) { return registeredFormat(handle, nullptr); }, false);
    EXPECT_EQ(borrowing.Get(2), formatRegistry().Get(2));
}

TEST(wxYCollections, ConstructorsCheckTheirArguments)
{
    EXPECT_Y_RAISES(wxYArgumentNullException, StaticCollection(nullptr, YImageFormatGetFormat, newFormatWrapper, true),
                    L"pGetCountProc is NULL", L"pGetCountProc");
    EXPECT_Y_RAISES(wxYArgumentNullException, StaticCollection(YImageFormatGetFormatCount, nullptr, newFormatWrapper, true),
                    L"pGetProc is NULL", L"pGetProc");
    EXPECT_Y_RAISES(wxYArgumentNullException, StaticCollection(YImageFormatGetFormatCount, YImageFormatGetFormat, nullptr, true),
                    L"pFromHandleProc is NULL", L"pFromHandleProc");

    FaceTemplateObject faceTemplate(1);
    wxYObject* owner = faceTemplate.wrapper.get();
    auto object = [&](wxYObject* pOwner, RecordCollection::GetCountProc count, RecordCollection::GetProc get,
                      RecordCollection::FromHandleProc fromHandle, RecordCollection::GetCapacityProc getCapacity,
                      RecordCollection::SetCapacityProc setCapacity, RecordCollection::RemoveAtProc removeAt) {
        RecordCollection collection(pOwner, count, get, fromHandle, getCapacity, setCapacity, removeAt, nullptr, nullptr);
    };
    auto* count = YFaceTemplateGetRecordCount;
    auto* get = YFaceTemplateGetRecord;
    auto* getCapacity = YFaceTemplateGetRecordCapacity;
    auto* setCapacity = YFaceTemplateSetRecordCapacity;
    auto* removeAt = YFaceTemplateRemoveRecordAt;
    EXPECT_Y_RAISES(wxYArgumentNullException, object(nullptr, count, get, newRecordWrapper, getCapacity, setCapacity, removeAt),
                    L"pOwner is NULL", L"pOwner");
    EXPECT_Y_RAISES(wxYArgumentNullException, object(owner, nullptr, get, newRecordWrapper, getCapacity, setCapacity, removeAt),
                    L"pGetCountProc is NULL", L"pGetCountProc");
    EXPECT_Y_RAISES(wxYArgumentNullException, object(owner, count, nullptr, newRecordWrapper, getCapacity, setCapacity, removeAt),
                    L"pGetProc is NULL", L"pGetProc");
    EXPECT_Y_RAISES(wxYArgumentNullException, object(owner, count, get, nullptr, getCapacity, setCapacity, removeAt),
                    L"pFromHandleProc is NULL", L"pFromHandleProc");
    EXPECT_Y_RAISES(wxYArgumentException, object(owner, count, get, newRecordWrapper, nullptr, setCapacity, removeAt),
                    L"pSetCapacityProc is not NULL when pGetCapacityProc is NULL", L"");
    EXPECT_Y_RAISES(wxYArgumentNullException, object(owner, count, get, newRecordWrapper, getCapacity, nullptr, removeAt),
                    L"pSetCapacityProc is NULL", L"pSetCapacityProc");
    EXPECT_Y_RAISES(wxYArgumentNullException, object(owner, count, get, newRecordWrapper, getCapacity, setCapacity, nullptr),
                    L"pRemoveAtProc is NULL", L"pRemoveAtProc");
    EXPECT_NO_THROW(object(owner, count, get, newRecordWrapper, nullptr, nullptr, removeAt));

    FakeOwnerObject fake;
    typedef wxYObjectFlatCollection<wxYObject> Flat;
    EXPECT_Y_RAISES(wxYArgumentNullException,
                    Flat(fake.wrapper.get(), fakeItemCount, fakeItem, registeredFormat, nullptr, nullptr, fakeRemoveItemAt,
                         nullptr, nullptr),
                    L"pAddProc is NULL", L"pAddProc");
    EXPECT_Y_RAISES(wxYArgumentNullException,
                    Flat(fake.wrapper.get(), fakeItemCount, fakeItem, registeredFormat, fakeAddItem, nullptr, nullptr,
                         nullptr, nullptr),
                    L"pRemoveAtProc is NULL", L"pRemoveAtProc");
    EXPECT_Y_RAISES(wxYArgumentNullException,
                    Flat(nullptr, fakeItemCount, fakeItem, registeredFormat, fakeAddItem, nullptr, fakeRemoveItemAt,
                         nullptr, nullptr),
                    L"pOwner is NULL", L"pOwner");

    typedef wxYStructReadOnlyCollection<YsedMatch> Matches;
    EXPECT_Y_RAISES(wxYArgumentNullException, Matches(nullptr, fakeMatchCount, fakeMatch, fakeAllMatches),
                    L"pOwner is NULL", L"pOwner");
    EXPECT_Y_RAISES(wxYArgumentNullException, Matches(fake.wrapper.get(), nullptr, fakeMatch, fakeAllMatches),
                    L"pGetCountProc is NULL", L"pGetCountProc");
    EXPECT_Y_RAISES(wxYArgumentNullException, Matches(fake.wrapper.get(), fakeMatchCount, nullptr, fakeAllMatches),
                    L"pGetProc is NULL", L"pGetProc");
    EXPECT_Y_RAISES(wxYArgumentNullException, Matches(fake.wrapper.get(), fakeMatchCount, fakeMatch, nullptr),
                    L"pGetAllProc is NULL", L"pGetAllProc");
}

TEST(wxYCollections, FillFailureLeavesNothingBehind)
{
    // The first handle is not a record: the wrapper refuses it; the fill raises and
    // deletes what it built (LeakSanitizer checks it).
    FakeOwnerObject fake;
    fake->items[0] = formatAt(0);
    fake->itemCount = 1;
    EXPECT_Y_RAISES(wxYArgumentException,
                    RecordCollection(fake.wrapper.get(), fakeItemCount, fakeItem, newRecordWrapper, nullptr, nullptr,
                                     fakeRemoveItemAt, nullptr, nullptr),
                    L"handle is not an instance of requiredType", L"handle");
}

TEST(wxYCollections, ObjectCollectionOfFaceRecords)
{
    FaceTemplateObject faceTemplate(3);
    auto records = recordCollection(faceTemplate);
    EXPECT_EQ(records->GetChangeCount(), 1);
    EXPECT_EQ(cachedHandles(*records), faceTemplate.records());
    for (YInt32 i = 0; i < 3; ++i) EXPECT_EQ(records->Get(i)->GetOwner(), faceTemplate.wrapper.get());
    YInt32 capacity = 0;
    EXPECT_EQ(YFaceTemplateGetRecordCapacity(faceTemplate.handle, &capacity), 0);
    EXPECT_EQ(records->GetCapacity(), capacity);

    wxYObject* element = records->Get(0);
    EXPECT_Y_RAISES(wxYNotSupportedException, records->Add(element), L"Operation is not supported");
    EXPECT_Y_RAISES(wxYNotSupportedException, records->Insert(0, element), L"Operation is not supported");
    EXPECT_Y_RAISES(wxYNotSupportedException, records->Set(0, element), L"Operation is not supported");
    EXPECT_EQ(records->GetChangeCount(), 1);

    EXPECT_Y_RAISES(wxYArgumentException, records->RemoveRange(1, 3), L"index plus count is greater than GetCount()",
                    L"");
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, records->RemoveRange(-1, 2), L"index is less than zero", L"index");
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, records->RemoveRange(0, -1), L"count is less than zero", L"count");
    EXPECT_EQ(faceTemplate.records().size(), 3u);
    EXPECT_EQ(cachedHandles(*records), faceTemplate.records());

    records->RemoveAt(1);
    EXPECT_EQ(cachedHandles(*records), faceTemplate.records());
    EXPECT_EQ(records->GetCount(), 2);
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, records->RemoveAt(2), L"Argument is out of range", L"");
    EXPECT_EQ(records->GetCount(), 2);

    records->RemoveRange(0, 2); // as Clear
    EXPECT_EQ(records->GetCount(), 0);
    EXPECT_TRUE(faceTemplate.records().empty());
}

TEST(wxYCollections, RemoveRangeWithoutItsProcedureRemovesFromTheEnd)
{
    FaceTemplateObject faceTemplate(4);
    const std::vector<HYObject> before = faceTemplate.records();
    auto records = recordCollection(faceTemplate);
    records->RemoveRange(1, 2);
    EXPECT_EQ(cachedHandles(*records), (std::vector<HYObject>{before[0], before[3]}));
    EXPECT_EQ(cachedHandles(*records), faceTemplate.records());

    auto withoutClear = recordCollection(faceTemplate, YFaceTemplateRemoveRecordAt, nullptr);
    EXPECT_Y_RAISES(wxYNotSupportedException, withoutClear->Clear(), L"Operation is not supported");
}

TEST(wxYCollections, FailedRemovalHalfWayLeavesCacheAndNativeListEqual)
{
    FaceTemplateObject faceTemplate(4);
    auto records = recordCollection(faceTemplate, flakyRemoveRecordAt);
    removalsBeforeFailure = 1; // index 2 goes, index 1 is refused
    EXPECT_Y_RAISES(wxYInvalidOperationException, records->RemoveRange(0, 3), L"removal refused");
    EXPECT_EQ(faceTemplate.records().size(), 3u);
    EXPECT_EQ(cachedHandles(*records), faceTemplate.records());
}

TEST(wxYCollections, FlatCollectionBorrowsItsElements)
{
    StaticCollection& registry = formatRegistry();
    FakeOwnerObject fake;
    fake->items[0] = formatAt(2);
    fake->itemCount = 1;
    {
        wxYObjectFlatCollection<wxYObject> sources(fake.wrapper.get(), fakeItemCount, fakeItem, registeredFormat,
                                                   fakeAddItem, nullptr, fakeRemoveItemAt, nullptr, fakeRemoveAllItems);
        EXPECT_EQ(sources.GetChangeCount(), 1);
        EXPECT_EQ(sources.Get(0), registry.Get(2));

        EXPECT_EQ(sources.Add(registry.Get(4)), 1);
        EXPECT_EQ(sources.Get(1), registry.Get(4)); // the registry's own wrapper
        EXPECT_EQ(fake->itemCount, 2);
        EXPECT_EQ(fake->items[1], formatAt(4));
        EXPECT_Y_RAISES(wxYArgumentNullException, sources.Add(nullptr), L"value is NULL", L"value");
        EXPECT_Y_RAISES(wxYNotSupportedException, sources.Insert(0, registry.Get(1)), L"Operation is not supported");
        EXPECT_EQ(sources.GetCount(), 2);

        sources.RemoveAt(0);
        EXPECT_EQ(sources.Get(0), registry.Get(4));
        sources.Add(registry.Get(0));
        sources.RemoveRange(0, 2);
        EXPECT_EQ(sources.GetCount(), 0);
        EXPECT_EQ(fake->itemCount, 0);
        sources.Add(registry.Get(6));
    }
    // The collection is gone; the registry's wrappers are untouched.
    EXPECT_EQ(registry.Get(6)->GetHandle(), formatAt(6));
    EXPECT_EQ(registry.Get(2)->GetHandle(), formatAt(2));
}

TEST(wxYCollections, StructCollectionReadsTheLibraryEveryTime)
{
    FakeOwnerObject fake;
    int first = 0, second = 0;
    fake->matches[0] = {900, &first};
    fake->matches[1] = {40, &second};
    fake->matchCount = 2;
    wxYStructReadOnlyCollection<YsedMatch> matches(fake.wrapper.get(), fakeMatchCount, fakeMatch, fakeAllMatches);
    EXPECT_EQ(matches.GetChangeCount(), 0);
    EXPECT_EQ(matches.GetCount(), 2);
    EXPECT_EQ(matches.Get(1).Score, 40);
    EXPECT_EQ(matches.Get(1).TemplateId, &second);
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, matches.Get(2), L"index is out of range", L"");

    YsedMatch all[2] = {};
    EXPECT_EQ(matches.GetAll(all), 0);
    EXPECT_EQ(all[0].Score, 900);
    EXPECT_Y_RAISES(wxYNotSupportedException, matches.IndexOf(all[0]), L"Operation is not supported");

    fake->matchCount = 1; // seen at once: nothing is cached
    EXPECT_EQ(matches.GetCount(), 1);
}
