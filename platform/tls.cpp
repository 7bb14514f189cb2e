/*
 * Wraps a pthread key in a heap-allocated handle, so that callers need no pthread header; each
 * thread reads and writes its own value under the shared key.
 */
#include "platform/tls.h"

#include <pthread.h>

#include <new>

namespace platform {

struct TlsKey {
    pthread_key_t key;
};

TlsKey* tlsKeyCreate(TlsDestructor destructor)
{
    auto* key = new (std::nothrow) TlsKey;
    if (key == nullptr) return nullptr;
    if (pthread_key_create(&key->key, destructor) != 0) {
        delete key;
        return nullptr;
    }
    return key;
}

void tlsKeyDelete(TlsKey* key)
{
    if (key == nullptr) return;
    pthread_key_delete(key->key);
    delete key;
}

void* tlsGet(const TlsKey* key)
{
    // NULL for a thread that has set no value.
    return pthread_getspecific(key->key);
}

bool tlsSet(TlsKey* key, void* value)
{
    return pthread_setspecific(key->key, value) == 0;
}

} // namespace platform
