// An empty finger (or palm) record for the ridge engine's tests, freed with the test.
#pragma once

#include "biometrics/templates/FingerRecordInternal.h"
#include "biometrics/templates/synthetic_minutiae.h"

#include <gtest/gtest.h>

namespace ytest {

struct TestFingerRecord {
    FingerRecordHolder handle;
    YFingerRecord* record = nullptr;

    explicit TestFingerRecord(int w = 500, int h = 500, bool palm = false)
    {
        HYFingerRecord created = nullptr;
        EXPECT_EQ(YFingerRecordCreateEx(palm ? Y_TRUE : Y_FALSE, YUInt16(w), YUInt16(h), 500, 500, 0, &created), 0);
        handle.reset(created);
        record = y::templates::fingerRecordOf(created);
    }
};

} // namespace ytest
