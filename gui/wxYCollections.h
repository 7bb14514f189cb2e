// Collections over the lists that library objects expose through indexed functions.
// Each collection calls the library through procedure pointers given at construction.
// Lists of objects are mirrored in a cache of wrapper pointers, filled at construction
// and kept in step by the collection's own changes (the library first, the cache after);
// lists of plain records are read from the library on every call. Changes the library
// makes on its own reach a collection of objects only when it is built again.
//
// The templates register no class information of their own: they report wxObject's.
#pragma once

#include "gui/wxYException.h"
#include "gui/wxYObject.h"

#include <wx/object.h>

#include <algorithm>
#include <vector>

namespace Yarvelle::Collections {

// The abstract read-only interface, with the change counter every collection keeps.
template <typename T>
class wxYReadOnlyCollection : public wxObject {
public:
    wxYReadOnlyCollection() = default;
    wxYReadOnlyCollection(const wxYReadOnlyCollection&) = delete;
    wxYReadOnlyCollection& operator=(const wxYReadOnlyCollection&) = delete;

    virtual YInt32 GetChangeCount() const { return changeCount_; }
    virtual void IncrementChangeCount() { ++changeCount_; }
    virtual YInt32 GetCount() = 0;
    virtual T Get(YInt32 index) = 0;
    // Copies every element into arValues, which has room for GetCount elements.
    virtual YInt32 GetAll(T* arValues) = 0;
    // The position of the first element equal to value, -1 when there is none.
    virtual YInt32 IndexOf(const T& value) = 0;

private:
    YInt32 changeCount_ = 0;
};

// The abstract modifiable interface. No collection of this system replaces an element:
// SetItem, and so Set, raise wxYNotSupportedException.
template <typename T>
class wxYCollection : public wxYReadOnlyCollection<T> {
public:
    virtual void SetItem(YInt32 /*index*/, const T& /*value*/) { wxYException::RaiseNotSupported(); }
    virtual YInt32 Add(const T& value) = 0;
    virtual void Insert(YInt32 index, const T& value) = 0;
    virtual void RemoveAt(YInt32 index) = 0;
    virtual void RemoveRange(YInt32 index, YInt32 count) = 0;
    virtual void Clear() = 0;
    virtual void Set(YInt32 index, const T& value)
    {
        SetItem(index, value);
        this->IncrementChangeCount();
    }
    virtual void CacheInsert(YInt32 index, const T& value) = 0;
    virtual void CacheRemoveRange(YInt32 index, YInt32 count) = 0;
    virtual void ItemReused(const T& /*value*/) {}
};

namespace detail {

// The cache of wrapper pointers of an object list, in native order, with the reads every
// object list shares.
template <typename T>
class WrapperCache {
public:
    YInt32 Count() const { return static_cast<YInt32>(items_.size()); }

    T* Get(YInt32 index) const
    {
        if (index < 0) wxYException::RaiseArgumentOutOfRange(L"index is less than zero", L"index");
        if (index >= Count()) wxYException::RaiseArgumentOutOfRange(L"is greater than or equal to GetCount()", L"index");
        return items_[static_cast<size_t>(index)];
    }

    YInt32 GetAll(T** arValues) const
    {
        if (arValues == nullptr) wxYException::RaiseArgumentNull(L"arValues");
        std::copy(items_.begin(), items_.end(), arValues);
        return Count();
    }

    YInt32 IndexOf(T* value) const
    {
        const auto found = std::find(items_.begin(), items_.end(), value);
        return found == items_.end() ? -1 : static_cast<YInt32>(found - items_.begin());
    }

