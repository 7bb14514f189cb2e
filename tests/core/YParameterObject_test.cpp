/*
 * Exercises the object-level and type-level calls that get, set, reset and copy parameters,
 * comparing results with tables of expected codes and with the raw TestSettings data. Each test
 * holds an Objects pair, two instances of one type, which shows what they share and what is copied
 * between them. A set passes the type's before-set hook first, then the engine's own checks, and
 * only then reaches the data or a set procedure. Calls with a part go to the type's hooks instead.
 * Static values outlive the objects, so the pair puts the shared count back when it is destroyed.
 */
#include "core/YParameters.h"

#include "ParameterFixture.h"
#include "core/YCheck.h"
#include "core/YErrors.h"
#include "support/error_assertions.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using fixture::bytesOf;
using fixture::id;
using fixture::settingsOf;

namespace {

// Owns both instances and frees them on leaving the test, even when a failed ASSERT returns early.
// Freeing them does not restore the static count, which belongs to the type; without the reset to
// 5 a value stored by one test would be seen by the next.
struct Objects {
    HYObject settings = fixture::create(TestSettingsTypeDescriptor());
    HYObject other = fixture::create(TestSettingsTypeDescriptor());
    ~Objects()
    {
        YObjectFree(settings);
        YObjectFree(other);
        fixture::staticCount = 5;
    }
};

} // namespace

