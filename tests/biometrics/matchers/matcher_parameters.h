// A test fixture over one matcher object, with typed access to its parameters.
#pragma once

#include "core/YParameters.h"

#include <gtest/gtest.h>

namespace ytest {

constexpr YParameterId parameterId(YUInt32 number, YUInt32 code = ypcValue, YUInt32 index = 0)
{
    return Y_PARAMETER_ID(number, index, code);
}

// Creates the matcher with Create before each test and frees it after.
template <YResult (*Create)(HYObject*)>
class MatcherParametersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Create(&matcher), 0); }
    void TearDown() override { YObjectFree(matcher); }

    template <typename T>
    T get(YUInt32 number)
    {
        T value{};
        EXPECT_EQ(YObjectGetParameterW(matcher, parameterId(number), &value), 0) << number;
        return value;
    }

    template <typename T>
    YResult set(YUInt32 number, T value)
    {
        return YObjectSetParameterW(matcher, parameterId(number), &value);
    }

    HYObject matcher = nullptr;
};

} // namespace ytest
