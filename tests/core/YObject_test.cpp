/*
 * Builds a small type tree and checks how objects are created, recognised by type, named and
 * freed. Each type has a descriptor that links to its base type's descriptor, and type queries
 * follow these links upward. Creation fills the object header from the descriptor, and freeing
 * calls the function registered there unless the object has an owner. The free functions share a
 * counter, which the ownership tests reset before they count.
 */
#include "core/YObject.h"

#include "core/YCheck.h"
#include "core/YObjectInternal.h"
#include "support/error_assertions.h"

#include <string>

// A three-level tree below YObject: TestShape (abstract) <- TestCircle <- TestRing, and
// TestBox, a container that owns one other object.
struct TestShape {
    // The base comes first in each struct, so a pointer to a derived object is also a pointer to
    // its YObject header and can serve as the handle.
    YObject base;
    YInt32 id;
};
struct TestCircle {
    TestShape base;
    double radius;
};
struct TestRing {
    TestCircle base;
    double inner;
};
struct TestBox {
    YObject base;
    HYObject content;
};

namespace {

int freedCount = 0;

void freeShape(HYObject hObject)
{
    ++freedCount;
    YObjectFreeInstance(hObject);
}

void freeBox(HYObject hObject)
{
    auto* box = y::instanceOf<TestBox>(hObject);
    // The content goes first, while the box still exists, because its owner is compared with this
    // handle. An empty box has null content, which is accepted.
    y::releaseOwned(hObject, box->content);
    freeShape(hObject);
}

} // namespace

extern "C" {
HYType TestShapeTypeDescriptor(void);
HYType TestCircleTypeDescriptor(void);
HYType TestRingTypeDescriptor(void);
HYType TestBoxTypeDescriptor(void);
}

// The shape is marked abstract and has no free function, since no instance of it can be created.
// The circle and the ring share freeShape, while the box needs freeBox to release its content as
// well.
Y_DEFINE_TYPE(TestShape, YObjectTypeDescriptor, Y_TRUE, TestShape, nullptr, 0, nullptr, nullptr)
Y_DEFINE_TYPE(TestCircle, TestShapeTypeDescriptor, Y_FALSE, TestCircle, freeShape, 0, nullptr, nullptr)
Y_DEFINE_TYPE(TestRing, TestCircleTypeDescriptor, Y_FALSE, TestRing, freeShape, 0, nullptr, nullptr)
Y_DEFINE_TYPE(TestBox, YObjectTypeDescriptor, Y_FALSE, TestBox, freeBox, 0, nullptr, nullptr)

