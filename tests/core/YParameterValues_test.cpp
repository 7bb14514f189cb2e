/*
 * Tests the value helpers beneath the parameter calls: comparing two values, looking one up in a
 * standard value list, and copying or freeing the data of a tree. Values travel as untyped
 * pointers with a value type beside them, so one comparison table can hold operands of different
 * types as plain bytes. The later tests build their descriptors by hand instead of using a fixture
 * object, which lets them give a member a value type the engine does not know.
 */
#include "core/YParameters.h"

#include "ParameterFixture.h"
#include "core/YCheck.h"
#include "core/YParametersInternal.h"
#include "support/error_assertions.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using fixture::bytesOf;

namespace {

// Used below as a template argument, which requires static storage duration; an ordinary local
// array would not compile.
constexpr y::StandardValue<YInt32> kSizes[] = {{0, L"Small"}, {64, L"Medium"}, {128, L"Large"}};

// Fails for each request, the count included, so a lookup has to give up before it compares
// anything.
YResult failingStdValues(YInt32, void*, YWChar*) { return y::raise(Y_ERROR_FAILED); }

} // namespace

TEST(YParameterValues, CompareByType)
{
    // A string operand is the pointer itself, so the comparison receives the address of a pointer,
    // unlike the set calls, which take the text directly.
    const YWChar* const abc = L"abc";
    const YWChar* const abd = L"abd";
    const YWChar* const none = nullptr;
    const YWChar* const empty = L"";
    const double nan = std::nan("");
    // The 8-bit and 16-bit integers yield the plain difference, which fits an int32: 1 - 201 =
    // -200. Char gives the sign instead, whatever its width. An arrayLength of 0 goes with a
    // single value.
    const struct {
        YInt32 valueType;
        YInt32 arrayLength;
        std::vector<YByte> value1, value2;
        YInt32 expected;
    } cases[] = {
        {ypvtByte, 0, bytesOf(YByte{1}), bytesOf(YByte{201}), -200},
        {ypvtSByte, 0, bytesOf(YSByte{-128}), bytesOf(YSByte{127}), -255},
        {ypvtUInt16, 0, bytesOf(YUInt16{65535}), bytesOf(YUInt16{0}), 65535},
        {ypvtInt16, 0, bytesOf(YInt16{-5}), bytesOf(YInt16{5}), -10},
        // Wider types give the sign, never an overflowing difference.
        {ypvtUInt32, 0, bytesOf(YUInt32{0xFFFFFFFFu}), bytesOf(YUInt32{0}), 1},
        {ypvtInt32, 0, bytesOf(std::numeric_limits<YInt32>::min()), bytesOf(std::numeric_limits<YInt32>::max()), -1},
        {ypvtUInt64, 0, bytesOf(std::numeric_limits<YUInt64>::max()), bytesOf(YUInt64{0}), 1},
        {ypvtInt64, 0, bytesOf(std::numeric_limits<YInt64>::min()), bytesOf(YInt64{1}), -1},
        {ypvtBoolean, 0, bytesOf(YBool{0}), bytesOf(YBool{1}), -1},
        {ypvtChar, 0, bytesOf(static_cast<YWChar>(-1)), bytesOf(YWChar{L'a'}), 1}, // unsigned units
        {ypvtSingle, 0, bytesOf(1.5f), bytesOf(2.5f), -1},
        {ypvtSingle, 0, bytesOf(std::nanf("")), bytesOf(1.0f), 0}, // a NaN counts as equal
        {ypvtDouble, 0, bytesOf(1.0), bytesOf(nan), 0},
        {ypvtDouble, 0, bytesOf(3.0), bytesOf(-3.0), 1},
        {ypvtString, 0, bytesOf(abc), bytesOf(abd), -1},
        {ypvtString, 0, bytesOf(none), bytesOf(empty), 0}, // NULL is the empty text
        {ypvtInt32 | ypvtArray, 3, bytesOf(std::array<YInt32, 3>{1, 5, 0}), bytesOf(std::array<YInt32, 3>{1, 4, 9}),
         1},
        {ypvtString | ypvtArray, 2, bytesOf(std::array{abc, abc}), bytesOf(std::array{abc, abd}), -1},
    };
    // In the int32 array row the second elements decide: 5 against 4 gives 1, and the 0 against 9
    // after them no longer counts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.valueType);
        // No row expects 99, so a call that succeeds without writing its result fails the check.
        YInt32 result = 99;
        EXPECT_EQ(YParameterCompare(c.value1.data(), c.value2.data(), c.valueType, c.arrayLength, &result), 0);
        EXPECT_EQ(result, c.expected);
    }

    YInt32 value = 0, result = 0;
    // An unsupported type is an error and not a result of 0, which a caller would read as equal.
    for (YInt32 valueType : {YInt32{ypvtStruct}, 9, ypvtString + 1})
        EXPECT_Y_ERROR(YParameterCompare(&value, &value, valueType, 0, &result), -5,
                       L"Parameter value comparision is not implemented for the specified parameter type");
    EXPECT_Y_ERROR(YParameterCompare(nullptr, &value, ypvtInt32, 0, &result), -11, L"pValue1 is NULL", L"pValue1");
    EXPECT_Y_ERROR(YParameterCompare(&value, nullptr, ypvtInt32, 0, &result), -11, L"pValue2 is NULL", L"pValue2");
    EXPECT_Y_ERROR(YParameterCompare(&value, &value, ypvtInt32, 0, nullptr), -11, L"pResult is NULL", L"pResult");
}

