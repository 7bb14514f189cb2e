#include "modules/capture/FrameConversion.h"

#include "core/YMemory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace capture {

namespace {

constexpr float metresPerInch = 0.0254f;

// Copies each row into place, top row first, exchanging the blue and red byte of every
// whole 3-byte group within the stride.
void copyRowsAsTopDownRgb(const FramePlaneFormat& plane, const uint8_t* source, uint8_t* destination)
{
    const std::size_t stride = plane.stride;
    for (std::size_t row = 0; row < plane.height; ++row) {
        std::size_t sourceRow = plane.bottomUp ? plane.height - 1 - row : row;
        uint8_t* target = destination + row * stride;
        std::memcpy(target, source + sourceRow * stride, stride);
        for (std::size_t byte = 0; byte + 2 < stride; byte += 3) std::swap(target[byte], target[byte + 2]);
    }
}

bool wrapAsImage(IFrameImageData* destination, const FramePlaneFormat& plane)
{
    HYImage image = nullptr;
    YResult result = YImageCreateWrapper(ypfRgb, plane.width, plane.height, plane.stride,
                                         static_cast<float>(plane.xPelsPerMeter) * metresPerInch,
                                         static_cast<float>(plane.yPelsPerMeter) * metresPerInch,
                                         destination->GetData(), Y_FALSE, &image);
    if (result < 0) return true;
    destination->SetImage(image);
    return false;
}

} // namespace

bool convertGrabbedFrame(IFrameImageData* destination, IFrameImageData* source)
{
    if (destination == nullptr || source == nullptr) return true;
    const FramePlaneFormat plane = *source->GetPlaneFormat(0);
    destination->CopyFrom(source);
    destination->SetOwnsData(false); // until it has a buffer of its own

    const std::size_t capacity = std::size_t{plane.width} * plane.height * 4;
    void* buffer = nullptr;
    if (YMemAlloc(capacity, &buffer) < 0) return true;
    destination->SetData(static_cast<uint8_t*>(buffer));
    destination->SetOwnsData(true);

    const uint8_t* pixels = source->GetData();
    const std::size_t dataSize = pixels == nullptr ? 0 : static_cast<std::size_t>(std::max(source->GetDataSize(), 0));
    const std::size_t rowsSize = std::size_t{plane.height} * plane.stride;
    if (source->GetPlaneCount() == 1 && dataSize == rowsSize && rowsSize <= capacity) {
        copyRowsAsTopDownRgb(plane, pixels, destination->GetData());
        return wrapAsImage(destination, plane);
    }
    // Several planes or a size that does not match the rows: the bytes as they are, no
    // more than the buffer holds.
    const std::size_t copied = std::min(dataSize, capacity);
    if (copied > 0) std::memcpy(buffer, pixels, copied);
    destination->SetDataSize(static_cast<int32_t>(copied));
    return false;
}

} // namespace capture