    void Insert(YInt32 index, T* value)
    {
        const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), items_.size());
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), value);
    }

    // Drops the elements in [index, index + count) that the cache holds, handing each to
    // release first.
    template <typename Release>
    void RemoveRange(YInt32 index, YInt32 count, Release release)
    {
        const size_t first = std::min(static_cast<size_t>(std::max(index, 0)), items_.size());
        const size_t last = std::min(first + static_cast<size_t>(std::max(count, 0)), items_.size());
        for (size_t i = first; i < last; ++i) release(items_[i]);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(first),
                     items_.begin() + static_cast<std::ptrdiff_t>(last));
    }

    template <typename Release>
    void RemoveAll(Release release)
    {
        RemoveRange(0, Count(), release);
    }

    // Synchronises the cache with the native list: elements already cached whose handle
    // is still listed are kept (reused, in their new order), new handles get a wrapper
    // from create, and elements no longer listed go to release. count() and handleAt(i)
    // ask the library; capacity(n) says how much room to reserve for n elements. When a
    // step raises, the cache is emptied (through release) and the exception propagates.
    template <typename CountFn, typename HandleAtFn, typename CapacityFn, typename Create, typename Reused,
              typename Release>
    void Fill(CountFn count, HandleAtFn handleAt, CapacityFn capacity, Create create, Reused reused,
              Release release)
    {
        std::vector<T*> previous;
        previous.swap(items_);
        try {
            const YInt32 n = count();
            items_.reserve(static_cast<size_t>(std::max(capacity(n), n)));
            for (YInt32 i = 0; i < n; ++i) {
                const HYObject handle = handleAt(i);
                const auto match = std::find_if(previous.begin(), previous.end(), [handle](T* element) {
                    return element != nullptr && element->GetHandle() == handle;
                });
                if (match != previous.end()) {
                    T* element = *match;
                    previous.erase(match);
                    items_.push_back(element);
                    reused(element);
                } else {
                    T* element = create(handle);
                    try {
                        items_.push_back(element);
                    } catch (...) {
                        release(element);
                        throw;
                    }
                }
            }
        } catch (...) {
            RemoveAll(release);
            for (T* element : previous) release(element);
            throw;
        }
        for (T* element : previous) release(element);
    }

private:
    std::vector<T*> items_;
};

// Raises wxYArgumentNullException with the name for a NULL procedure (or owner).
template <typename Pointer>
void requireProcedure(Pointer procedure, const wchar_t* name)
{
    if (procedure == nullptr) wxYException::RaiseArgumentNull(name);
}

inline void requireOwner(const wxYObject* pOwner) { requireProcedure(pOwner, L"pOwner"); }

} // namespace detail

// A static native list without an owner object (the image formats, the cameras).
template <typename T>
class wxYObjectStaticReadOnlyCollection : public wxYReadOnlyCollection<T*> {
public:
    typedef YResult (*GetCountProc)(YInt32* pValue);
    typedef YResult (*GetProc)(YInt32 index, HYObject* pValue);
    typedef T* (*FromHandleProc)(HYObject handle);

    wxYObjectStaticReadOnlyCollection(GetCountProc pGetCountProc, GetProc pGetProc, FromHandleProc pFromHandleProc,
                                      bool ownsElements)
        : getCount_(pGetCountProc), get_(pGetProc), fromHandle_(pFromHandleProc), ownsElements_(ownsElements)
    {
        detail::requireProcedure(pGetCountProc, L"pGetCountProc");
        detail::requireProcedure(pGetProc, L"pGetProc");
        detail::requireProcedure(pFromHandleProc, L"pFromHandleProc");
        cache_.Fill(
            [this] {
                YInt32 n = 0;
                wxYException::CheckResult(getCount_(&n));
                return n;
            },
            [this](YInt32 i) {
                HYObject handle = nullptr;
                wxYException::CheckResult(get_(i, &handle));
                return handle;
            },
            [](YInt32 n) { return n; }, [this](HYObject handle) { return fromHandle_(handle); },
            [this](T* element) { ItemReused(element); }, [this](T* element) { Release(element); });
        this->IncrementChangeCount();
    }

    ~wxYObjectStaticReadOnlyCollection() override
    {
        cache_.RemoveAll([this](T* element) { Release(element); });
    }

    YInt32 GetCount() override { return cache_.Count(); }
    T* Get(YInt32 index) override { return cache_.Get(index); }
    YInt32 GetAll(T** arValues) override { return cache_.GetAll(arValues); }
    YInt32 IndexOf(T* const& value) override { return cache_.IndexOf(value); }
    virtual void ItemReused(T* /*element*/) {}

private:
    void Release(T* element)
    {
        if (ownsElements_) delete element;
    }

    GetCountProc getCount_;
    GetProc get_;
    FromHandleProc fromHandle_;
    bool ownsElements_;
    detail::WrapperCache<T> cache_;
};

