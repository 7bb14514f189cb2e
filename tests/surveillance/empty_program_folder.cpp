// The engine takes the camera manager when it is created, and the manager loads every
// camera module of the program's folder. The suite points it at an empty folder of its
// own, so that the engine's tests do not depend on which modules the build (or the
// machine) holds, and no module is loaded and unloaded under them.
#include "devices/DeviceModuleInternal.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class EmptyProgramFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder_ = std::filesystem::path(VIGILUX_TEST_TMP_DIR) / "surveillance-program";
        std::filesystem::create_directories(folder_ / "Vidmod");
        y::devices::setProgramDirectoryForTesting(folder_.string());
    }
    void TearDown() override { y::devices::setProgramDirectoryForTesting({}); }

private:
    std::filesystem::path folder_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new EmptyProgramFolder);

} // namespace
