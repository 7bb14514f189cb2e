#include "support/fake_v4l2_device.h"

#include <cerrno>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace ytest {

namespace {

int fail(int error) {
    errno = error;
    return -1;
}

const FakeV4l2Format* formatOf(const FakeV4l2Device& device, uint32_t pixelFormat) {
    for (const FakeV4l2Format& format : device.formats) {
        if (format.pixelFormat == pixelFormat)
            return &format;
    }
    return nullptr;
}

int answerQueryCap(const FakeV4l2Device& device, v4l2_capability& capability) {
    capability = {};
    std::memcpy(capability.driver, "fake", 4);
    std::memcpy(capability.card, device.card.data(), std::min(device.card.size(), sizeof capability.card));
    capability.device_caps = device.deviceCaps;
    capability.capabilities = device.deviceCaps | V4L2_CAP_DEVICE_CAPS;
    return 0;
}

int answerEnumFormat(const FakeV4l2Device& device, v4l2_fmtdesc& description) {
    if (description.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || description.index >= device.formats.size())
        return fail(EINVAL);
    description.pixelformat = device.formats[description.index].pixelFormat;
    return 0;
}

int answerEnumSizes(const FakeV4l2Device& device, v4l2_frmsizeenum& size) {
    const FakeV4l2Format* format = formatOf(device, size.pixel_format);
    if (format == nullptr)
        return fail(EINVAL);
    if (format->sizeRange) {
        if (size.index != 0)
            return fail(EINVAL);
        size.type = format->sizeRange->step_width == 1 && format->sizeRange->step_height == 1
                        ? V4L2_FRMSIZE_TYPE_CONTINUOUS
                        : V4L2_FRMSIZE_TYPE_STEPWISE;
        size.stepwise = *format->sizeRange;
        return 0;
    }
    if (size.index >= format->sizes.size())
        return fail(EINVAL);
    size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    size.discrete = {format->sizes[size.index].width, format->sizes[size.index].height};
    return 0;
}

bool rangeHolds(const v4l2_frmsize_stepwise& range, uint32_t width, uint32_t height) {
    return width >= range.min_width && width <= range.max_width && height >= range.min_height &&
           height <= range.max_height;
}

int answerEnumIntervals(const FakeV4l2Device& device, v4l2_frmivalenum& interval) {
    const FakeV4l2Format* format = formatOf(device, interval.pixel_format);
    if (format == nullptr)
        return fail(EINVAL);
    const std::vector<v4l2_fract>* discrete = nullptr;
    const std::optional<v4l2_frmival_stepwise>* range = nullptr;
    if (format->sizeRange && rangeHolds(*format->sizeRange, interval.width, interval.height))
        range = &format->rangeIntervals;
    for (const FakeV4l2Size& size : format->sizes) {
        if (size.width == interval.width && size.height == interval.height) {
            discrete = &size.intervals;
            range = &size.intervalRange;
        }
    }
    if (range != nullptr && range->has_value()) {
        if (interval.index != 0)
            return fail(EINVAL);
        interval.type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
        interval.stepwise = **range;
        return 0;
    }
    if (discrete == nullptr || interval.index >= discrete->size())
        return fail(EINVAL);
    interval.type = V4L2_FRMIVAL_TYPE_DISCRETE;
    interval.discrete = (*discrete)[interval.index];
    return 0;
}

int answerGetFormat(const FakeV4l2Device& device, v4l2_format& format) {
    if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return fail(EINVAL);
    format.fmt.pix = device.current;
    return 0;
}

// Rows and image size as a driver lays the format out; compressed pictures get a buffer
// of two bytes per pixel.
void setImageSize(v4l2_pix_format& pix) {
    switch (pix.pixelformat) {
    case V4L2_PIX_FMT_BGR24:
        pix.bytesperline = pix.width * 3;
        pix.sizeimage = pix.bytesperline * pix.height;
        break;
    case V4L2_PIX_FMT_NV12:
    case V4L2_PIX_FMT_YUV420:
        pix.bytesperline = pix.width;
        pix.sizeimage = pix.width * pix.height + 2 * (((pix.width + 1) / 2) * ((pix.height + 1) / 2));
        break;
    case V4L2_PIX_FMT_YUYV:
        pix.bytesperline = pix.width * 2;
        pix.sizeimage = pix.bytesperline * pix.height;
        break;
    default:
        pix.bytesperline = 0;
        pix.sizeimage = std::max(pix.width * pix.height * 2, 4096u);
    }
}

// Drivers answer an unknown format with one of theirs and a size with the nearest they have.
int answerSetFormat(FakeV4l2Device& device, v4l2_format& request) {
    if (request.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || device.formats.empty())
        return fail(EINVAL);
    v4l2_pix_format& pix = request.fmt.pix;
    const FakeV4l2Format* format = formatOf(device, pix.pixelformat);
    if (format == nullptr)
        format = &device.formats.front();
    pix.pixelformat = format->pixelFormat;
    if (format->sizeRange) {
        pix.width = std::clamp(pix.width, format->sizeRange->min_width, format->sizeRange->max_width);
        pix.height = std::clamp(pix.height, format->sizeRange->min_height, format->sizeRange->max_height);
    } else if (!format->sizes.empty()) {
        const auto exact = std::find_if(format->sizes.begin(), format->sizes.end(), [&](const FakeV4l2Size& size) {
            return size.width == pix.width && size.height == pix.height;
        });
        const FakeV4l2Size& chosen = exact != format->sizes.end() ? *exact : format->sizes.front();
        pix.width = chosen.width;
        pix.height = chosen.height;
    }
    pix.field = V4L2_FIELD_NONE;
    setImageSize(pix);
    device.current = pix;
    return 0;
}

int answerParameters(FakeV4l2Device& device, v4l2_streamparm& parameters, bool set) {
    if (parameters.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return fail(EINVAL);
    if (set) {
        if (device.timePerFrame.denominator == 0 || parameters.parm.capture.timeperframe.denominator == 0)
            return fail(EINVAL);
        device.timePerFrame = parameters.parm.capture.timeperframe;
    }
    parameters.parm.capture = {};
    if (device.timePerFrame.denominator != 0) {
        parameters.parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
        parameters.parm.capture.timeperframe = device.timePerFrame;
    }
    return 0;
}

FakeV4l2Control* controlOf(FakeV4l2Device& device, uint32_t id) {
    for (FakeV4l2Control& control : device.controls) {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}

int answerQueryControl(FakeV4l2Device& device, v4l2_queryctrl& query) {
    const FakeV4l2Control* control = controlOf(device, query.id);
    if (control == nullptr)
        return fail(EINVAL);
    query.type = V4L2_CTRL_TYPE_INTEGER;
    query.minimum = control->minimum;
    query.maximum = control->maximum;
    query.step = control->step;
    query.default_value = control->defaultValue;
    query.flags = 0;
    return 0;
}

int answerGetControl(FakeV4l2Device& device, v4l2_control& request) {
    const FakeV4l2Control* control = controlOf(device, request.id);
    if (control == nullptr)
        return fail(EINVAL);
    request.value = control->value;
    return 0;
}

int answerSetControl(FakeV4l2Device& device, const v4l2_control& request) {
    FakeV4l2Control* control = controlOf(device, request.id);
    if (control == nullptr)
        return fail(EINVAL);
    if (request.value < control->minimum || request.value > control->maximum)
        return fail(ERANGE);
    control->value = request.value;
    return 0;
}

timeval frameTime(const FakeV4l2Device& device, uint32_t sequence) {
    const v4l2_fract interval = device.timePerFrame.denominator != 0 ? device.timePerFrame : v4l2_fract{1, 30};
    const uint64_t micros = uint64_t{sequence} * interval.numerator * 1000000 / interval.denominator + 1000000;
    return timeval{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
}

bool isStreamingRequest(unsigned long request) {
    return request == VIDIOC_REQBUFS || request == VIDIOC_QUERYBUF || request == VIDIOC_QBUF ||
           request == VIDIOC_DQBUF || request == VIDIOC_STREAMON || request == VIDIOC_STREAMOFF;
}

bool isCaptureBuffer(const v4l2_buffer& buffer) {
    return buffer.type == V4L2_BUF_TYPE_VIDEO_CAPTURE && buffer.memory == V4L2_MEMORY_MMAP;
}

constexpr off_t bufferOffsetStep = 0x100000;

} // namespace

uint8_t fakeFrameByte(uint32_t sequence, size_t offset) {
    return static_cast<uint8_t>(sequence * 13 + offset * 7 + (offset >> 9));
}

void FakeV4l2::unplug(const std::string& path) {
    std::lock_guard lock(mutex_);
    streams_[path].unplugged = true;
}

int FakeV4l2::mappedCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(mapped_.size());
}

bool FakeV4l2::streaming(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto stream = streams_.find(path);
    return stream != streams_.end() && stream->second.on;
}

uint32_t FakeV4l2::framesGiven(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto stream = streams_.find(path);
    return stream != streams_.end() ? stream->second.given : 0;
}

int FakeV4l2::answerStreaming(const std::string& path, unsigned long request, void* argument) {
    FakeV4l2Device& device = devices_.at(path);
    Stream& stream = streams_[path];
    switch (request) {
    case VIDIOC_REQBUFS: {
        auto& wanted = *static_cast<v4l2_requestbuffers*>(argument);
        if (wanted.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || wanted.memory != V4L2_MEMORY_MMAP)
            return fail(EINVAL);
        const bool mapped = std::any_of(stream.buffers.begin(), stream.buffers.end(),
                                        [&](const auto& buffer) { return mapped_.count(buffer.get()) != 0; });
        if (stream.on || mapped)
            return fail(EBUSY);
        stream.buffers.clear();
        stream.queued.clear();
        stream.bufferLength = device.current.sizeimage;
        wanted.count = std::min(wanted.count, 8u);
        for (uint32_t index = 0; index < wanted.count; ++index)
            stream.buffers.push_back(std::make_unique<uint8_t[]>(stream.bufferLength));
        return 0;
    }
    case VIDIOC_QUERYBUF: {
        auto& buffer = *static_cast<v4l2_buffer*>(argument);
        if (!isCaptureBuffer(buffer) || buffer.index >= stream.buffers.size())
            return fail(EINVAL);
        buffer.length = stream.bufferLength;
        buffer.m.offset = static_cast<uint32_t>(buffer.index * bufferOffsetStep);
        return 0;
    }
    case VIDIOC_QBUF: {
        auto& buffer = *static_cast<v4l2_buffer*>(argument);
        if (!isCaptureBuffer(buffer) || buffer.index >= stream.buffers.size() ||
            std::find(stream.queued.begin(), stream.queued.end(), buffer.index) != stream.queued.end())
            return fail(EINVAL);
        stream.queued.push_back(buffer.index);
        return 0;
    }
    case VIDIOC_DQBUF:
        return dequeue(device, stream, *static_cast<v4l2_buffer*>(argument));
    case VIDIOC_STREAMON:
        if (stream.buffers.empty())
            return fail(EINVAL);
        stream.on = true;
        return 0;
    default: // VIDIOC_STREAMOFF
        stream.on = false;
        stream.queued.clear();
        return 0;
    }
}

int FakeV4l2::dequeue(FakeV4l2Device& device, Stream& stream, v4l2_buffer& buffer) {
    if (!isCaptureBuffer(buffer) || !stream.on)
        return fail(EINVAL);
    if (stream.queued.empty() || stream.sequence >= device.frameLimit)
        return fail(EAGAIN);
    const uint32_t index = stream.queued.front();
    stream.queued.pop_front();
    std::vector<uint8_t> bytes;
    if (device.frames) {
        bytes = device.frames(stream.sequence, device.current);
    } else {
        bytes.resize(device.current.sizeimage);
        for (size_t offset = 0; offset < bytes.size(); ++offset)
            bytes[offset] = fakeFrameByte(stream.sequence, offset);
    }
    const auto used = static_cast<uint32_t>(std::min<size_t>(bytes.size(), stream.bufferLength));
    std::memcpy(stream.buffers[index].get(), bytes.data(), used);
    buffer.index = index;
    buffer.bytesused = used;
    buffer.length = stream.bufferLength;
    buffer.flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_DONE;
    buffer.field = V4L2_FIELD_NONE;
    buffer.sequence = stream.sequence;
    buffer.timestamp = frameTime(device, stream.sequence);
    ++stream.sequence;
    ++stream.given;
    return 0;
}

std::optional<int32_t> FakeV4l2::controlValue(const std::string& path, uint32_t id) const {
    std::lock_guard lock(mutex_);
    const auto device = devices_.find(path);
    if (device == devices_.end())
        return std::nullopt;
    for (const FakeV4l2Control& control : device->second.controls) {
        if (control.id == id)
            return control.value;
    }
    return std::nullopt;
}

void FakeV4l2::addDevice(const std::string& path, FakeV4l2Device device) {
    std::lock_guard lock(mutex_);
    if (device.current.sizeimage == 0)
        setImageSize(device.current);
    devices_[path] = std::move(device);
}

void FakeV4l2::failOpen(const std::string& path, int error) {
    std::lock_guard lock(mutex_);
    openErrors_[path] = error;
}

void FakeV4l2::failIoctl(unsigned long request, int error, int count) {
    std::lock_guard lock(mutex_);
    ioctlErrors_[request] = {error, count};
}

int FakeV4l2::openCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(descriptors_.size());
}

std::vector<int> FakeV4l2::openFlags() const {
    std::lock_guard lock(mutex_);
    return openFlags_;
}

std::vector<std::string> FakeV4l2::videoNodes() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> nodes;
    // Listed in reverse so that callers cannot rely on the listing's order.
    for (auto device = devices_.rbegin(); device != devices_.rend(); ++device)
        nodes.push_back(device->first);
    for (const auto& [path, error] : openErrors_) {
        if (devices_.count(path) == 0)
            nodes.push_back(path);
    }
    return nodes;
}

