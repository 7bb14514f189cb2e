// The camera's parameter slots: each goes straight to a PvAPI attribute, also while
// the camera captures.
#include "modules/prosilica/ProsilicaCamera.h"

#include "core/YCheck.h"

#include <cstring>

namespace y::prosilica {

namespace {

constexpr size_t enumTextCapacity = 128;

PvHandle handleOf(void* moduleData)
{
    return static_cast<ProsilicaCamera*>(moduleData)->handle;
}

YResult getUint32(void* moduleData, YUInt32* pValue, const char* attribute, const YWChar* message)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pValue);
    uint32_t value = 0;
    Y_RETURN_IF_FAILED(pvCheck(PvAttrUint32Get(handleOf(moduleData), attribute, &value), message));
    *pValue = value;
    return Y_OK;
}

YResult setUint32(void* moduleData, YUInt32* pValue, const char* attribute, const YWChar* message)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pValue);
    return pvCheck(PvAttrUint32Set(handleOf(moduleData), attribute, *pValue), message);
}

// One end of an attribute's range: the minimum, or the maximum when wantMaximum.
YResult getRangeEnd(void* moduleData, YUInt32* pValue, const char* attribute, bool wantMaximum,
                    const YWChar* message)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pValue);
    uint32_t minimum = 0, maximum = 0;
    Y_RETURN_IF_FAILED(pvCheck(PvAttrRangeUint32(handleOf(moduleData), attribute, &minimum, &maximum), message));
    *pValue = wantMaximum ? maximum : minimum;
    return Y_OK;
}

constexpr const YWChar* exposureRangeMessage = L"Prosilica SDK > PvAttrRangeUint32(ExposureValue) call failed";

} // namespace

extern "C" YResult ProsilicaGetAutomaticSettings(void* moduleData, YBool* pValue)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pValue);
    char mode[enumTextCapacity] = {};
    Y_RETURN_IF_FAILED(pvCheck(PvAttrEnumGet(handleOf(moduleData), "ExposureMode", mode, sizeof mode, nullptr),
                               L"Prosilica SDK > PvAttrEnumGet() call failed"));
    mode[sizeof mode - 1] = '\0';
    *pValue = std::strcmp(mode, "Auto") == 0 ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

extern "C" YResult ProsilicaSetAutomaticSettings(void* moduleData, YBool* pValue)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pValue);
    return pvCheck(PvAttrEnumSet(handleOf(moduleData), "ExposureMode", *pValue ? "Auto" : "Manual"),
                   L"Prosilica SDK > PvAttrEnumSet(ExposureMode) call failed");
}

extern "C" YResult ProsilicaGetGain(void* moduleData, YUInt32* pValue)
{
    return getUint32(moduleData, pValue, "GainValue", L"Prosilica SDK > PvAttrUint32Get(GainValue) call failed");
}

extern "C" YResult ProsilicaSetGain(void* moduleData, YUInt32* pValue)
{
    return setUint32(moduleData, pValue, "GainValue", L"Prosilica SDK > PvAttrUint32Set(GainValue) call failed");
}

extern "C" YResult ProsilicaGetGainMin(void* moduleData, YUInt32* pValue)
{
    return getRangeEnd(moduleData, pValue, "GainValue", false, nullptr);
}

extern "C" YResult ProsilicaGetGainMax(void* moduleData, YUInt32* pValue)
{
    return getRangeEnd(moduleData, pValue, "GainValue", true, nullptr);
}

extern "C" YResult ProsilicaGetExposure(void* moduleData, YUInt32* pValue)
{
    return getUint32(moduleData, pValue, "ExposureValue",
                     L"Prosilica SDK > PvAttrUint32Get(ExposureValue) call failed");
}

extern "C" YResult ProsilicaSetExposure(void* moduleData, YUInt32* pValue)
{
    return setUint32(moduleData, pValue, "ExposureValue", nullptr);
}

extern "C" YResult ProsilicaGetExposureMin(void* moduleData, YUInt32* pValue)
{
    return getRangeEnd(moduleData, pValue, "ExposureValue", false, exposureRangeMessage);
}

extern "C" YResult ProsilicaGetExposureMax(void* moduleData, YUInt32* pValue)
{
    return getRangeEnd(moduleData, pValue, "ExposureValue", true, exposureRangeMessage);
}

} // namespace y::prosilica
