/*
 * Gives each target a thread of its own and feeds it through a locked queue. A class must be
 * registered first; createTarget looks up its procedure, counts the new target against the class
 * and starts the thread. Posts append to the queue, the thread's loop takes them out one at a
 * time, and destruction closes the queue, lets it drain and frees the target. The operation table
 * offers the same functions through a handle, whose System field leads back to the target.
 */
#include "platform/msgtarget.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace platform {

namespace {

struct TargetClass {
    ScanMsgProc procedure;
    // Raised by createTarget and lowered by releaseClass, both under the registry lock;
    // unregisterTargetClass refuses while it is above 0.
    int liveTargets = 0;
};

// Never destroyed: targets may still be destroyed by static destructors at exit.
struct Registry {
    std::mutex lock;
    // The transparent comparison lets find take a plain C string, so a lookup builds no
    // std::string and allocates nothing.
    std::map<std::string, TargetClass, std::less<>> classes;
};

Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

struct PostedMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class MessageTarget {
public:
    MessageTarget(std::string className, std::string title, ScanMsgProc procedure);

    bool post(const PostedMessage& message);
    void destroy();
    void run();

    ScanMsgTarget handle;
    const std::string className;
    const std::string title;
    const ScanMsgProc procedure;
    std::atomic<intptr_t> userData{0};
    std::thread thread;

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<PostedMessage> queue_;
    // Once set it stays set: post refuses from then on, and run ends when the queue is empty.
    bool closing_ = false;
    bool freesItself_ = false; // destroyed from its own thread
};

MessageTarget* targetOf(const ScanMsgTarget* handle)
{
    return static_cast<MessageTarget*>(handle->System);
}

// A target that goes (or never came) no longer holds its class.
void releaseClass(const std::string& className)
{
    Registry& classes = registry();
    std::lock_guard guard(classes.lock);
    auto found = classes.classes.find(className);
    if (found != classes.classes.end()) --found->second.liveTargets;
}

void release(MessageTarget* target)
{
    releaseClass(target->className);
    delete target;
}

int32_t postOperation(ScanMsgTarget* target, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return postMessage(target, message, wParam, lParam) ? 1 : 0;
}

// The order must follow the fields of ScanMsgTargetOps: Post, GetUserData, SetUserData, Create,
// Destroy.
const ScanMsgTargetOps operations = {
    postOperation, targetUserData, setTargetUserData, createTarget, destroyTarget,
};

MessageTarget::MessageTarget(std::string name, std::string targetTitle, ScanMsgProc targetProcedure)
    : handle{&operations, this}, className(std::move(name)), title(std::move(targetTitle)),
      procedure(targetProcedure)
{
}

bool MessageTarget::post(const PostedMessage& message)
{
    {
        std::lock_guard guard(lock_);
        if (closing_) return false;
        try {
            // A push that throws leaves the deque unchanged, so false means that nothing was
            // queued.
            queue_.push_back(message);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    arrived_.notify_one();
    return true;
}

void MessageTarget::run()
{
    for (;;) {
        PostedMessage next{};
        {
            std::unique_lock guard(lock_);
            // The condition is tested under the lock, so a message or a close that came before the
            // wait is not missed. With 2 messages queued when closing_ is set, the loop still runs
            // both before it breaks.
            arrived_.wait(guard, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) break; // closing, and everything posted before has run
            next = queue_.front();
            queue_.pop_front();
        }
        // Called with no lock held, so the procedure may post to its own target or destroy it
        // without deadlock.
        procedure(&handle, next.message, next.wParam, next.lParam);
    }
    bool freesItself = false;
    {
        std::lock_guard guard(lock_);
        freesItself = freesItself_;
    }
    // No member may be touched after this, since the object is gone.
    if (freesItself) release(this);
}

// A thread cannot join itself, so a call from the target's own thread marks the target, detaches
// the thread and leaves the freeing to the end of run. From another thread the join comes first,
// so run has left the object before it is deleted.
void MessageTarget::destroy()
{
    bool ownThread = thread.get_id() == std::this_thread::get_id();
    {
        std::lock_guard guard(lock_);
        closing_ = true;
        freesItself_ = ownThread;
    }
    arrived_.notify_one();
    if (ownThread) {
        thread.detach();
        return;
    }
    thread.join();
    release(this);
}

} // namespace

bool registerTargetClass(const char* className, ScanMsgProc procedure)
{
    if (className == nullptr || className[0] == '\0' || procedure == nullptr) return false;
    Registry& classes = registry();
    std::lock_guard guard(classes.lock);
    try {
        // try_emplace keeps an existing entry, so a taken name yields false and the first
        // procedure stays.
        return classes.classes.try_emplace(className, TargetClass{procedure}).second;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool unregisterTargetClass(const char* className)
{
    if (className == nullptr) return false;
    Registry& classes = registry();
    std::lock_guard guard(classes.lock);
    auto found = classes.classes.find(className);
    if (found == classes.classes.end() || found->second.liveTargets > 0) return false;
    classes.classes.erase(found);
    return true;
}

ScanMsgTarget* createTarget(const char* className, const char* title)
{
    if (className == nullptr) return nullptr;
    ScanMsgProc procedure = nullptr;
    {
        Registry& classes = registry();
        std::lock_guard guard(classes.lock);
        auto found = classes.classes.find(className);
        if (found == classes.classes.end()) return nullptr;
        procedure = found->second.procedure;
        ++found->second.liveTargets; // the class stays until the target is gone
    }
    MessageTarget* target = nullptr;
    try {
        target = new MessageTarget(className, title != nullptr ? title : "", procedure);
    } catch (const std::bad_alloc&) {
        releaseClass(className);
        return nullptr;
    }
    try {
        target->thread = std::thread(&MessageTarget::run, target);
    } catch (const std::system_error&) {
        // The std::thread member is still empty here, so the target can be deleted without a join.
        release(target);
        return nullptr;
    }
    return &target->handle;
}

void destroyTarget(ScanMsgTarget* target)
{
    if (target != nullptr) targetOf(target)->destroy();
}

bool postMessage(ScanMsgTarget* target, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return target != nullptr && targetOf(target)->post({message, wParam, lParam});
}

intptr_t targetUserData(ScanMsgTarget* target)
{
    return target != nullptr ? targetOf(target)->userData.load() : 0;
}

intptr_t setTargetUserData(ScanMsgTarget* target, intptr_t value)
{
    return target != nullptr ? targetOf(target)->userData.exchange(value) : 0;
}

bool onTargetThread(const ScanMsgTarget* target)
{
    return target != nullptr && targetOf(target)->thread.get_id() == std::this_thread::get_id();
}

} // namespace platform

extern "C" {

const ScanMsgTargetOps* ScanMsgTargetSystem(void)
{
    return &platform::operations;
}

intptr_t ScanMsgDefaultProc(ScanMsgTarget*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

} // extern "C"
