// The interfaces of capture devices and of building capture graphs: finding devices by
// category (a device enumerator handing out monikers, each naming one device, with a
// property bag holding its "FriendlyName"), configuring a device's stream, its picture
// and camera properties, and the capture graph builder that finds pins and interfaces
// of a graph's filters. The shapes are DirectShow's, cut to the calls the capture
// library makes; integers are 32-bit where DirectShow's are long.
#pragma once

#include "platform/media/interfaces.h"

#include <cstdint>

namespace media {

// Wide strings handed out through property bags: a 32-bit length before the units, from
// the C heap (platform/bstr.h); SysFreeString frees them.
using BSTR = wchar_t*;
BSTR SysAllocString(const wchar_t* text);
void SysFreeString(BSTR text);

enum VARENUM : uint16_t { VT_EMPTY = 0, VT_I4 = 3, VT_BSTR = 8 };

// A value of one of the types above; VariantClear frees a string it holds.
struct VARIANT {
    uint16_t vt;
    union {
        int32_t lVal;
        BSTR bstrVal;
    };
};
void VariantInit(VARIANT* value);
HRESULT VariantClear(VARIANT* value);

struct IPropertyBag : virtual IUnknown {
    static constexpr IID iid{0xa5849e6d, 0xf4dc, 0x4dd6, {0xb6, 0xd2, 0x21, 0x39, 0x66, 0xfe, 0xdb, 0x66}};
    // value->vt says the type wanted (VT_EMPTY: the stored one); E_INVALIDARG for a name
    // the bag does not hold. errorLog is not used.
    virtual HRESULT Read(const wchar_t* name, VARIANT* value, IUnknown* errorLog) = 0;
};

// A binding's context; no options are kept.
struct IBindCtx : virtual IUnknown {
    static constexpr IID iid{0x7a1830d5, 0x3898, 0x4fa5, {0xbd, 0x22, 0x38, 0xbc, 0x7e, 0xf2, 0xfc, 0xc7}};
};
HRESULT CreateBindCtx(uint32_t reserved, IBindCtx** context);

// The name of one device: binding it to an object opens the device as a filter; binding
// it to storage gives its property bag.
struct IMoniker : virtual IUnknown {
    static constexpr IID iid{0x1c589933, 0x51af, 0x4da8, {0x9a, 0xf4, 0x8e, 0x60, 0xeb, 0x64, 0xf9, 0xa4}};
    // context may be NULL; left must be NULL.
    virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, const IID& iid, void** object) = 0;
    virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, const IID& iid, void** object) = 0;
};