// Every value type: set, read back, and ask for the declared type with and without an object.
TEST(YParameterObject, ValuesOfEveryTypeRoundTrip)
{
    Objects objects;
    // Values are kept as raw bytes so that one loop can serve types of different sizes. A row must
    // respect its parameter's limits or the set is refused: 107 takes 1000 but not 1001.
    const struct {
        YUInt16 number;
        YInt32 valueType;
        std::vector<YByte> value;
    } cases[] = {
        {101, ypvtByte, bytesOf(YByte{200})},
        {102, ypvtSByte, bytesOf(YSByte{-100})},
        {103, ypvtUInt16, bytesOf(YUInt16{60000})},
        {104, ypvtInt16, bytesOf(YInt16{-30000})},
        {105, ypvtUInt32, bytesOf(YUInt32{4000000000u})},
        {106, ypvtInt32, bytesOf(YInt32{123456})},
        {107, ypvtUInt64, bytesOf(YUInt64{1000})},
        {108, ypvtInt64, bytesOf(std::numeric_limits<YInt64>::min())},
        {109, ypvtBoolean, bytesOf(YBool{0})},
        {110, ypvtChar, bytesOf(YWChar{L'\x3A9'})},
        {111, ypvtSingle, bytesOf(YSingle{0.25f})},
        {112, ypvtDouble, bytesOf(YDouble{-1e300})},
        {123, ypvtInt32 | ypvtArray, bytesOf(std::array<YInt32, 4>{9, 0, 5, 1})},
        {124, ypvtChar | ypvtArray, bytesOf(std::array<YWChar, 3>{L'x', L'y', L'z'})},
        {131, ypvtInt32, bytesOf(YInt32{7})},  // static
        {133, ypvtInt32, bytesOf(YInt32{8})},  // get and set procedures
        {150, ypvtInt32, bytesOf(YInt32{77})}, // the nested group's 150 comes first
        {201, ypvtInt16, bytesOf(YInt16{180})},
        {202, ypvtInt32, bytesOf(YInt32{128})},
        {203, ypvtInt32, bytesOf(YInt32{1000})},
        {211, ypvtDouble, bytesOf(YDouble{99.5})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(YObjectSetParameterW(objects.settings, id(c.number), c.value.data()), 0);
        // Filled with 0xCD so that a getter writing too few bytes shows up as a mismatch.
        std::vector<YByte> read(c.value.size(), 0xCD);
        EXPECT_EQ(YObjectGetParameterW(objects.settings, id(c.number), read.data()), 0);
        EXPECT_EQ(read, c.value);

        YInt32 valueType = -1;
        EXPECT_EQ(YObjectGetParameterW(objects.settings, id(c.number, ypcValueType), &valueType), 0);
        EXPECT_EQ(valueType, c.valueType);
        valueType = -1;
        // The value type comes from the descriptor, so no object is needed. Setting the variable
        // back to -1 keeps the earlier answer from passing for this one.
        EXPECT_EQ(YTypeGetParameterW(TestSettingsTypeDescriptor(), nullptr, 0, id(c.number, ypcValueType), &valueType),
                  0);
        EXPECT_EQ(valueType, c.valueType);
    }
    TestSettings* s = settingsOf(objects.settings);
    // The procedures halve on set and double on get: 8 is stored as 4 and read back as 8.
    EXPECT_EQ(s->halfValue, 4);
    EXPECT_EQ(s->group.limits.hidden, 77);
    // The root's own member with id 150 is hidden behind the nested one, so the 77 never reached
    // it.
    EXPECT_EQ(s->shadow, 0);
    EXPECT_EQ(fixture::staticCount, 7);
    YInt32 computed = 0;
    EXPECT_EQ(YObjectGetParameterW(objects.settings, id(134), &computed), 0);
    // Derived on reading: the 123456 that the loop left in 106 plus 1000 makes 124456.
    EXPECT_EQ(computed, 123456 + 1000);
    YInt32 other = 0;
    EXPECT_EQ(YObjectGetParameterW(objects.other, id(131), &other), 0);
    EXPECT_EQ(other, 7); // static values are shared
}

// Every request code, answered or refused, on the fixture's tree.
TEST(YParameterObject, RequestCodes)
{
    Objects objects;
    const YWChar* const notSupported = L"Parameter code not supported for the specified parameter";
    const YWChar* const outOfRange = L"Parameter index is out of range for the specified parameter";
    // A row with a message expects a refusal, and its out is not looked at. A row without one
    // compares both the result and the value written. With nullValue the target is NULL: for texts
    // this asks for the length alone, for numbers it is refused with -11.
    const struct {
        YParameterId parameterId;
        YResult result;
        YInt32 out;              // the int32 (or, for code 91, uint16) written
        const YWChar* message;   // the refusal, or NULL
        bool nullValue = false;
    } cases[] = {
        {id(0, ypcValueType), 0, ypvtStruct, nullptr},
        {id(0, ypcName), -100, 0, notSupported},
        {id(999), -100, 0, L"Parameter with the specified id not found"},
        {id(201, ypcValue, 1), -100, 0, L"Parameter index not supported for the specified parameter"},
        {id(200), -100, 0, notSupported},
        {id(200, ypcIsStatic), -100, 0, notSupported},
        {id(200, ypcHasMinValue), -100, 0, notSupported},
        {id(200, ypcSubParameterCount), 0, 5, nullptr},
        {id(210, ypcSubParameterCount), 0, 3, nullptr},
        {id(200, ypcSubParameterId, 2), 0, 210, nullptr},
        {id(200, ypcSubParameterId, 5), -100, 0, outOfRange},
        {id(106, ypcSubParameterCount), -100, 0, notSupported},
        {id(106, ypcIsStatic), 0, 0, nullptr},
        {id(131, ypcIsStatic), 0, 1, nullptr},
        {id(106, ypcIsReadOnly), 0, 0, nullptr},
        {id(130, ypcIsReadOnly), 0, 1, nullptr},
        {id(106, ypcHasMinValue), 0, 1, nullptr},
        {id(106, ypcMinValue), 0, 1, nullptr},
        {id(106, ypcHasMaxValue), 0, 0, nullptr},
        {id(106, ypcMaxValue), -100, 0, notSupported},
        {id(131, ypcMaxValue), 0, 10, nullptr},
        {id(123, ypcArrayLength), 0, 4, nullptr},
        {id(106, ypcArrayLength), -100, 0, notSupported},
        {id(202, ypcHasStdValues), 0, 1, nullptr},
        {id(106, ypcHasStdValues), 0, 0, nullptr},
        {id(123, ypcHasStdValues), -100, 0, notSupported},
        {id(202, ypcStdValueCount), 3, 3, nullptr},
        {id(106, ypcStdValueCount), -100, 0, notSupported},
        {id(202, ypcStdValue, 2), 5, 128, nullptr}, // the procedure's result: the name's length
        {id(202, ypcStdValue, 3), -100, 0, outOfRange},
        {id(202, ypcStdValueName, 1), 6, 0, nullptr, true},
        {id(106, 77), -100, 0, L"Unknown parameter code specified"},
        {id(106, 5), -100, 0, L"Unknown parameter code specified"},
        {id(106, ypcValue), -11, 0, L"pValue is NULL", true},
        {id(106, ypcValueType), -11, 0, L"pValue is NULL", true},
        {id(202, ypcStdValue, 1), -11, 0, L"pValue is NULL", true},
        {id(120), 0, 0, nullptr, true}, // a string's length by the text-out rule: unset reads empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.parameterId);
        // Cleared for each row, so a call that writes nothing leaves the 0 that the accepted NULL
        // rows expect.
        YInt32 out = 0;
        YResult result = YObjectGetParameterW(objects.settings, c.parameterId, c.nullValue ? nullptr : &out);
        EXPECT_EQ(result, c.result);
        if (c.message != nullptr) {
            const YWChar* paramName = c.result == -11 ? L"pValue" : nullptr;
            EXPECT_TRUE(ytest::hasError(c.result, c.message, paramName));
        } else if ((c.parameterId >> 24) == ypcSubParameterId) {
            // This request writes just two bytes. Copying them from the start of out gives the
            // right number in either byte order; comparing the whole int32 would fail on a
            // big-endian machine.
            YUInt16 number = 0;
            std::memcpy(&number, &out, sizeof number);
            EXPECT_EQ(number, c.out);
        } else {
            EXPECT_EQ(out, c.out);
        }
    }
    YWChar name[16] = {};
    // With a buffer the result is still the text length without the terminator, 5 for Large and 6
    // for Limits below.
    EXPECT_EQ(YObjectGetParameterW(objects.settings, id(202, ypcStdValueName, 2), name), 5);
    EXPECT_STREQ(name, L"Large");
    EXPECT_EQ(YObjectGetParameterW(objects.settings, id(210, ypcName), name), 6);
    EXPECT_STREQ(name, L"Limits");
}

// Refused sets leave every value as it was.
TEST(YParameterObject, SetRefusals)
{
    Objects objects;
    TestSettings* s = settingsOf(objects.settings);
    // The limits are inclusive: 1001 and 181 are one step beyond 1000 and 180, which the
    // round-trip test stores without refusal. The 100 is smaller than the standard value 128 and
    // still refused, since it has to be in the list, not within a range.
    const YInt32 int32Min = std::numeric_limits<YInt32>::min(), one = 1, odd = 3, notStandard = 100;
    const YUInt64 tooLarge = 1001;
    const YSingle aboveOne = 1.5f, belowZero = -0.5f;
    const YInt16 roll = 181;
    // Arrays compare element by element, the first unequal element deciding.
    const YInt32 weightsHigh[4] = {9, 9, 9, 10}, weightsLow[4] = {-1, 9, 9, 9};
    // Rows that test the id or the access rights pass a usable value, so the refusal cannot come
    // from the value.
    const struct {
        YParameterId parameterId;
        const void* value;
        YResult result;
        const YWChar* message;
        const YWChar* paramName = nullptr;
    } cases[] = {
        {id(106, ypcName), &one, -100, L"Parameter code or index is not zero"},
        {id(106, ypcValue, 1), &one, -100, L"Parameter code or index is not zero"},
        {id(999), &one, -100, L"Parameter with the specified id not found"},
        {id(200), &one, -100, L"Setting value for struct parameter is not supported"},
        {id(130), &one, -101, L"Attempted to set read-only parameter"},
        {id(132), L"x", -101, L"Attempted to set read-only parameter"},
        {id(134), &one, -101, L"Attempted to set read-only parameter"},
        {id(106), nullptr, -11, L"pValue is NULL", L"pValue"},
        {id(123), nullptr, -11, L"pValue is NULL", L"pValue"},
        {id(106), &int32Min, -12, L"Value pValue points to is less than minimal parameter value"},
        {id(107), &tooLarge, -12, L"Value pValue points to is greater than maximal parameter value"},
        {id(111), &aboveOne, -12, L"Value pValue points to is greater than maximal parameter value"},
        {id(111), &belowZero, -12, L"Value pValue points to is less than minimal parameter value"},
        {id(123), weightsHigh, -12, L"Value pValue points to is greater than maximal parameter value"},
        {id(123), weightsLow, -12, L"Value pValue points to is less than minimal parameter value"},
        {id(201), &roll, -12, L"Value pValue points to is greater than maximal parameter value"},
        {id(202), &notStandard, -10, L"Value pValue points to is not in parameter standard values list"},
        {id(133), &odd, -10, L"pValue is invalid", L"pValue"}, // the set procedure's own refusal
    };
    // Copied as bytes so that padding matches too and memcmp can take in the whole struct. Strings
    // are compared as pointers, so a text stored again at another address counts as a change.
    TestSettings before;
    std::memcpy(&before, s, sizeof before);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.parameterId);
        EXPECT_Y_ERROR(YObjectSetParameterW(objects.settings, c.parameterId, c.value), c.result, c.message,
                       c.paramName);
    }
    TestSettings after;
    std::memcpy(&after, s, sizeof after);
    // The hook runs ahead of the checks, so even a refused set updates these two fields; they are
    // levelled before the comparison.
    after.lastPart = before.lastPart; // what the before-set hook saw
    after.lastId = before.lastId;
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    const YInt32 spare = 9;
    // A positive result is handed back unchanged and the 9 is stored all the same, so a caller
    // must not take nonzero for failure.
    EXPECT_EQ(YObjectSetParameterW(objects.settings, id(250), &spare), 5); // the set procedure's result
    EXPECT_EQ(s->group.spare, 9);
}

