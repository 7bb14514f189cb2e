// Thread-local slots with destructors, kept in one registry so that a thread can run
// every destructor for its own values when it detaches from the libraries.
#include "core/YErrors.h"
#include "platform/tls.h"

#include <cstdlib>

struct YTlsSlot_ {
    platform::TlsKey* key;
    YTlsDestructor destructor;
    YTlsSlot* previous;
    YTlsSlot* next;
};

namespace {

// Changed only by YTlsAlloc and YTlsFree, which run in start-up and shut-down while
// no other thread uses the libraries.
YTlsSlot* registryHead = nullptr;

} // namespace

extern "C" {

YBool YTlsAlloc(YTlsDestructor destructor, YTlsSlot** ppSlot)
{
    if (ppSlot == nullptr) return Y_FALSE;
    auto* slot = static_cast<YTlsSlot*>(std::calloc(1, sizeof(YTlsSlot)));
    if (slot == nullptr) return Y_FALSE;
    slot->key = platform::tlsKeyCreate(destructor);
    if (slot->key == nullptr) {
        std::free(slot);
        return Y_FALSE;
    }
    slot->destructor = destructor;
    slot->next = registryHead;
    if (registryHead != nullptr) registryHead->previous = slot;
    registryHead = slot;
    *ppSlot = slot;
    return Y_TRUE;
}

void YTlsFree(YTlsSlot* slot)
{
    if (slot == nullptr) return;
    if (slot->previous != nullptr) slot->previous->next = slot->next;
    else registryHead = slot->next;
    if (slot->next != nullptr) slot->next->previous = slot->previous;
    platform::tlsKeyDelete(slot->key);
    std::free(slot);
}

void* YTlsGetValue(YTlsSlot* slot)
{
    return slot == nullptr ? nullptr : platform::tlsGet(slot->key);
}

YBool YTlsSetValue(YTlsSlot* slot, void* value)
{
    return slot != nullptr && platform::tlsSet(slot->key, value) ? Y_TRUE : Y_FALSE;
}

void YTlsThreadDetach(void)
{
    for (YTlsSlot* slot = registryHead; slot != nullptr; slot = slot->next) {
        void* value = platform::tlsGet(slot->key);
        if (value == nullptr) continue;
        if (slot->destructor != nullptr) slot->destructor(value);
        platform::tlsSet(slot->key, nullptr);
    }
}

} // extern "C"