struct IEnumMoniker : virtual IUnknown {
    static constexpr IID iid{0x5a0ffc5e, 0xe007, 0x473b, {0xb8, 0x81, 0x20, 0x27, 0x3c, 0xb3, 0x0c, 0x88}};
    virtual HRESULT Next(uint32_t count, IMoniker** monikers, uint32_t* fetched) = 0;
    virtual HRESULT Skip(uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
};

// The system device enumerator (CLSID_SystemDeviceEnum).
struct ICreateDevEnum : virtual IUnknown {
    static constexpr IID iid{0xb1001514, 0x718d, 0x4944, {0xae, 0x92, 0x68, 0xef, 0xb8, 0x15, 0x3e, 0x5d}};
    // The devices of category, in their order; S_FALSE and NULL when there are none (or
    // the category is not known). flags is not used.
    virtual HRESULT CreateClassEnumerator(const CLSID& category, IEnumMoniker** monikers, uint32_t flags) = 0;
};

// What a video capture pin can deliver for one of its media types: size bounds and
// steps, frame-interval bounds (100-nanosecond units) and bit-rate bounds. Fields that
// this layer has no value for are 0.
struct VIDEO_STREAM_CONFIG_CAPS {
    GUID guid; // the format type
    uint32_t VideoStandard;
    int32_t InputSize[2];
    int32_t MinCroppingSize[2];
    int32_t MaxCroppingSize[2];
    int32_t CropGranularityX;
    int32_t CropGranularityY;
    int32_t CropAlignX;
    int32_t CropAlignY;
    int32_t MinOutputSize[2];
    int32_t MaxOutputSize[2];
    int32_t OutputGranularityX;
    int32_t OutputGranularityY;
    int32_t StretchTapsX;
    int32_t StretchTapsY;
    int32_t ShrinkTapsX;
    int32_t ShrinkTapsY;
    int64_t MinFrameInterval;
    int64_t MaxFrameInterval;
    int32_t MinBitsPerSecond;
    int32_t MaxBitsPerSecond;
};
static_assert(sizeof(VIDEO_STREAM_CONFIG_CAPS) == 128);

// The stream formats of a capture pin.
struct IAMStreamConfig : virtual IUnknown {
    static constexpr IID iid{0xaffa4961, 0xe96d, 0x4a63, {0xa8, 0xc3, 0xf2, 0x46, 0x82, 0x56, 0x30, 0x79}};
    // Makes type the pin's one offered type (the device may adjust its size and rate:
    // GetFormat reads what it chose). VFW_E_NOT_STOPPED while the filter streams.
    virtual HRESULT SetFormat(const AM_MEDIA_TYPE* type) = 0;
    // The connection's type, else the one set, else the device's current one; from
    // CreateMediaType (the caller frees it with DeleteMediaType).
    virtual HRESULT GetFormat(AM_MEDIA_TYPE** type) = 0;
    // count: stream capabilities; size: bytes of each one's caps block.
    virtual HRESULT GetNumberOfCapabilities(int32_t* count, int32_t* size) = 0;
    // caps: a VIDEO_STREAM_CONFIG_CAPS. S_FALSE for an index past the last.
    virtual HRESULT GetStreamCaps(int32_t index, AM_MEDIA_TYPE** type, uint8_t* caps) = 0;
};

// Flags of a device property: which adjustment rules, the device's or the caller's.
constexpr int32_t VideoProcAmp_Flags_Auto = 0x1;
constexpr int32_t VideoProcAmp_Flags_Manual = 0x2;
constexpr int32_t CameraControl_Flags_Auto = 0x1;
constexpr int32_t CameraControl_Flags_Manual = 0x2;

// Picture properties (brightness 0 .. gain 9), in the device's units.
struct IAMVideoProcAmp : virtual IUnknown {
    static constexpr IID iid{0x0661daa5, 0xd1d7, 0x4a6e, {0x9b, 0x89, 0x63, 0xa6, 0xbc, 0xd9, 0x52, 0x59}};
    virtual HRESULT GetRange(int32_t property, int32_t* minimum, int32_t* maximum, int32_t* step, int32_t* defaultValue,
                             int32_t* capsFlags) = 0;
    virtual HRESULT Set(int32_t property, int32_t value, int32_t flags) = 0;
    virtual HRESULT Get(int32_t property, int32_t* value, int32_t* flags) = 0;
};

// Camera properties (pan 0 .. focus 6), in the device's units.
struct IAMCameraControl : virtual IUnknown {
    static constexpr IID iid{0xeccc4267, 0xbcb6, 0x4a39, {0xaa, 0x0f, 0xb6, 0x75, 0x17, 0x04, 0x3a, 0x7b}};
    virtual HRESULT GetRange(int32_t property, int32_t* minimum, int32_t* maximum, int32_t* step, int32_t* defaultValue,
                             int32_t* capsFlags) = 0;
    virtual HRESULT Set(int32_t property, int32_t value, int32_t flags) = 0;
    virtual HRESULT Get(int32_t property, int32_t* value, int32_t* flags) = 0;
};

// A pin's category (what its stream is for), asked of the pin: AMPROPSETID_Pin with
// AMPROPERTY_PIN_CATEGORY gives a GUID.
struct IKsPropertySet : virtual IUnknown {
    static constexpr IID iid{0x572db768, 0x3b69, 0x47a5, {0xa3, 0x7b, 0x3a, 0xd5, 0x74, 0xc2, 0x19, 0x57}};
    virtual HRESULT Get(const GUID& propertySet, uint32_t id, void* instanceData, uint32_t instanceLength,
                        void* propertyData, uint32_t dataLength, uint32_t* returned) = 0;
};
constexpr GUID AMPROPSETID_Pin{0x65321495, 0x82c6, 0x42f2, {0x80, 0x18, 0xe6, 0xad, 0xbe, 0x97, 0xff, 0x78}};
constexpr uint32_t AMPROPERTY_PIN_CATEGORY = 0;

// Builds capture graphs over a filter graph it is given.
struct ICaptureGraphBuilder2 : virtual IUnknown {
    static constexpr IID iid{0xbaa315cc, 0x82d6, 0x4c86, {0x83, 0x0d, 0x1d, 0x0a, 0xe9, 0x1d, 0x12, 0x29}};
    virtual HRESULT SetFiltergraph(IGraphBuilder* graph) = 0;
    virtual HRESULT GetFiltergraph(IGraphBuilder** graph) = 0;
    // Interface iid of filter itself, else of its first output pin of category and major
    // type (NULL: any) that answers it. E_NOINTERFACE when none does.
    virtual HRESULT FindInterface(const GUID* category, const GUID* type, IBaseFilter* filter, const IID& iid,
                                  void** object) = 0;
    // The index-th pin of source (a filter, or a pin itself) in direction, of category and
    // major type when given, and unconnected when asked. E_FAIL when there is none.
    virtual HRESULT FindPin(IUnknown* source, PIN_DIRECTION direction, const GUID* category, const GUID* type,
                            bool unconnected, int32_t index, IPin** pin) = 0;
    // Connects source's output (of category and type) through intermediate (may be NULL)
    // to renderer, letting the graph insert converters; with a NULL renderer the last
    // output is rendered into the graph.
    virtual HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* intermediate,
                                 IBaseFilter* renderer) = 0;
};

