// Exceptions of the MxPEG library and the terminal failure, which ends a misconfigured
// pipeline: the failure is printed, every status-message handler is removed, and an
// mxmTerminalException is thrown.
#pragma once

#include "modules/mobotix/mxpeg/mxmStringList.h"

#include <exception>
#include <string>

class mxmException : public std::exception {
public:
    // One message: text + " (" + the sender's type name + ")", or text alone without a
    // sender.
    mxmException(const mxmObject* sender, const mxmString& text);
    mxmException(const mxmException& other);
    mxmException& operator=(const mxmException& other);

    const mxmStringList& messages() const { return messages_; }
    // The messages joined by "; ".
    const char* what() const noexcept override { return what_.c_str(); }

private:
    mxmStringList messages_;
    std::string what_;
};

class mxmTerminalException : public mxmException {
public:
    using mxmException::mxmException;
};

namespace mxm {

// The object's run-time type name, demangled ("mx::Framework"); "<null>" for none.
mxmString typeNameOf(const mxmObject* object);

// Writes "*** TERMINAL FAILURE (" + typeNameOf(sender) + ") : " + text to standard
// output, deletes and unregisters every status-message handler, and throws
// mxmTerminalException(sender, text).
[[noreturn]] void terminalFailure(const mxmObject* sender, const mxmString& text);

// Only the line of a terminal failure, for places that must not throw (destructors).
void printTerminalFailureLine(const mxmObject* sender, const mxmString& text);

} // namespace mxm
