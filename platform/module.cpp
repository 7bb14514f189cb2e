#include "platform/module.h"

#include <dlfcn.h>

namespace platform {

Module* moduleOpen(const char* absolutePath, std::string* error)
{
    if (absolutePath == nullptr || absolutePath[0] != '/') {
        *error = "not an absolute path";
        return nullptr;
    }
    void* handle = ::dlopen(absolutePath, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = ::dlerror();
        *error = text != nullptr ? text : "unknown failure";
    }
    return static_cast<Module*>(handle);
}

void* moduleSymbol(Module* module, const char* name)
{
    return ::dlsym(module, name);
}

void moduleClose(Module* module)
{
    if (module != nullptr) ::dlclose(module);
}

} // namespace platform
