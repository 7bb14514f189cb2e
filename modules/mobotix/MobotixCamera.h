// The Mobotix camera module: one camera per line of its list, each streaming through its
// own stream client while capturing. The process-wide MxPEG framework, its status
// handler and libcurl are set up by Initialize and released by Uninitialize.
#pragma once

#include "devices/CameraModule.h"

#include <cstdio>

// Reads the camera list (the first of "VidmodMobotixIpCameras.ini",
// "~/.VidmodMobotix/VidmodMobotixIpCameras.ini", "/etc/VidmodMobotixIpCameras.ini" that
// opens) into pDevices.
YResult MobotixInitialize(YList* pDevices, CameraCreateProc createCamera);
YResult MobotixUninitialize();

// The cameras of an opened list; a line that makes no camera is skipped, and a full
// host list ends the reading.
YResult MobotixReadList(std::FILE* list, YList* pDevices, CameraCreateProc createCamera);

extern "C" YResult MobotixStartCapturing(HCamera hCamera);
extern "C" YResult MobotixStopCapturing(HCamera hCamera);
extern "C" YResult MobotixGetFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage);
extern "C" YResult MobotixFreeCamera(HCamera hCamera);
