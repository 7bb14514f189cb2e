/*
 * Supplies the objects on which parameter tests run: static values, member tables with bounds and
 * procedures, the hooks, and the type definitions that tie them together. The tables are built
 * from the innermost group outwards, because a group entry takes its finished member list as an
 * argument; the root then goes into a block beside the hooks. The hooks write into the object they
 * are given, or into the namespace-level counters when the object is NULL. Those counters and
 * staticCount are shared by all tests in the process, and the counters are never set back here, so
 * a test has to allow for earlier calls.
 */
#include "ParameterFixture.h"

#include "core/YCheck.h"
#include "core/YObjectInternal.h"
#include "core/YParametersInternal.h"

#include <gtest/gtest.h>

namespace fixture {

YInt32 staticCount = 5;
YWChar staticNameText[] = L"Dummy";
// Points at an array and not at the literal itself, since a string literal does not convert to a
// pointer to non-const characters.
YWChar* staticName = staticNameText;
int nullResets = 0;
int nullBeforeSets = 0;

// The caller gets the object after its reset, so tests start from the values that resetSettings
// writes. A failed step is recorded as a test failure but does not stop the function, so the
// returned handle may be NULL.
HYObject create(HYType type)
{
    HYObject object = nullptr;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not compile
    // in a function that returns a handle.
    EXPECT_EQ(YObjectCreateInstance(type, &object), 0);
    EXPECT_EQ(YObjectResetParameters(object), 0);
    return object;
}

TestSettings* settingsOf(HYObject object) { return y::instanceOf<TestSettings>(object); }

} // namespace fixture

