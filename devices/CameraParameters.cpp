// The camera's parameters: the host's settings and the module's controls behind its
// slots, the reset, and the hooks that guard sets and copies while a camera captures.
#include "devices/CameraInternal.h"

#include "core/YCheck.h"
#include "core/YParametersInternal.h"
#include "core/YStrings.h"

#include <type_traits>

using y::devices::cameraOf;
using y::devices::loadFlag;
using y::devices::passUpSlotResult;
using y::devices::storeFlag;

namespace {

// The flags that frames are flipped by are read and written whole, across threads.
template <YBool Camera::*Flag>
YResult getFlag(Camera* camera, YBool* pValue)
{
    *pValue = loadFlag(camera->*Flag);
    return Y_OK;
}

// No capture check is needed here: checkSetParameter lets both mirror flags through at any time,
// and mirror in CameraCapture.cpp loads them for each frame.
template <YBool Camera::*Flag>
YResult setFlag(Camera* camera, const YBool* pValue)
{
    storeFlag(camera->*Flag, *pValue);
    return Y_OK;
}

// A control of the module: its slot with ModuleData, -6 without one.
template <auto Slot, typename T>
YResult readThroughSlot(Camera* camera, T* pValue)
{
    // Slot is a member pointer fixed at compile time, so this one body serves every control and
    // bound, and a wrong slot type fails to compile.
    auto slot = camera->*Slot;
    if (slot == nullptr) return y::raise(Y_ERROR_NOT_SUPPORTED);
    return passUpSlotResult(slot(camera->ModuleData, pValue));
}

template <auto Slot, typename T>
YResult writeThroughSlot(Camera* camera, const T* pValue)
{
    auto slot = camera->*Slot;
    if (slot == nullptr) return y::raise(Y_ERROR_NOT_SUPPORTED);
    T value = *pValue; // the module's slot takes a writable pointer
    // Whatever the module writes into the local copy is dropped, so the caller's const value stays
    // as it was.
    return passUpSlotResult(slot(camera->ModuleData, &value));
}

// The password is write-only: whoever holds the camera can set it for the module, but
// no reader gets it back.
YResult readNoPassword(Camera* /*camera*/, YWChar* szValue) { return YStringCopyW(L"", szValue); }

// T chooses both the slot signature and the declared type: YBool gives ypvtBoolean, anything else
// ypvtUInt32. Use it with these two types only, or the declared type no longer fits the value.
template <typename T, auto Get, auto Set>
constexpr auto moduleControl(YUInt16 id, const YWChar* name)
{
    return y::procedureParameter<Camera, std::is_same_v<T, YBool> ? ypvtBoolean : ypvtUInt32>(id, name)
        .template getter<readThroughSlot<Get, T>>()
        .template setter<writeThroughSlot<Set, T>>();
}

// A bound has no setter slot in Camera, so it is read-only. Each read asks the module, and nothing
// is cached in the camera.
template <auto Get>
constexpr auto moduleBound(YUInt16 id, const YWChar* name)
{
    return y::procedureParameter<Camera, ypvtUInt32>(id, name).template getter<readThroughSlot<Get, YUInt32>>().readOnly();
}

// Entries without a getter or setter of their own are plain fields that the engine handles itself.
// Entries with procedures need a line in copyParameters if their value is to be copied, and a
// setting that may change during capture must also be listed in settableWhileCapturing.
constexpr auto rootMembers = y::parameterList<Camera>(
    Y_PARAMETER(Camera, MirrorHorizontal, ypvtBoolean, CAMERA_PARAMETER_MIRROR_HORIZONTAL, L"MirrorHorizontal")
        .getter<getFlag<&Camera::MirrorHorizontal>>()
        .setter<setFlag<&Camera::MirrorHorizontal>>(),
    Y_PARAMETER(Camera, MirrorVertical, ypvtBoolean, CAMERA_PARAMETER_MIRROR_VERTICAL, L"MirrorVertical")
        .getter<getFlag<&Camera::MirrorVertical>>()
        .setter<setFlag<&Camera::MirrorVertical>>(),
    moduleControl<YBool, &Camera::GetAutomaticSettings, &Camera::SetAutomaticSettings>(
        CAMERA_PARAMETER_AUTOMATIC_SETTINGS, L"AutomaticSettings"),
    moduleControl<YUInt32, &Camera::GetGain, &Camera::SetGain>(CAMERA_PARAMETER_GAIN, L"Gain"),
    moduleBound<&Camera::GetGainMin>(CAMERA_PARAMETER_GAIN_MIN, L"GainMin"),
    moduleBound<&Camera::GetGainMax>(CAMERA_PARAMETER_GAIN_MAX, L"GainMax"),
    moduleControl<YUInt32, &Camera::GetExposure, &Camera::SetExposure>(CAMERA_PARAMETER_EXPOSURE, L"Exposure"),
    moduleBound<&Camera::GetExposureMin>(CAMERA_PARAMETER_EXPOSURE_MIN, L"ExposureMin"),
    moduleBound<&Camera::GetExposureMax>(CAMERA_PARAMETER_EXPOSURE_MAX, L"ExposureMax"),
    Y_PARAMETER(Camera, IP_UserName, ypvtString, CAMERA_PARAMETER_IP_USER_NAME, L"IP_UserName"),
    Y_PARAMETER(Camera, IP_Password, ypvtString, CAMERA_PARAMETER_IP_PASSWORD, L"IP_Password")
        .getter<readNoPassword>(),
    Y_PARAMETER(Camera, IP_ChannelId, ypvtString, CAMERA_PARAMETER_IP_CHANNEL_ID, L"IP_ChannelId"),
    Y_PARAMETER(Camera, IP_ChannelName, ypvtString, CAMERA_PARAMETER_IP_CHANNEL_NAME, L"IP_ChannelName"),
    Y_PARAMETER(Camera, Video_FileName, ypvtString, CAMERA_PARAMETER_VIDEO_FILE_NAME, L"Video_FileName"),
    Y_PARAMETER(Camera, Video_DropFrames, ypvtBoolean, CAMERA_PARAMETER_VIDEO_DROP_FRAMES, L"Video_DropFrames"));

// While a camera captures only the mirror flags and the module's live controls change.
bool settableWhileCapturing(YParameterId parameterId)
{
    // Only the low 16 bits hold the parameter's own number, so the rest is masked off before the
    // comparison: 0x20005 is looked up as 5.
    switch (parameterId & 0xFFFFu) {
    case CAMERA_PARAMETER_MIRROR_HORIZONTAL:
    case CAMERA_PARAMETER_MIRROR_VERTICAL:
    case CAMERA_PARAMETER_AUTOMATIC_SETTINGS:
    case CAMERA_PARAMETER_GAIN:
    case CAMERA_PARAMETER_EXPOSURE: return true;
    // Refusing is the default, so a newly added parameter is locked during capture until it is
    // listed above. The strings and Video_DropFrames fall here.
    default: return false;
    }
}

YResult checkSetParameter(HYObject hCamera, YInt32 /*part*/, YParameterId parameterId)
{
    // A null handle has no capture state to protect, so it passes this check.
    if (hCamera == nullptr || !loadFlag(cameraOf(hCamera)->IsCapturing)) return Y_OK;
    if (settableWhileCapturing(parameterId)) return Y_OK;
    return y::raise(Y_ERROR_INVALID_OPERATION, L"Cannot set parameter while camera is capturing");
}

// A missing slot on either camera gives -6, and the destination is written only after the source
// was read successfully.
template <auto Get, auto Set, typename T>
YResult copyThroughSlots(Camera* destination, Camera* source)
{
    // Zeroed first, so a getter that reports success without writing passes on 0 and not stray
    // memory.
    T value{};
    Y_RETURN_IF_FAILED((readThroughSlot<Get, T>(source, &value)));
    return writeThroughSlot<Set, T>(destination, &value);
}

// Runs before the engine copies the plain values (the strings but the password, and
// Video_DropFrames); copies what the engine leaves to procedures.
YResult copyParameters(HYObject hDstCamera, HYObject hSrcCamera)
{
    Camera* destination = cameraOf(hDstCamera);
    Camera* source = cameraOf(hSrcCamera);
    // Only the destination must be idle. The source is just read, so it may go on capturing.
    if (loadFlag(destination->IsCapturing))
        return y::raise(Y_ERROR_INVALID_OPERATION, L"Cannot copy parameters while camera is capturing");
    // The first failure ends the copy, and what was written before it stays. If the source has no
    // GetGain, for instance, the automatic setting is already copied when -6 is returned, while
    // gain, exposure, mirror flags and password are untouched.
    Y_RETURN_IF_FAILED(
        (copyThroughSlots<&Camera::GetAutomaticSettings, &Camera::SetAutomaticSettings, YBool>(destination, source)));
    Y_RETURN_IF_FAILED((copyThroughSlots<&Camera::GetGain, &Camera::SetGain, YUInt32>(destination, source)));
    Y_RETURN_IF_FAILED((copyThroughSlots<&Camera::GetExposure, &Camera::SetExposure, YUInt32>(destination, source)));
    storeFlag(destination->MirrorHorizontal, loadFlag(source->MirrorHorizontal));
    storeFlag(destination->MirrorVertical, loadFlag(source->MirrorVertical));
    // The password is taken straight from the source's field because its getter yields only an
    // empty string. It is set through the parameter tree and not by assigning the pointer:
    // CameraReset frees the strings of each camera, so a shared pointer would be freed twice.
    return YParameterSetW(&y::devices::cameraParameterRoot, destination,
                          Y_PARAMETER_ID(CAMERA_PARAMETER_IP_PASSWORD, 0, ypcValue), source->IP_Password);
}

YResult resetParameters(HYObject hCamera)
{
    if (hCamera == nullptr) return Y_OK; // no static parameters
    return CameraReset(hCamera);
}

} // namespace

