/*
 * Holds one frame's fields and decides, from a single ownership flag, who frees the pixels and the
 * image. CopyFrom passes the data pointer between frames without copying pixels, and the
 * destructor frees the memory only where the flag is set. A heap frame ends through ReleaseFrame
 * when it owns its data and through Destroy when it does not; discardFrame makes that choice.
 */
#include "modules/capture/FrameImageData.h"

#include "core/YMemory.h"
#include "modules/capture/BCommon.h"

#include <new>

namespace capture {

namespace {

bool isPlane(int plane)
{
    return plane >= 0 && plane < maxFramePlanes;
}

} // namespace

FrameImageData::~FrameImageData()
{
    freeContents();
}

void FrameImageData::freeContents()
{
    if (destroyed_) return;
    destroyed_ = true;
    // The image goes only together with owned data, so a frame that merely borrows its pixels
    // frees neither.
    if (!ownsData_) return;
    YMemFree(data_);
    data_ = nullptr;
    YObjectFree(image_);
    image_ = nullptr;
}

FramePlaneFormat* FrameImageData::GetPlaneFormat(int plane)
{
    return isPlane(plane) ? &planes_[plane] : nullptr;
}

void FrameImageData::SetPlaneFormat(const FramePlaneFormat* format, int plane)
{
    if (format != nullptr && isPlane(plane)) planes_[plane] = *format;
}

void FrameImageData::SetPlaneCount(int32_t count)
{
    if (count >= 0 && count <= maxFramePlanes) planeCount_ = count;
}

void FrameImageData::ReleaseFrame()
{
    if (ownsData_ && !destroyed_) delete this;
}

IFrameImageData* FrameImageData::Clone()
{
    IFrameImageData* copy = NewFrame();
    if (copy != nullptr) copy->CopyFrom(this);
    return copy;
}

void FrameImageData::CopyFrom(IFrameImageData* other)
{
    if (other == nullptr || other == this) return;
    timestamp_ = other->GetTimestamp();
    timestampFrequency_ = other->GetTimestampFrequency();
    source_ = other->GetSource();
    data_ = other->GetData();
    auxiliary_ = other->GetAuxiliary();
    dataSize_ = other->GetDataSize();
    // The flag travels with the pointer, so after copying from an owning frame the caller must
    // clear it on one of the two, as convertGrabbedFrame does, or both would free the same data.
    ownsData_ = other->GetOwnsData();
    planeCount_ = other->GetPlaneCount();
    for (int plane = 0; plane < maxFramePlanes; ++plane) planes_[plane] = *other->GetPlaneFormat(plane);
}

IFrameImageData* FrameImageData::NewFrame()
{
    return new (std::nothrow) FrameImageData;
}

void FrameImageData::Destroy(int flags)
{
    destroyObject(this, flags);
}

void discardFrame(IFrameImageData* frame)
{
    if (frame == nullptr) return;
    if (frame->GetOwnsData()) {
        frame->ReleaseFrame();
    } else {
        frame->Destroy(1);
    }
}

} // namespace capture
