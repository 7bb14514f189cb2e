#include "platform/media/v4l2/capture_stream.h"

#include "platform/media/v4l2/stream_media_types.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>

namespace media::v4l2 {

namespace {

v4l2_buffer captureBuffer(uint32_t index) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return buffer;
}

REFERENCE_TIME timestampUnits(const timeval& time) {
    return static_cast<REFERENCE_TIME>(time.tv_sec) * UNITS + static_cast<REFERENCE_TIME>(time.tv_usec) * 10;
}

} // namespace

int CaptureStream::start(uint32_t bufferCount) {
    stop();
    error_ = 0;
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (const int error = device_.ioctl(VIDIOC_G_FMT, &format); error != 0)
        return error;
    imageSize_ = packedImageSize(format.fmt.pix.pixelformat, format.fmt.pix.width, format.fmt.pix.height);
    if (const int error = mapBuffers(bufferCount); error != 0) {
        unmapBuffers();
        return error;
    }
    for (uint32_t index = 0; index < buffers_.size(); ++index) {
        v4l2_buffer buffer = captureBuffer(index);
        if (const int error = device_.ioctl(VIDIOC_QBUF, &buffer); error != 0) {
            unmapBuffers();
            return error;
        }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (const int error = device_.ioctl(VIDIOC_STREAMON, &type); error != 0) {
        unmapBuffers();
        return error;
    }
    streaming_ = true;
    return 0;
}

int CaptureStream::mapBuffers(uint32_t count) {
    v4l2_requestbuffers request{};
    request.count = count;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (const int error = device_.ioctl(VIDIOC_REQBUFS, &request); error != 0)
        return error;
    if (request.count == 0)
        return ENOMEM;
    bufferLength_ = 0;
    for (uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer = captureBuffer(index);
        if (const int error = device_.ioctl(VIDIOC_QUERYBUF, &buffer); error != 0)
            return error;
        void* address = device_.io().mmap(buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, device_.fd(),
                                          static_cast<off_t>(buffer.m.offset));
        if (address == MAP_FAILED)
            return errno;
        buffers_.push_back({address, buffer.length});
        bufferLength_ = std::max(bufferLength_, buffer.length);
    }
    return 0;
}

void CaptureStream::unmapBuffers() {
    for (const MappedBuffer& buffer : buffers_)
        device_.io().munmap(buffer.address, buffer.length);
    const bool hadBuffers = !buffers_.empty();
    buffers_.clear();
    if (hadBuffers || streaming_) {
        // Frees the driver's buffers, so that the format can change before the next start.
        v4l2_requestbuffers request{};
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        device_.ioctl(VIDIOC_REQBUFS, &request);
    }
}

void CaptureStream::stop() {
    if (streaming_) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        device_.ioctl(VIDIOC_STREAMOFF, &type);
    }
    unmapBuffers();
    streaming_ = false;
}

FrameWait CaptureStream::endWith(int error) {
    error_ = error;
    return FrameWait::ended;
}

uint32_t CaptureStream::trustedLength(const v4l2_buffer& buffer) const {
    if (buffer.index >= buffers_.size() || (buffer.flags & V4L2_BUF_FLAG_ERROR) != 0)
        return 0;
    const auto mapped = static_cast<uint32_t>(std::min<size_t>(buffers_[buffer.index].length, UINT32_MAX));
    const uint32_t filled = std::min(buffer.bytesused, mapped);
    if (imageSize_ == 0)
        return filled;
    return filled >= imageSize_ ? static_cast<uint32_t>(imageSize_) : 0;
}

FrameWait CaptureStream::next(int timeoutMilliseconds, CapturedFrame* frame) {
    if (error_ != 0 || !streaming_)
        return endWith(error_ != 0 ? error_ : EINVAL);
    pollfd waiting{device_.fd(), POLLIN, 0};
    const int ready = device_.io().poll(&waiting, 1, timeoutMilliseconds);
    if (ready < 0)
        return errno == EINTR ? FrameWait::timedOut : endWith(errno);
    if (ready == 0)
        return FrameWait::timedOut;
    if ((waiting.revents & POLLIN) == 0)
        return endWith((waiting.revents & POLLNVAL) != 0 ? EBADF : ENODEV);

    v4l2_buffer buffer = captureBuffer(0);
    if (const int error = device_.ioctl(VIDIOC_DQBUF, &buffer); error != 0)
        return error == EAGAIN ? FrameWait::timedOut : endWith(error);
    const uint32_t length = trustedLength(buffer);
    if (length == 0) {
        if (buffer.index < buffers_.size()) {
            CapturedFrame dropped;
            dropped.bufferIndex = buffer.index;
            release(dropped);
        }
        return error_ != 0 ? FrameWait::ended : FrameWait::timedOut;
    }
    frame->data = static_cast<const uint8_t*>(buffers_[buffer.index].address);
    frame->length = length;
    frame->bufferIndex = buffer.index;
    frame->sequence = buffer.sequence;
    frame->timestamp = timestampUnits(buffer.timestamp);
    return FrameWait::frame;
}

void CaptureStream::release(const CapturedFrame& frame) {
    v4l2_buffer buffer = captureBuffer(frame.bufferIndex);
    if (const int error = device_.ioctl(VIDIOC_QBUF, &buffer); error != 0 && error_ == 0)
        error_ = error;
}

} // namespace media::v4l2
