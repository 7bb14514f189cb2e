// A settings type that exercises the whole parameter engine: every value type, a group
// with a nested group, static, read-only and procedure-served parameters, bounds,
// standard values, arrays (a string array among them), part routing and the hooks.
//
// Ids: root members 101-134 and 150, group "Group" 200 (201-203, 250) with the nested
// group "Limits" 210 (211, 212, and 150 again, which the depth-first search finds
// first). A second type, TestPlain, has a block without part hooks; TestDerived derives
// from TestSettings and has no block of its own.
#pragma once

#include "core/YParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

struct TestLimits {
    YDouble threshold; // 211, 0 to 100
    YWChar* label;     // 212
    YInt32 hidden;     // 150
};

struct TestGroup {
    YInt16 roll;         // 201, 0 to 180
    YInt32 templateSize; // 202, standard values 0, 64, 128
    TestLimits limits;   // 210
    YInt32 count;        // 203, minimum 1
    YInt32 spare;        // 250, has a setter: not copied by the engine
};

struct TestSettings {
    YObject base;
    YByte byteValue;    // 101
    YSByte sbyteValue;  // 102
    YUInt16 uint16Value; // 103
    YInt16 int16Value;  // 104
    YUInt32 uint32Value; // 105
    YInt32 int32Value;  // 106, minimum 1
    YUInt64 uint64Value; // 107, maximum 1000
    YInt64 int64Value;  // 108
    YBool flag;         // 109
    YWChar letter;      // 110
    YSingle ratio;      // 111, 0 to 1
    YDouble scale;      // 112
    YWChar* text;       // 120
    YWChar* password;   // 121
    YWChar* names[3];   // 122
    YInt32 weights[4];  // 123, each array at least {0,0,0,0} and at most {9,9,9,9}
    YWChar code[3];     // 124
    YInt32 fixed;       // 130, read-only
    YInt32 halfValue;   // behind 133 "Doubled" (get doubles, set halves)
    YInt32 shadow;      // 150, after the group: never found
    TestGroup group;    // 200

    // Not parameters: what the hooks saw.
    YBool busy; // the before-set and before-copy hooks refuse while set
    YInt32 partValue;
    YInt32 lastPart;
    YParameterId lastId;
};

struct TestPlain {
    YObject base;
    YInt32 value; // 1
};

struct TestDerived {
    TestSettings base;
};

extern "C" {
HYType TestSettingsTypeDescriptor(void);
HYType TestPlainTypeDescriptor(void);
HYType TestDerivedTypeDescriptor(void);
HYType TestNoParametersTypeDescriptor(void);
}

namespace fixture {

// Static values of TestSettings.
extern YInt32 staticCount;   // 131, 0 to 10, default 5
extern YWChar* staticName;   // 132, read-only "Dummy"

// What the type-level hooks saw: calls with a NULL object.
extern int nullResets;
extern int nullBeforeSets;

// Creates an object of the type and resets its parameters to the defaults.
HYObject create(HYType type);
TestSettings* settingsOf(HYObject object);

constexpr YParameterId id(YUInt32 number, YUInt32 code = ypcValue, YUInt32 index = 0)
{
    return Y_PARAMETER_ID(number, index, code);
}

template <typename T>
std::vector<YByte> bytesOf(const T& value)
{
    std::vector<YByte> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// A text parameter read by the text-out rule: measured, then filled; wide or UTF-8.
template <typename Char>
std::basic_string<Char> readText(HYObject object, YParameterId parameterId)
{
    auto get = std::is_same_v<Char, char> ? YObjectGetParameterA : YObjectGetParameterW;
    YResult length = get(object, parameterId, nullptr);
    EXPECT_GE(length, 0);
    if (length < 0) return {};
    std::basic_string<Char> text(static_cast<size_t>(length) + 1, Char('?'));
    EXPECT_EQ(get(object, parameterId, text.data()), length);
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace fixture
