// The camera parameters of a capture-device camera: AutomaticSettings switches the
// device's gain, brightness, exposure and white balance between automatic and manual
// control; Gain and Exposure are the device's gain and exposure controls.
#include "modules/directshow/DirectShowSlots.h"

#include "core/YCheck.h"
#include "modules/common/ModuleGuard.h"

namespace directshow {

namespace {

// The capture library's property ids.
constexpr int brightnessProperty = 1;
constexpr int whiteBalanceProperty = 8;
constexpr int gainProperty = 10;
constexpr int exposureProperty = 4096 + 4;
// Passed as the flags of SetProperty by applySettings, which picks one of these two modes for all
// four properties.
constexpr int automaticControl = 1;
constexpr int manualControl = 2;

// The capturer's one camera, and the device id its property calls pass (unused).
constexpr int theCamera = 0;
constexpr int anyDevice = 0;

// One property's state, carried from the reading pass of applySettings to its writing pass. Naming
// only the property in the initialiser leaves value and flags at 0 until GetProperty fills them.
struct Reading {
    int property;
    int value = 0;
    int flags = 0;
};

DirectShowCameraData* dataOf(void* moduleData)
{
    return static_cast<DirectShowCameraData*>(moduleData);
}

// Run by the gain and exposure helpers before they touch the capturer. On -7 they return at once,
// so a getter leaves *pValue as it was.
YResult mustBeCapturing(const DirectShowCameraData* block)
{
    if (block->camera->IsCapturing) return Y_OK;
    return y::raise(-7, L"Camera must be capturing in order to perform this operation");
}

enum class RangeEnd { minimum, maximum };

// The device's answers are not checked: a device without the property gives 0.
YResult getValue(void* moduleData, int property, YUInt32* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    DirectShowCameraData* block = dataOf(moduleData);
    Y_RETURN_IF_FAILED(mustBeCapturing(block));
    // Declared after the checks, so a refused call never initialises the media layer; it stays in
    // force until the function returns.
    ComScope com;
    int value = 0, flags = 0;
    block->capturer->GetProperty(theCamera, anyDevice, property, &value, &flags);
    *pValue = static_cast<YUInt32>(value);
    return Y_OK;
}

// The new value under the control mode the property has now.
YResult setValue(void* moduleData, int property, const YUInt32* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    DirectShowCameraData* block = dataOf(moduleData);
    Y_RETURN_IF_FAILED(mustBeCapturing(block));
    ComScope com;
    int current = 0, flags = 0;
    // Read only for its flags: the current value is discarded, and the flags go back with the new
    // value. A property that reports flags 1 is written with 1 again, so setting a value does not
    // itself ask for manual control.
    block->capturer->GetProperty(theCamera, anyDevice, property, &current, &flags);
    block->capturer->SetProperty(theCamera, anyDevice, property, static_cast<int>(*pValue), flags);
    return Y_OK;
}

// One GetPropertyRange call yields both ends, and end picks which is handed out; the step, default
// and capabilities are required arguments whose results are dropped.
YResult getRangeEnd(void* moduleData, int property, RangeEnd end, YUInt32* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    DirectShowCameraData* block = dataOf(moduleData);
    Y_RETURN_IF_FAILED(mustBeCapturing(block));
    ComScope com;
    int minimum = 0, maximum = 0, step = 0, defaultValue = 0, capabilities = 0;
    block->capturer->GetPropertyRange(theCamera, anyDevice, property, &minimum, &maximum, &step, &defaultValue,
                                      &capabilities);
    *pValue = static_cast<YUInt32>(end == RangeEnd::minimum ? minimum : maximum);
    return Y_OK;
}

// Clears the previous error first, so that an error found after the call comes from this
// operation. The slots below do all their work, null checks included, inside the operation.
template <class Operation>
YResult guardedSlot(Operation operation)
{
    YErrorClear();
    return ModuleGuarded(operation);
}

} // namespace

// Works in two passes, reading all four properties before writing any, so a failed read leaves the
// device unchanged. It does not check for capturing itself; DirectShowSetAutomaticSettings does
// that before calling.
YResult applySettings(DirectShowCameraData* block, YBool automatic)
{
    ComScope com;
    // The writing loop picks entries by index, so this order and the indexes there must change
    // together.
    Reading readings[] = {{gainProperty}, {exposureProperty}, {brightnessProperty}, {whiteBalanceProperty}};
    for (Reading& reading : readings) {
        if (block->capturer->GetProperty(theCamera, anyDevice, reading.property, &reading.value, &reading.flags) < 0)
            return y::raise(Y_ERROR_FAILED, L"Could not get quality props");
    }
    const int flags = automatic ? automaticControl : manualControl;
    // Written in the order gain, brightness, exposure, white balance.
    for (const Reading* reading : {&readings[0], &readings[2], &readings[1], &readings[3]}) {
        // Writes back the value just read, so only the control mode is meant to change. A failure
        // returns at once without undoing earlier writes: if exposure fails, gain and brightness
        // have already been written.
        if (block->capturer->SetProperty(theCamera, anyDevice, reading->property, reading->value, flags) < 0)
            return y::raise(Y_ERROR_FAILED, L"Could not set quality props");
    }
    return Y_OK;
}

// Answers from the stored setting without asking the device, so unlike gain and exposure it also
// works while not capturing.
YResult DirectShowGetAutomaticSettings(void* moduleData, YBool* pValue)
{
    return guardedSlot([&] {
        Y_CHECK_NOT_NULL(pValue);
        *pValue = dataOf(moduleData)->automaticSettings;
        return Y_OK;
    });
}

YResult DirectShowSetAutomaticSettings(void* moduleData, YBool* pValue)
{
    return guardedSlot([&] {
        Y_CHECK_NOT_NULL(pValue);
        DirectShowCameraData* block = dataOf(moduleData);
        // The device is switched before the setting is stored, so a failure here keeps the old
        // stored value. While not capturing, the device is left alone and only the setting
        // changes.
        if (block->camera->IsCapturing) Y_RETURN_IF_FAILED(applySettings(block, *pValue));
        block->automaticSettings = *pValue;
        return Y_OK;
    });
}

YResult DirectShowGetGain(void* moduleData, YUInt32* pValue)
{
    return guardedSlot([&] { return getValue(moduleData, gainProperty, pValue); });
}

YResult DirectShowSetGain(void* moduleData, YUInt32* pValue)
{
    return guardedSlot([&] { return setValue(moduleData, gainProperty, pValue); });
}

YResult DirectShowGetGainMin(void* moduleData, YUInt32* pValue)
{
    return guardedSlot([&] { return getRangeEnd(moduleData, gainProperty, RangeEnd::minimum, pValue); });
}

YResult DirectShowGetGainMax(void* moduleData, YUInt32* pValue)
{
    return guardedSlot([&] { return getRangeEnd(moduleData, gainProperty, RangeEnd::maximum, pValue); });
}

YResult DirectShowGetExposure(void* moduleData, YUInt32* pValue)
{
    return guardedSlot([&] { return getValue(moduleData, exposureProperty, pValue); });
}

// The value reaches the device as given, without being compared with the range that the two
// functions below report.
YResult DirectShowSetExposure(void* moduleData, YUInt32* pValue)
{
    return guardedSlot([&] { return setValue(moduleData, exposureProperty, pValue); });
}

YResult DirectShowGetExposureMin(void* moduleData, YUInt32* pValue)
{
    return guardedSlot([&] { return getRangeEnd(moduleData, exposureProperty, RangeEnd::minimum, pValue); });
}

YResult DirectShowGetExposureMax(void* moduleData, YUInt32* pValue)
{
    return guardedSlot([&] { return getRangeEnd(moduleData, exposureProperty, RangeEnd::maximum, pValue); });
}

} // namespace directshow
