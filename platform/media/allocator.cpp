/*
 * Implements a bounded pool of aligned buffers, lent out as reference-counted samples.
 * SetProperties and then Commit must come first; after that GetBuffer takes an idle sample, makes
 * a new one, or waits once the agreed count is reached. When a sample's last reference goes, its
 * Release passes it to ReleaseBuffer, which keeps it for reuse or, after Decommit, deletes it. One
 * mutex guards the pool's counters and idle list, while a sample's times and length have no lock
 * of their own.
 */
#include "platform/media/allocator.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

namespace media {

namespace {

class MemAllocator;

class MediaSample final : public IMediaSample, private LiveObject {
public:
    MediaSample(MemAllocator* pool, uint8_t* buffer, int32_t size, size_t alignment)
        : pool_(pool), buffer_(buffer), size_(size), alignment_(alignment)
    {
    }

    // The alignment must be the one makeSample gave to the aligned new, so the sample carries its
    // own copy.
    ~MediaSample() { ::operator delete(buffer_, std::align_val_t(alignment_)); }

    MediaSample(const MediaSample&) = delete;
    MediaSample& operator=(const MediaSample&) = delete;

    // Readies the sample for its next holder: one reference, no times, full length.
    void handOut()
    {
        // Stored rather than added: the count is 0 in a new or idle sample, and nobody else can
        // reach the sample yet.
        references_.store(1);
        timesSet_ = false;
        actualLength_ = size_;
    }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IMediaSample || iid == IID_IUnknown) return getInterface(static_cast<IMediaSample*>(this), object);
        *object = nullptr;
        return E_NOINTERFACE;
    }

    uint32_t AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

    uint32_t Release() override;

    HRESULT GetPointer(uint8_t** buffer) override
    {
        if (buffer == nullptr) return E_POINTER;
        *buffer = buffer_;
        return S_OK;
    }

    int32_t GetSize() override { return size_; }

    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override
    {
        if (start == nullptr || end == nullptr) return E_POINTER;
        if (!timesSet_) return VFW_E_SAMPLE_TIME_NOT_SET;
        *start = start_;
        *end = end_;
        return S_OK;
    }

    HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* end) override
    {
        // A null start clears the times, and GetTime then reports them as not set. A start without
        // an end gives an empty span: 100 alone is stored as 100 to 100.
        timesSet_ = start != nullptr;
        if (start != nullptr) {
            start_ = *start;
            end_ = end != nullptr ? *end : *start;
        }
        return S_OK;
    }

    int32_t GetActualDataLength() override { return actualLength_; }

    HRESULT SetActualDataLength(int32_t length) override
    {
        if (length < 0 || length > size_) return VFW_E_BUFFER_OVERFLOW;
        actualLength_ = length;
        return S_OK;
    }

private:
    MemAllocator* pool_;
    uint8_t* buffer_;
    int32_t size_;
    size_t alignment_;
    std::atomic<uint32_t> references_{0};
    bool timesSet_ = false;
    REFERENCE_TIME start_ = 0;
    REFERENCE_TIME end_ = 0;
    int32_t actualLength_ = 0;
};

