/*
 * Keeps the reference counts of media objects, a process-wide count of live ones and a per-thread
 * initialisation count, and wraps the C heap as the task allocator.
 */
#include "platform/media/com.h"

#include <cstdlib>

namespace media {

namespace {

std::atomic<int64_t> liveObjects{0};

thread_local int initialisations = 0;

} // namespace

int64_t mediaLiveObjectCount()
{
    return liveObjects.load();
}

LiveObject::LiveObject()
{
    liveObjects.fetch_add(1);
}

LiveObject::~LiveObject()
{
    liveObjects.fetch_sub(1);
}

HRESULT MediaObject::QueryInterface(const IID& iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown) return getInterface(static_cast<IUnknown*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t MediaObject::AddRef()
{
    // Relaxed is enough: whoever adds a reference already holds one, so the object cannot go away
    // meanwhile.
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t MediaObject::Release()
{
    // acq_rel: the deleting thread sees every write that other holders made first.
    uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    // The local copy is returned because the object may be deleted by now.
    return left;
}

HRESULT CoInitialize(void*)
{
    return ++initialisations == 1 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (initialisations > 0) --initialisations;
}

void* CoTaskMemAlloc(size_t size)
{
    // malloc(0) may return NULL, which callers would take for exhausted memory.
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(void* block)
{
    std::free(block);
}

} // namespace media
