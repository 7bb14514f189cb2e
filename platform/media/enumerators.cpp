/*
 * Walks a private copy of a list of pins, filters or media types behind the matching enumerator
 * interface. One template serves all three: the stored item's type selects the handOut overload,
 * which adds a reference to an interface or allocates a copy of a media type. The create functions
 * move the caller's vector in, so the walk shares no list with its source.
 */
#include "platform/media/enumerators.h"

#include <new>

namespace media {

namespace {

template <class Interface>
Interface* handOut(const ComPtr<Interface>& item)
{
    // This reference is the caller's to release; the snapshot keeps its own.
    item->AddRef();
    return item.get();
}

AM_MEDIA_TYPE* handOut(const CMediaType& type)
{
    return CreateMediaType(&type);
}

template <class Interface, class Item, class Stored>
class SnapshotEnumerator final : public MediaObject, public Interface {
public:
    explicit SnapshotEnumerator(std::vector<Stored> items) : items_(std::move(items)) {}

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == Interface::iid) return getInterface(static_cast<Interface*>(this), object);
        return MediaObject::QueryInterface(iid, object);
    }

    HRESULT Next(uint32_t count, Item** items, uint32_t* fetched) override
    {
        // Without fetched the caller could not learn of a short count, so that is allowed for a
        // single item only.
        if (items == nullptr || (fetched == nullptr && count != 1)) return E_POINTER;
        uint32_t taken = 0;
        HRESULT hr = S_OK;
        while (taken < count && position_ < items_.size()) {
            Item* item = handOut(items_[position_]);
            // The position has not moved yet, so a later call tries this item again.
            if (item == nullptr) {
                hr = E_OUTOFMEMORY;
                break;
            }
            items[taken++] = item;
            ++position_;
        }
        if (fetched != nullptr) *fetched = taken;
        // Items already handed out must reach the caller, so a failure after the first one shows
        // as S_FALSE with the shorter count.
        if (FAILED(hr) && taken == 0) return hr;
        return taken == count ? S_OK : S_FALSE;
    }

    HRESULT Skip(uint32_t count) override
    {
        // Keeps position_ within the list: with 5 items and position 3, Skip(4) exceeds the 2
        // left, stops at 5 and gives S_FALSE.
        size_t left = items_.size() - position_;
        if (count > left) {
            position_ = items_.size();
            return S_FALSE;
        }
        position_ += count;
        return S_OK;
    }

    HRESULT Reset() override
    {
        position_ = 0;
        return S_OK;
    }

private:
    std::vector<Stored> items_;
    size_t position_ = 0;
};

template <class Interface, class Item, class Stored>
HRESULT create(std::vector<Stored> items, Interface** enumerator)
{
    if (enumerator == nullptr) return E_POINTER;
    *enumerator = new (std::nothrow) SnapshotEnumerator<Interface, Item, Stored>(std::move(items));
    return *enumerator != nullptr ? S_OK : E_OUTOFMEMORY;
}

} // namespace

HRESULT createPinEnumerator(std::vector<ComPtr<IPin>> pins, IEnumPins** enumerator)
{
    return create<IEnumPins, IPin>(std::move(pins), enumerator);
}

HRESULT createFilterEnumerator(std::vector<ComPtr<IBaseFilter>> filters, IEnumFilters** enumerator)
{
    return create<IEnumFilters, IBaseFilter>(std::move(filters), enumerator);
}

HRESULT createMediaTypeEnumerator(std::vector<CMediaType> types, IEnumMediaTypes** enumerator)
{
    return create<IEnumMediaTypes, AM_MEDIA_TYPE>(std::move(types), enumerator);
}

} // namespace media
