// Runs the core start-up before any benchmark of a binary and the shut-down at exit,
// as the program does around its library calls.
#include "core/YCore.h"

namespace {

struct CoreStartup {
    CoreStartup() { YCoreStartup(); }
    ~CoreStartup() { YCoreShutdown(); }
};

const CoreStartup startup;

} // namespace
