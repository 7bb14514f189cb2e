// Streaming from a capture device through driver buffers mapped into the process
// (REQBUFS, mmap, QBUF, STREAMON; DQBUF after poll). A dequeued buffer is trusted only
// up to its length: a raw picture shorter than the format's image size is dropped, a
// compressed one passes the bytes the driver says it filled. A device that fails
// (unplugged: ENODEV) ends the stream with its error; interrupted calls are retried.
#pragma once

#include "platform/media/media_type.h"
#include "platform/media/v4l2/v4l2_io.h"

#include <linux/videodev2.h>

#include <cstdint>
#include <vector>

namespace media::v4l2 {

struct CapturedFrame {
    const uint8_t* data = nullptr;
    uint32_t length = 0; // bytes to read at data
    uint32_t bufferIndex = 0;
    uint32_t sequence = 0;
    REFERENCE_TIME timestamp = 0; // the driver's capture time, 100-nanosecond units
};

enum class FrameWait {
    frame,    // a picture, held until release
    timedOut, // nothing yet (or a damaged picture was dropped): wait again
    ended,    // the device failed; error() says how
};

class CaptureStream {
public:
    explicit CaptureStream(const DeviceFile& device) : device_(device) {}
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;
    ~CaptureStream() { stop(); }

    // Maps bufferCount buffers (the driver may give more or fewer, at least one), queues
    // them and starts the device, in the format it is set to. 0 or the errno value of the
    // step that failed; a failure leaves nothing mapped.
    int start(uint32_t bufferCount);
    // Stops the device and lets its buffers go; does nothing when not streaming.
    void stop();
    bool streaming() const { return streaming_; }

    // Waits up to timeoutMilliseconds for a filled buffer.
    FrameWait next(int timeoutMilliseconds, CapturedFrame* frame);
    // Gives a frame's buffer back to the driver; a failure ends the stream at the next wait.
    void release(const CapturedFrame& frame);

    // The errno value that ended the stream; 0 while it runs.
    int error() const { return error_; }
    // The format's bytes per picture: the most a raw frame is read for, and the least it
    // must carry; 0 for compressed formats.
    int64_t imageSize() const { return imageSize_; }
    // The largest frame a buffer holds.
    uint32_t bufferLength() const { return bufferLength_; }

private:
    struct MappedBuffer {
        void* address;
        size_t length;
    };

    int mapBuffers(uint32_t count);
    void unmapBuffers();
    FrameWait endWith(int error);
    // The bytes of a dequeued buffer that may be read; 0 drops it.
    uint32_t trustedLength(const v4l2_buffer& buffer) const;

    const DeviceFile& device_;
    std::vector<MappedBuffer> buffers_;
    bool streaming_ = false;
    int error_ = 0;
    int64_t imageSize_ = 0;
    uint32_t bufferLength_ = 0;
};

} // namespace media::v4l2
