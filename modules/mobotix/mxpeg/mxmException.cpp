#include "modules/mobotix/mxpeg/mxmException.h"

#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

mxmString messageFor(const mxmObject* sender, const mxmString& text)
{
    if (sender == nullptr) {
        return text;
    }
    return mxmString(text.str() + " (" + mxm::typeNameOf(sender).str() + ")");
}

} // namespace

mxmException::mxmException(const mxmObject* sender, const mxmString& text)
    : messages_(messageFor(sender, text)), what_(messages_.join("; ").str())
{
}

mxmException::mxmException(const mxmException& other) : std::exception(other), what_(other.what_)
{
    mxmStringList::copyInto(other.messages_, messages_);
}

mxmException& mxmException::operator=(const mxmException& other)
{
    mxmStringList::copyInto(other.messages_, messages_);
    what_ = other.what_;
    return *this;
}

namespace mxm {

mxmString typeNameOf(const mxmObject* object)
{
    if (object == nullptr) {
        return mxmString("<null>");
    }
    const char* mangled = typeid(*object).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return mxmString(status == 0 && demangled ? demangled.get() : mangled);
}

void printTerminalFailureLine(const mxmObject* sender, const mxmString& text)
{
    std::printf("*** TERMINAL FAILURE (%s) : %s\n", typeNameOf(sender).str().c_str(), text.str().c_str());
    std::fflush(stdout);
}

void terminalFailure(const mxmObject* sender, const mxmString& text)
{
    printTerminalFailureLine(sender, text);
    removeStatusMessageHandlers();
    throw mxmTerminalException(sender, text);
}

} // namespace mxm
