// The camera-module core that the RTSP camera modules share: reading the module's
// camera list into the host's cameras, and capturing from each over RTSP/RTP with a
// decode thread that hands the next decoded picture to a waiting frame request.
//
// A module is a constant profile (its list, the URL it accepts, its line fields, its
// camera names, its request form, and hooks around the RTSP session) and the two
// exports, which call RtspCameraInitialize and RtspCameraUninitialize with it.
#pragma once

#include "devices/CameraModule.h"
#include "modules/rtsp/RtspSession.h"

#include <cstdio>

struct RtspCamera;

struct RtspCameraProfile {
    // The camera list's places, tried in order, each used as written.
    const char* const* listPaths;
    size_t listPathCount;
    // What a camera's URL must begin with, in any case ("rtsp://"); otherUrlPrefix, when
    // set, is accepted as well.
    const char* urlPrefix;
    // The line's fields after the URL that are kept; the last kept one takes the rest of
    // the line. Fields beyond them are ignored (then the URL ends at the first blank).
    int keptFields;
    // Fields after the URL that end the URL at a blank or tab (>= keptFields).
    int fieldsAfterUrl;
    // Appended to the list's URL to make the URL streamed from.
    const char* streamSuffix;
    // The camera family in the camera's id "[index] family URL".
    const char* family;
    RtspForm form;
    // Optional: beforeSession runs before the RTSP session is opened (a login); a failure
    // fails the start. When it succeeded, afterTeardown runs once the session is torn
    // down and freed, at the stop or at a later failure of the start (the logout).
    YResult (*beforeSession)(RtspCamera* camera);
    void (*afterTeardown)(RtspCamera* camera);
    // The longest kept field of a line, in characters (at most RtspCameraTextMax).
    size_t fieldMax;
    const char* otherUrlPrefix;
    // Optional: opens the RTSP session in place of the form's plain-URL open of the
    // stream URL on the given port (a form whose requests need the module's texts).
    YResult (*openSession)(RtspCamera* camera, int port, RtspSession** ppSession);
};

// The longest URL or field kept, in characters.
constexpr size_t RtspCameraTextMax = 1023;
constexpr int RtspCameraMaxFields = 4;

// Starts the module: reads its camera list (-1 "No camera list found" when none opens)
// and appends a camera to pDevices for every valid line while the list has room.
YResult RtspCameraInitialize(const RtspCameraProfile& profile, YList* pDevices, CameraCreateProc createCamera);
YResult RtspCameraUninitialize();

// Reads an open camera list as RtspCameraInitialize does. A line that fails is skipped
// (its failure recorded); a full host list ends the reading. Returns 0, or the failure
// of an append.
YResult RtspCameraReadList(const RtspCameraProfile& profile, std::FILE* list, YList* pDevices,
                           CameraCreateProc createCamera);

// Makes the camera of one list line (split in place) with the given index in the
// host's list. The camera is handed out as soon as the host made it, so that the host
// can free it when a later step fails.
YResult RtspCameraCreate(const RtspCameraProfile& profile, char* line, CameraCreateProc createCamera, YInt32 index,
                         HCamera* pHCamera);

// The id's text for a URL: its password, if it carries one, shown as "***".
void RtspCameraMaskUrl(const char* url, char* masked, size_t capacity);

// What a module's hooks may read of a camera.
const char* RtspCameraUrl(const RtspCamera* camera);
const char* RtspCameraField(const RtspCamera* camera, int index);
// The host's camera that the record belongs to.
Camera* RtspCameraOwner(const RtspCamera* camera);
// A slot for what a module's hooks keep between beforeSession and afterTeardown; empty
// otherwise.
void*& RtspCameraModuleState(RtspCamera* camera);
