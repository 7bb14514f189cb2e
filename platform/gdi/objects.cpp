// The handle table, the per-thread last error and the test seam.
#include "platform/gdi/objects.h"

#include "platform/gdi/gdi_seam.h"

#include <cstring>
#include <map>
#include <string>

namespace gdi::detail {

namespace {

// Handles are numbers counted up from a base that no allocation uses; a number is never
// given out twice, so a deleted handle stays invalid.
constexpr uintptr_t handleStep = 4;
// Shared by both tables, so a DC's number is never found among the bitmaps; the first handle given
// out is 0x10004. It is not atomic, so addBitmap and addDc need tableLock held.
uintptr_t lastHandle = 0x10000;

std::map<uintptr_t, std::unique_ptr<Bitmap>>& bitmaps()
{
    static std::map<uintptr_t, std::unique_ptr<Bitmap>> table;
    return table;
}

std::map<uintptr_t, std::unique_ptr<Dc>>& dcs()
{
    static std::map<uintptr_t, std::unique_ptr<Dc>> table;
    return table;
}

uintptr_t nextHandle()
{
    lastHandle += handleStep;
    return lastHandle;
}

uintptr_t key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

thread_local DWORD lastError = 0;

struct ArmedFailure {
    std::string functionName;
    DWORD error = 0;
};
// Kept per thread, so a failure armed by one thread cannot hit another's calls and needs no lock.
// An empty name means that nothing is armed.
thread_local ArmedFailure armed;

} // namespace

// The mutex is not recursive: the find, add and remove helpers leave locking to their callers and
// would deadlock if they took it themselves.
std::mutex& tableLock()
{
    static std::mutex lock;
    return lock;
}

HBITMAP addBitmap(std::unique_ptr<Bitmap> bitmap)
{
    const uintptr_t handle = nextHandle();
    bitmaps().emplace(handle, std::move(bitmap));
    return reinterpret_cast<HBITMAP>(handle);
}

HDC addDc(std::unique_ptr<Dc> dc)
{
    const uintptr_t handle = nextHandle();
    dcs().emplace(handle, std::move(dc));
    return reinterpret_cast<HDC>(handle);
}

Bitmap* findBitmap(const void* handle)
{
    const auto found = bitmaps().find(key(handle));
    return found == bitmaps().end() ? nullptr : found->second.get();
}

Dc* findDc(const void* handle)
{
    const auto found = dcs().find(key(handle));
    return found == dcs().end() ? nullptr : found->second.get();
}

void removeBitmap(const void* handle) { bitmaps().erase(key(handle)); }
void removeDc(const void* handle) { dcs().erase(key(handle)); }

// Made on the first call and shared from then on. It enters the table through addBitmap, so the
// caller must already hold tableLock.
HBITMAP stockBitmap()
{
    static const HBITMAP stock = [] {
        auto bitmap = std::make_unique<Bitmap>();
        bitmap->isStock = true;
        // One pixel of 1 bit takes one byte, padded to the 2-byte row that rowsSize repeats.
        bitmap->bitmap = BITMAP{0, 1, 1, 2, 1, 1, nullptr};
        bitmap->rowsSize = 2;
        bitmap->rows = std::make_unique<BYTE[]>(2);
        return addBitmap(std::move(bitmap));
    }();
    return stock;
}

bool seamFails(const char* functionName)
{
    if (armed.functionName.empty() || armed.functionName != functionName) return false;
    // Disarmed as it fires, so only one call fails; a call of a differently named function leaves
    // the failure armed.
    armed.functionName.clear();
    SetLastError(armed.error);
    return true;
}

} // namespace gdi::detail

namespace gdi {

DWORD GetLastError() { return detail::lastError; }
void SetLastError(DWORD error) { detail::lastError = error; }

} // namespace gdi

namespace gdi::seam {

void failNextCall(const char* functionName, DWORD error) { detail::armed = {functionName, error}; }
void clearFailure() { detail::armed = {}; }

std::vector<BYTE> sectionHeaderBlock(HBITMAP bitmap)
{
    // The block is copied out under the lock, so the result stays valid after the bitmap is
    // deleted.
    const std::lock_guard<std::mutex> lock(detail::tableLock());
    const detail::Bitmap* found = detail::findBitmap(bitmap);
    return found != nullptr ? found->headerBlock : std::vector<BYTE>{};
}

int liveObjectCount()
{
    const std::lock_guard<std::mutex> lock(detail::tableLock());
    int count = static_cast<int>(detail::dcs().size());
    // The stock bitmap stays in the table for good, so it is left out: a lone DC holding it counts
    // as 1, not 2.
    for (const auto& entry : detail::bitmaps()) count += entry.second->isStock ? 0 : 1;
    return count;
}

} // namespace gdi::seam
