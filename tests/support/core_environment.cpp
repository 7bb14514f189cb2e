// Runs the core start-up before the first test of a binary and the shut-down after
// the last, as the program does around its library calls.
#include "core/YCore.h"

#include <gtest/gtest.h>

namespace {

class CoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override { YCoreStartup(); }
    void TearDown() override { YCoreShutdown(); }
};

[[maybe_unused]] ::testing::Environment* const coreEnvironment =
    ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

} // namespace