TEST(YParameterValues, StandardValues)
{
    auto* proc = &y::standardValuesOf<kSizes>;
    // Index -1 asks for the count, and both outputs may be NULL. A valid index, 0 to 2 here,
    // returns the length of the name.
    EXPECT_EQ(proc(-1, nullptr, nullptr), 3);
    YInt32 value = 0;
    YWChar name[8] = {};
    EXPECT_EQ(proc(1, &value, name), 6);
    EXPECT_EQ(value, 64);
    EXPECT_STREQ(name, L"Medium");
    EXPECT_Y_ERROR(proc(3, &value, nullptr), -12, L"index is out of range", L"index");

    YBool isStdValue = -1;
    for (YInt32 candidate : {0, 64, 128}) {
        EXPECT_EQ(YParameterIsStdValue(&candidate, ypvtInt32, 0, proc, &isStdValue), 0);
        EXPECT_EQ(isStdValue, Y_TRUE) << candidate;
    }
    // 100 lies between 64 and 128 but is not listed. That is an answer and not an error, so the
    // call still returns 0.
    value = 100;
    EXPECT_EQ(YParameterIsStdValue(&value, ypvtInt32, 0, proc, &isStdValue), 0);
    EXPECT_EQ(isStdValue, Y_FALSE);

    // The procedure's failure becomes the result, which keeps a failed lookup apart from a value
    // that is not in the list.
    EXPECT_EQ(YParameterIsStdValue(&value, ypvtInt32, 0, failingStdValues, &isStdValue), -1);
    EXPECT_Y_ERROR(YParameterIsStdValue(nullptr, ypvtInt32, 0, proc, &isStdValue), -11, L"pValue is NULL",
                   L"pValue");
    EXPECT_Y_ERROR(YParameterIsStdValue(&value, ypvtInt32, 0, nullptr, &isStdValue), -11, L"getStdValueProc is NULL",
                   L"getStdValueProc");
    EXPECT_Y_ERROR(YParameterIsStdValue(&value, ypvtInt32, 0, proc, nullptr), -11, L"pResult is NULL", L"pResult");
    EXPECT_Y_ERROR(YParameterIsStdValue(L"text", ypvtString, 0, proc, &isStdValue), -5,
                   L"Check for parameter value availability in standard values is not implemented for the specified "
                   L"parameter type");
}

TEST(YParameterValues, CopyAndFreeRefuseNullArguments)
{
    // A zeroed descriptor has no children, so there is nothing to walk and the refusals can come
    // only from the NULL checks.
    YParameterDescriptor group{};
    YInt32 data = 0;
    EXPECT_Y_ERROR(YParametersCopy(nullptr, &data, &data), -11, L"pParameter is NULL", L"pParameter");
    EXPECT_Y_ERROR(YParametersCopy(&group, nullptr, &data), -11, L"pDstData is NULL", L"pDstData");
    EXPECT_Y_ERROR(YParametersCopy(&group, &data, nullptr), -11, L"pSrcData is NULL", L"pSrcData");
    EXPECT_Y_ERROR(YParametersFreeStrings(nullptr, &data), -11, L"pParameter is NULL", L"pParameter");
    EXPECT_Y_ERROR(YParametersFreeStrings(&group, nullptr), -11, L"pData is NULL", L"pData");
}

// A value type the engine cannot store is refused by get, set and copy alike.
TEST(YParameterValues, UnknownValueTypes)
{
    struct Data {
        YInt32 value;
    } source{1}, target{2};
    // Fields not set below stay zero, which leaves the unknown value type as the reason for
    // refusal.
    YParameterDescriptor members[1] = {};
    members[0].id = 1;
    members[0].valueType = 9;
    members[0].name = L"Odd";
    YParameterDescriptor root{};
    root.childCount = 1;
    root.children = members;
    YInt32 value = 0;
    // The member is found first and then refused for its type, hence -5 and not the -100 of an
    // unknown id.
    EXPECT_Y_ERROR(YParameterGetW(&root, &source, Y_PARAMETER_ID(1, 0, ypcValue), &value), -5,
                   L"Parameter value retrieval is not implemented for the specified parameter type");
    EXPECT_Y_ERROR(YParameterSetW(&root, &source, Y_PARAMETER_ID(1, 0, ypcValue), &value), -5,
                   L"Parameter value set is not implemented for the specified parameter type");
    EXPECT_Y_ERROR(YParametersCopy(&root, &target, &source), -5,
                   L"Parameter value copy is not implemented for the specified parameter type");
    // The source holds 1, so a 2 here shows that the refused copy wrote nothing.
    EXPECT_EQ(target.value, 2);
}
