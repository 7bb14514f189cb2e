/*
 * Tests the growable YList and YBuffer, mainly their capacity arithmetic: the minimum of 16, the
 * growth steps and the limits. A positive GrowDelta is a fixed step, a negative one divides the
 * capacity to get the step, and zero forbids growth. Refused calls must report a precise message
 * and leave the list as it was. Item sizes are passed on each call, either directly or through
 * macros that take the item type, and whoever initialises a list must free it.
 */
#include "core/YList.h"

#include "core/YMemory.h"
#include "support/error_assertions.h"

#include <cstdint>

namespace {

// Makes the macros work on a member expression, not just on a plain variable name.
struct Holder {
    YList Records;
};

// The growth step is set afterwards because the init macro has no parameter for it. The list is
// returned by value, and the caller owns its storage and must free it.
YList makeList(YInt32 capacity, YInt32 growDelta)
{
    YList list;
    EXPECT_EQ(Y_LIST_INIT(list, YInt32, capacity), 0);
    list.GrowDelta = growDelta;
    return list;
}

TEST(YList, InitialiseAndSetCapacityKeepAtLeastSixteen)
{
    YList list = makeList(5, -1);
    EXPECT_EQ(list.Capacity, 16);
    EXPECT_EQ(list.MaxCapacity, 0x7FFFFFFF);
    EXPECT_EQ(Y_LIST_SET_CAPACITY(list, YInt32, 5), 0);
    EXPECT_EQ(list.Capacity, 16);
    EXPECT_EQ(Y_LIST_SET_CAPACITY(list, YInt32, 40), 0);
    EXPECT_EQ(list.Capacity, 40);
    EXPECT_Y_ERROR(Y_LIST_SET_CAPACITY(list, YInt32, -1), -12, L"value is less than zero", L"value");
    list.MaxCapacity = 50;
    EXPECT_Y_ERROR(Y_LIST_SET_CAPACITY(list, YInt32, 51), -12, L"value is greater than YList.MaxCapacity");
    // Twenty items make 19 an impossible capacity although it is above the minimum of 16.
    for (YInt32 i = 0; i < 20; ++i) ASSERT_EQ(YListAdd(&list, sizeof(YInt32), &i, L"count"), 0);
    EXPECT_Y_ERROR(Y_LIST_SET_CAPACITY(list, YInt32, 19), -12, L"value is less than YList.Count");
    YListFree(&list);
    EXPECT_EQ(list.Items, nullptr);
    EXPECT_EQ(list.Capacity, 0);

    YList refused;
    YInt32 count = -3;
    EXPECT_Y_ERROR(Y_LIST_INIT(refused, YInt32, count), -12, L"count is less than zero", L"count");
}

TEST(YList, GrowthSteps)
{
    const struct {
        YInt32 capacity, growDelta, needed, expected;
    } cases[] = {
        {16, -1, 17, 32},    // doubling
        {40, -3, 60, 66},    // steps of 13
        {16, 10, 45, 46},    // fixed steps
        {16, -20, 17, 17},   // step 16/20 = 0 would never end: at least one element
        {16, -1000, 40, 40},
    };
    // The step is worked out once from the starting capacity: 40 / 3 is 13, so 40 goes to 53 and
    // then 66. Working it out again at 53 would give 17 and end at 70. The fixed step of 10 goes
    // 26, 36, 46.
    for (const auto& c : cases) {
        YList list = makeList(c.capacity, c.growDelta);
        EXPECT_EQ(Y_LIST_ENSURE_CAPACITY(list, YInt32, c.needed), 0);
        EXPECT_EQ(list.Capacity, c.expected) << c.capacity << " " << c.growDelta;
        YListFree(&list);
    }
}

TEST(YList, GrowthRefusals)
{
    YList fixed = makeList(16, 0);
    for (YInt32 i = 0; i < 16; ++i) ASSERT_EQ(YListAdd(&fixed, sizeof(YInt32), &i, L"count"), 0);
    YInt32 extra = 99;
    // Storage is full and a GrowDelta of 0 forbids more. Count and the last item must be untouched
    // afterwards.
    EXPECT_Y_ERROR(YListAdd(&fixed, sizeof(YInt32), &extra, L"count"), -7, L"YList is not growable");
    EXPECT_EQ(fixed.Count, 16);
    EXPECT_EQ(Y_LIST_ITEMS(fixed, YInt32)[15], 15);
    YListFree(&fixed);

    YList capped = makeList(16, -1);
    capped.MaxCapacity = 20;
    // 17 would fit under the limit of 20, but the doubled capacity of 32 does not, and it is
    // refused rather than cut down to 20.
    EXPECT_Y_ERROR(Y_LIST_ENSURE_CAPACITY(capped, YInt32, 17), -12,
                   L"Y_LIST_ENSURE_CAPACITY_newCapacity is greater than YList.MaxCapacity");
    EXPECT_EQ(capped.Capacity, 16);
    YListFree(&capped);

    // Doubling past 0x7FFFFFFF is refused rather than wrapping.
    YList huge = makeList(16, -1);
    // Doubling gives 0xC0000000, which is negative as a signed 32-bit number, hence the message
    // about being less than zero. The field is put back before the list is freed.
    huge.Capacity = 0x60000000; // only the arithmetic runs: the refusal comes before any resize
    EXPECT_Y_ERROR(Y_LIST_ENSURE_CAPACITY(huge, YInt32, 0x60000001), -12,
                   L"Y_LIST_ENSURE_CAPACITY_newCapacity is less than zero", L"Y_LIST_ENSURE_CAPACITY_newCapacity");
    huge.Capacity = 16;
    YListFree(&huge);

    // A capacity whose bytes do not fit a 32-bit size is out of memory, not a wrapped size.
    YList wide;
    ASSERT_EQ(YListInit(&wide, 1u << 20, 0, L"capacity"), 0);
    // 5000 items of 1048576 bytes are 5242880000 bytes, more than the 4294967296 that 32 bits can
    // count. The old capacity of 16 must survive.
    EXPECT_Y_ERROR(YListSetCapacity(&wide, 1u << 20, 5000), -4, L"Out of memory");
    EXPECT_EQ(wide.Capacity, 16);
    YListFree(&wide);
}

TEST(YList, InsertGetRemove)
{
    Holder holder{makeList(0, -1)};
    YInt32 value = 1;
    YInt32 index = 0;
    EXPECT_EQ(Y_LIST_ADD(holder.Records, YInt32, &value), 0);
    value = 3;
    EXPECT_EQ(Y_LIST_ADD(holder.Records, YInt32, &value), 0);
    value = 2;
    index = 1;
    EXPECT_EQ(Y_LIST_INSERT(holder.Records, YInt32, index, &value), 0);
    index = holder.Records.Count; // insert at Count appends
    value = 4;
    EXPECT_EQ(Y_LIST_INSERT(holder.Records, YInt32, index, &value), 0);
    index = holder.Records.Count + 1;
    EXPECT_Y_ERROR(Y_LIST_INSERT(holder.Records, YInt32, index, &value), -12, L"index is greater than YList.Count");
    index = -1;
    EXPECT_Y_ERROR(Y_LIST_INSERT(holder.Records, YInt32, index, &value), -12, L"index is less than zero", L"index");
    for (YInt32 i = 0; i < 4; ++i) EXPECT_EQ(Y_LIST_ITEMS(holder.Records, YInt32)[i], i + 1);

    // Count is a valid place to insert but not to read, so the index that appended above is
    // refused here.
    index = holder.Records.Count;
    EXPECT_Y_ERROR(Y_LIST_GET(holder.Records, YInt32, index, &value), -12,
                   L"index is greater than or equal to YList.Count");
    index = 0;
    EXPECT_EQ(Y_LIST_REMOVE_AT(holder.Records, YInt32, index), 0);
    EXPECT_EQ(holder.Records.Count, 3);
    // Removing the first item moved the others down, so index 0 now holds 2.
    EXPECT_EQ(Y_LIST_GET(holder.Records, YInt32, index, &value), 0);
    EXPECT_EQ(value, 2);
    holder.Records.Count = -1; // a damaged count names the caller's expression
    EXPECT_Y_ERROR(Y_LIST_ADD(holder.Records, YInt32, &value), -12, L"(holder.Records).Count is less than zero",
                   L"(holder.Records).Count");
    holder.Records.Count = 3;
    // Clearing resets the count but keeps the storage for reuse.
    YListClear(&holder.Records);
    EXPECT_EQ(holder.Records.Count, 0);
    EXPECT_EQ(holder.Records.Capacity, 16);
    YListFree(&holder.Records);
}

TEST(YList, AlignedItemsStayAligned)
{
    YList list = makeList(0, -1);
    YListFree(&list);
    // The first storage is swapped for a hand-made block aligned to 64 bytes. A hundred items do
    // not fit its 16 places, so the list must grow, and each new block has to keep the alignment.
    list.Alignment = 64;
    ASSERT_EQ(YMemAllocAligned(16 * sizeof(double), 64, 0, &list.Items), 0);
    list.Capacity = 16;
    for (YInt32 i = 0; i < 100; ++i) {
        double v = i;
        ASSERT_EQ(YListAdd(&list, sizeof(double), &v, L"count"), 0);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.Items) % 64, 0u);
    EXPECT_EQ(Y_LIST_ITEMS(list, double)[99], 99.0);
    YListFree(&list);
}

