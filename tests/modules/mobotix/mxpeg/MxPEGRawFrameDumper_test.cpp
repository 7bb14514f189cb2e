// The frame buffer and the frame dumper, driven by tile-receiver calls as the scan
// decoder makes them.
#include "mxpeg_test_support.h"

#include "modules/mobotix/mxpeg/MemoryWriter.h"
#include "modules/mobotix/mxpeg/MxPEGRawFrameDumper.h"

#include <array>

using mx::MxPEGRawFrameDumper;

namespace {

// Records the calls a segmented stream receiver gets.
class RecordingReceiver : public mxmObject, public virtual mx::ISegmentedStreamReceiver {
public:
    explicit RecordingReceiver(bool* deleted = nullptr) : deleted_(deleted) {}
    ~RecordingReceiver() override
    {
        if (deleted_ != nullptr) {
            *deleted_ = true;
        }
    }
    void receive(const std::uint8_t* bytes, std::size_t length) override
    {
        chunks.emplace_back(bytes, bytes + length);
    }
    void endSegment(std::int32_t width, std::int32_t height, std::int32_t rowBytes) override
    {
        segments.push_back({width, height, rowBytes});
    }
    void shutDown() override {}
    bool errorState() override { return errorSet; }
    void setErrorState() override { errorSet = true; }

    std::vector<std::vector<std::uint8_t>> chunks;
    std::vector<std::array<std::int32_t, 3>> segments;
    bool errorSet = false;

private:
    bool* deleted_;
};

using Pixel = std::array<std::uint8_t, 3>;

// Writes every tile as the decoder does: 16 rows of 48 bytes from getTileTarget's
// address, moving by skip x 4 bytes after each row. The pixel at picture (x, y) gets
// colour(x, y).
template <class Colour>
void paintPicture(mx::IMxPEGTileReceiver& receiver, int width, int height, Colour colour)
{
    const int tilesAcross = (width + 15) / 16;
    const int tilesDown = (height + 15) / 16;
    for (int ty = 0; ty < tilesDown; ++ty) {
        for (int tx = 0; tx < tilesAcross; ++tx) {
            std::uint8_t* pixels = nullptr;
            std::int32_t skip = 0;
            receiver.getTileTarget(tx, ty, pixels, skip);
            for (int row = 0; row < 16; ++row) {
                for (int column = 0; column < 16; ++column) {
                    const Pixel p = colour(tx * 16 + column, ty * 16 + row);
                    std::copy(p.begin(), p.end(), pixels + column * 3);
                }
                pixels += 48 + skip * 4;
            }
            receiver.tileDone();
        }
    }
}

struct DumperRig {
    DumperRig() : receiver(new RecordingReceiver) { dumper.setSegmentedStreamReceiver(receiver); }
    MxPEGRawFrameDumper dumper;
    RecordingReceiver* receiver;
};

} // namespace

class FrameDumper : public MxpegTest {};

TEST_F(FrameDumper, RgbFrameIsDumpedRowByRow)
{
    auto log = recordStatus();
    DumperRig rig;
    rig.dumper.setResolution(640, 480);
    EXPECT_TRUE(log->contains("switched video resolution to 640x480"));
    EXPECT_TRUE(log->contains("resized YUV buffer to 640x480"));
    rig.dumper.frameComplete();
    ASSERT_EQ(rig.receiver->chunks.size(), 480u);
    for (const auto& chunk : rig.receiver->chunks) {
        ASSERT_EQ(chunk.size(), 1920u);
    }
    ASSERT_EQ(rig.receiver->segments.size(), 1u);
    EXPECT_EQ(rig.receiver->segments[0], (std::array<std::int32_t, 3>{640, 480, 1920}));
    EXPECT_EQ(rig.dumper.framesReceived(), 1);
    EXPECT_FALSE(rig.dumper.errorState());
}

TEST_F(FrameDumper, TopRowComesFirstWhateverThePadding)
{
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{160, 120}, {330, 250}, {16, 16}, {17, 1}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        DumperRig rig;
        rig.dumper.setResolution(width, height);
        const auto colour = [](int x, int y) {
            return Pixel{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x + y)};
        };
        paintPicture(rig.dumper, width, height, colour);
        rig.dumper.frameComplete();
        ASSERT_EQ(rig.receiver->chunks.size(), static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            const auto& row = rig.receiver->chunks[y];
            ASSERT_EQ(row.size(), static_cast<std::size_t>(width * 3));
            for (int x = 0; x < width; ++x) {
                const Pixel expected = colour(x, y);
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), row.begin() + x * 3)) << x << "," << y;
            }
        }
    }
}

