#include "modules/prosilica/ProsilicaCamera.h"
#include "support/camera_module_host.h"
#include "support/fake_pvapi.h"

namespace {
TEST(Prosilica, Builds) { SUCCEED(); }
}