namespace detail {

// What the flat and the object lists share: an owner whose handle every procedure gets,
// the cache, and the removals. Elements are released as the derived list says (the flat
// list only borrows its elements; the object list owns their wrappers).
template <typename T>
class OwnerObjectCollection : public wxYCollection<T*> {
public:
    typedef YResult (*GetCountProc)(HYObject hOwner, YInt32* pValue);
    typedef YResult (*GetProc)(HYObject hOwner, YInt32 index, HYObject* pValue);
    typedef YResult (*RemoveAtProc)(HYObject hOwner, YInt32 index);
    typedef YResult (*RemoveRangeProc)(HYObject hOwner, YInt32 index, YInt32 count);
    typedef YResult (*RemoveAllProc)(HYObject hOwner);

    YInt32 GetCount() override { return cache_.Count(); }
    T* Get(YInt32 index) override { return cache_.Get(index); }
    YInt32 GetAll(T** arValues) override { return cache_.GetAll(arValues); }
    YInt32 IndexOf(T* const& value) override { return cache_.IndexOf(value); }

    void RemoveAt(YInt32 index) override
    {
        wxYException::CheckResult(removeAt_(OwnerHandle(), index));
        this->CacheRemoveRange(index, 1);
    }

    void RemoveRange(YInt32 index, YInt32 count) override
    {
        if (removeRange_ != nullptr) {
            wxYException::CheckResult(removeRange_(OwnerHandle(), index, count));
            this->CacheRemoveRange(index, count);
            return;
        }
        if (index == 0 && count == GetCount()) return this->Clear();
        if (count == 1) return this->RemoveAt(index);
        if (index < 0) wxYException::RaiseArgumentOutOfRange(L"index is less than zero", L"index");
        if (count < 0) wxYException::RaiseArgumentOutOfRange(L"count is less than zero", L"count");
        if (static_cast<YInt64>(index) + count > GetCount())
            wxYException::RaiseArgumentWithoutParameter(L"index plus count is greater than GetCount()");
        // From the end, so that the indices still to remove stay valid. Each element
        // leaves the cache as soon as the library has removed it, so that the cache
        // mirrors the native list even when a later removal fails.
        for (YInt32 i = index + count - 1; i >= index; --i) {
            wxYException::CheckResult(removeAt_(OwnerHandle(), i));
            this->CacheRemoveRange(i, 1);
        }
    }

    void Clear() override
    {
        if (removeAll_ == nullptr) wxYException::RaiseNotSupported();
        const YInt32 count = GetCount();
        wxYException::CheckResult(removeAll_(OwnerHandle()));
        this->CacheRemoveRange(0, count);
    }

    void CacheInsert(YInt32 index, T* const& value) override { cache_.Insert(index, value); }

    void CacheRemoveRange(YInt32 index, YInt32 count) override
    {
        cache_.RemoveRange(index, count, [this](T* element) { ReleaseElement(element); });
    }

protected:
    OwnerObjectCollection(wxYObject* pOwner, GetCountProc pGetCountProc, GetProc pGetProc, RemoveAtProc pRemoveAtProc,
                          RemoveRangeProc pRemoveRangeProc, RemoveAllProc pRemoveAllProc)
        : owner_(pOwner), getCount_(pGetCountProc), get_(pGetProc), removeAt_(pRemoveAtProc),
          removeRange_(pRemoveRangeProc), removeAll_(pRemoveAllProc)
    {
    }

    // The checks that open both derived constructors, in their order.
    template <typename FromHandleProc>
    static void RequireListProcedures(wxYObject* pOwner, GetCountProc pGetCountProc, GetProc pGetProc,
                                      FromHandleProc pFromHandleProc)
    {
        requireOwner(pOwner);
        requireProcedure(pGetCountProc, L"pGetCountProc");
        requireProcedure(pGetProc, L"pGetProc");
        requireProcedure(pFromHandleProc, L"pFromHandleProc");
    }

    // Fills the cache; run by the derived constructor once its procedures are checked.
    template <typename Capacity, typename Create>
    void Fill(Capacity capacity, Create create)
    {
        cache_.Fill(
            [this] {
                YInt32 n = 0;
                wxYException::CheckResult(getCount_(OwnerHandle(), &n));
                return n;
            },
            [this](YInt32 i) {
                HYObject handle = nullptr;
                wxYException::CheckResult(get_(OwnerHandle(), i, &handle));
                return handle;
            },
            capacity, create, [this](T* element) { this->ItemReused(element); },
            [this](T* element) { ReleaseElement(element); });
        this->IncrementChangeCount();
    }

    // Empties the cache as CacheRemoveRange does; the derived destructor runs it, while
    // its ReleaseElement is still its own.
    void ReleaseAll() { CacheRemoveRange(0, GetCount()); }

