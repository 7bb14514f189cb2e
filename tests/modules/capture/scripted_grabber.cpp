/*
 * Makes grabbers on request and sends frames to the capturer's callback from one thread per
 * started grabber. A test's frames go through deliver into pending_; run takes them out one at a
 * time and handOver turns each into a FrameImageData for OnFrame. mutex_ guards the queue and the
 * two state flags, and changed_ signals new work, a stop and a finished delivery alike, so every
 * waiter tests its own condition. The script keeps a plain pointer to each grabber and each
 * grabber a reference to the script, so the script must outlive them.
 */
#include "scripted_grabber.h"

#include <cstring>
#include <stdexcept>

namespace captest {

IBCommonObj* GrabberScript::factory(void* userData)
{
    auto* script = static_cast<GrabberScript*>(userData);
    if (script->factoryThrows) throw std::runtime_error("factory refuses");
    // This object is not entered in grabbers_, so made() and live() don't count it.
    if (script->makeOthers) return new BSimpleEnumeratorObj("Other", "1.0", {});
    // The size before push_back is the slot the new grabber gets; the first grabber has index 0.
    auto* grabber = new ScriptedGrabber(*script, script->grabbers_.size());
    script->grabbers_.push_back(grabber);
    return grabber;
}

int GrabberScript::live() const
{
    int count = 0;
    for (ScriptedGrabber* grabber : grabbers_) count += grabber != nullptr;
    return count;
}

ScriptedGrabber::ScriptedGrabber(GrabberScript& script, std::size_t index) : script_(script), index_(index) {}

ScriptedGrabber::~ScriptedGrabber()
{
    // Must come first: the thread uses this object's members, and destroying a std::thread that is
    // still joinable ends the process.
    StopGrabbing();
    // The slot is emptied, not erased, so the later grabbers keep their indexes and made() still
    // counts this one.
    script_.grabbers_[index_] = nullptr;
}

void ScriptedGrabber::Destroy(int flags)
{
    destroyObject(this, flags);
}

int ScriptedGrabber::Release()
{
    // There is no reference count: the first Release deletes the grabber.
    delete this;
    return 0;
}

IBCommon* ScriptedGrabber::QueryInterface(const char* name)
{
    if (name == nullptr) return nullptr;
    if (std::strcmp(name, "IVideoGrabber2") == 0) return static_cast<IVideoGrabber2*>(this);
    if (std::strcmp(name, "IVideoGrabber2Utilities") == 0) return static_cast<IVideoGrabber2Utilities*>(this);
    if (std::strcmp(name, "IVideoGrabber2Properties") == 0) return static_cast<IVideoGrabber2Properties*>(this);
    if (std::strcmp(name, "IVideoGrabber2Capabilities") == 0) return static_cast<IVideoGrabber2Capabilities*>(this);
    if (std::strcmp(name, "Enumerator") == 0) return static_cast<IBEnumerator*>(&enumerator_);
    return nullptr;
}

int ScriptedGrabber::OpenFormat(int deviceIdGiven, int row, int format, float rateGiven, int widthGiven,
                                int heightGiven, IVideoCallback* callback)
{
    rowIndex = row;
    formatIndex = format;
    return Open(deviceIdGiven, 0, rateGiven, widthGiven, heightGiven, callback);
}

int ScriptedGrabber::Open(int deviceIdGiven, int, float rateGiven, int widthGiven, int heightGiven,
                          IVideoCallback* callback)
{
    deviceId = deviceIdGiven;
    rate = rateGiven;
    width = widthGiven;
    height = heightGiven;
    callback_ = callback;
    // The arguments are recorded even when the call fails. The default failOpenAt of -1 matches no
    // index.
    return static_cast<int>(index_) == script_.failOpenAt ? -1 : 0;
}

int ScriptedGrabber::StartGrabbing()
{
    if (static_cast<int>(index_) == script_.failStartAt) return -1;
    // Starting a running grabber succeeds without a second thread and without raising startCount.
    if (thread_.joinable()) return 0;
    ++startCount;
    // A previous stop leaves the flag set; without this reset the new thread would return at once.
    stopping_ = false;
    thread_ = std::thread(&ScriptedGrabber::run, this);
    return 0;
}

int ScriptedGrabber::StopGrabbing()
{
    if (!thread_.joinable()) return 0;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Frames still queued are dropped, but one already being handed over is finished before
        // join returns.
        pending_.clear();
    }
    changed_.notify_all();
    // The lock must be free here, because run needs it to see stopping_. Call this from another
    // thread than the delivery thread, which can't join itself.
    thread_.join();
    ++stopCount;
    return 0;
}

void ScriptedGrabber::deliver(const ScriptedFrame& frame)
{
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(frame);
    }
    changed_.notify_all();
}

void ScriptedGrabber::deliverAndWait(const ScriptedFrame& frame)
{
    deliver(frame);
    waitDelivered();
}

