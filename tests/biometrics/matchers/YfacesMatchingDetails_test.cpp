#include "biometrics/matchers/FacesMatchingDetailsInternal.h"

#include "support/error_assertions.h"

#include <gtest/gtest.h>

using namespace y::matchers;

namespace {

TEST(FacesMatchingDetails, CreatesClearedRecordsOfMinusOneTo255Items)
{
    for (YInt32 count : {-1, 0, 1, 255}) {
        YfacesMatchingDetails* details = nullptr;
        ASSERT_EQ(YfacesMatchingDetailsCreate(count, &details), 0) << count;
        EXPECT_EQ(details->score, 0.0);
        EXPECT_EQ(details->probeRecordIndex, -1);
        EXPECT_EQ(details->itemCount, count < 0 ? 0 : count);
        EXPECT_EQ(details->items == nullptr, count <= 0);
        for (YInt32 i = 0; i < details->itemCount; ++i) {
            EXPECT_EQ(details->items[i].score, 0.0);
            EXPECT_EQ(details->items[i].galleryRecordIndex, -1);
        }
        YfacesMatchingDetailsFree(details);
    }
}

TEST(FacesMatchingDetails, RefusesOtherCountsAndANullOutArgument)
{
    YfacesMatchingDetails* details = nullptr;
    EXPECT_Y_ERROR(YfacesMatchingDetailsCreate(-2, &details), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"itemCount is out of range", L"itemCount");
    EXPECT_EQ(YfacesMatchingDetailsCreate(256, &details), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(details, nullptr);
    EXPECT_EQ(YfacesMatchingDetailsCreate(1, nullptr), Y_ERROR_ARGUMENT_NULL);
    YfacesMatchingDetailsFree(nullptr);
}

TEST(FacesMatchingDetails, ClearResetsTheRecordAndEveryItem)
{
    YfacesMatchingDetails* details = nullptr;
    ASSERT_EQ(YfacesMatchingDetailsCreate(2, &details), 0);
    *details = {0.9, 1, 2, details->items};
    details->items[0] = {0.5, 3};
    details->items[1] = {0.9, 4};
    YfacesMatchingDetailsClear(details);
    EXPECT_EQ(details->score, 0.0);
    EXPECT_EQ(details->probeRecordIndex, -1);
    EXPECT_EQ(details->items[0].galleryRecordIndex, -1);
    EXPECT_EQ(details->items[1].score, 0.0);
    YfacesMatchingDetailsFree(details);
}

} // namespace
