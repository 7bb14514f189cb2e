// A capturer whose grabbers come from a script, for the capturer's tests.
#pragma once

#include "modules/capture/CaptureFactory.h"
#include "scripted_grabber.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <vector>

namespace captest {

class CapturerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        object = Capturer2CreateObject("Capturer2");
        ASSERT_NE(object, nullptr);
        capturer = interfaceOf<ICapturer2>(object, "ICapturer2");
        capturer->SetGrabberFactory(GrabberScript::factory, &script);
    }
    void TearDown() override { object->Release(); }

    // Cameras with device ids 0 .. count − 1 delivering 4 × 2 frames.
    void setUpCameras(int count, float rate)
    {
        std::vector<int> deviceIds(static_cast<std::size_t>(count));
        std::iota(deviceIds.begin(), deviceIds.end(), 0);
        capturer->Setup(count, deviceIds.data(), rate, 4, 2);
    }
    void startCameras(int count, float rate)
    {
        setUpCameras(count, rate);
        ASSERT_FALSE(capturer->Start()) << capturer->GetLastError();
    }
    // The first byte of the held frame of the camera: the tag of the frame it came from.
    int heldTag(int camera)
    {
        uint8_t* pixels = capturer->GetFramePlane(camera, 0);
        return pixels == nullptr ? -1 : pixels[0];
    }

    GrabberScript script; // outlives the capturer, which releases its grabbers
    IBCommonObj* object = nullptr;
    ICapturer2* capturer = nullptr;
};

inline std::chrono::milliseconds elapsedSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

} // namespace captest