namespace y::devices {

// Constants like these are local to their source file by default. The extern declarations in
// CameraInternal.h make them visible to CameraObject.cpp, which puts the block into the camera
// type.
constexpr YParameterDescriptor cameraParameterRoot = y::parameterRoot(rootMembers);
constexpr YParameterBlock cameraParameterBlock =
    y::parameterBlock(&cameraParameterRoot, resetParameters, checkSetParameter, copyParameters);

YResult passUpSlotResult(YResult result)
{
    // The module has its own copy of the core, so its error does not reach the host's record and
    // is raised again here. A result of -6 is recorded and returned as -6, while a positive 1
    // becomes 0.
    return result < 0 ? y::raise(result) : Y_OK;
}

} // namespace y::devices

extern "C" {

// CameraCreate also calls this to give a new camera its defaults, before any module has filled a
// slot. IsCapturing has to be 0 by then, since a stop without a slot fails and creation would fail
// with it.
YResult CameraReset(HCamera hCamera)
{
    Y_CHECK_HANDLE(hCamera, CameraTypeDescriptor());
    Camera* camera = cameraOf(hCamera);
    // Stopping comes first because a capturing module may still read the strings that are freed
    // below.
    if (loadFlag(camera->IsCapturing)) Y_RETURN_IF_FAILED(y::devices::stopCapturing(camera));
    storeFlag(camera->MirrorHorizontal, Y_FALSE);
    storeFlag(camera->MirrorVertical, Y_FALSE);
    // The strings are found through the parameter tree, so a new host string must be listed in
    // rootMembers to be freed. Id is not listed: it belongs to the module and survives a reset.
    YParametersFreeStrings(&y::devices::cameraParameterRoot, camera);
    // A plain store is enough, as the capture has been stopped and this setting is locked while
    // one runs.
    camera->Video_DropFrames = Y_TRUE;
    return Y_OK;
}

} // extern "C"