TEST(YBuffer, GrowthAndLimits)
{
    YBuffer buffer;
    // A capacity of 0 is raised to 16, which is also the maximum length here, so asking for 17 is
    // refused until MaxLength is raised.
    ASSERT_EQ(YBufferInit(&buffer, 1, 0, 16, -1), 0);
    EXPECT_EQ(buffer.Capacity, 16u);
    EXPECT_Y_ERROR(Y_BUFFER_ENSURE_LENGTH(buffer, YByte, 17), -12,
                   L"Y_BUFFER_ENSURE_LENGTH_newLength is greater than YBuffer.MaxLength");
    EXPECT_Y_ERROR(YBufferSetCapacity(&buffer, 1, 17), -12, L"value is greater than YBuffer.MaxLength");
    buffer.MaxLength = 1000;
    EXPECT_EQ(Y_BUFFER_ENSURE_LENGTH(buffer, YByte, 17), 0);
    EXPECT_EQ(buffer.Capacity, 32u);
    buffer.GrowDelta = 0;
    EXPECT_Y_ERROR(Y_BUFFER_ENSURE_LENGTH(buffer, YByte, 33), -7, L"YBuffer is not growable");
    // An explicit resize works even with a GrowDelta of 0, and it shrinks no further than 16.
    EXPECT_EQ(YBufferSetCapacity(&buffer, 1, 3), 0);
    EXPECT_EQ(buffer.Capacity, 16u);
    // 16 divided by this number is 0, so the step becomes 1 and four steps reach exactly 20.
    buffer.GrowDelta = -0x7FFFFFFF; // tiny steps still end
    EXPECT_EQ(Y_BUFFER_ENSURE_LENGTH(buffer, YByte, 20), 0);
    EXPECT_EQ(buffer.Capacity, 20u);
    YBufferFree(&buffer);
    EXPECT_EQ(buffer.Data, nullptr);
}

} // namespace