// Type-level calls accept NULL for the object. What belongs to the type still works then, and what
// needs per-object data is refused.
TEST(YParameterObject, TypeLevelCallsAndChecks)
{
    Objects objects;
    HYType type = TestSettingsTypeDescriptor();
    YInt32 value = 3;
    EXPECT_Y_ERROR(YTypeGetParameterW(type, nullptr, 0, id(106), &value), -11, L"pRootParameterData is NULL",
                   L"pRootParameterData");
    // The counter outlives this test, so its growth is checked and not its total.
    int beforeSets = fixture::nullBeforeSets;
    EXPECT_Y_ERROR(YTypeSetParameterW(type, nullptr, 0, id(106), &value), -11, L"pRootParameterData is NULL",
                   L"pRootParameterData");
    EXPECT_EQ(fixture::nullBeforeSets, beforeSets + 1); // hooks take the NULL object too

    // Parameter 131 is static, so it can be set through the type, and the new 3 is then visible
    // through an object.
    EXPECT_EQ(YTypeSetParameterW(type, nullptr, 0, id(131), &value), 0);
    YInt32 read = 0;
    EXPECT_EQ(YObjectGetParameterW(objects.settings, id(131), &read), 0);
    EXPECT_EQ(read, 3);
    YWChar name[8] = {};
    EXPECT_EQ(YTypeGetParameterW(type, nullptr, 0, id(132), name), 5);
    EXPECT_STREQ(name, L"Dummy");
    int resets = fixture::nullResets;
    // Without an object the reset still restores the shared count, from 3 to 5, and reaches the
    // reset hook with NULL.
    EXPECT_EQ(YTypeResetParameters(type, nullptr), 0);
    EXPECT_EQ(fixture::nullResets, resets + 1);
    EXPECT_EQ(fixture::staticCount, 5);

    // The type passed in must be the object's own. Another type is refused even though it has a
    // parameter 106 as well, while the object answers the same id through its own type.
    HYObject derived = fixture::create(TestDerivedTypeDescriptor());
    EXPECT_Y_ERROR(YTypeGetParameterW(type, derived, 0, id(106), &read), -10,
                   L"The specified hObject type is not hType");
    EXPECT_Y_ERROR(YTypeSetParameterW(type, derived, 0, id(106), &value), -10,
                   L"The specified hObject type is not hType");
    EXPECT_EQ(YObjectGetParameterW(derived, id(106), &read), 0); // its own type answers
    EXPECT_EQ(read, 4);
    YObjectFree(derived);

    HYObject plain = nullptr;
    ASSERT_EQ(YObjectCreateInstance(TestNoParametersTypeDescriptor(), &plain), 0);
    const YWChar* const noParameters = L"The specified object type does not support parameters";
    EXPECT_Y_ERROR(YObjectResetParameters(plain), -6, noParameters);
    EXPECT_Y_ERROR(YObjectGetParameterW(plain, id(1), &read), -6, noParameters);
    EXPECT_Y_ERROR(YTypeSetParameterA(TestNoParametersTypeDescriptor(), nullptr, 0, id(1), &value), -6, noParameters);
    YObjectFree(plain);

    EXPECT_Y_ERROR(YTypeGetParameterW(nullptr, nullptr, 0, id(106), &read), -11, L"hType is NULL", L"hType");
    EXPECT_Y_ERROR(YTypeResetParameters(nullptr, nullptr), -11, L"hType is NULL", L"hType");
    // A braced list is evaluated in order, so the error record checked after the loop is the one
    // left by the last call.
    const YResult nullObjectResults[] = {
        YObjectResetParameters(nullptr),
        YObjectGetParameterA(nullptr, id(106), &read),
        YObjectGetParameterW(nullptr, id(106), &read),
        YObjectSetParameterA(nullptr, id(106), &value),
        YObjectSetParameterW(nullptr, id(106), &value),
        YObjectGetParameterWithPartA(nullptr, 1, id(106), &read),
        YObjectGetParameterWithPartW(nullptr, 1, id(106), &read),
        YObjectSetParameterWithPartA(nullptr, 1, id(106), &value),
        YObjectSetParameterWithPartW(nullptr, 1, id(106), &value),
    };
    for (YResult result : nullObjectResults) EXPECT_EQ(result, -11);
    EXPECT_TRUE(ytest::hasError(-11, L"hObject is NULL", L"hObject"));
}