namespace {

HYObject create(HYType type)
{
    HYObject object = nullptr;
    EXPECT_EQ(YObjectCreateInstance(type, &object), 0);
    return object;
}

TEST(YObject, CreateChecksAndZeroFill)
{
    HYObject object = reinterpret_cast<HYObject>(1);
    EXPECT_Y_ERROR(YObjectCreateInstance(nullptr, &object), -11, L"pType is NULL", L"pType");
    EXPECT_EQ(object, nullptr);
    object = reinterpret_cast<HYObject>(1);
    EXPECT_Y_ERROR(YObjectCreateInstance(TestShapeTypeDescriptor(), &object), -10, L"pType points to abstract YType",
                   L"pType");
    EXPECT_EQ(object, nullptr);
    EXPECT_Y_ERROR(YObjectCreateInstance(YObjectTypeDescriptor(), &object), -10, L"pType points to abstract YType",
                   L"pType");
    EXPECT_Y_ERROR(YObjectCreateInstance(TestRingTypeDescriptor(), nullptr), -11, L"ppObject is NULL", L"ppObject");

    // Nothing sets the fields after creation, so the zeros and the null owner below come from the
    // creation call itself.
    HYObject ring = create(TestRingTypeDescriptor());
    auto* instance = y::instanceOf<TestRing>(ring);
    EXPECT_EQ(instance->base.base.base.type, TestRingTypeDescriptor());
    EXPECT_EQ(instance->base.base.base.owner, nullptr);
    EXPECT_EQ(instance->base.base.id, 0);
    EXPECT_EQ(instance->inner, 0.0);
    HYType type = nullptr;
    EXPECT_EQ(YObjectGetType(ring, &type), 0);
    EXPECT_EQ(type, TestRingTypeDescriptor());
    EXPECT_Y_ERROR(YObjectGetOwner(nullptr, &ring), -11, L"hObject is NULL", L"hObject");
    EXPECT_Y_ERROR(YObjectGetOwner(ring, nullptr), -11, L"pValue is NULL", L"pValue");
    YObjectFree(ring);
}

TEST(YObject, TypeWalk)
{
    HYObject ring = create(TestRingTypeDescriptor());
    HYObject box = create(TestBoxTypeDescriptor());
    const struct {
        HYType type;
        HYObject object;
        bool instance;
    } instances[] = {
        {YObjectTypeDescriptor(), ring, true},      {YObjectTypeDescriptor(), box, true},
        {TestShapeTypeDescriptor(), ring, true},    {TestCircleTypeDescriptor(), ring, true},
        {TestRingTypeDescriptor(), ring, true},     {TestShapeTypeDescriptor(), box, false},
        {TestRingTypeDescriptor(), box, false},
    };
    for (const auto& c : instances) {
        EXPECT_EQ(YTypeIsInstance(c.type, c.object) != 0, c.instance) << c.type->name;
        // -1 is neither answer, and since it would count as true, a call that stores nothing fails
        // the rows that expect false.
        YBool value = -1;
        EXPECT_EQ(YTypeIsInstanceChecked(c.type, c.object, &value), 0);
        EXPECT_EQ(value != 0, c.instance);
    }
    YBool value = -1;
    // A null object is simply not an instance, with no error raised.
    EXPECT_EQ(YTypeIsInstanceChecked(TestRingTypeDescriptor(), nullptr, &value), 0);
    EXPECT_EQ(value, 0);

    // The first flag asks whether an object of the other type can be used as the type, which
    // includes the type itself. The second asks whether the type lies strictly below the other, so
    // the ring paired with itself gives true and false. Unrelated types give false for both.
    const struct {
        HYType type, other;
        bool assignable, subclass;
    } relations[] = {
        {TestRingTypeDescriptor(), TestRingTypeDescriptor(), true, false},
        {TestShapeTypeDescriptor(), TestRingTypeDescriptor(), true, false},
        {TestRingTypeDescriptor(), TestShapeTypeDescriptor(), false, true},
        {TestRingTypeDescriptor(), YObjectTypeDescriptor(), false, true},
        {YObjectTypeDescriptor(), TestBoxTypeDescriptor(), true, false},
        {TestBoxTypeDescriptor(), TestShapeTypeDescriptor(), false, false},
        {YObjectTypeDescriptor(), YObjectTypeDescriptor(), true, false},
    };
    for (const auto& c : relations) {
        EXPECT_EQ(YTypeIsAssignableFrom(c.type, c.other, &value), 0);
        EXPECT_EQ(value != 0, c.assignable) << c.type->name << " " << c.other->name;
        EXPECT_EQ(YTypeIsSubclassOf(c.type, c.other, &value), 0);
        EXPECT_EQ(value != 0, c.subclass) << c.type->name << " " << c.other->name;
    }
    EXPECT_EQ(YTypeIsAssignableFrom(TestRingTypeDescriptor(), nullptr, &value), 0);
    EXPECT_EQ(value, 0);
    // A null other type is an error here, although the assignable query just above answers false
    // for it.
    EXPECT_Y_ERROR(YTypeIsSubclassOf(TestRingTypeDescriptor(), nullptr, &value), -11, L"hOtherType is NULL",
                   L"hOtherType");
    EXPECT_Y_ERROR(YTypeIsAssignableFrom(nullptr, nullptr, &value), -11, L"hType is NULL", L"hType");

    HYType base = TestRingTypeDescriptor();
    EXPECT_EQ(YTypeGetBaseType(YObjectTypeDescriptor(), &base), 0);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(YTypeGetBaseType(TestRingTypeDescriptor(), &base), 0);
    EXPECT_EQ(base, TestCircleTypeDescriptor());
    EXPECT_EQ(YTypeIsAbstract(TestShapeTypeDescriptor(), &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(YTypeHasParameters(TestShapeTypeDescriptor(), &value), 0);
    EXPECT_EQ(value, 0);
    YObjectFree(ring);
    YObjectFree(box);
}

TEST(YObject, HandleCheckShapes)
{
    HYObject box = create(TestBoxTypeDescriptor());
    // The check makes the enclosing function return the error code, so it sits in a lambda that
    // returns YResult. The parameter is called hStream because the messages take their text from
    // the argument's name.
    auto check = [](HYObject hStream) -> YResult {
        Y_CHECK_HANDLE(hStream, TestCircleTypeDescriptor());
        return 0;
    };
    EXPECT_Y_ERROR(check(nullptr), -11, L"hStream is NULL", L"hStream");
    EXPECT_Y_ERROR(check(box), -10, L"hStream type is not the one that is expected", L"hStream");
    HYObject ring = create(TestRingTypeDescriptor());
    EXPECT_EQ(check(ring), 0); // a derived type passes a base-type check
    YObjectFree(ring);
    YObjectFree(box);
}

TEST(YObject, TypeNames)
{
    // Leaves an error record behind on purpose, so that the getter has something to clear.
    y::raiseNull(L"left over");
    // With a null buffer the call returns just the length, without the terminator; a real buffer
    // needs one character more.
    EXPECT_EQ(YTypeGetNameW(TestCircleTypeDescriptor(), nullptr), 10);
    EXPECT_EQ(YErrorGetLast(), nullptr); // the name getters clear the record
    wchar_t wide[16];
    EXPECT_EQ(YTypeGetNameW(TestCircleTypeDescriptor(), wide), 10);
    EXPECT_STREQ(wide, L"TestCircle");
    char narrow[16];
    EXPECT_EQ(YTypeGetNameA(YObjectTypeDescriptor(), narrow), 7);
    EXPECT_STREQ(narrow, "YObject");
    EXPECT_Y_ERROR(YTypeGetNameA(nullptr, narrow), -11, L"hType is NULL", L"hType");
}

TEST(YObject, SingleOwnerRule)
{
    freedCount = 0;
    HYObject first = create(TestBoxTypeDescriptor());
    HYObject second = create(TestBoxTypeDescriptor());
    HYObject ring = create(TestRingTypeDescriptor());

    // Taking ownership sets the ring's owner but does not fill the box's field. Both are needed:
    // the owner blocks other frees, and the field lets freeBox find the ring.
    ASSERT_EQ(y::takeOwnership(first, ring), 0);
    y::instanceOf<TestBox>(first)->content = ring;
    EXPECT_Y_ERROR(y::takeOwnership(second, ring), -10, L"The specified other object already has an owner");
    EXPECT_EQ(ring->owner, first);

    YObjectFree(ring); // owned: only its owner frees it
    EXPECT_EQ(freedCount, 0);
    y::releaseOwned(second, ring); // not the owner: left alone
    EXPECT_EQ(freedCount, 0);

    YObjectFree(second);
    YObjectFree(first); // frees the ring it owns
    // Three frees: the second box, the first box and the ring inside it.
    EXPECT_EQ(freedCount, 3);
    YObjectFree(nullptr);
}

TEST(YObject, SelfOwnedSingletonIsNeverFreed)
{
    // The object is its own owner, so YObjectFree treats it as owned and leaves it alone. Its
    // storage is static and did not come from YObjectCreateInstance, so it must never reach the
    // function that releases instances.
    static TestBox singleton{{TestBoxTypeDescriptor(), reinterpret_cast<HYObject>(&singleton)}, nullptr};
    freedCount = 0;
    YObjectFree(reinterpret_cast<HYObject>(&singleton));
    EXPECT_EQ(freedCount, 0);
    EXPECT_EQ(singleton.base.type, TestBoxTypeDescriptor());
}

} // namespace
