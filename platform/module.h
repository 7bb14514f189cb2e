// Shared libraries loaded at run time: the operating-system piece under the device
// manager's module loader. A library is opened by absolute path only, so that no
// search path or working directory decides which file runs; every symbol is bound
// at load time (a library that needs something missing fails to open rather than
// later) and none of its symbols is offered to libraries loaded after it.
#pragma once

#include <string>

namespace platform {

struct Module;

// Opens the library at absolutePath ("dlopen"). On failure returns NULL and puts the
// loader's explanation in *error.
Module* moduleOpen(const char* absolutePath, std::string* error);

// The address of an exported symbol ("dlsym"); NULL when the library exports none of
// that name.
void* moduleSymbol(Module* module, const char* name);

// Gives the library back ("dlclose"). The system may keep it mapped while something
// else holds it.
void moduleClose(Module* module);

} // namespace platform