TEST(YParameterObject, PartsRouteToTheTypeHooks)
{
    Objects objects;
    TestSettings* s = settingsOf(objects.settings);
    const YInt32 value = 33;
    // With part 1 the value goes through the type's hooks and lands in partValue.
    EXPECT_EQ(YObjectSetParameterWithPartW(objects.settings, 1, id(5), &value), 0);
    EXPECT_EQ(s->partValue, 33);
    EXPECT_EQ(s->lastPart, 1); // the before-set hook runs for parts too
    EXPECT_EQ(s->lastId, id(5));
    YInt32 read = 0;
    EXPECT_EQ(YObjectGetParameterWithPartW(objects.settings, 1, id(5), &read), 0);
    EXPECT_EQ(read, 33);
    EXPECT_Y_ERROR(YObjectGetParameterWithPartW(objects.settings, 2, id(5), &read), -12, L"part is out of range",
                   L"part");
    EXPECT_Y_ERROR(YTypeGetParameterW(TestSettingsTypeDescriptor(), nullptr, 1, id(5), &read), -11,
                   L"hObject is NULL", L"hObject");

    // Only the low 16 bits of part choose a part.
    EXPECT_EQ(YObjectSetParameterWithPartW(objects.settings, 0x10000, id(106), &value), 0);
    // 0x10000 & 0xFFFF is 0, so that call was an ordinary set of 106, as if no part had been
    // given.
    EXPECT_EQ(s->int32Value, 33);

    // The wide hooks that served part 1 above do not stand in for narrow calls, which this type
    // refuses with -6.
    EXPECT_Y_ERROR(YObjectGetParameterWithPartA(objects.settings, 1, id(5), &read), -6,
                   L"The specified object type does not support parameter retrieval with part");
    EXPECT_Y_ERROR(YObjectSetParameterWithPartA(objects.settings, 1, id(5), &value), -6,
                   L"The specified object type does not support parameter set with part");
}

