// Thread-local keys with a destructor: the operating-system piece under the core's
// thread-local slots. A destructor runs for a thread's non-NULL value when that
// thread ends, so a thread that leaves a value behind leaks nothing.
#pragma once

namespace platform {

struct TlsKey;
using TlsDestructor = void (*)(void* value);

// Creates a key; NULL when the system has no key left or no memory.
TlsKey* tlsKeyCreate(TlsDestructor destructor);
// Deletes a key. Values that threads still hold are not destroyed.
void tlsKeyDelete(TlsKey* key);
void* tlsGet(const TlsKey* key);
bool tlsSet(TlsKey* key, void* value);

} // namespace platform
