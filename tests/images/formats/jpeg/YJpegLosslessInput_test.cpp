#include "images/formats/jpeg/YJpegLosslessInput.h"

#include "images/formats/jpeg/jpeg_fixtures.h"
#include "support/error_assertions.h"

using namespace ytest;
using namespace ytest::jpeg;
using y::images::jpeg::LosslessInput;

namespace {

// The replayed bytes come first, then the stream's.
struct Source {
    std::vector<YByte> replay;
    std::vector<YByte> rest;
    Stream stream;
    LosslessInput input;

    Source(std::vector<YByte> replayBytes, std::vector<YByte> restBytes)
        : replay(std::move(replayBytes)), rest(std::move(restBytes)), stream(memoryStreamOver(rest)),
          input(stream.get(), replay.data(), replay.size())
    {
    }
};

TEST(JpegLosslessInput, EntropyDataDropsStuffedZerosAndEndsAtAMarker)
{
    // 0xFF 0x00 is a data byte 0xFF; fill bytes before a marker are no data.
    Source source({0xA5, 0xFF}, {0x00, 0x0F, 0xFF, 0xFF, 0xD9});
    LosslessInput& in = source.input;
    in.startEntropyData();
    EXPECT_EQ(in.bits(8), 0xA5u);
    EXPECT_EQ(in.bits(12), 0xFF0u);
    EXPECT_EQ(in.bit(), 1);
    EXPECT_EQ(in.bits(3), 7u);
    EXPECT_FALSE(in.exhausted());
    // Beyond the data: zero bits.
    EXPECT_EQ(in.bits(5), 0u);
    EXPECT_TRUE(in.exhausted());
    EXPECT_EQ(in.nextMarker(), 0xD9);
    EXPECT_EQ(in.nextMarker(), -1);
    EXPECT_EQ(in.failure(), 0);
}

TEST(JpegLosslessInput, BitsRunningOutKeepWhatIsLeft)
{
    Source source({}, {0xB0});
    LosslessInput& in = source.input;
    in.startEntropyData();
    EXPECT_EQ(in.bits(3), 5u);
    EXPECT_EQ(in.bits(7), 0b1000000u); // 1, 0, 0, 0, 0 then two zero bits beyond the end
    EXPECT_TRUE(in.exhausted());
}

TEST(JpegLosslessInput, RestartMarkersBeginTheNextInterval)
{
    // Interval data, a restart marker, more data; then padding bits and a second restart
    // marker not yet reached; then something else instead of a restart marker.
    Source source({0x80, 0xFF, 0xD0, 0x40, 0x7F, 0xFF, 0xD1, 0xC0, 0xFF, 0xC4}, {});
    LosslessInput& in = source.input;
    in.startEntropyData();
    EXPECT_EQ(in.bit(), 1);
    EXPECT_TRUE(in.takeRestartMarker());
    EXPECT_FALSE(in.exhausted());
    EXPECT_EQ(in.bits(2), 1u);
    EXPECT_TRUE(in.takeRestartMarker()); // the rest of 0x40 and 0x7F are dropped
    EXPECT_EQ(in.bits(2), 3u);
    EXPECT_FALSE(in.takeRestartMarker());
    EXPECT_TRUE(in.exhausted());
    EXPECT_EQ(in.bit(), 0);
    EXPECT_EQ(in.nextMarker(), 0xC4);
}

TEST(JpegLosslessInput, AFailingReadEndsTheStreamAndIsKept)
{
    PiecewiseStream piecewise;
    piecewise.source = {1, 2, 3};
    piecewise.failAt = 0;
    Stream stream = piecewise.create();
    const YByte replay[] = {0x42};
    LosslessInput in(stream.get(), replay, 1);
    EXPECT_EQ(in.nextByte(), 0x42);
    EXPECT_EQ(in.nextByte(), -1);
    EXPECT_EQ(in.failure(), -1);
    EXPECT_TRUE(hasError(-1, L"Operation failed"));
}

} // namespace