void ScriptedGrabber::waitDelivered()
{
    std::unique_lock lock(mutex_);
    // An empty queue isn't enough, as run removes a frame before handing it over; delivering_
    // covers that gap. stopping_ ends the wait when the frames were dropped.
    changed_.wait(lock, [this] { return (pending_.empty() && !delivering_) || stopping_; });
}

void ScriptedGrabber::run()
{
    std::unique_lock lock(mutex_);
    // Read once per start, so a changed streamPeriod counts from the next StartGrabbing.
    const auto period = script_.streamPeriod;
    for (;;) {
        if (period.count() > 0) {
            // A frame queued by the test cuts the wait short, and the full period starts again
            // after its delivery.
            changed_.wait_for(lock, period, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) pending_.push_back(script_.streamFrame);
        } else {
            changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        }
        if (stopping_) return;
        ScriptedFrame frame = pending_.front();
        pending_.pop_front();
        delivering_ = true;
        // The callback runs unlocked, so deliver can queue more frames meanwhile.
        lock.unlock();
        handOver(frame);
        lock.lock();
        delivering_ = false;
        changed_.notify_all();
    }
}

// Builds the transient frame, as a grabber does, and hands it to the capturer.
void ScriptedGrabber::handOver(const ScriptedFrame& scripted)
{
    FramePlaneFormat plane{};
    plane.width = static_cast<uint16_t>(scripted.width);
    plane.height = static_cast<uint16_t>(scripted.height);
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes, so the stride is 16 and
    // the padding 1.
    plane.stride = static_cast<uint16_t>((scripted.width * 3 + 3) & ~3);
    plane.padding = static_cast<uint16_t>(plane.stride - scripted.width * 3);
    plane.bitCount = 24;
    plane.one = 1;
    plane.planes = 1;
    plane.bottomUp = scripted.bottomUp ? 1 : 0;
    plane.imageSize = uint32_t{plane.stride} * plane.height;
    plane.xPelsPerMeter = plane.yPelsPerMeter = scripted.pelsPerMeter;
    const std::size_t rowsSize = plane.imageSize;
    // The buffer holds at least the full rows, even when the script announces a smaller dataSize.
    // It dies with this call, so the callback must copy the pixels it wants to keep.
    std::vector<uint8_t> pixels(std::max<std::size_t>(rowsSize, scripted.dataSize > 0 ? scripted.dataSize : 0),
                                scripted.tag);

    FrameImageData frame;
    switch (scripted.time) {
    case ScriptedFrame::Time::none:
        frame.SetTimestamp(noFrameTime);
        frame.SetTimestampFrequency(noFrameTime);
        break;
    case ScriptedFrame::Time::atDelivery:
        // The offset becomes counter ticks: at a frequency of 10,000,000, -20 ms takes 200,000
        // ticks off.
        frame.SetTimestamp(performanceCounter() + scripted.offsetMs * (performanceFrequency / 1000));
        frame.SetTimestampFrequency(performanceFrequency);
        break;
    case ScriptedFrame::Time::fixed:
        frame.SetTimestamp(scripted.timestamp);
        frame.SetTimestampFrequency(scripted.frequency);
        break;
    }
    frame.SetSource(scripted.source.value_or(deviceId));
    frame.SetData(pixels.data());
    frame.SetDataSize(scripted.dataSize >= 0 ? scripted.dataSize : static_cast<int32_t>(rowsSize));
    frame.SetPlaneCount(scripted.planeCount);
    frame.SetPlaneFormat(&plane, 0);
    if (callback_ != nullptr) callback_->OnFrame(&frame);
}

int ScriptedGrabber::InitializeCom(int flag)
{
    ++comCalls;
    return flag;
}

int ScriptedGrabber::UninitializeCom(int flag)
{
    --comCalls;
    return flag;
}

int ScriptedGrabber::SetProperty(int deviceIdGiven, int propertyId, int value, int flags)
{
    lastProperty = {deviceIdGiven, propertyId, value, flags};
    return script_.propertyResult;
}

// The outputs are filled even when propertyResult reports a failure; property 7 reads as 70.
int ScriptedGrabber::GetProperty(int, int propertyId, int* value, int* flags)
{
    *value = propertyId * 10;
    *flags = 2;
    return script_.propertyResult;
}

int ScriptedGrabber::GetPropertyRange(int, int propertyId, int* minimum, int* maximum, int* step, int* defaultValue,
                                      int* capabilityFlags)
{
    *minimum = -propertyId;
    *maximum = propertyId;
    *step = 1;
    *defaultValue = 0;
    *capabilityFlags = 3;
    return script_.propertyResult;
}

IMultipletCapabilities* ScriptedGrabber::GetDeviceCapabilities(int device)
{
    if (device < 0 || device >= script_.deviceCount) return nullptr;
    auto* caps = new MultipletCapabilities(1, L"Camera Multiplet");
    caps->Row(0)->name = L"Scripted camera " + std::to_wstring(device);
    caps->Row(0)->formats = script_.formats;
    return caps;
}

} // namespace captest