TEST_F(FrameDumper, UnwrittenTilesAreBlack)
{
    DumperRig rig;
    rig.dumper.setResolution(48, 32);
    rig.dumper.frameComplete();
    for (const auto& row : rig.receiver->chunks) {
        ASSERT_TRUE(std::all_of(row.begin(), row.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

TEST_F(FrameDumper, YuvOfOneColour)
{
    DumperRig rig;
    rig.dumper.setYUVOutput(true);
    rig.dumper.setResolution(4, 2);
    const int r = 200, g = 100, b = 50;
    paintPicture(rig.dumper, 4, 2, [&](int, int) { return Pixel{200, 100, 50}; });
    rig.dumper.frameComplete();
    ASSERT_EQ(rig.receiver->chunks.size(), 1u);
    const std::vector<std::uint8_t>& yuv = rig.receiver->chunks[0];
    ASSERT_EQ(yuv.size(), 12u);
    const int y = (306 * r + 601 * g + 117 * b) >> 10;
    const int u = ((512 * b - 339 * g - 173 * r) >> 10) + 128;
    const int v = ((512 * r - 429 * g - 83 * b) >> 10) + 128;
    const std::vector<std::uint8_t> expected = {
        static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y),
        static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y),
        static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(4 * (v / 4)),
        static_cast<std::uint8_t>(4 * (v / 4)), static_cast<std::uint8_t>(4 * (u / 4)), static_cast<std::uint8_t>(4 * (u / 4)),
    };
    EXPECT_EQ(yuv, expected);
    EXPECT_EQ(rig.receiver->segments.at(0), (std::array<std::int32_t, 3>{4, 2, 12}));
}

TEST_F(FrameDumper, OddSizeHasNoYuvButDumpsRgb)
{
    auto log = recordStatus();
    DumperRig rig;
    rig.dumper.setResolution(5, 3);
    EXPECT_EQ(log->levelOf("cannot allocate YUV buffer for odd image dimensions!!!"), 60);
    EXPECT_TRUE(rig.dumper.errorState());
    EXPECT_TRUE(rig.receiver->errorSet) << "the error state travels downstream";
    rig.dumper.frameComplete();
    EXPECT_EQ(rig.receiver->chunks.size(), 3u);
    EXPECT_EQ(rig.receiver->segments.at(0), (std::array<std::int32_t, 3>{5, 3, 15}));

    rig.dumper.setYUVOutput(true);
    rig.dumper.frameComplete();
    EXPECT_EQ(rig.receiver->segments.size(), 1u) << "YUV output needs the buffer";
    EXPECT_EQ(rig.dumper.framesReceived(), 2);
}

TEST_F(FrameDumper, DumpNeedsReceiverAndPicture)
{
    MxPEGRawFrameDumper noReceiver;
    noReceiver.setResolution(16, 16);
    noReceiver.frameComplete();
    EXPECT_TRUE(noReceiver.errorState());

    DumperRig noPicture;
    std::uint8_t* pixels = nullptr;
    std::int32_t skip = -1;
    noPicture.dumper.getTileTarget(0, 0, pixels, skip);
    EXPECT_NE(pixels, nullptr) << "the scratch tile";
    EXPECT_EQ(skip, 0);
    noPicture.dumper.frameComplete();
    EXPECT_TRUE(noPicture.dumper.errorState());
    EXPECT_TRUE(noPicture.receiver->segments.empty());

    DumperRig suppressed;
    suppressed.dumper.setResolution(16, 16);
    suppressed.dumper.setDumpSuppressed(true);
    suppressed.dumper.frameComplete();
    EXPECT_TRUE(suppressed.receiver->chunks.empty());
    EXPECT_EQ(suppressed.dumper.framesReceived(), 1);
    EXPECT_EQ(suppressed.dumper.getAudioBuffer(mxmAudioBlockInfo()), nullptr);
}

TEST_F(FrameDumper, ReplacedReceiverIsDeleted)
{
    bool firstDeleted = false;
    bool secondDeleted = false;
    {
        MxPEGRawFrameDumper dumper;
        dumper.setSegmentedStreamReceiver(new RecordingReceiver(&firstDeleted));
        dumper.setSegmentedStreamReceiver(new RecordingReceiver(&secondDeleted));
        EXPECT_TRUE(firstDeleted);
        EXPECT_FALSE(secondDeleted);
    }
    EXPECT_TRUE(secondDeleted);
}

// The dumper feeding a memory writer, as in the module: the picture comes back whole.
TEST_F(FrameDumper, IntoMemoryWriter)
{
    MxPEGRawFrameDumper dumper;
    auto* writer = new mx::MemoryWriter;
    writer->setQueueMode(true);
    writer->setNonBlocking(0, true);
    dumper.setSegmentedStreamReceiver(writer);
    dumper.setResolution(18, 2);
    paintPicture(dumper, 18, 2, [](int x, int y) { return Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7}; });
    dumper.frameComplete();
    std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    std::int32_t width = 0, height = 0, rowBytes = 0;
    ASSERT_FALSE(writer->popSegment(bytes, length, width, height, rowBytes));
    std::unique_ptr<std::uint8_t[]> owned(bytes);
    EXPECT_EQ(length, 18u * 2 * 3);
    EXPECT_EQ(width, 18);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(rowBytes, 54);
    EXPECT_EQ(bytes[54 + 17 * 3], 17);
    EXPECT_EQ(bytes[54 + 17 * 3 + 1], 1);
}
