/*
 * Links handles into a doubly linked ring instead of counting references: a handle that is its own
 * neighbour is the last one. Joining and leaving change the ring under the group's guard, and the
 * handle that finds itself alone deletes the target.
 */
#include "modules/mobotix/mxpeg/mxmSmartHandle.h"

#include "modules/mobotix/mxpeg/mxmException.h"

mxmSmartHandleCore::~mxmSmartHandleCore()
{
    if (!isEmpty()) {
        mxm::printTerminalFailureLine(this, "subclass implementation missing or incomplete.");
        releaseHandle();
    }
}

bool mxmSmartHandleCore::isEmpty() const
{
    return target_ == nullptr && guard_ == nullptr && !isShared();
}

void mxmSmartHandleCore::adopt(void* target, TargetDeleter deleter)
{
    if (!isEmpty()) {
        mxm::terminalFailure(this, "non-default-state handle attempted to join handle group!");
    }
    target_ = target;
    deleter_ = deleter;
    guard_ = new mxmSmartHandleGuard;
    owner_ = true;
}

void mxmSmartHandleCore::joinGroupOf(const mxmSmartHandleCore& source, void* target, TargetDeleter deleter)
{
    // Overwriting the links of a handle already in a ring would leave its old neighbours pointing
    // at it.
    if (!isEmpty()) {
        mxm::terminalFailure(this, "non-default-state handle attempted to join handle group!");
    }
    auto& group = const_cast<mxmSmartHandleCore&>(source);
    underGuardOf(source, [&] {
        next_ = group.next_;
        previous_ = &group;
        group.next_->previous_ = this;
        group.next_ = this;
        target_ = target;
        deleter_ = deleter;
        guard_ = group.guard_;
        owner_ = group.owner_;
    });
}

void mxmSmartHandleCore::releaseHandle()
{
    bool last = false;
    underGuardOf(*this, [&] {
        // This has to be read before leaveRing(), after which every handle looks unshared.
        last = !isShared();
        leaveRing();
    });
    // Deletion happens after the unlock because the guard itself may go too. An empty handle also
    // gets here, but has nothing to delete.
    if (last) {
        if (target_ != nullptr && deleter_ != nullptr) {
            deleter_(target_);
        }
        if (owner_) {
            delete guard_;
        }
    }
    target_ = nullptr;
    deleter_ = nullptr;
    guard_ = nullptr;
    owner_ = false;
}

void mxmSmartHandleCore::leaveRing()
{
    // In a ring A, B, C, when B leaves, A and C become neighbours. For a lone handle these
    // assignments change nothing.
    previous_->next_ = next_;
    next_->previous_ = previous_;
    next_ = previous_ = this;
}
