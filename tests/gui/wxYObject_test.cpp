/*
 * Exercises how a C++ wrapper object relates to the native handle it is given: who its owner is,
 * whether it will free the handle, and how it checks the handle's type. A wrapper built with a
 * required type mirrors the native ownership, making a dummy owner when the native owner has no
 * wrapper yet, and Own, Disown and SetOwner then change that mirror. The last constructor
 * argument, or a later Claim, makes the wrapper responsible for freeing. Native objects here come
 * from the C API or from the FaceTemplate helper, and wrappers on a helper's handle stay
 * unclaimed.
 */
#include "gui/wxYObject.h"

#include "biometrics/templates/YFaceRecord.h"
#include "exception_assertions.h"
#include "images/formats/YImageFormat.h"
#include "native_face_template.h"

#include <memory>

using namespace Yarvelle;

namespace {

// Compares the class info exactly, so a wxYObject that is not the dummy class gives false, and so
// does a null pointer.
bool isDummy(const wxYObject* object)
{
    return object != nullptr && object->GetClassInfo() == wxCLASSINFO(wxYDummyObject);
}

using FaceTemplate = guitest::NativeFaceTemplate;

} // namespace

TEST(wxYObject, StaticImageFormatIsItsOwnOwner)
{
    HYImageFormat bmp = nullptr;
    ASSERT_EQ(YImageFormatGetBmp(&bmp), 0);
    {
        wxYObject format(bmp, YImageFormatTypeDescriptor(), false);
        EXPECT_EQ(format.GetOwner(), &format);
        EXPECT_EQ(format.GetHandle(), bmp);
        EXPECT_FALSE(format.IsClaimed());
    }
    // Claiming a static object frees nothing: the core leaves a self-owned object alone.
    wxYObject claimed(bmp, YImageFormatTypeDescriptor(), true);
    EXPECT_EQ(claimed.GetOwner(), &claimed);
}

TEST(wxYObject, OwnedRecordGetsADummyOwnerThatGoesWithIt)
{
    FaceTemplate faceTemplate(1);
    auto record = std::make_unique<wxYObject>(faceTemplate.record(0), YFaceRecordTypeDescriptor(), false);
    ASSERT_TRUE(isDummy(record->GetOwner()));
    // The dummy is a wrapper in its own right: it carries the handle of the template that natively
    // owns the record.
    EXPECT_EQ(record->GetOwner()->GetHandle(), faceTemplate.handle);
    EXPECT_EQ(record->GetOwner()->GetOwner(), nullptr); // the template stands alone
    record.reset(); // deletes the dummy too (LeakSanitizer checks it)

    // Without a required type nothing is checked and no owner is mirrored.
    wxYObject unchecked(faceTemplate.record(0), nullptr, false);
    EXPECT_EQ(unchecked.GetOwner(), nullptr);
}

TEST(wxYObject, SetOwnerOwnAndDisownMirrorTheNativeRelation)
{
    FaceTemplate faceTemplate(1);
    wxYObject owner(faceTemplate.handle, YFaceTemplateTypeDescriptor(), false);
    wxYObject record(faceTemplate.record(0), YFaceRecordTypeDescriptor(), false);
    // Wraps the same native template as owner. The refused Disown below therefore shows that the
    // mirror compares wrapper objects, not handles.
    wxYObject stranger(faceTemplate.handle, YFaceTemplateTypeDescriptor(), false);

    owner.Own(&record); // replaces (and deletes) the dummy
    EXPECT_EQ(record.GetOwner(), &owner);

    // Three refused calls in a row: clearing an owner that natively exists, naming a wrapper whose
    // handle is not the native owner, and owning null. The check after them shows that the link to
    // owner survived.
    EXPECT_Y_RAISES(wxYArgumentException, record.SetOwner(nullptr),
                    L"The native YObject wrapped by this has an owner and pValue is NULL", L"pValue");
    EXPECT_Y_RAISES(wxYArgumentException, record.SetOwner(&record),
                    L"The native YObject wrapped by this is not owned by native YObject wrapped by pValue", L"pValue");
    EXPECT_Y_RAISES(wxYArgumentNullException, owner.Own(nullptr), L"pObject is NULL", L"pObject");
    EXPECT_EQ(record.GetOwner(), &owner);

    EXPECT_Y_RAISES(wxYArgumentException, stranger.Disown(&record), L"The specified pObject is not owned by this YObject",
                    L"pObject");
    EXPECT_EQ(record.GetOwner(), &owner);
    EXPECT_EQ(stranger.GetOwner(), nullptr);

    EXPECT_EQ(owner.Disown(nullptr), nullptr);
    EXPECT_EQ(owner.Disown(&record), &record);
    EXPECT_EQ(record.GetOwner(), nullptr); // only the mirror changed
    // The template still lists the record, so Disown left the native ownership as it was.
    EXPECT_EQ(faceTemplate.record(0), record.GetHandle());

    // An object without a native owner takes no owner but NULL.
    EXPECT_NO_THROW(owner.SetOwner(nullptr));
}

TEST(wxYObject, ClaimTakesOverFreeingOnce)
{
    HYFaceTemplate handle = nullptr;
    ASSERT_EQ(YFaceTemplateCreate(&handle), 0);
    // Starts unclaimed, so until Claim succeeds nothing here would free the template.
    wxYObject wrapper(handle, YFaceTemplateTypeDescriptor(), false);
    wrapper.Claim();
    EXPECT_TRUE(wrapper.IsClaimed());
    EXPECT_Y_RAISES(wxYInvalidOperationException, wrapper.Claim(), L"Handle is already claimed");
    EXPECT_TRUE(wrapper.IsClaimed()); // and the destructor frees the template
}

TEST(wxYObject, FailedWrappingFreesAHandleToBeClaimed)
{
    EXPECT_Y_RAISES(wxYArgumentNullException, wxYObject wrapper(nullptr, YFaceTemplateTypeDescriptor(), true),
                    L"handle is NULL", L"handle");

    HYFaceTemplate handle = nullptr;
    ASSERT_EQ(YFaceTemplateCreate(&handle), 0);
    // A record wrapper over a template: refused, and the template is freed (LeakSanitizer
    // reports it otherwise).
    EXPECT_Y_RAISES(wxYArgumentException, wxYObject wrapper(handle, YFaceRecordTypeDescriptor(), true),
                    L"handle is not an instance of requiredType", L"handle");

    FaceTemplate kept(0);
    EXPECT_Y_RAISES(wxYArgumentException, wxYObject wrapper(kept.handle, YFaceRecordTypeDescriptor(), false),
                    L"handle is not an instance of requiredType", L"handle");
    // Uses the handle after the refusal: with false as the last argument a failed constructor must
    // leave the template alive, unlike the claimed case above.
    EXPECT_TRUE(wxYObject::IsInstanceOf(kept.handle, YObjectTypeDescriptor()));
}

TEST(wxYObject, RunTimeClassInformation)
{
    EXPECT_STREQ(wxCLASSINFO(wxYObject)->GetClassName(), L"wxYObject");
    EXPECT_EQ(wxCLASSINFO(wxYObject)->GetBaseClass1(), wxCLASSINFO(wxObject));
    EXPECT_EQ(wxCLASSINFO(wxYDummyObject)->GetBaseClass1(), wxCLASSINFO(wxYObject));
    EXPECT_FALSE(wxCLASSINFO(wxYDummyObject)->IsDynamic());
    EXPECT_EQ(wxYObject::NativeType(), YObjectTypeDescriptor());
}
