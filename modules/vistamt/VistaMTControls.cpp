// The device controls that a capture writes: the fixed presets, the capture window and
// the exposure mode. Writes are not checked: a device that refuses one keeps its own
// value, and the frames show whether capture works.
#include "modules/vistamt/VistaMTCamera.h"

#include "platform/vendor/vcimt.h"

#include <initializer_list>
#include <utility>

namespace y::vistamt {

namespace {

using ControlWrite = std::pair<YInt32, YInt32>;

void writeControls(std::initializer_list<ControlWrite> writes)
{
    for (const ControlWrite& write : writes) writeControl(write.first, write.second);
}

// Manual exposure: the device's base value, read once, divided by the divisor.
void writeManualExposureValue(VistaMTCamera* data)
{
    if (data->exposureBase == 0) data->exposureBase = readControl(VC_CONTROL_EXPOSURE_BASE);
    data->exposureValue = data->exposureBase / data->exposureDivisor;
    writeControl(VC_CONTROL_EXPOSURE_VALUE, data->exposureValue);
}

} // namespace

YInt32 readControl(YInt32 id)
{
    int32_t value = 0;
    if (VcGetControlValue(id, &value, sizeof value, nullptr) != 0) return 0;
    return value;
}

void writeControl(YInt32 id, YInt32 value)
{
    VcSetControlValue(id, value, sizeof value);
}

void VistaMTApplyControls(VistaMTCamera* data)
{
    writeControls({{8, 0}, {49, 1}, {1, data->exposureMode}, {4, 0}, {6, 125}, {7, 125}, {10, 75}, {11, 125},
                   {12, 1}, {14, 75}, {18, 0}, {23, 0}, {29, 125}, {38, 125}, {41, 125}, {46, 1}, {128, 0},
                   {134, 0}, {129, 0}, {133, 2}});
}

void VistaMTApplyWindowControls(VistaMTCamera* data)
{
    writeControls({{8, 0}, {31, data->window[0]}, {32, data->window[1]}, {33, data->window[2]},
                   {34, data->window[3]}, {2, 0}, {3, 0}});
    if (data->exposureMode == 0) writeManualExposureValue(data);
    writeControls({{13, 2}, {9, 0}, {130, 0}, {128, 0}, {129, 0}, {8, 1}});
}

void VistaMTApplyExposureMode(VistaMTCamera* data, YBool automatic)
{
    data->exposureMode = automatic ? 2 : 0;
    writeControl(VC_CONTROL_EXPOSURE_MODE, data->exposureMode);
    if (data->exposureMode == 0) writeManualExposureValue(data);
}

} // namespace y::vistamt
