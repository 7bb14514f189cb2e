// A test fixture for the video-file camera module as the camera manager loads it: the
// built module (VIGILUX_VIDEOFILE_MODULE, defined by the test binary) alone in the
// program folder's Vidmod folder, its one camera taken.
#pragma once

#include "support/camera_module_fixture.h"

namespace ytest {

class VideoFileCameraTest : public CameraModuleTest {
protected:
    void SetUp() override
    {
        makeProgramFolder("videofile");
        addModule(VIGILUX_VIDEOFILE_MODULE, "VidmodVideoFile.so");
        ASSERT_NO_FATAL_FAILURE(initialize(1));
    }

    void play(const std::string& file, bool dropFrames)
    {
        std::wstring name(file.begin(), file.end());
        ASSERT_EQ(YObjectSetParameterW(camera, CAMERA_PARAMETER_VIDEO_FILE_NAME, name.c_str()), 0);
        YBool drop = dropFrames ? Y_TRUE : Y_FALSE;
        ASSERT_EQ(YObjectSetParameterW(camera, CAMERA_PARAMETER_VIDEO_DROP_FRAMES, &drop), 0);
    }
};

} // namespace ytest