// Whenever the mutex is free, made_ equals the idle samples plus outstanding_. Idle samples exist
// only while the pool is committed, since Decommit deletes them and ReleaseBuffer keeps none after
// it.
class MemAllocator final : public MediaObject, public IMemAllocator {
public:
    // Each sample that is out holds a reference on the pool, so by now only idle ones can be left
    // to delete.
    ~MemAllocator() override { deleteIdle(); }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IMemAllocator) return getInterface(static_cast<IMemAllocator*>(this), object);
        return MediaObject::QueryInterface(iid, object);
    }

    HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override
    {
        if (request == nullptr || actual == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        if (committed_) return VFW_E_ALREADY_COMMITTED;
        // A sample still out has a buffer of the old size and alignment, and would come back into
        // a pool that promises the new ones.
        if (outstanding_ > 0) return VFW_E_BUFFERS_OUTSTANDING;
        if (request->cBuffers < 0 || request->cbBuffer < 0 || request->cbPrefix < 0) return E_INVALIDARG;
        int32_t alignment = std::max(request->cbAlign, 1);
        // A power of two shares no bit with the number below it: 16 & 15 is 0 and passes, 12 & 11
        // is 8 and is refused. A request of 0 was raised to 1 above.
        if ((alignment & (alignment - 1)) != 0) return VFW_E_BADALIGN;
        deleteIdle();
        // Buffers carry no prefix here: the pointer is the start of the block.
        properties_ = {request->cBuffers, request->cbBuffer, alignment, 0};
        propertiesSet_ = true;
        *actual = properties_;
        return S_OK;
    }

    HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) override
    {
        if (properties == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        *properties = properties_;
        return S_OK;
    }

    HRESULT Commit() override
    {
        std::lock_guard lock(mutex_);
        if (!propertiesSet_ || properties_.cBuffers <= 0 || properties_.cbBuffer <= 0) return VFW_E_SIZENOTSET;
        committed_ = true;
        return S_OK;
    }

    HRESULT Decommit() override
    {
        {
            std::lock_guard lock(mutex_);
            committed_ = false;
            // Samples that are out stay usable and are deleted as they return. With 3 made and 1
            // out, made_ drops to 1 here and to 0 when that one comes back.
            deleteIdle();
        }
        // Wakes all waiters, not one, because each of them has to give up with
        // VFW_E_NOT_COMMITTED.
        changed_.notify_all();
        return S_OK;
    }

    HRESULT GetBuffer(IMediaSample** sample) override
    {
        if (sample == nullptr) return E_POINTER;
        *sample = nullptr;
        std::unique_lock lock(mutex_);
        // With cBuffers 2, a third request sleeps here while both samples are out. The condition
        // is tested again under the mutex after each wake-up, so a sample taken by another thread
        // first only means more waiting.
        changed_.wait(lock, [&] { return !committed_ || !idle_.empty() || made_ < properties_.cBuffers; });
        if (!committed_) return VFW_E_NOT_COMMITTED;
        MediaSample* taken = nullptr;
        if (!idle_.empty()) {
            taken = idle_.back();
            idle_.pop_back();
        } else {
            taken = makeSample();
            if (taken == nullptr) return E_OUTOFMEMORY;
            // Counted only once the sample exists, so a failed allocation does not use up one of
            // the agreed buffers.
            ++made_;
        }
        ++outstanding_;
        AddRef(); // the sample keeps its pool until it comes back
        taken->handOut();
        *sample = taken;
        return S_OK;
    }

    HRESULT ReleaseBuffer(IMediaSample* sample) override
    {
        auto* returned = static_cast<MediaSample*>(sample);
        {
            std::lock_guard lock(mutex_);
            --outstanding_;
            if (committed_) {
                idle_.push_back(returned);
            } else {
                delete returned;
                --made_;
            }
        }
        changed_.notify_one();
        return S_OK;
    }

private:
    MediaSample* makeSample()
    {
        auto alignment = static_cast<size_t>(properties_.cbAlign);
        auto* buffer = static_cast<uint8_t*>(
            ::operator new(static_cast<size_t>(properties_.cbBuffer), std::align_val_t(alignment), std::nothrow));
        if (buffer == nullptr) return nullptr;
        auto* made = new (std::nothrow) MediaSample(this, buffer, properties_.cbBuffer, alignment);
        // No sample has taken over the buffer yet, so it must be freed here.
        if (made == nullptr) ::operator delete(buffer, std::align_val_t(alignment));
        return made;
    }

    // Called with the mutex held (or from the destructor).
    void deleteIdle()
    {
        for (MediaSample* sample : idle_) delete sample;
        made_ -= static_cast<int32_t>(idle_.size());
        idle_.clear();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    ALLOCATOR_PROPERTIES properties_{};
    bool propertiesSet_ = false;
    bool committed_ = false;
    std::vector<MediaSample*> idle_;
    int32_t made_ = 0;
    int32_t outstanding_ = 0;
};

uint32_t MediaSample::Release()
{
    // The release half publishes this holder's writes and the acquire half lets the last holder
    // see them all before the sample is reused or deleted.
    uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        // Read before ReleaseBuffer, after which the sample may be gone or in another thread's
        // hands. The pool's reference is dropped last because ReleaseBuffer still uses the pool's
        // mutex and condition variable.
        MemAllocator* pool = pool_;
        pool->ReleaseBuffer(this); // may delete this sample
        pool->Release();
    }
    return left;
}

} // namespace

HRESULT createMemAllocator(IMemAllocator** allocator)
{
    if (allocator == nullptr) return E_POINTER;
    *allocator = new (std::nothrow) MemAllocator;
    return *allocator != nullptr ? S_OK : E_OUTOFMEMORY;
}

} // namespace media
