// A native face template with empty records, freed at the end of the test.
#pragma once

#include "biometrics/templates/YFaceTemplate.h"

#include <gtest/gtest.h>

#include <vector>

namespace guitest {

struct NativeFaceTemplate {
    explicit NativeFaceTemplate(int recordCount)
    {
        EXPECT_EQ(YFaceTemplateCreate(&handle), 0);
        for (int i = 0; i < recordCount; ++i) {
            HYFaceRecord record = nullptr;
            EXPECT_EQ(YFaceTemplateAddRecord(handle, 0, &record), 0);
        }
    }
    ~NativeFaceTemplate() { YObjectFree(handle); }
    NativeFaceTemplate(const NativeFaceTemplate&) = delete;
    NativeFaceTemplate& operator=(const NativeFaceTemplate&) = delete;

    HYFaceRecord record(YInt32 index) const
    {
        HYFaceRecord record = nullptr;
        EXPECT_EQ(YFaceTemplateGetRecord(handle, index, &record), 0);
        return record;
    }

    // The records' handles, in order.
    std::vector<HYObject> records() const
    {
        YInt32 count = 0;
        EXPECT_EQ(YFaceTemplateGetRecordCount(handle, &count), 0);
        std::vector<HYObject> handles;
        for (YInt32 i = 0; i < count; ++i) handles.push_back(record(i));
        return handles;
    }

    HYFaceTemplate handle = nullptr;
};

} // namespace guitest
