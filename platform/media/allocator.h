// The sample pool of a connection. Buffers are made on first demand up to the agreed
// count and reused after that; a GetBuffer that finds all of them out waits until one
// comes back or the pool is decommitted. A buffer handed out keeps the pool alive, so
// a sample may outlive the connection that made it.
#pragma once

#include "platform/media/interfaces.h"

namespace media {

HRESULT createMemAllocator(IMemAllocator** allocator);

} // namespace media
