/*
 * Keeps the registered handlers in one process-wide table and passes each message to them in turn
 * on the sender's thread. The lock is held during the calls, so a slow handler delays other
 * threads that send, register or remove.
 */
#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include "modules/mobotix/mxpeg/mxmException.h"

#include <mutex>
#include <vector>

namespace {

struct HandlerTable {
    // Recursive: a handler may send a status message of its own while it is called.
    std::recursive_mutex lock;
    std::vector<mxmStatusMessageHandlerInterface*> handlers;
};

HandlerTable& handlerTable()
{
    // Built on first use, so messages can be sent during the start-up of other static objects.
    static HandlerTable table;
    return table;
}

} // namespace

namespace mxm {

void registerStatusMessageHandler(mxmStatusMessageHandlerInterface* handler)
{
    if (handler == nullptr) {
        return;
    }
    HandlerTable& table = handlerTable();
    {
        std::lock_guard guard(table.lock);
        // The tenth handler still fits; the eleventh is refused.
        if (static_cast<int>(table.handlers.size()) < maxStatusMessageHandlers) {
            handler->setStatusMessageLevel(statusInformation);
            table.handlers.push_back(handler);
            return;
        }
    }
    delete handler;
    terminalFailure(nullptr, "no more status message handler slots!");
}

void sendStatusMessage(const mxmObject* sender, int level, const mxmString& text)
{
    HandlerTable& table = handlerTable();
    std::lock_guard guard(table.lock);
    // The recursive lock would let a handler register another from inside this call, and the
    // growing vector would invalidate the loop.
    for (mxmStatusMessageHandlerInterface* handler : table.handlers) {
        // A handler at level 40 gets messages of 40, 60 and 70, but not of 20.
        if (handler->statusMessageLevel() <= level) {
            handler->handleStatusMessage(level, text, sender);
        }
    }
}

bool wantsDetailedStatus()
{
    HandlerTable& table = handlerTable();
    std::lock_guard guard(table.lock);
    for (mxmStatusMessageHandlerInterface* handler : table.handlers) {
        if (handler->statusMessageLevel() <= statusDetail) {
            return true;
        }
    }
    return false;
}

void removeStatusMessageHandlers()
{
    HandlerTable& table = handlerTable();
    std::lock_guard guard(table.lock);
    for (mxmStatusMessageHandlerInterface* handler : table.handlers) {
        // The table holds plain pointers, so clearing it alone would free no handler.
        delete handler;
    }
    table.handlers.clear();
}

} // namespace mxm
