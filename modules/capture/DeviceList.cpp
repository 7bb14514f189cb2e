#include "modules/capture/DeviceList.h"

#include "platform/media/com.h"
#include "platform/media/ffmpeg/ffmpeg_classes.h"
#include "platform/media/v4l2/device_enumerator.h"

namespace capture {

using namespace media;

DeviceList& DeviceList::instance()
{
    static DeviceList list;
    return list;
}

int DeviceList::attach(const CaptureProfile& profile)
{
    if (users_ == 0) CoInitialize(nullptr);
    const int result = enumerate(profile);
    if (result < 0) {
        if (users_ == 0) {
            clear();
            CoUninitialize();
        }
        return result;
    }
    ++users_;
    return result;
}

void DeviceList::detach()
{
    if (users_ == 0) return;
    if (--users_ > 0) return;
    clear();
    CoUninitialize();
}

ListedDevice* DeviceList::device(int index)
{
    if (index < 0 || index >= count()) return nullptr;
    return &devices_[static_cast<size_t>(index)];
}

// The enumerators are made once; the list is filled only while it is empty, so that the
// device indexes stay fixed while any grabber lives.
int DeviceList::enumerate(const CaptureProfile& profile)
{
    if (!systemEnumerator_) {
        // The devices, and the decoders and converters that carry their formats to RGB.
        v4l2::registerV4l2MediaClasses();
        ffmpeg::registerFfmpegMediaClasses();
        if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                    reinterpret_cast<void**>(systemEnumerator_.put()))) ||
            !systemEnumerator_) {
            systemEnumerator_.reset();
            return -1;
        }
    }
    if (!monikers_ && !categoryEmpty_) {
        if (FAILED(systemEnumerator_->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers_.put(), 0)))
            return -1;
        categoryEmpty_ = !monikers_;
    }
    if (!monikers_ || !devices_.empty()) return count();

    for (;;) {
        ComPtr<IMoniker> moniker;
        uint32_t fetched = 0;
        if (monikers_->Next(1, moniker.put(), &fetched) != S_OK || fetched == 0 || !moniker) break;
        if (profile.devicesOpenedWhenUsed) {
            devices_.push_back({moniker, {}, {}});
            continue;
        }
        ComPtr<IBindCtx> context;
        CreateBindCtx(0, context.put());
        ComPtr<IBaseFilter> filter;
        // A device that cannot be opened (gone, or in another program's hands) is left out.
        if (SUCCEEDED(moniker->BindToObject(context.get(), nullptr, IID_IBaseFilter,
                                            reinterpret_cast<void**>(filter.put()))) &&
            filter)
            devices_.push_back({moniker, filter, {}});
    }
    return count();
}

void DeviceList::clear()
{
    devices_.clear();
    monikers_.reset();
    systemEnumerator_.reset();
    categoryEmpty_ = false;
}

} // namespace capture
