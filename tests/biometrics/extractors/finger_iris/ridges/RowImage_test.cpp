#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "biometrics/extractors/finger_iris/ridges/SingularPointList.h"

#include "support/counting_allocator.h"
#include "row_images.h"

#include <gtest/gtest.h>

namespace {

using namespace y::ridges;

TEST(RowImage, AllocatesRowsThatCopyFillAndInvert)
{
    RowImage image;
    ASSERT_EQ(image.allocate(5, 3), 0);
    ASSERT_EQ(FillImageRows(image.rows(), 200, 5, 3), 0);
    const ytest::TestRows source = ytest::TestRows::random(5, 3, 7);
    ASSERT_EQ(CopyImageRows(image.rows(), source.rows(), 5, 3), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(image[y][x], source.at(x, y));

    ytest::TestRows inverted(5, 3);
    ASSERT_EQ(InvertImageRows(image.rows(), inverted.rows(), 5, 3), 0);
    ASSERT_EQ(InvertImageRows(inverted.rows(), inverted.rows(), 5, 3), 0); // in place
    EXPECT_EQ(inverted.pixels(), source.pixels());
    ASSERT_EQ(InvertImageRows(source.rows(), inverted.rows(), 5, 3), 0);
    EXPECT_EQ(inverted.at(2, 1), 255 - source.at(2, 1));

    ASSERT_EQ(FillImageRows(image.rows(), 9, 5, 3), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(image[y][x], 9);
}

TEST(RowImage, NoRowsGiveAnEmptyArray)
{
    RowArray rows = nullptr;
    ASSERT_EQ(AllocImageRows(4, 0, &rows), 0);
    EXPECT_NE(rows, nullptr);
    FreeImageRows(rows, 0);
    ASSERT_EQ(AllocImageRows(0, 2, &rows), 0); // rows of no pixels are still rows
    FreeImageRows(rows, 2);
    FreeImageRows(nullptr, 3);
}

TEST(RowImage, ArgumentErrors)
{
    RowArray rows = reinterpret_cast<RowArray>(1);
    EXPECT_EQ(AllocImageRows(-1, 2, &rows), -12);
    EXPECT_EQ(rows, nullptr);
    EXPECT_EQ(AllocImageRows(2, -1, &rows), -12);
    EXPECT_EQ(AllocImageRows(2, 2, nullptr), -11);
    ytest::TestRows image(2, 2);
    EXPECT_EQ(CopyImageRows(nullptr, image.rows(), 2, 2), -11);
    EXPECT_EQ(CopyImageRows(image.rows(), nullptr, 2, 2), -11);
    EXPECT_EQ(FillImageRows(nullptr, 0, 2, 2), -11);
    EXPECT_EQ(InvertImageRows(nullptr, image.rows(), 2, 2), -11);
    EXPECT_EQ(InvertImageRows(image.rows(), nullptr, 2, 2), -11);
    // An image of more rows than the address space can point to.
    EXPECT_EQ(AllocImageRows(1, 0x7FFFFFFF, &rows), -4);
    EXPECT_EQ(rows, nullptr);
}

// A row that cannot be had frees the rows before it and the array.
TEST(RowImage, FailureHalfWayLeavesNothingAllocated)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    for (size_t successes = 0; successes < 4; ++successes) {
        RowArray rows = reinterpret_cast<RowArray>(1);
        ytest::AllocationFailure failure(successes);
        EXPECT_EQ(AllocImageRows(8, 3, &rows), -4) << successes;
        EXPECT_TRUE(failure.failed());
        EXPECT_EQ(rows, nullptr);
    }
}

TEST(SingularPointList, CreatedEmptyAndDoubling)
{
    YList* list = nullptr;
    ASSERT_EQ(CreateSingularPointList(&list), 0);
    EXPECT_EQ(list->Count, 0);
    EXPECT_EQ(list->Capacity, 16);
    EXPECT_EQ(list->GrowDelta, -1);
    EXPECT_EQ(list->MaxCapacity, 2147483647);
    for (int i = 0; i < 17; ++i) {
        const SingularPoint point{YInt16(i), YInt16(2 * i), i % 3};
        ASSERT_EQ(Y_LIST_ADD(*list, SingularPoint, &point), 0);
    }
    EXPECT_EQ(list->Capacity, 32);
    EXPECT_EQ(Y_LIST_ITEMS(*list, SingularPoint)[16].y, 32);
    FreeSingularPointList(list);
    FreeSingularPointList(nullptr);
    EXPECT_EQ(CreateSingularPointList(nullptr), -11);
}

TEST(SingularPointList, FailedCreationLeavesNothing)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    for (size_t successes = 0; successes < 2; ++successes) {
        YList* list = reinterpret_cast<YList*>(1);
        ytest::AllocationFailure failure(successes);
        EXPECT_EQ(CreateSingularPointList(&list), -4);
        EXPECT_EQ(list, nullptr);
    }
}

} // namespace
