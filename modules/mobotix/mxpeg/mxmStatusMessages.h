// Status messages: components report through the registered handlers, each of which
// receives the messages at or above its level. The handler table serves every thread:
// registering, removing and dispatching share one lock, so no handler is called while
// it is being deleted. Handlers must not register or remove handlers themselves.
#pragma once

#include "modules/mobotix/mxpeg/mxmObject.h"
#include "modules/mobotix/mxpeg/mxmString.h"

class mxmStatusMessageHandlerInterface : public mxmInterface {
public:
    virtual void handleStatusMessage(int level, const mxmString& text, const mxmObject* sender) = 0;
    virtual void setStatusMessageLevel(int level) = 0;
    virtual int statusMessageLevel() const = 0;
};

// Discards every message; its level stays 40.
class mxmNopStatusMessageHandler : public mxmObject, public mxmStatusMessageHandlerInterface {
public:
    void handleStatusMessage(int, const mxmString&, const mxmObject*) override {}
    void setStatusMessageLevel(int) override {}
    int statusMessageLevel() const override { return 40; }
};

namespace mxm {

// The status levels in use.
enum StatusLevel : int {
    statusDetail = 20,
    statusInformation = 40,
    statusWarning = 60,
    statusError = 70,
};

// The table holds at most this many handlers.
constexpr int maxStatusMessageHandlers = 10;

// Appends the handler (the table now owns it) and sets its level to 40. With the table
// full, the handler is deleted and "no more status message handler slots!" is a
// terminal failure.
void registerStatusMessageHandler(mxmStatusMessageHandlerInterface* handler);
// Hands (level, text, sender) to every handler whose level is at most level, in
// registration order.
void sendStatusMessage(const mxmObject* sender, int level, const mxmString& text);
// True when some handler's level is 20 or less: only then are detail texts worth building.
bool wantsDetailedStatus();
// Deletes every registered handler and empties the table.
void removeStatusMessageHandlers();

} // namespace mxm
