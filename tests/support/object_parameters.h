// A test fixture over one object that has parameters, with typed access to them.
#pragma once

#include "core/YParameters.h"

#include <gtest/gtest.h>

namespace ytest {

constexpr YParameterId parameterId(YUInt32 number, YUInt32 code = ypcValue, YUInt32 index = 0)
{
    return Y_PARAMETER_ID(number, index, code);
}

// Creates the object with Create before each test and frees it after.
template <YResult (*Create)(HYObject*)>
class ObjectParametersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Create(&object), 0); }
    void TearDown() override { YObjectFree(object); }

    template <typename T>
    T get(YUInt32 number) const
    {
        T value{};
        EXPECT_EQ(YObjectGetParameterW(object, parameterId(number), &value), 0) << number;
        return value;
    }

    template <typename T>
    YResult set(YUInt32 number, T value)
    {
        return YObjectSetParameterW(object, parameterId(number), &value);
    }

    HYObject object = nullptr;
};

} // namespace ytest