int FakeV4l2::open(const std::string& path, int flags) {
    std::lock_guard lock(mutex_);
    if (const auto error = openErrors_.find(path); error != openErrors_.end())
        return fail(error->second);
    if (devices_.count(path) == 0 || streams_[path].unplugged)
        return fail(ENOENT);
    const int fd = nextDescriptor_++;
    descriptors_[fd] = path;
    openFlags_.push_back(flags);
    return fd;
}

int FakeV4l2::close(int fd) {
    std::lock_guard lock(mutex_);
    const auto descriptor = descriptors_.find(fd);
    if (descriptor == descriptors_.end())
        return fail(EBADF);
    // Closing the last descriptor stops the stream and frees the buffers, as a driver does.
    const std::string path = descriptor->second;
    descriptors_.erase(descriptor);
    if (std::none_of(descriptors_.begin(), descriptors_.end(), [&](const auto& open) { return open.second == path; })) {
        Stream& stream = streams_[path];
        stream.on = false;
        stream.queued.clear();
    }
    return 0;
}

int FakeV4l2::ioctl(int fd, unsigned long request, void* argument) {
    std::lock_guard lock(mutex_);
    const auto descriptor = descriptors_.find(fd);
    if (descriptor == descriptors_.end())
        return fail(EBADF);
    if (auto injected = ioctlErrors_.find(request); injected != ioctlErrors_.end()) {
        const int error = injected->second.error;
        if (--injected->second.remaining <= 0)
            ioctlErrors_.erase(injected);
        return fail(error);
    }
    return answer(descriptor->second, request, argument);
}

