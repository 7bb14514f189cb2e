// The component-object basics of the media layer: result codes, 16-byte identifiers,
// reference-counted objects that hand out their interfaces by identifier, the
// per-thread initialisation count and the task allocator that media types and page
// lists are passed out in.
//
// Results are signed 32-bit values and every failure is negative, so callers that
// only ask "negative means failed" read them right. The numbers are the documented
// COM and DirectShow ones, so that a reader who knows those recognises them; the
// identifiers are fixed values of this system's own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace media {

using HRESULT = int32_t;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr HRESULT resultCode(uint32_t bits) { return static_cast<HRESULT>(bits); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = resultCode(0x80004001);
constexpr HRESULT E_NOINTERFACE = resultCode(0x80004002);
constexpr HRESULT E_POINTER = resultCode(0x80004003);
constexpr HRESULT E_ABORT = resultCode(0x80004004);
constexpr HRESULT E_FAIL = resultCode(0x80004005);
constexpr HRESULT E_UNEXPECTED = resultCode(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = resultCode(0x8007000E);
constexpr HRESULT E_INVALIDARG = resultCode(0x80070057);
// A device property that the device does not have.
constexpr HRESULT E_PROP_ID_UNSUPPORTED = resultCode(0x80070490);
// The device went away (unplugged) while it was in use.
constexpr HRESULT E_DEVICE_NOT_CONNECTED = resultCode(0x8007048F);
constexpr HRESULT CLASS_E_NOAGGREGATION = resultCode(0x80040110);
constexpr HRESULT REGDB_E_CLASSNOTREG = resultCode(0x80040154);

// Media-layer results.
constexpr HRESULT VFW_S_NO_MORE_ITEMS = resultCode(0x00040103);
constexpr HRESULT VFW_S_DUPLICATE_NAME = resultCode(0x0004022D);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = resultCode(0x80040204);
constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = resultCode(0x80040207);
constexpr HRESULT VFW_E_INVALID_DIRECTION = resultCode(0x80040208);
constexpr HRESULT VFW_E_NOT_CONNECTED = resultCode(0x80040209);
constexpr HRESULT VFW_E_NO_ALLOCATOR = resultCode(0x8004020A);
constexpr HRESULT VFW_E_BUFFER_OVERFLOW = resultCode(0x8004020D);
constexpr HRESULT VFW_E_BADALIGN = resultCode(0x8004020E);
constexpr HRESULT VFW_E_ALREADY_COMMITTED = resultCode(0x8004020F);
constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = resultCode(0x80040210);
constexpr HRESULT VFW_E_NOT_COMMITTED = resultCode(0x80040211);
constexpr HRESULT VFW_E_SIZENOTSET = resultCode(0x80040212);
constexpr HRESULT VFW_E_NOT_FOUND = resultCode(0x80040216);
constexpr HRESULT VFW_E_CANNOT_CONNECT = resultCode(0x80040217);
constexpr HRESULT VFW_E_CANNOT_RENDER = resultCode(0x80040218);
constexpr HRESULT VFW_E_NOT_STOPPED = resultCode(0x80040224);
constexpr HRESULT VFW_E_WRONG_STATE = resultCode(0x80040227);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = resultCode(0x8004022A);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = resultCode(0x8004022F);
constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = resultCode(0x80040249);

// A 16-byte identifier of a class or an interface.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i) {
            if (a.Data4[i] != b.Data4[i]) return false;
        }
        return true;
    }
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;

constexpr GUID GUID_NULL{};

// The root of every interface. Interfaces derive from it virtually, so that an object
// implementing several of them has one count and one identity.
struct IUnknown {
    static constexpr IID iid{0x99a88ee9, 0x0b5d, 0x4fb4, {0x89, 0xad, 0x49, 0x58, 0xde, 0x26, 0x15, 0x0d}};

    // The interface with identifier iid, with a reference added, in *object; NULL and
    // E_NOINTERFACE when the object has none.
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

inline constexpr const IID& IID_IUnknown = IUnknown::iid;

// Hands out interface pointer p through *object with a reference added.
template <class Interface>
HRESULT getInterface(Interface* p, void** object)
{
    *object = p;
    p->AddRef();
    return S_OK;
}

// Objects of the media layer alive in the process (filters, pins' owners, graphs,
// allocators, samples, clocks, enumerators): what a test reads to see that
// everything a graph made went with it.
int64_t mediaLiveObjectCount();

// Counts itself among the live objects from construction to destruction.
class LiveObject {
protected:
    LiveObject();
    ~LiveObject();
};

// A reference-counted object: starts with the creator's one reference and deletes
// itself when the last one goes. QueryInterface answers IUnknown; derived classes
// answer their own interfaces and pass the rest here.
class MediaObject : public virtual IUnknown, private LiveObject {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    MediaObject(const MediaObject&) = delete;
    MediaObject& operator=(const MediaObject&) = delete;

protected:
    MediaObject() = default;
    virtual ~MediaObject() = default;

private:
    std::atomic<uint32_t> references_{1};
};

// A class factory for the registry (registry.h): a new T with the creator's one
// reference, handed out through its interface Interface.
template <class T, class Interface>
HRESULT createObject(IUnknown** object)
{
    auto* made = new (std::nothrow) T;
    if (made == nullptr) return E_OUTOFMEMORY;
    *object = static_cast<Interface*>(made);
    return S_OK;
}

// The calling thread's initialisation count: S_OK for the thread's first call,
// S_FALSE for each further one. The layer itself needs no initialisation; the count
// is kept so that callers pair their calls as they would elsewhere.
HRESULT CoInitialize(void* reserved);
// Lowers the calling thread's count; it never goes below 0.
void CoUninitialize();

// The allocator of blocks that one side makes and the other frees: format blocks of
// media types handed out, property-page lists. NULL when memory runs out.
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);

// Where a class's objects run; kept for the callers' sake, every class of the layer
// runs in the process.
constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;
constexpr uint32_t CLSCTX_INPROC_HANDLER = 0x2;

// A new object of the registered class clsid (registry.h), asked for interface iid.
// A non-NULL outer object is refused (CLASS_E_NOAGGREGATION): no class aggregates.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& iid, void** object);

} // namespace media
