// Shared handles: several handles (a group, linked in a ring) hold one object, which
// the last handle to let go deletes. A group made from an object has a guard (a lock)
// under which members join and leave, so that handles of one group may be copied and
// released on different threads.
#pragma once

#include "modules/mobotix/mxpeg/mxmObject.h"

#include <mutex>

// The lock of a handle group.
class mxmSmartHandleGuard : public mxmObject {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// One member of a handle group. The typed handle (mxm::smart) knows how to delete the
// target; the core keeps the ring, the guard and the owner flag (whether the group
// deletes its guard with the last member).
class mxmSmartHandleCore : public mxmObject {
public:
    mxmSmartHandleCore() = default;
    mxmSmartHandleCore(const mxmSmartHandleCore&) = delete;
    mxmSmartHandleCore& operator=(const mxmSmartHandleCore&) = delete;
    // A handle still holding a target, guard or group members here was not released by
    // its typed handle: reported as a terminal-failure line ("subclass implementation
    // missing or incomplete."), then released. Never throws.
    ~mxmSmartHandleCore() override;

    // True without target, guard and group members.
    bool isEmpty() const;
    // True when the handle shares its group with others.
    bool isShared() const { return next_ != this; }

protected:
    using TargetDeleter = void (*)(void* target);

    // Makes this (empty) handle the first member of a new group on the target.
    void adopt(void* target, TargetDeleter deleter);
    // Joins the source's group, sharing its guard and owner flag, with target as this
    // handle's view of the group's object. "non-default-state handle attempted to join
    // handle group!" (terminal failure) when this handle is not empty.
    void joinGroupOf(const mxmSmartHandleCore& source, void* target, TargetDeleter deleter);
    // Leaves the group; the last member deletes the target (and the guard it owns).
    void releaseHandle();
    void* target() const { return target_; }
    // Runs body under the source group's guard.
    template <class Body>
    static void underGuardOf(const mxmSmartHandleCore& source, Body body)
    {
        mxmSmartHandleGuard* guard = source.guard_;
        if (guard != nullptr) {
            guard->lock();
        }
        body();
        if (guard != nullptr) {
            guard->unlock();
        }
    }

private:
    void leaveRing();

    mxmSmartHandleCore* next_ = this;
    mxmSmartHandleCore* previous_ = this;
    void* target_ = nullptr;
    TargetDeleter deleter_ = nullptr;
    mxmSmartHandleGuard* guard_ = nullptr;
    bool owner_ = false;
};

namespace mxm {

// A typed handle on an object of interface T (T must have a virtual destructor).
template <class T>
class smart : public mxmSmartHandleCore {
public:
    smart() = default;
    // Takes ownership of the object (NULL gives an empty handle).
    explicit smart(T* object)
    {
        if (object != nullptr) {
            adopt(object, &deleteTarget);
        }
    }
    smart(const smart& other) : mxmSmartHandleCore() { joinAs(other, other.get()); }
    // A handle of another interface joins when its object is a T; else this stays empty.
    template <class U>
    smart(const smart<U>& other) : mxmSmartHandleCore()
    {
        assign(other);
    }
    smart& operator=(const smart& other)
    {
        if (this != &other) {
            release();
            joinAs(other, other.get());
        }
        return *this;
    }
    ~smart() override { release(); }

    // Joins the group of a handle of another interface, when its object is a T. This
    // handle must be empty.
    template <class U>
    void assign(const smart<U>& other)
    {
        T* cast = nullptr;
        underGuardOf(other, [&] { cast = dynamic_cast<T*>(other.get()); });
        if (cast != nullptr) {
            joinGroupOf(other, cast, &deleteTarget);
        }
    }

    void release() { releaseHandle(); }
    T* get() const { return static_cast<T*>(target()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    template <class U>
    void joinAs(const smart<U>& other, T* view)
    {
        if (view != nullptr) {
            joinGroupOf(other, view, &deleteTarget);
        }
    }
    static void deleteTarget(void* target) { delete static_cast<T*>(target); }
};

} // namespace mxm