namespace {

using fixture::settingsOf;

// Procedures.
YResult getDoubled(TestSettings* settings, YInt32* pValue)
{
    *pValue = settings->halfValue * 2;
    return Y_OK;
}

// Stores half of the value, so an even number comes back unchanged through getDoubled: 14 is kept
// as 7 and read as 14. An odd number would lose its last unit, so it is refused and halfValue
// stays as it was.
YResult setDoubled(TestSettings* settings, const YInt32* pValue)
{
    // Compared with 0 and not with 1, because the remainder of a negative odd number is -1: -3 is
    // refused just as 3 is.
    if (*pValue % 2 != 0) return y::raiseInvalid(L"pValue");
    settings->halfValue = *pValue / 2;
    return Y_OK;
}

// Follows int32Value and stores nothing of its own: after a reset int32Value is 4 and this gives
// 1004.
YResult getComputed(const TestSettings* settings, YInt32* pValue)
{
    *pValue = settings->int32Value + 1000;
    return Y_OK;
}

// Receives the group and not the whole settings object, because the entry that names it belongs to
// the member table of TestGroup.
YResult setSpare(TestGroup* group, const YInt32* pValue)
{
    group->spare = *pValue;
    return 5; // a non-negative result is the set's result
}

// Bounds and standard values.
constexpr YInt32 kInt32Min = 1;
constexpr YUInt64 kUInt64Max = 1000;
constexpr YSingle kRatioMin = 0.0f, kRatioMax = 1.0f;
// One bound for each element of TestSettings::weights. The range takes the address of the whole
// array, so these lengths must follow any change to that field.
constexpr YInt32 kWeightsMin[4] = {0, 0, 0, 0};
constexpr YInt32 kWeightsMax[4] = {9, 9, 9, 9};
constexpr YInt32 kStaticCountMin = 0, kStaticCountMax = 10;
constexpr YInt16 kRollMin = 0, kRollMax = 180;
constexpr YDouble kThresholdMin = 0.0, kThresholdMax = 100.0;
constexpr YInt32 kCountMin = 1;
constexpr y::StandardValue<YInt32> kTemplateSizes[] = {{0, L"Small"}, {64, L"Medium"}, {128, L"Large"}};

constexpr auto kLimitsMembers = y::parameterList<TestLimits>(
    Y_PARAMETER(TestLimits, threshold, ypvtDouble, 211, L"Threshold").range(&kThresholdMin, &kThresholdMax),
    Y_PARAMETER(TestLimits, label, ypvtString, 212, L"Label"),
    Y_PARAMETER(TestLimits, hidden, ypvtInt32, 150, L"Hidden"));

constexpr auto kGroupMembers = y::parameterList<TestGroup>(
    Y_PARAMETER(TestGroup, roll, ypvtInt16, 201, L"Roll").range(&kRollMin, &kRollMax),
    Y_PARAMETER(TestGroup, templateSize, ypvtInt32, 202, L"TemplateSize").standardValues<kTemplateSizes>(),
    Y_PARAMETER_GROUP(TestGroup, limits, 210, L"Limits", kLimitsMembers),
    Y_PARAMETER(TestGroup, count, ypvtInt32, 203, L"Count").minimum(&kCountMin),
    Y_PARAMETER(TestGroup, spare, ypvtInt32, 250, L"Spare").setter<setSpare>());

// The order of entries matters for id 150, which both Shadow and the nested Hidden carry. Group
// stands before Shadow, so a depth-first search meets Hidden first; moving Shadow above Group
// would change which field the id reaches.
constexpr auto kRootMembers = y::parameterList<TestSettings>(
    Y_PARAMETER(TestSettings, byteValue, ypvtByte, 101, L"Byte"),
    Y_PARAMETER(TestSettings, sbyteValue, ypvtSByte, 102, L"SByte"),
    Y_PARAMETER(TestSettings, uint16Value, ypvtUInt16, 103, L"UInt16"),
    Y_PARAMETER(TestSettings, int16Value, ypvtInt16, 104, L"Int16"),
    Y_PARAMETER(TestSettings, uint32Value, ypvtUInt32, 105, L"UInt32"),
    Y_PARAMETER(TestSettings, int32Value, ypvtInt32, 106, L"Int32").minimum(&kInt32Min),
    Y_PARAMETER(TestSettings, uint64Value, ypvtUInt64, 107, L"UInt64").maximum(&kUInt64Max),
    Y_PARAMETER(TestSettings, int64Value, ypvtInt64, 108, L"Int64"),
    Y_PARAMETER(TestSettings, flag, ypvtBoolean, 109, L"Flag"),
    Y_PARAMETER(TestSettings, letter, ypvtChar, 110, L"Letter"),
    Y_PARAMETER(TestSettings, ratio, ypvtSingle, 111, L"Ratio").range(&kRatioMin, &kRatioMax),
    Y_PARAMETER(TestSettings, scale, ypvtDouble, 112, L"Scale"),
    Y_PARAMETER(TestSettings, text, ypvtString, 120, L"Text"),
    Y_PARAMETER(TestSettings, password, ypvtString, 121, L"Password"),
    Y_PARAMETER(TestSettings, names, ypvtString | ypvtArray, 122, L"Names"),
    Y_PARAMETER(TestSettings, weights, ypvtInt32 | ypvtArray, 123, L"Weights").range(&kWeightsMin, &kWeightsMax),
    Y_PARAMETER(TestSettings, code, ypvtChar | ypvtArray, 124, L"Code"),
    Y_PARAMETER(TestSettings, fixed, ypvtInt32, 130, L"Fixed").readOnly(),
    y::staticParameter<TestSettings, ypvtInt32>(131, L"StaticCount", fixture::staticCount)
        .range(&kStaticCountMin, &kStaticCountMax),
    y::staticParameter<TestSettings, ypvtString>(132, L"StaticName", fixture::staticName).readOnly(),
    y::procedureParameter<TestSettings, ypvtInt32>(133, L"Doubled").getter<getDoubled>().setter<setDoubled>(),
    y::procedureParameter<TestSettings, ypvtInt32>(134, L"Computed").getter<getComputed>().readOnly(),
    Y_PARAMETER_GROUP(TestSettings, group, 200, L"Group", kGroupMembers),
    Y_PARAMETER(TestSettings, shadow, ypvtInt32, 150, L"Shadow"));

// Needs static storage, as its address is a constant inside kSettingsBlock.
constexpr YParameterDescriptor kRoot = y::parameterRoot(kRootMembers);

// Hooks: each accepts a NULL object (a type-level call).
YResult resetSettings(HYObject hObject)
{
    // Without an object there are no fields to write, so the static value alone returns to its
    // default. A reset of an object leaves staticCount untouched.
    if (hObject == nullptr) {
        ++fixture::nullResets;
        fixture::staticCount = 5;
        return Y_OK;
    }
    TestSettings* s = settingsOf(hObject);
    // The defaults keep to the bounds declared above: ratio 0.5 lies within 0 to 1, weights 1 to 4
    // within 0 to 9, and templateSize 64 is the standard value "Medium". Fields not assigned here,
    // such as text, spare and partValue, keep what they held.
    s->byteValue = 1;
    s->sbyteValue = -1;
    s->uint16Value = 2;
    s->int16Value = -2;
    s->uint32Value = 3;
    s->int32Value = 4;
    s->uint64Value = 5;
    s->int64Value = -6;
    s->flag = Y_TRUE;
    s->letter = L'x';
    s->ratio = 0.5f;
    s->scale = 2.5;
    for (YInt32 i = 0; i < 4; ++i) s->weights[i] = i + 1;
    s->code[0] = L'a', s->code[1] = L'b', s->code[2] = L'c';
    s->fixed = 42;
    // Makes "Doubled" read as 20.
    s->halfValue = 10;
    s->group.roll = 15;
    s->group.templateSize = 64;
    s->group.limits.threshold = 50.0;
    s->group.limits.hidden = 7;
    s->group.count = 1;
    return Y_OK;
}

YResult beforeSetSettings(HYObject hObject, YInt32 part, YParameterId parameterId)
{
    if (hObject == nullptr) {
        ++fixture::nullBeforeSets;
        return Y_OK;
    }
    TestSettings* s = settingsOf(hObject);
    // Recorded before busy is looked at, so a test can also see the part and id of a set that was
    // refused.
    s->lastPart = part;
    s->lastId = parameterId;
    return s->busy ? y::raise(Y_ERROR_INVALID_OPERATION) : Y_OK;
}

YResult beforeCopySettings(HYObject hDstObject, HYObject hSrcObject)
{
    TestSettings* dst = settingsOf(hDstObject);
    // Tested before the first write, so a refused copy changes nothing in this hook. The busy flag
    // of the source has no influence.
    if (dst->busy) return y::raise(Y_ERROR_INVALID_OPERATION);
    // What the engine leaves to the hook: values behind procedures.
    dst->halfValue = settingsOf(hSrcObject)->halfValue;
    dst->group.spare = settingsOf(hSrcObject)->group.spare;
    return Y_OK;
}

// Part 1 holds one int32; other parts are unknown.
YResult getPartSettings(HYObject hObject, YInt32 part, YParameterId, void* pValue)
{
    // A part call needs an object, because partValue lives in the instance.
    Y_CHECK_NOT_NULL(hObject);
    // The low 16 bits choose the part and the rest is ignored: 0x10001 is accepted as part 1,
    // while 0x10002 is out of range.
    if ((part & 0xFFFF) != 1) return y::raiseOutOfRange(L"part");
    *static_cast<YInt32*>(pValue) = settingsOf(hObject)->partValue;
    return Y_OK;
}

// Selects the part by the same rule as getPartSettings, so a value written under one part number
// can be read back under it. The parameter id plays no role.
YResult setPartSettings(HYObject hObject, YInt32 part, YParameterId, const void* pValue)
{
    Y_CHECK_NOT_NULL(hObject);
    if ((part & 0xFFFF) != 1) return y::raiseOutOfRange(L"part");
    settingsOf(hObject)->partValue = *static_cast<const YInt32*>(pValue);
    return Y_OK;
}

constexpr YParameterBlock kSettingsBlock = {.root = &kRoot,
                                            .reset = resetSettings,
                                            .beforeSet = beforeSetSettings,
                                            .getPartA = nullptr,
                                            .getPartW = getPartSettings,
                                            .setPartA = nullptr,
                                            .setPartW = setPartSettings,
                                            .beforeCopy = beforeCopySettings};

constexpr auto kPlainMembers = y::parameterList<TestPlain>(Y_PARAMETER(TestPlain, value, ypvtInt32, 1, L"Value"));
constexpr YParameterDescriptor kPlainRoot = y::parameterRoot(kPlainMembers);

// These three report success without touching the object, so a reset through them does not write
// TestPlain::value.
YResult acceptAll(HYObject) { return Y_OK; }
YResult acceptSet(HYObject, YInt32, YParameterId) { return Y_OK; }
YResult acceptCopy(HYObject, HYObject) { return Y_OK; }

constexpr YParameterBlock kPlainBlock = y::parameterBlock(&kPlainRoot, acceptAll, acceptSet, acceptCopy);

void freeInstance(HYObject hObject) { YObjectFreeInstance(hObject); }

// Its type is defined with a null block, which gives tests an object that has no parameters at
// all.
struct TestNoParameters {
    YObject base;
};

} // namespace

// TestDerived names TestSettings as its parent and receives the same kSettingsBlock; its first
// member is a TestSettings, which holds the fields those tables describe.
Y_DEFINE_TYPE(TestSettings, YObjectTypeDescriptor, Y_FALSE, TestSettings, freeInstance, 0, nullptr, &kSettingsBlock)
Y_DEFINE_TYPE(TestDerived, TestSettingsTypeDescriptor, Y_FALSE, TestDerived, freeInstance, 0, nullptr,
              &kSettingsBlock)
Y_DEFINE_TYPE(TestPlain, YObjectTypeDescriptor, Y_FALSE, TestPlain, freeInstance, 0, nullptr, &kPlainBlock)
Y_DEFINE_TYPE(TestNoParameters, YObjectTypeDescriptor, Y_FALSE, TestNoParameters, freeInstance, 0, nullptr, nullptr)