TEST(YParameterObject, BeforeSetRefusalChangesNothing)
{
    Objects objects;
    TestSettings* s = settingsOf(objects.settings);
    // While busy is set, the fixture's before-set hook answers -7. That result is returned as it
    // is and the set goes no further, whether the call is plain, narrow or has a part.
    s->busy = Y_TRUE;
    const YInt32 value = 99;
    EXPECT_EQ(YObjectSetParameterW(objects.settings, id(106), &value), -7);
    EXPECT_EQ(YObjectSetParameterWithPartW(objects.settings, 1, id(5), &value), -7);
    EXPECT_EQ(YObjectSetParameterA(objects.settings, id(120), "text"), -7);
    EXPECT_EQ(s->int32Value, 4);
    EXPECT_EQ(s->partValue, 0);
    // Still NULL and not an empty text, so the string was not even initialised.
    EXPECT_EQ(s->text, nullptr);
    // The hook noted the id before it refused, which shows that the narrow call reached it too.
    EXPECT_EQ(s->lastId, id(120));
}

TEST(YParameterObject, CopyTakesPlainValuesAndLeavesTheRestToTheHook)
{
    Objects objects;
    HYObject dst = objects.settings, src = objects.other;
    // The 30 set through the procedures of 133 is stored as 15, the halfValue expected in the
    // copy.
    const YInt32 int32Value = 55, doubled = 30, spare = 6, weights[4] = {4, 3, 2, 1};
    const YWChar* const names[3] = {L"one", nullptr, L"three"};
    ASSERT_EQ(YObjectSetParameterW(src, id(106), &int32Value), 0);
    ASSERT_EQ(YObjectSetParameterW(src, id(121), L"secret"), 0);
    ASSERT_EQ(YObjectSetParameterW(src, id(122), names), 0);
    ASSERT_EQ(YObjectSetParameterW(src, id(123), weights), 0);
    ASSERT_EQ(YObjectSetParameterW(src, id(212), L"label"), 0);
    ASSERT_EQ(YObjectSetParameterW(src, id(133), &doubled), 0);
    ASSERT_EQ(YObjectSetParameterW(src, id(250), &spare), 5);
    // The source never sets 120, so this text has to give way to an empty one; a copy that skipped
    // unset strings would leave it in place.
    ASSERT_EQ(YObjectSetParameterW(dst, id(120), L"replaced by the source's empty text"), 0);
    // No set call can change a read-only value, so the field is written directly to make the
    // source differ from the destination's 42.
    settingsOf(src)->fixed = 1;

    // An error must be on record first, or the NULL checked after the copies would prove nothing.
    y::raiseNull(L"left over");
    // The second and third rounds replace strings that an earlier round stored, so a leak or
    // double free has a chance to show.
    for (int round = 0; round < 3; ++round) ASSERT_EQ(YTypeCopyParameters(dst, src), 0);
    EXPECT_EQ(YErrorGetLast(), nullptr); // the engine copy clears the record

    TestSettings* d = settingsOf(dst);
    EXPECT_EQ(d->int32Value, 55);
    EXPECT_STREQ(d->password, L"secret");
    EXPECT_NE(d->password, settingsOf(src)->password); // an owned copy
    EXPECT_STREQ(d->names[0], L"one");
    EXPECT_STREQ(d->names[1], L"");
    EXPECT_STREQ(d->names[2], L"three");
    EXPECT_STREQ(d->text, L"");
    EXPECT_EQ(std::memcmp(d->weights, weights, sizeof weights), 0);
    EXPECT_STREQ(d->group.limits.label, L"label");
    EXPECT_EQ(d->fixed, 42);      // read-only: not copied
    EXPECT_EQ(d->halfValue, 15);  // behind procedures: copied by the hook
    EXPECT_EQ(d->group.spare, 6); // has a setter: copied by the hook

    // Onto itself: nothing changes, nothing is freed twice.
    EXPECT_EQ(YTypeCopyParameters(dst, dst), 0);
    EXPECT_STREQ(d->password, L"secret");

    // The hook is asked about the destination: busy is set there alone, and 55 stays although the
    // source now holds 66.
    d->busy = Y_TRUE;
    const YInt32 changed = 66;
    ASSERT_EQ(YObjectSetParameterW(src, id(106), &changed), 0);
    EXPECT_EQ(YTypeCopyParameters(dst, src), -7);
    EXPECT_EQ(d->int32Value, 55);

    HYObject plain = fixture::create(TestPlainTypeDescriptor());
    EXPECT_Y_ERROR(YTypeCopyParameters(dst, plain), -10, L"hDstObject and hSrcObject have different types");
    EXPECT_Y_ERROR(YTypeCopyParameters(nullptr, plain), -11, L"hDstObject is NULL", L"hDstObject");
    EXPECT_Y_ERROR(YTypeCopyParameters(plain, nullptr), -11, L"hSrcObject is NULL", L"hSrcObject");
    YObjectFree(plain);
    // Both objects have the same type, so the type comparison passes and the lack of parameters is
    // what gets reported.
    HYObject none1 = nullptr, none2 = nullptr;
    ASSERT_EQ(YObjectCreateInstance(TestNoParametersTypeDescriptor(), &none1), 0);
    ASSERT_EQ(YObjectCreateInstance(TestNoParametersTypeDescriptor(), &none2), 0);
    EXPECT_Y_ERROR(YTypeCopyParameters(none1, none2), -6, L"The specified object type does not support parameters");
    YObjectFree(none1);
    YObjectFree(none2);
}
