// A connection's sample pool: buffers on demand up to the agreed count, waits for a
// free one, and wakes its waiters when decommitted.
#include "platform/media/allocator.h"
#include "platform/media/com_ptr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace media;

namespace {

// Returns a pool that is configured but not committed, so callers must call Commit before
// GetBuffer. It also checks that the request was granted unchanged.
ComPtr<IMemAllocator> pool(int32_t count, int32_t size, int32_t alignment = 1)
{
    ComPtr<IMemAllocator> allocator;
    EXPECT_EQ(createMemAllocator(allocator.put()), S_OK);
    ALLOCATOR_PROPERTIES request{count, size, alignment, 0}, actual{};
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    EXPECT_EQ(actual.cBuffers, count);
    EXPECT_EQ(actual.cbBuffer, size);
    return allocator;
}

} // namespace

TEST(Allocator, PropertiesAreSetBeforeCommitAndAlignmentIsAPowerOfTwo)
{
    ComPtr<IMemAllocator> allocator;
    ASSERT_EQ(createMemAllocator(allocator.put()), S_OK);
    // Without agreed sizes there is nothing to allocate, so SetProperties has to come first.
    EXPECT_EQ(allocator->Commit(), VFW_E_SIZENOTSET);
    ALLOCATOR_PROPERTIES request{1, 16, 3, 0}, actual{};
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_BADALIGN);
    request.cbAlign = 64;
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_ALREADY_COMMITTED);

    ComPtr<IMediaSample> sample;
    ASSERT_EQ(allocator->GetBuffer(sample.put()), S_OK);
    uint8_t* pointer = nullptr;
    ASSERT_EQ(sample->GetPointer(&pointer), S_OK);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % 64, 0u);
    EXPECT_EQ(sample->GetSize(), 16);
    // A fresh sample counts as full: its data length equals its size until someone sets it. One
    // byte more than the 16 is refused below.
    EXPECT_EQ(sample->GetActualDataLength(), 16);
    EXPECT_EQ(sample->SetActualDataLength(17), VFW_E_BUFFER_OVERFLOW);
    REFERENCE_TIME start = 0, end = 0;
    EXPECT_EQ(sample->GetTime(&start, &end), VFW_E_SAMPLE_TIME_NOT_SET);

    allocator->Decommit();
    // Decommit alone does not unlock the properties, because sample still holds one of the
    // buffers.
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_BUFFERS_OUTSTANDING);
}

TEST(Allocator, AWaitingGetBufferTakesTheFirstBufferThatComesBack)
{
    ComPtr<IMemAllocator> allocator = pool(1, 8);
    ASSERT_EQ(allocator->Commit(), S_OK);
    ComPtr<IMediaSample> held;
    ASSERT_EQ(allocator->GetBuffer(held.put()), S_OK);
    // A plain pointer adds no reference, so held.reset() below really gives the buffer back. It
    // serves only to compare addresses.
    IMediaSample* heldPointer = held.get();

    auto waiting = std::async(std::launch::async, [&] {
        ComPtr<IMediaSample> next;
        HRESULT hr = allocator->GetBuffer(next.put());
        return std::make_pair(hr, next.get());
    });
    // The timeout shows that the call is blocked and has not failed: the pool's only buffer is in
    // use.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    held.reset();
    auto [hr, reused] = waiting.get();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(reused, heldPointer);
}

TEST(Allocator, DecommitWakesAWaitingGetBuffer)
{
    ComPtr<IMemAllocator> allocator = pool(1, 8);
    ASSERT_EQ(allocator->Commit(), S_OK);
    ComPtr<IMediaSample> held;
    ASSERT_EQ(allocator->GetBuffer(held.put()), S_OK);
    auto waiting = std::async(std::launch::async, [&] {
        ComPtr<IMediaSample> next;
        return allocator->GetBuffer(next.put());
    });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // held is not released before this, so only the decommit can end the wait, and the waiter gets
    // an error instead of a buffer.
    allocator->Decommit();
    EXPECT_EQ(waiting.get(), VFW_E_NOT_COMMITTED);
}

// A sample handed out keeps its pool; both go when the last holder lets go.
TEST(Allocator, ASampleOutlivesThePoolsOtherHolders)
{
    // The count covers other live media objects too, so the checks are made relative to this
    // reading.
    int64_t before = mediaLiveObjectCount();
    ComPtr<IMediaSample> sample;
    {
        ComPtr<IMemAllocator> allocator = pool(2, 8);
        ASSERT_EQ(allocator->Commit(), S_OK);
        ASSERT_EQ(allocator->GetBuffer(sample.put()), S_OK);
        // The pool is decommitted and its last outside reference goes at the brace, leaving the
        // sample as the only thing that keeps it alive.
        allocator->Decommit();
    }
    // The two objects are the pool and one sample. The pool may hold two buffers, but the second
    // was never asked for and so never made.
    EXPECT_EQ(mediaLiveObjectCount(), before + 2);
    uint8_t* pointer = nullptr;
    ASSERT_EQ(sample->GetPointer(&pointer), S_OK);
    // Index 7 is the last byte of the 8-byte buffer.
    pointer[7] = 1; // still valid memory
    sample.reset();
    EXPECT_EQ(mediaLiveObjectCount(), before);
}