    virtual void ReleaseElement(T* element) = 0;

    wxYObject* Owner() const { return owner_; }
    HYObject OwnerHandle() const { return owner_->GetHandle(); }

private:
    wxYObject* owner_;
    GetCountProc getCount_;
    GetProc get_;
    RemoveAtProc removeAt_;
    RemoveRangeProc removeRange_;
    RemoveAllProc removeAll_;
    WrapperCache<T> cache_;
};

} // namespace detail

// A native owner's list whose elements the collection only borrows (the engine's
// sources: cameras that the camera manager's collection holds).
template <typename T>
class wxYObjectFlatCollection : public detail::OwnerObjectCollection<T> {
    typedef detail::OwnerObjectCollection<T> Base;

public:
    typedef T* (*FromHandleProc)(HYObject handle, wxYObject* pOwner);
    typedef YResult (*AddProc)(HYObject hOwner, HYObject hElement);
    typedef YResult (*InsertProc)(HYObject hOwner, YInt32 index, HYObject hElement);

    wxYObjectFlatCollection(wxYObject* pOwner, typename Base::GetCountProc pGetCountProc, typename Base::GetProc pGetProc,
                            FromHandleProc pFromHandleProc, AddProc pAddProc, InsertProc pInsertProc,
                            typename Base::RemoveAtProc pRemoveAtProc, typename Base::RemoveRangeProc pRemoveRangeProc,
                            typename Base::RemoveAllProc pRemoveAllProc)
        : Base(pOwner, pGetCountProc, pGetProc, pRemoveAtProc, pRemoveRangeProc, pRemoveAllProc),
          fromHandle_(pFromHandleProc), add_(pAddProc), insert_(pInsertProc)
    {
        this->RequireListProcedures(pOwner, pGetCountProc, pGetProc, pFromHandleProc);
        detail::requireProcedure(pAddProc, L"pAddProc");
        detail::requireProcedure(pRemoveAtProc, L"pRemoveAtProc");
        this->Fill([](YInt32 n) { return n; },
                   [this](HYObject handle) { return fromHandle_(handle, this->Owner()); });
    }

    ~wxYObjectFlatCollection() override { this->ReleaseAll(); }

    YInt32 Add(T* const& value) override
    {
        if (add_ == nullptr) wxYException::RaiseNotSupported();
        if (value == nullptr) wxYException::RaiseArgumentNull(L"value");
        const YInt32 index = this->GetCount();
        wxYException::CheckResult(add_(this->OwnerHandle(), value->GetHandle()));
        this->CacheInsert(index, fromHandle_(value->GetHandle(), this->Owner()));
        return index;
    }

    void Insert(YInt32 index, T* const& value) override
    {
        if (insert_ == nullptr) wxYException::RaiseNotSupported();
        if (value == nullptr) wxYException::RaiseArgumentNull(L"value");
        wxYException::CheckResult(insert_(this->OwnerHandle(), index, value->GetHandle()));
        this->CacheInsert(index, fromHandle_(value->GetHandle(), this->Owner()));
    }

protected:
    void ReleaseElement(T* /*element*/) override {}

private:
    FromHandleProc fromHandle_;
    AddProc add_;
    InsertProc insert_;
};

// A native owner's list whose elements the owner holds natively and whose wrappers the
// collection owns (a face template's records). Each wrapper's owner is the collection's
// owner.
template <typename T>
class wxYObjectCollection : public detail::OwnerObjectCollection<T> {
    typedef detail::OwnerObjectCollection<T> Base;

public:
    typedef T* (*FromHandleProc)(HYObject handle);
    typedef YResult (*GetCapacityProc)(HYObject hOwner, YInt32* pValue);
    typedef YResult (*SetCapacityProc)(HYObject hOwner, YInt32 value);

