#include "support/video_frames.h"

#include "images/YImageCopy.h"
#include "support/face_media.h"

#include <stdexcept>

namespace ytest {

YResult grayscaleImageOf(const BgrFrame& frame, HYImage* pImage)
{
    const size_t rowBytes = static_cast<size_t>(frame.width) * 3;
    std::vector<YByte> rgb(rowBytes * static_cast<size_t>(frame.height));
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* bgr = frame.rows + static_cast<size_t>(y) * static_cast<size_t>(frame.stride);
        YByte* out = rgb.data() + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < frame.width; ++x) {
            out[3 * x] = bgr[3 * x + 2];
            out[3 * x + 1] = bgr[3 * x + 1];
            out[3 * x + 2] = bgr[3 * x];
        }
    }
    HYImage hWrapper = nullptr;
    YResult result = YImageCreateWrapper(ypfRgb, static_cast<YUInt32>(frame.width), static_cast<YUInt32>(frame.height),
                                         static_cast<YUInt32>(rowBytes), 0, 0, rgb.data(), Y_FALSE, &hWrapper);
    if (result < 0) return result;
    result = YImageCreateFromImage(ypfGrayscale, 0, hWrapper, pImage);
    YObjectFree(hWrapper);
    return result;
}

std::vector<HYImage> grayscaleVideoFrames(const std::string& video, int64_t first, int count)
{
    std::vector<HYImage> frames;
    YResult failure = 0;
    const std::string path = mediaDirectory() + "/" + video;
    const int64_t decoded = decodeToBgr(path, [&](const BgrFrame& frame) {
        if (frame.number < first) return true;
        HYImage hImage = nullptr;
        failure = grayscaleImageOf(frame, &hImage);
        if (failure < 0) return false;
        frames.push_back(hImage);
        return static_cast<int>(frames.size()) < count;
    });
    if (decoded < 0 || failure < 0) {
        for (HYImage hImage : frames) YObjectFree(hImage);
        throw std::runtime_error("cannot read the frames of " + path);
    }
    return frames;
}

} // namespace ytest
