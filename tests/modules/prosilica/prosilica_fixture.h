// A fixture for the Prosilica camera's tests: the scripted cameras, the module's
// Initialize run against an in-process host without the discovery wait, and the slots
// of the listed cameras.
#pragma once

#include "modules/prosilica/ProsilicaCamera.h"
#include "support/camera_module_host.h"
#include "support/error_assertions.h"
#include "support/fake_pvapi.h"

#include <vector>

namespace ytest {

class ProsilicaTest : public ::testing::Test {
protected:
    void SetUp() override { fake_pvapi::resetStandard(); }

    YResult initialize(const std::vector<fake_pvapi::Camera>& cameras)
    {
        fake_pvapi::reset(cameras);
        return y::prosilica::initializeModule(host.devices(), ModuleHost::createCamera, std::chrono::milliseconds(0));
    }
    // The first listed camera of a single scripted one.
    Camera* initializeOne(const fake_pvapi::Camera& scripted)
    {
        EXPECT_EQ(initialize({scripted}), 0);
        return host.listed(0);
    }

    static HCamera handle(Camera* camera) { return reinterpret_cast<HCamera>(camera); }
    static YResult start(Camera* camera) { return camera->StartCapturing(handle(camera)); }
    static YResult stop(Camera* camera) { return camera->StopCapturing(handle(camera)); }
    static YResult frame(Camera* camera, HYImage* image)
    {
        return camera->GetFrame(handle(camera), image, ModuleHost::createImage);
    }

    ModuleHost host;
};

} // namespace ytest