    wxYObjectCollection(wxYObject* pOwner, typename Base::GetCountProc pGetCountProc, typename Base::GetProc pGetProc,
                        FromHandleProc pFromHandleProc, GetCapacityProc pGetCapacityProc,
                        SetCapacityProc pSetCapacityProc, typename Base::RemoveAtProc pRemoveAtProc,
                        typename Base::RemoveRangeProc pRemoveRangeProc, typename Base::RemoveAllProc pRemoveAllProc)
        : Base(pOwner, pGetCountProc, pGetProc, pRemoveAtProc, pRemoveRangeProc, pRemoveAllProc),
          fromHandle_(pFromHandleProc), getCapacity_(pGetCapacityProc), setCapacity_(pSetCapacityProc)
    {
        this->RequireListProcedures(pOwner, pGetCountProc, pGetProc, pFromHandleProc);
        if (pGetCapacityProc == nullptr && pSetCapacityProc != nullptr)
            wxYException::RaiseArgumentWithoutParameter(L"pSetCapacityProc is not NULL when pGetCapacityProc is NULL");
        if (pGetCapacityProc != nullptr && pSetCapacityProc == nullptr)
            wxYException::RaiseArgumentNull(L"pSetCapacityProc");
        detail::requireProcedure(pRemoveAtProc, L"pRemoveAtProc");
        // Room for the native capacity; a list without capacity procedures gets room for
        // its count.
        this->Fill([this](YInt32 n) { return getCapacity_ != nullptr ? GetCapacity() : n; },
                   [this](HYObject handle) { return Adopt(fromHandle_(handle)); });
    }

    ~wxYObjectCollection() override { this->ReleaseAll(); }

    YInt32 Add(T* const& /*value*/) override { wxYException::RaiseNotSupported(); }
    void Insert(YInt32 /*index*/, T* const& /*value*/) override { wxYException::RaiseNotSupported(); }

    YInt32 GetCapacity()
    {
        if (getCapacity_ == nullptr) wxYException::RaiseNotSupported();
        YInt32 capacity = 0;
        wxYException::CheckResult(getCapacity_(this->OwnerHandle(), &capacity));
        return capacity;
    }

protected:
    void ReleaseElement(T* element) override { delete element; }

private:
    // Makes the collection's owner the new element's owner; an element that refuses is
    // deleted.
    T* Adopt(T* element)
    {
        try {
            element->SetOwner(this->Owner());
        } catch (...) {
            delete element;
            throw;
        }
        return element;
    }

    FromHandleProc fromHandle_;
    GetCapacityProc getCapacity_;
    // Checked with its pair; no operation here changes the capacity.
    [[maybe_unused]] SetCapacityProc setCapacity_;
};

// Abstract: a native owner's record list with a count, read from the library on every
// call.
template <typename T>
class wxYSimpleReadOnlyCollection : public wxYReadOnlyCollection<T> {
public:
    typedef YResult (*GetCountProc)(HYObject hOwner, YInt32* pValue);

    YInt32 GetCount() override
    {
        YInt32 count = 0;
        wxYException::CheckResult(getCount_(OwnerHandle(), &count));
        return count;
    }

protected:
    wxYSimpleReadOnlyCollection(wxYObject* pOwner, GetCountProc pGetCountProc) : owner_(pOwner), getCount_(pGetCountProc)
    {
        detail::requireOwner(pOwner);
        detail::requireProcedure(pGetCountProc, L"pGetCountProc");
    }

    HYObject OwnerHandle() const { return owner_->GetHandle(); }

private:
    wxYObject* owner_;
    GetCountProc getCount_;
};

// A native owner's record list read element by element or whole (the best matches of a
// tracked subject).
template <typename T>
class wxYStructReadOnlyCollection : public wxYSimpleReadOnlyCollection<T> {
    typedef wxYSimpleReadOnlyCollection<T> Base;

public:
    typedef YResult (*GetProc)(HYObject hOwner, YInt32 index, T* pValue);
    typedef YResult (*GetAllProc)(HYObject hOwner, T* arValues);

    wxYStructReadOnlyCollection(wxYObject* pOwner, typename Base::GetCountProc pGetCountProc, GetProc pGetProc,
                                GetAllProc pGetAllProc)
        : Base(pOwner, pGetCountProc), get_(pGetProc), getAll_(pGetAllProc)
    {
        detail::requireProcedure(pGetProc, L"pGetProc");
        detail::requireProcedure(pGetAllProc, L"pGetAllProc");
    }

    // The library checks the index.
    T Get(YInt32 index) override
    {
        T value{};
        wxYException::CheckResult(get_(this->OwnerHandle(), index, &value));
        return value;
    }

    YInt32 GetAll(T* arValues) override { return wxYException::CheckResult(getAll_(this->OwnerHandle(), arValues)); }

    YInt32 IndexOf(const T& /*value*/) override { wxYException::RaiseNotSupported(); }

private:
    GetProc get_;
    GetAllProc getAll_;
};

} // namespace Yarvelle::Collections
