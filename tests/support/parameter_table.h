// Objects whose parameters a test describes as a table: typed access by row and the
// check of the whole parameter tree (groups, members in order, names and types).
#pragma once

#include "support/object_parameters.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ytest {

// One parameter: its group, id, name and declared type, its default, its range (bounds
// that values just outside must be refused at), a value in range that differs from the
// default, and whether a reset keeps that value instead of restoring the default.
struct ParameterRow {
    YUInt32 group;
    YUInt32 id;
    const wchar_t* name;
    YInt32 type;
    double defaultValue;
    std::optional<double> min, max;
    double other;
    bool keptByReset = false;
};

// Values pass through storage of the row's declared type.
template <typename T>
YResult setParameterAs(HYObject object, const ParameterRow& row, double value)
{
    const T typed = static_cast<T>(value);
    return YObjectSetParameterW(object, parameterId(row.id), &typed);
}

inline YResult setParameterAs(HYObject object, const ParameterRow& row, double value)
{
    switch (row.type) {
    case ypvtByte: return setParameterAs<YByte>(object, row, value);
    case ypvtInt16: return setParameterAs<YInt16>(object, row, value);
    case ypvtInt32:
    case ypvtBoolean: return setParameterAs<YInt32>(object, row, value);
    case ypvtSingle: return setParameterAs<YSingle>(object, row, value);
    default: return setParameterAs<YDouble>(object, row, value);
    }
}

template <typename T>
double getParameterAs(HYObject object, const ParameterRow& row)
{
    T value{};
    EXPECT_EQ(YObjectGetParameterW(object, parameterId(row.id), &value), 0) << row.id;
    return static_cast<double>(value);
}

inline double getParameterAs(HYObject object, const ParameterRow& row)
{
    switch (row.type) {
    case ypvtByte: return getParameterAs<YByte>(object, row);
    case ypvtInt16: return getParameterAs<YInt16>(object, row);
    case ypvtInt32:
    case ypvtBoolean: return getParameterAs<YInt32>(object, row);
    case ypvtSingle: return getParameterAs<YSingle>(object, row);
    default: return getParameterAs<YDouble>(object, row);
    }
}

// The root lists exactly the given groups with their names; each group lists the
// table's rows of that group in table order; every row has its declared type and name.
inline void expectParameterTree(HYObject object, std::span<const YUInt16> groups,
                                std::span<const wchar_t* const> groupNames, const std::vector<ParameterRow>& table)
{
    YInt32 count = 0;
    ASSERT_EQ(YObjectGetParameterW(object, parameterId(0, ypcSubParameterCount), &count), 0);
    ASSERT_EQ(count, static_cast<YInt32>(groups.size()));
    for (YUInt32 g = 0; g < groups.size(); ++g) {
        YUInt16 number = 0;
        EXPECT_EQ(YObjectGetParameterW(object, parameterId(0, ypcSubParameterId, g), &number), 0);
        EXPECT_EQ(number, groups[g]);
        YWChar name[32] = {};
        EXPECT_GE(YObjectGetParameterW(object, parameterId(groups[g], ypcName), name), 0);
        EXPECT_EQ(std::wstring(name), groupNames[g]);

        std::vector<YUInt16> members;
        for (const ParameterRow& row : table)
            if (row.group == groups[g]) members.push_back(static_cast<YUInt16>(row.id));
        EXPECT_EQ(YObjectGetParameterW(object, parameterId(groups[g], ypcSubParameterCount), &count), 0);
        ASSERT_EQ(count, static_cast<YInt32>(members.size())) << groups[g];
        for (YUInt32 i = 0; i < members.size(); ++i) {
            EXPECT_EQ(YObjectGetParameterW(object, parameterId(groups[g], ypcSubParameterId, i), &number), 0);
            EXPECT_EQ(number, members[i]) << "member " << i << " of " << groups[g];
        }
    }
    for (const ParameterRow& row : table) {
        SCOPED_TRACE(testing::Message() << row.id);
        YInt32 type = -1;
        EXPECT_EQ(YObjectGetParameterW(object, parameterId(row.id, ypcValueType), &type), 0);
        EXPECT_EQ(type, row.type);
        YWChar name[64] = {};
        EXPECT_GE(YObjectGetParameterW(object, parameterId(row.id, ypcName), name), 0);
        EXPECT_EQ(std::wstring(name), row.name);
    }
}

} // namespace ytest