int FakeV4l2::answer(const std::string& path, unsigned long request, void* argument) {
    if (streams_[path].unplugged)
        return fail(ENODEV);
    if (isStreamingRequest(request))
        return answerStreaming(path, request, argument);
    FakeV4l2Device& device = devices_.at(path);
    switch (request) {
    case VIDIOC_QUERYCAP:
        return answerQueryCap(device, *static_cast<v4l2_capability*>(argument));
    case VIDIOC_ENUM_FMT:
        return answerEnumFormat(device, *static_cast<v4l2_fmtdesc*>(argument));
    case VIDIOC_ENUM_FRAMESIZES:
        return answerEnumSizes(device, *static_cast<v4l2_frmsizeenum*>(argument));
    case VIDIOC_ENUM_FRAMEINTERVALS:
        return answerEnumIntervals(device, *static_cast<v4l2_frmivalenum*>(argument));
    case VIDIOC_QUERYCTRL:
        return answerQueryControl(device, *static_cast<v4l2_queryctrl*>(argument));
    case VIDIOC_G_CTRL:
        return answerGetControl(device, *static_cast<v4l2_control*>(argument));
    case VIDIOC_S_CTRL:
        return answerSetControl(device, *static_cast<const v4l2_control*>(argument));
    case VIDIOC_S_FMT:
        return answerSetFormat(device, *static_cast<v4l2_format*>(argument));
    case VIDIOC_G_PARM:
        return answerParameters(device, *static_cast<v4l2_streamparm*>(argument), false);
    case VIDIOC_S_PARM:
        return answerParameters(device, *static_cast<v4l2_streamparm*>(argument), true);
    case VIDIOC_G_FMT:
        return answerGetFormat(device, *static_cast<v4l2_format*>(argument));
    default:
        return fail(ENOTTY);
    }
}

