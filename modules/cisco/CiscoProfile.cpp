#include "modules/cisco/CiscoProfile.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YParameterStorage.h"
#include "core/YStrings.h"
#include "modules/cisco/CiscoHttp.h"
#include "modules/cisco/CiscoLogin.h"
#include "modules/cisco/WipedText.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

const char* const ciscoLists[] = {"VidmodCiscoIpCameras.ini", "~/.VidmodCisco/VidmodCiscoIpCameras.ini",
                                  "/etc/VidmodCiscoIpCameras.ini"};

enum Field { userName, password, channelId, channelName, fieldCount };

std::atomic<int> rtspPort{554};

// What a started camera keeps from its login to its logout.
struct CiscoState {
    CiscoLoginState login;
    char fields[fieldCount][CiscoFieldMax + 1] = {}; // the credentials and channel used
    ~CiscoState() { y::parameters::wipe(fields, sizeof fields); }
};

// Copies a host text as UTF-8 (at most CiscoFieldMax bytes) and wipes the copy made.
YResult copyParameter(const YWChar* text, char* target)
{
    char* utf8 = nullptr;
    Y_RETURN_IF_FAILED(YStringWToUtf8Dup(text, &utf8));
    std::snprintf(target, CiscoFieldMax + 1, "%s", utf8);
    y::parameters::wipe(utf8, std::strlen(utf8));
    YMemFree(utf8);
    return Y_OK;
}

// The camera's four IP parameters when all are set, the list's fields otherwise.
YResult chooseFields(RtspCamera* camera, CiscoState* state)
{
    const Camera* owner = RtspCameraOwner(camera);
    const YWChar* parameters[fieldCount] = {owner->IP_UserName, owner->IP_Password, owner->IP_ChannelId,
                                            owner->IP_ChannelName};
    bool allSet = true;
    for (const YWChar* parameter : parameters) allSet = allSet && parameter != nullptr;
    for (int i = 0; i < fieldCount; ++i) {
        if (allSet)
            Y_RETURN_IF_FAILED(copyParameter(parameters[i], state->fields[i]));
        else
            std::snprintf(state->fields[i], sizeof state->fields[i], "%s", RtspCameraField(camera, i));
    }
    return Y_OK;
}

YResult logIn(RtspCamera* camera)
{
    auto* state = new CiscoState;
    YResult result = chooseFields(camera, state);
    if (result >= 0)
        result = CiscoLogin(&state->login, RtspCameraUrl(camera), state->fields[userName], state->fields[password]);
    if (result < 0) {
        delete state;
        return result;
    }
    RtspCameraModuleState(camera) = state;
    return Y_OK;
}

void logOut(RtspCamera* camera)
{
    auto* state = static_cast<CiscoState*>(RtspCameraModuleState(camera));
    RtspCameraModuleState(camera) = nullptr;
    if (state == nullptr) return;
    CiscoLogout(&state->login, RtspCameraUrl(camera)); // a camera that does not answer is left all the same
    delete state;
}

// The session id and the channel enter the RTSP request lines percent-encoded, so that
// none of their bytes can end or change a request.
std::string escaped(const char* text)
{
    WipedText target(3 * std::strlen(text) + 1);
    CiscoHttpAppendEscaped(&target, text);
    return target.c_str();
}

YResult openSession(RtspCamera* camera, int, RtspSession** ppSession)
{
    auto* state = static_cast<CiscoState*>(RtspCameraModuleState(camera));
    if (state == nullptr) return y::raise(Y_ERROR_INVALID_OPERATION);
    return RtspSessionOpen(RtspCameraUrl(camera), escaped(state->login.sessionId).c_str(),
                           escaped(state->fields[channelId]).c_str(), escaped(state->fields[channelName]).c_str(),
                           rtspPort.load(), ppSession);
}

} // namespace

void CiscoSetRtspPort(int port)
{
    rtspPort.store(port);
}

const RtspCameraProfile CiscoProfile = {
    ciscoLists, 3, "http://", fieldCount, fieldCount, "", "Cisco", RtspForm::cisco, logIn, logOut,
    CiscoFieldMax, "https://", openSession,
};
