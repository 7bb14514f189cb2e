// An owning pointer to an interface: holds one reference and gives it back when it
// goes, so that no path through a function forgets a Release.
#pragma once

#include "platform/media/com.h"

#include <utility>

namespace media {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    // Shares p: adds a reference of its own.
    ComPtr(T* p) : p_(p)
    {
        if (p_ != nullptr) p_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }

    // Takes over the reference that p already carries.
    static ComPtr adopt(T* p)
    {
        ComPtr result;
        result.p_ = p;
        return result;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    void reset()
    {
        if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
    }

    // Gives up the reference to the caller.
    T* detach() { return std::exchange(p_, nullptr); }

    // The slot for an out-argument that hands back a referenced pointer.
    T** put()
    {
        reset();
        return &p_;
    }

    // The interface U of the same object, or an empty pointer when it has none.
    template <class U>
    ComPtr<U> as() const
    {
        ComPtr<U> result;
        if (p_ != nullptr) p_->QueryInterface(U::iid, reinterpret_cast<void**>(result.put()));
        return result;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

private:
    T* p_ = nullptr;
};

// Asks object for interface I into *out.
template <class I>
HRESULT queryInterface(IUnknown* object, I** out)
{
    return object->QueryInterface(I::iid, reinterpret_cast<void**>(out));
}

} // namespace media