constexpr GUID PIN_CATEGORY_CAPTURE{0x4a12c46f, 0x8a3f, 0x4472, {0xad, 0xb4, 0xae, 0x2b, 0x4b, 0x60, 0x15, 0x01}};
constexpr GUID PIN_CATEGORY_PREVIEW{0x047ca0d6, 0x8b39, 0x40de, {0xa9, 0x84, 0x61, 0x09, 0x15, 0x08, 0x50, 0x2f}};
constexpr CLSID CLSID_SystemDeviceEnum{0xbf6ae4b3, 0x7434, 0x4e82, {0xab, 0x43, 0xde, 0x06, 0x3d, 0x6d, 0xe4, 0x2c}};
constexpr CLSID CLSID_VideoInputDeviceCategory{0xf8692f52, 0x4040, 0x4564, {0x87, 0xe7, 0x5d, 0x55, 0xe3, 0x4c, 0x3e, 0xdc}};
constexpr CLSID CLSID_CaptureGraphBuilder2{0xca274c95, 0x2f32, 0x4523, {0xb3, 0xf4, 0xfa, 0x44, 0xc2, 0x0e, 0xf0, 0x3f}};

inline constexpr const IID& IID_IPropertyBag = IPropertyBag::iid;
inline constexpr const IID& IID_IBindCtx = IBindCtx::iid;
inline constexpr const IID& IID_IMoniker = IMoniker::iid;
inline constexpr const IID& IID_IEnumMoniker = IEnumMoniker::iid;
inline constexpr const IID& IID_ICreateDevEnum = ICreateDevEnum::iid;
inline constexpr const IID& IID_IAMStreamConfig = IAMStreamConfig::iid;
inline constexpr const IID& IID_IAMVideoProcAmp = IAMVideoProcAmp::iid;
inline constexpr const IID& IID_IAMCameraControl = IAMCameraControl::iid;
inline constexpr const IID& IID_IKsPropertySet = IKsPropertySet::iid;
inline constexpr const IID& IID_ICaptureGraphBuilder2 = ICaptureGraphBuilder2::iid;


} // namespace media
