#include "platform/media/v4l2/device_enumerator.h"

#include "platform/media/com_ptr.h"
#include "platform/media/registry.h"
#include "platform/media/v4l2/capture_filter.h"
#include "platform/media/v4l2/device_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace media::v4l2 {

namespace {

std::atomic<V4l2Io*> testIo{nullptr};

class DevicePropertyBag final : public MediaObject, public IPropertyBag {
public:
    explicit DevicePropertyBag(const CaptureDevice& device)
        : friendlyName_(wideCardName(device.friendlyName)), path_(device.path.begin(), device.path.end())
    {
    }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IPropertyBag) return getInterface(static_cast<IPropertyBag*>(this), object);
        return MediaObject::QueryInterface(iid, object);
    }

    HRESULT Read(const wchar_t* name, VARIANT* value, IUnknown*) override
    {
        if (name == nullptr || value == nullptr) return E_POINTER;
        const std::wstring* text = nullptr;
        if (std::wcscmp(name, L"FriendlyName") == 0) text = &friendlyName_;
        if (std::wcscmp(name, L"DevicePath") == 0) text = &path_;
        if (text == nullptr) return E_INVALIDARG;
        if (value->vt != VT_EMPTY && value->vt != VT_BSTR) return E_FAIL;
        BSTR copy = SysAllocString(text->c_str());
        if (copy == nullptr) return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
        value->bstrVal = copy;
        return S_OK;
    }

private:
    std::wstring friendlyName_;
    std::wstring path_; // node paths are ASCII
};

class DeviceMoniker final : public MediaObject, public IMoniker {
public:
    DeviceMoniker(V4l2Io& io, CaptureDevice device) : io_(io), device_(std::move(device)) {}

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IMoniker) return getInterface(static_cast<IMoniker*>(this), object);
        return MediaObject::QueryInterface(iid, object);
    }

    HRESULT BindToObject(IBindCtx*, IMoniker* left, const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (left != nullptr) return E_INVALIDARG;
        ComPtr<IBaseFilter> filter;
        const HRESULT hr = createCaptureFilter(io_, device_.path, filter.put());
        if (FAILED(hr)) return hr;
        return filter->QueryInterface(iid, object);
    }

    HRESULT BindToStorage(IBindCtx*, IMoniker* left, const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (left != nullptr) return E_INVALIDARG;
        if (!(iid == IID_IPropertyBag)) return E_NOINTERFACE;
        auto* bag = new (std::nothrow) DevicePropertyBag(device_);
        if (bag == nullptr) return E_OUTOFMEMORY;
        *object = static_cast<IPropertyBag*>(bag);
        return S_OK;
    }

private:
    V4l2Io& io_;
    CaptureDevice device_;
};

class MonikerEnumerator final : public MediaObject, public IEnumMoniker {
public:
    MonikerEnumerator(V4l2Io& io, std::vector<CaptureDevice> devices) : io_(io), devices_(std::move(devices)) {}

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IEnumMoniker) return getInterface(static_cast<IEnumMoniker*>(this), object);
        return MediaObject::QueryInterface(iid, object);
    }

    HRESULT Next(uint32_t count, IMoniker** monikers, uint32_t* fetched) override
    {
        if (monikers == nullptr) return E_POINTER;
        uint32_t given = 0;
        while (given < count && next_ < devices_.size()) {
            auto* moniker = new (std::nothrow) DeviceMoniker(io_, devices_[next_]);
            if (moniker == nullptr) break;
            monikers[given++] = moniker;
            ++next_;
        }
        if (fetched != nullptr) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }

    HRESULT Skip(uint32_t count) override
    {
        const size_t left = devices_.size() - next_;
        next_ += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }

    HRESULT Reset() override
    {
        next_ = 0;
        return S_OK;
    }

private:
    V4l2Io& io_;
    std::vector<CaptureDevice> devices_;
    size_t next_ = 0;
};

class SystemDeviceEnumerator final : public MediaObject, public ICreateDevEnum {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_ICreateDevEnum) return getInterface(static_cast<ICreateDevEnum*>(this), object);
        return MediaObject::QueryInterface(iid, object);
    }

    HRESULT CreateClassEnumerator(const CLSID& category, IEnumMoniker** monikers, uint32_t) override
    {
        if (monikers == nullptr) return E_POINTER;
        *monikers = nullptr;
        if (!(category == CLSID_VideoInputDeviceCategory)) return S_FALSE;
        V4l2Io& io = captureDeviceIo();
        std::vector<CaptureDevice> devices = enumerateCaptureDevices(io);
        if (devices.empty()) return S_FALSE;
        auto* made = new (std::nothrow) MonikerEnumerator(io, std::move(devices));
        if (made == nullptr) return E_OUTOFMEMORY;
        *monikers = made;
        return S_OK;
    }
};

// The number of bytes of the UTF-8 sequence led by byte, with the bits it carries; 0 for
// a byte that cannot lead one.
int sequenceLength(uint8_t byte, uint32_t* bits)
{
    if (byte < 0x80) return *bits = byte, 1;
    if (byte >= 0xC2 && byte < 0xE0) return *bits = byte & 0x1F, 2;
    if (byte >= 0xE0 && byte < 0xF0) return *bits = byte & 0x0F, 3;
    if (byte >= 0xF0 && byte < 0xF5) return *bits = byte & 0x07, 4;
    return 0;
}

} // namespace

std::wstring wideCardName(const std::string& name)
{
    static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    std::wstring wide;
    size_t at = 0;
    while (at < name.size()) {
        uint32_t code = 0;
        const int length = sequenceLength(static_cast<uint8_t>(name[at]), &code);
        int taken = 1;
        while (length > 1 && taken < length && at + taken < name.size() &&
               (static_cast<uint8_t>(name[at + taken]) & 0xC0) == 0x80) {
            code = code << 6 | (static_cast<uint8_t>(name[at + taken]) & 0x3F);
            ++taken;
        }
        const bool valid = length > 0 && taken == length && code >= smallest[length] && code <= 0x10FFFF &&
                           (code < 0xD800 || code > 0xDFFF);
        wide += valid ? static_cast<wchar_t>(code) : L'\xFFFD';
        at += valid ? static_cast<size_t>(length) : static_cast<size_t>(std::max(taken, 1));
    }
    return wide;
}

void setCaptureDeviceIo(V4l2Io* io)
{
    testIo = io;
}

V4l2Io& captureDeviceIo()
{
    V4l2Io* io = testIo.load();
    return io != nullptr ? *io : systemV4l2Io();
}

HRESULT createSystemDeviceEnumerator(IUnknown** object)
{
    return createObject<SystemDeviceEnumerator, ICreateDevEnum>(object);
}

void registerV4l2MediaClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerMediaClass(CLSID_SystemDeviceEnum, L"System Device Enumerator", createSystemDeviceEnumerator,
                           ClassKind::plain);
    });
}

} // namespace media::v4l2
