// A test fixture over one face extractor, with typed access to its parameters and its
// instance.
#pragma once

#include "biometrics/extractors/face/FaceExtractorInternal.h"
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "core/YParameters.h"

#include <gtest/gtest.h>

namespace ytest {

constexpr YParameterId extractorParameterId(YUInt32 number, YUInt32 code = ypcValue, YUInt32 index = 0)
{
    return Y_PARAMETER_ID(number, index, code);
}

class FaceExtractorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(YFaceExtractorCreate(&extractor), 0); }
    void TearDown() override { YObjectFree(extractor); }

    FaceExtractor& instance() const { return *faceExtractorOf(extractor); }

    template <typename T>
    T get(YUInt32 number) const
    {
        T value{};
        EXPECT_EQ(YObjectGetParameterW(extractor, extractorParameterId(number), &value), 0) << number;
        return value;
    }

    template <typename T>
    YResult set(YUInt32 number, T value)
    {
        return YObjectSetParameterW(extractor, extractorParameterId(number), &value);
    }

    HYFaceExtractor extractor = nullptr;
};

} // namespace ytest
