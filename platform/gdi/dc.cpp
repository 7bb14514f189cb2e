// Memory DCs: made for the screen, holding one bitmap at a time, and the colour-table
// fetch of the DIB section they hold.
#include "platform/gdi/objects.h"

#include <algorithm>

namespace gdi {

namespace {

using detail::Bitmap;
using detail::fail;

} // namespace

HDC CreateCompatibleDC(HDC dc)
{
    if (detail::seamFails("CreateCompatibleDC")) return nullptr;
    // Only memory DCs like the screen exist here.
    if (dc != nullptr) return fail<HDC>(ERROR_INVALID_HANDLE, nullptr);
    const std::lock_guard<std::mutex> lock(detail::tableLock());
    auto memoryDc = std::make_unique<detail::Dc>();
    // A new DC starts with the shared stock bitmap, so the first SelectObject has a handle to
    // return. Selecting that handle again later frees the caller's bitmap for another DC.
    memoryDc->selected = detail::stockBitmap();
    return detail::addDc(std::move(memoryDc));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (detail::seamFails("SelectObject")) return nullptr;
    const std::lock_guard<std::mutex> lock(detail::tableLock());
    detail::Dc* target = detail::findDc(dc);
    Bitmap* bitmap = detail::findBitmap(object);
    if (target == nullptr || bitmap == nullptr) return fail<HGDIOBJ>(ERROR_INVALID_HANDLE, nullptr);
    // The stock bitmap is exempt because several DCs may hold it at once. Selecting a bitmap again
    // into the DC that already holds it also passes.
    if (!bitmap->isStock && bitmap->selectedInto != nullptr && bitmap->selectedInto != dc) {
        return fail<HGDIOBJ>(ERROR_INVALID_PARAMETER, nullptr);
    }
    const HGDIOBJ previous = target->selected;
    // The old bitmap is let go before the new one is marked. When both are the same bitmap, the
    // reverse order would leave selectedInto null while the DC still held it.
    if (Bitmap* old = detail::findBitmap(previous); old != nullptr && !old->isStock) old->selectedInto = nullptr;
    if (!bitmap->isStock) bitmap->selectedInto = dc;
    target->selected = object;
    return previous;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours)
{
    if (detail::seamFails("GetDIBColorTable")) return 0;
    const std::lock_guard<std::mutex> lock(detail::tableLock());
    const detail::Dc* source = detail::findDc(dc);
    if (source == nullptr) return fail<UINT>(ERROR_INVALID_HANDLE, 0);
    const Bitmap* bitmap = detail::findBitmap(source->selected);
    if (colours == nullptr || bitmap == nullptr || !bitmap->isSection) return fail<UINT>(ERROR_INVALID_PARAMETER, 0);
    const size_t size = bitmap->colourTable.size();
    // Cuts the request to the entries that exist: with 256 entries, start 250 and count 10 fetch
    // 6. Testing start first keeps size - start from wrapping round.
    const size_t fetched = start >= size ? 0 : std::min<size_t>(count, size - start);
    if (fetched == 0) return fail<UINT>(ERROR_INVALID_PARAMETER, 0);
    std::copy_n(bitmap->colourTable.begin() + start, fetched, colours);
    return static_cast<UINT>(fetched);
}

BOOL DeleteDC(HDC dc)
{
    if (detail::seamFails("DeleteDC")) return 0;
    const std::lock_guard<std::mutex> lock(detail::tableLock());
    const detail::Dc* target = detail::findDc(dc);
    if (target == nullptr) return fail<BOOL>(ERROR_INVALID_HANDLE, 0);
    // Clears the mark while the DC can still be looked up; otherwise the bitmap would stay tied to
    // a dead handle and other DCs would refuse it.
    if (Bitmap* held = detail::findBitmap(target->selected); held != nullptr && !held->isStock) {
        held->selectedInto = nullptr;
    }
    detail::removeDc(dc);
    return 1;
}

BOOL GdiFlush()
{
    return detail::seamFails("GdiFlush") ? 0 : 1;
}

} // namespace gdi
