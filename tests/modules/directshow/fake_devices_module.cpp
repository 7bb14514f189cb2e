// The test build of the capture-device module finds these scripted V4L2 devices in place
// of the machine's: a camera with the formats of the default-format choice and picture
// and camera controls, a device without a usable format, and a small RGB camera.
#include "platform/media/v4l2/device_enumerator.h"
#include "support/fake_v4l2_device.h"

#include <linux/videodev2.h>

namespace {

ytest::FakeV4l2Device device(const std::string& card, uint32_t pixelFormat,
                             std::vector<ytest::FakeV4l2Size> sizes)
{
    ytest::FakeV4l2Device made;
    made.card = card;
    made.formats.push_back({pixelFormat, std::move(sizes), {}, {}});
    if (!made.formats[0].sizes.empty()) {
        made.current.pixelformat = pixelFormat;
        made.current.width = made.formats[0].sizes[0].width;
        made.current.height = made.formats[0].sizes[0].height;
        made.timePerFrame = made.formats[0].sizes[0].intervals[0];
    }
    return made;
}

class InstalledDevices {
public:
    InstalledDevices()
    {
        ytest::FakeV4l2Device studio =
            device("Studio Camera", V4L2_PIX_FMT_YUYV, {{1280, 720, {{1, 30}}, {}}, {640, 480, {{1, 30}, {1, 15}}, {}}});
        studio.controls = {{V4L2_CID_BRIGHTNESS, 0, 255, 1, 128, 128}, {V4L2_CID_GAIN, 0, 100, 1, 10, 10},
                           {V4L2_CID_EXPOSURE_ABSOLUTE, 1, 5000, 1, 150, 150}};
        io_.addDevice("/dev/video0", studio);
        io_.addDevice("/dev/video1", device("Metadata Node", V4L2_PIX_FMT_YUYV, {}));
        io_.addDevice("/dev/video2", device("Document Camera", V4L2_PIX_FMT_BGR24, {{160, 120, {{1, 30}}, {}}}));
        media::v4l2::registerV4l2MediaClasses();
        media::v4l2::setCaptureDeviceIo(&io_);
    }
    ~InstalledDevices() { media::v4l2::setCaptureDeviceIo(nullptr); }

private:
    ytest::FakeV4l2 io_;
};

const InstalledDevices installed;

} // namespace
