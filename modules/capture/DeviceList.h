// The process-wide list of video input devices that every device grabber of the module
// shares: each device's moniker, its filter (opened once at enumeration and reused by
// every graph) and the record of what the grabber that has it open asked for and got.
// The list is built when the first user attaches and emptied when the last detaches;
// devices that appear in between are found only after that.
//
// Cameras are set up and torn down on different threads (the GUI's and the engine's
// stop thread), so every use of the list and of its user count holds its mutex.
#pragma once

#include "modules/capture/CaptureProfile.h"
#include "modules/capture/ProxyTransform.h"
#include "platform/media/capture_interfaces.h"
#include "platform/media/com_ptr.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace capture {

// What a grabber asked of a device and what the device then delivers.
struct DeviceRecord {
    bool inUse = false; // a grabber has the device open with a built graph
    ProxySampleCallback sampleCallback = nullptr;
    intptr_t callbackContext = 0;
    int32_t width = 0;      // requested; after the format is set, the current format's
    int32_t height = 0;     // requested; then the absolute height of the current format
    float frameRate = 0;    // requested; then 10^7 / the current time per frame (0 when unknown)
    int32_t bitCount = 0;   // bits per pixel of the current format
    uint32_t compression = 0; // FOURCC, or 0 for uncompressed RGB
};

struct ListedDevice {
    media::ComPtr<media::IMoniker> moniker;
    // NULL where the profile opens devices only when they are used.
    media::ComPtr<media::IBaseFilter> filter;
    DeviceRecord record;
};

class DeviceList {
public:
    // The module's one list.
    static DeviceList& instance();

    // Held by every caller of the members below.
    std::mutex& mutex() { return mutex_; }

    // Counts a new user, initialises the media layer for the first and enumerates the
    // devices while the list is empty, opening them or not as the profile says. The
    // device count, or -1 when the system device enumerator or the category's enumerator
    // cannot be made (nothing is counted then).
    int attach(const CaptureProfile& profile = moduleCaptureProfile);
    // Uncounts a user; the last one empties the list (closing the devices).
    void detach();

    int users() const { return users_; }
    int count() const { return static_cast<int>(devices_.size()); }
    // The device at index, NULL outside the list.
    ListedDevice* device(int index);

private:
    int enumerate(const CaptureProfile& profile);
    void clear();

    std::mutex mutex_;
    int users_ = 0;
    media::ComPtr<media::ICreateDevEnum> systemEnumerator_;
    media::ComPtr<media::IEnumMoniker> monikers_;
    bool categoryEmpty_ = false;
    std::vector<ListedDevice> devices_;
};

} // namespace capture
