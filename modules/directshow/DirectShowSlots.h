// The camera slots of the capture-device module, shared by its source files.
#pragma once

#include "devices/CameraModule.h"
#include "modules/directshow/DirectShowCamera.h"
#include "platform/media/com.h"

namespace directshow {

// The calling thread's media-layer initialisation for one entry point: undone on leaving
// when it succeeded.
class ComScope {
public:
    ComScope() : initialized_(media::SUCCEEDED(media::CoInitialize(nullptr))) {}
    ~ComScope()
    {
        if (initialized_) media::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialized_;
};

inline DirectShowCameraData* blockOf(Camera* camera)
{
    return static_cast<DirectShowCameraData*>(camera->ModuleData);
}

// Reads the four automatic-control properties and writes them back with the flags of
// automatic (1) or manual (2) control.
YResult applySettings(DirectShowCameraData* block, YBool automatic);
YResult stopCapturing(Camera* camera);

YResult DirectShowStartCapturing(HCamera hCamera);
YResult DirectShowStopCapturing(HCamera hCamera);
YResult DirectShowGetFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage);
YResult DirectShowFreeCamera(HCamera hCamera);

YResult DirectShowGetAutomaticSettings(void* moduleData, YBool* pValue);
YResult DirectShowSetAutomaticSettings(void* moduleData, YBool* pValue);
YResult DirectShowGetGain(void* moduleData, YUInt32* pValue);
YResult DirectShowSetGain(void* moduleData, YUInt32* pValue);
YResult DirectShowGetGainMin(void* moduleData, YUInt32* pValue);
YResult DirectShowGetGainMax(void* moduleData, YUInt32* pValue);
YResult DirectShowGetExposure(void* moduleData, YUInt32* pValue);
YResult DirectShowSetExposure(void* moduleData, YUInt32* pValue);
YResult DirectShowGetExposureMin(void* moduleData, YUInt32* pValue);
YResult DirectShowGetExposureMax(void* moduleData, YUInt32* pValue);

} // namespace directshow
