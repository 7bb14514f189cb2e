#include "modules/vistamt/VistaMTCamera.h"
#include "support/camera_module_host.h"
#include "support/fake_vcimt.h"

namespace {
TEST(VistaMT, Builds) { SUCCEED(); }
}
