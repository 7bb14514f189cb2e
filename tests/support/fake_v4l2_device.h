// A scripted fake of the V4L2 seam: device nodes with a card name, capabilities and
// the formats, sizes, intervals and controls they list, answering the enumeration and
// control ioctls, S_FMT (nearest listed size, first format for an unknown one), G_PARM
// and S_PARM as a driver does, and streaming through mapped buffers: each dequeue fills
// the oldest queued buffer with the device's next frame at once (no pacing), time-stamped
// one frame interval after the last. Errors can be injected per open and per ioctl
// request, and a device can be unplugged while it streams.
#pragma once

#include "platform/media/v4l2/v4l2_io.h"

#include <linux/videodev2.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ytest {

struct FakeV4l2Size {
    uint32_t width;
    uint32_t height;
    std::vector<v4l2_fract> intervals; // discrete, listed for this size
    std::optional<v4l2_frmival_stepwise> intervalRange; // listed instead when set
};

struct FakeV4l2Format {
    uint32_t pixelFormat;
    std::vector<FakeV4l2Size> sizes;                  // discrete
    std::optional<v4l2_frmsize_stepwise> sizeRange;   // listed instead when set
    std::optional<v4l2_frmival_stepwise> rangeIntervals; // the intervals of a size range
};

struct FakeV4l2Control {
    uint32_t id;
    int32_t minimum;
    int32_t maximum;
    int32_t step;
    int32_t defaultValue;
    int32_t value;
};

struct FakeV4l2Device {
    std::string card; // more than 32 bytes fill the field without a terminator
    uint32_t deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    std::vector<FakeV4l2Format> formats;
    v4l2_pix_format current{}; // what G_FMT answers and S_FMT changes
    // What G_PARM answers and S_PARM changes; a zero denominator: intervals cannot be set.
    v4l2_fract timePerFrame{};
    std::vector<FakeV4l2Control> controls; // S_CTRL outside minimum .. maximum fails with ERANGE
    // The bytes of frame number sequence (from 0) in the current format; by default the
    // format's image size of fakeFrameByte. Bytes past a buffer's length are cut off.
    std::function<std::vector<uint8_t>(uint32_t sequence, const v4l2_pix_format& format)> frames;
    // Frames the device gives before it falls silent (polls time out).
    uint32_t frameLimit = UINT32_MAX;
};

// Byte offset of frame sequence in the default frames.
uint8_t fakeFrameByte(uint32_t sequence, size_t offset);

class FakeV4l2 final : public media::v4l2::V4l2Io {
public:
    void addDevice(const std::string& path, FakeV4l2Device device);
    // Opening path fails with error.
    void failOpen(const std::string& path, int error);
    // The next count calls of request, on any device, fail with error.
    void failIoctl(unsigned long request, int error, int count = 1);

    // The value of a control of the device at path; nullopt when it has none.
    std::optional<int32_t> controlValue(const std::string& path, uint32_t id) const;

    // Every later call on the device at path fails as on a device that was unplugged:
    // ioctls with ENODEV, poll with POLLERR | POLLHUP, open with ENOENT.
    void unplug(const std::string& path);
    // Buffers mapped and not yet unmapped, on all devices.
    int mappedCount() const;
    // Whether the device at path streams (between STREAMON and STREAMOFF).
    bool streaming(const std::string& path) const;
    // Frames dequeued from the device at path since it was added.
    uint32_t framesGiven(const std::string& path) const;

    // Descriptors opened and not yet closed.
    int openCount() const;
    // The flags of every successful open, in order.
    std::vector<int> openFlags() const;

    std::vector<std::string> videoNodes() override;
    int open(const std::string& path, int flags) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    void* mmap(size_t length, int protection, int flags, int fd, off_t offset) override;
    int munmap(void* address, size_t length) override;
    int poll(pollfd* fds, nfds_t count, int timeoutMilliseconds) override;

private:
    struct InjectedError {
        int error;
        int remaining;
    };

    struct Stream {
        std::vector<std::unique_ptr<uint8_t[]>> buffers;
        uint32_t bufferLength = 0;
        std::deque<uint32_t> queued;
        bool on = false;
        bool unplugged = false;
        uint32_t sequence = 0;
        uint32_t given = 0;
    };

    int answer(const std::string& path, unsigned long request, void* argument);
    int answerStreaming(const std::string& path, unsigned long request, void* argument);
    int dequeue(FakeV4l2Device& device, Stream& stream, v4l2_buffer& buffer);
    bool frameReady(const std::string& path) const;

    mutable std::mutex mutex_;
    std::map<std::string, FakeV4l2Device> devices_;
    std::map<std::string, int> openErrors_;
    std::map<unsigned long, InjectedError> ioctlErrors_;
    std::map<int, std::string> descriptors_;
    std::map<std::string, Stream> streams_;
    std::map<void*, size_t> mapped_;
    std::vector<int> openFlags_;
    int nextDescriptor_ = 100;
};

} // namespace ytest