void* FakeV4l2::mmap(size_t length, int, int, int fd, off_t offset) {
    std::lock_guard lock(mutex_);
    const auto descriptor = descriptors_.find(fd);
    if (descriptor == descriptors_.end()) {
        errno = EBADF;
        return MAP_FAILED;
    }
    Stream& stream = streams_[descriptor->second];
    const auto index = static_cast<size_t>(offset / bufferOffsetStep);
    if (offset % bufferOffsetStep != 0 || index >= stream.buffers.size() || length > stream.bufferLength) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    void* address = stream.buffers[index].get();
    mapped_[address] = length;
    return address;
}

int FakeV4l2::munmap(void* address, size_t length) {
    std::lock_guard lock(mutex_);
    const auto mapping = mapped_.find(address);
    if (mapping == mapped_.end() || mapping->second != length)
        return fail(EINVAL);
    mapped_.erase(mapping);
    return 0;
}

bool FakeV4l2::frameReady(const std::string& path) const {
    const auto stream = streams_.find(path);
    if (stream == streams_.end() || !stream->second.on || stream->second.queued.empty())
        return false;
    return stream->second.sequence < devices_.at(path).frameLimit;
}

int FakeV4l2::poll(pollfd* fds, nfds_t count, int timeoutMilliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        int ready = 0;
        {
            std::lock_guard lock(mutex_);
            for (nfds_t i = 0; i < count; ++i) {
                const auto descriptor = descriptors_.find(fds[i].fd);
                fds[i].revents = 0;
                if (descriptor == descriptors_.end())
                    fds[i].revents = POLLNVAL;
                else if (streams_[descriptor->second].unplugged)
                    fds[i].revents = POLLERR | POLLHUP;
                else if ((fds[i].events & POLLIN) != 0 && frameReady(descriptor->second))
                    fds[i].revents = POLLIN;
                ready += fds[i].revents != 0 ? 1 : 0;
            }
        }
        if (ready > 0 || (timeoutMilliseconds >= 0 && std::chrono::steady_clock::now() >= deadline))
            return ready;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace ytest
