// The memory stream (queue, receive and plain memory modes, the end of the stream,
// shutting down from another thread, the bound on unread bytes) and the memory writer.
#include "mxpeg_test_support.h"

#include "modules/mobotix/mxpeg/MemoryWriter.h"
#include "modules/mobotix/mxpeg/StreamMemory.h"

#include <chrono>
#include <cstring>
#include <future>
#include <random>
#include <thread>

using mx::StreamMemory;
using namespace std::chrono_literals;

namespace {

void push(StreamMemory& stream, const std::string& text)
{
    stream.pushBlock(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string readText(StreamMemory& stream, int maxBytes)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(maxBytes));
    const int count = stream.read(buffer.data(), maxBytes);
    return std::string(buffer.begin(), buffer.begin() + count);
}

// Runs body on another thread; fails the test when it does not finish within a few
// seconds (a read or pop that waits for ever).
template <class Body>
auto finishesPromptly(Body body)
{
    auto result = std::async(std::launch::async, body);
    EXPECT_EQ(result.wait_for(5s), std::future_status::ready) << "the call kept waiting";
    return result.get();
}

// The stress stream's bytes repeat with a period of about 1 MB (not a power of two, so
// that a lost, repeated or reordered block shows); the table holds one period plus room
// for the longest slice.
constexpr std::size_t patternPeriod = 1000003;
constexpr std::size_t longestSlice = 1 << 17;

const std::vector<std::uint8_t>& patternTable()
{
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> bytes(patternPeriod + longestSlice);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::uint64_t position = i % patternPeriod;
            bytes[i] = static_cast<std::uint8_t>((position * 2654435761u) >> 13);
        }
        return bytes;
    }();
    return table;
}

const std::uint8_t* patternFrom(std::uint64_t position)
{
    return patternTable().data() + position % patternPeriod;
}

} // namespace

class MemoryStream : public MxpegTest {};

TEST_F(MemoryStream, BlocksAndEndMarkerReadBackWholeThenZeroAtOnce)
{
    StreamMemory stream;
    stream.setQueueMode(true);
    push(stream, "first ");
    push(stream, "second ");
    push(stream, "third");
    stream.pushBlock(nullptr, 0);
    std::string all;
    for (std::string piece; !(piece = readText(stream, 1 << 16)).empty();) {
        all += piece;
    }
    EXPECT_EQ(all, "first second third");
    EXPECT_EQ(finishesPromptly([&] { return readText(stream, 100); }), "");
    EXPECT_EQ(finishesPromptly([&] { return readText(stream, 100); }), "") << "the end of the stream is sticky";
    EXPECT_FALSE(stream.hasData());
}

TEST_F(MemoryStream, UnreadBytesBeforeTheEndMarkerAreReadFirst)
{
    StreamMemory stream;
    stream.setQueueMode(true);
    push(stream, "abcdef");
    stream.pushBlock(nullptr, 0);
    EXPECT_EQ(readText(stream, 3), "abc");
    EXPECT_EQ(readText(stream, 3), "def") << "the marker is taken, the rest still served";
    EXPECT_EQ(finishesPromptly([&] { return readText(stream, 3); }), "");
}

TEST_F(MemoryStream, UnreadRestIsMergedWithTheNextBlock)
{
    StreamMemory stream;
    stream.setQueueMode(true);
    stream.setNonBlocking(0, true);
    push(stream, "abc");
    EXPECT_EQ(readText(stream, 2), "ab");
    EXPECT_EQ(readText(stream, 2), "c") << "non-blocking: no block yet, the rest is served";
    push(stream, "de");
    push(stream, "fgh");
    EXPECT_EQ(readText(stream, 1), "d");
    EXPECT_EQ(readText(stream, 10), "efgh");
    EXPECT_EQ(readText(stream, 10), "") << "nothing queued";
    push(stream, "i");
    EXPECT_EQ(readText(stream, 10), "i") << "a non-blocking stream is not ended by an empty queue";
}

TEST_F(MemoryStream, PopBlock)
{
    StreamMemory stream;
    stream.setNonBlocking(0, true);
    std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(1);
    std::size_t length = 1;
    EXPECT_TRUE(stream.popBlock(bytes, length));
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0u);

    const std::string text = "block";
    push(stream, text);
    stream.pushBlock(nullptr, 0);
    ASSERT_FALSE(stream.popBlock(bytes, length));
    std::unique_ptr<std::uint8_t[]> owned(bytes);
    EXPECT_NE(static_cast<const void*>(bytes), static_cast<const void*>(text.data())) << "a copy";
    EXPECT_EQ(std::string(bytes, bytes + length), text);
    EXPECT_FALSE(stream.popBlock(bytes, length)) << "the end marker is taken";
    EXPECT_EQ(bytes, nullptr);
    EXPECT_TRUE(stream.popBlock(bytes, length));
}

TEST_F(MemoryStream, ShutDownWakesAWaitingReaderAndProducer)
{
    StreamMemory reading;
    reading.setQueueMode(true);
    auto reader = std::async(std::launch::async, [&] { return readText(reading, 10); });
    std::this_thread::sleep_for(20ms);
    reading.shutDown();
    ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(reader.get(), "");
    EXPECT_EQ(finishesPromptly([&] { return readText(reading, 10); }), "");

    StreamMemory full;
    full.setQueueMode(true);
    const std::vector<std::uint8_t> block(mx::BlockQueue::unreadLimit);
    full.pushBlock(block.data(), block.size());
    auto producer = std::async(std::launch::async, [&] { full.pushBlock(block.data(), 1); });
    EXPECT_EQ(producer.wait_for(20ms), std::future_status::timeout) << "8 MiB unread hold the producer";
    full.shutDown();
    ASSERT_EQ(producer.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(full.queuedBytes(), 0u);
    EXPECT_EQ(finishesPromptly([&] { return readText(full, 10); }), "");
}

TEST_F(MemoryStream, PlainMemoryAndReceiveMode)
{
    StreamMemory plain;
    std::uint8_t memory[] = {'x', 'y', 'z'};
    plain.setMemory(memory, sizeof memory);
    EXPECT_TRUE(plain.hasData());
    EXPECT_EQ(readText(plain, 2), "xy");
    EXPECT_EQ(readText(plain, 2), "z");
    EXPECT_EQ(readText(plain, 2), "");
    std::uint8_t* start = nullptr;
    std::size_t size = 0;
    plain.getMemory(start, size);
    EXPECT_EQ(start, memory);
    EXPECT_EQ(size, 3u);
    EXPECT_FALSE(plain.errorState());

    StreamMemory receiving;
    receiving.setReceiveMode(true);
    EXPECT_TRUE(receiving.errorState()) << "nothing received yet";
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        const std::string piece(static_cast<std::size_t>(i + 1), static_cast<char>('a' + i));
        receiving.receive(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
        expected += piece;
    }
    EXPECT_FALSE(receiving.errorState());
    receiving.getMemory(start, size);
    EXPECT_EQ(std::string(start, start + size), expected);
    EXPECT_EQ(readText(receiving, 10), "") << "receive mode reads nothing";
    receiving.shutDown();
    receiving.getMemory(start, size);
    EXPECT_EQ(start, nullptr);
}

TEST_F(MemoryStream, WriterKeepsEachSegmentsShape)
{
    mx::MemoryWriter writer;
    writer.setQueueMode(true);
    writer.setNonBlocking(0, true);
    const std::vector<std::uint8_t> big(4 * 2 * 3, 1);
    const std::vector<std::uint8_t> small(2 * 1 * 3, 2);
    writer.endSegment(9, 9, 27);
    writer.receive(big.data(), big.size());
    writer.endSegment(4, 2, 12);
    writer.receive(small.data(), small.size());
    writer.endSegment(2, 1, 6);
    EXPECT_FALSE(writer.errorState());
    EXPECT_TRUE(writer.activate());

    for (const auto& [expectedBytes, shape] :
         std::vector<std::pair<std::vector<std::uint8_t>, std::array<std::int32_t, 3>>>{{big, {4, 2, 12}},
                                                                                        {small, {2, 1, 6}}}) {
        std::uint8_t* bytes = nullptr;
        std::size_t length = 0;
        std::int32_t width = 0, height = 0, rowBytes = 0;
        ASSERT_FALSE(writer.popSegment(bytes, length, width, height, rowBytes));
        std::unique_ptr<std::uint8_t[]> owned(bytes);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + length), expectedBytes);
        EXPECT_EQ((std::array<std::int32_t, 3>{width, height, rowBytes}), shape);
    }
    std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(1);
    std::size_t length = 0;
    std::int32_t width = 0, height = 0, rowBytes = 0;
    EXPECT_TRUE(writer.popSegment(bytes, length, width, height, rowBytes)) << "the empty segment queued nothing";
    EXPECT_EQ(bytes, nullptr);
}

TEST_F(MemoryStream, WriterFreesQueuedSegmentsWhenDeleted)
{
    auto writer = std::make_unique<mx::MemoryWriter>();
    const std::vector<std::uint8_t> frame(1000, 3);
    writer->receive(frame.data(), frame.size());
    writer->endSegment(10, 10, 30);
    writer->receive(frame.data(), frame.size());
    writer.reset(); // leak checkers see whether the queued and collecting buffers went
}

// A producer pushes 64 MB in blocks of random size while the reader reads with random
// sizes and checks every byte and the end; unread bytes never exceed 8 MiB plus the
// block just pushed.
TEST_F(MemoryStream, ProducerAndReaderAcrossThreads)
{
    StreamMemory stream;
    stream.setQueueMode(true);
    constexpr std::uint64_t total = 64u << 20;
    std::size_t worstExcess = 0;
    patternTable();
    std::thread producer([&] {
        std::mt19937 random(7);
        for (std::uint64_t position = 0; position < total;) {
            const std::size_t length = std::min<std::uint64_t>(
                std::uniform_int_distribution<std::size_t>(1, longestSlice)(random), total - position);
            stream.pushBlock(patternFrom(position), length);
            const std::size_t queued = stream.queuedBytes();
            if (queued > mx::BlockQueue::unreadLimit + length) {
                worstExcess = std::max(worstExcess, queued - mx::BlockQueue::unreadLimit - length);
            }
            position += length;
        }
        stream.pushBlock(nullptr, 0);
    });
    std::mt19937 random(11);
    std::vector<std::uint8_t> buffer(1 << 16);
    std::uint64_t position = 0;
    bool intact = true;
    for (;;) {
        const int wanted = std::uniform_int_distribution<int>(1, static_cast<int>(buffer.size()))(random);
        const int count = stream.read(buffer.data(), wanted);
        if (count == 0) {
            break;
        }
        intact = intact && std::memcmp(buffer.data(), patternFrom(position), static_cast<std::size_t>(count)) == 0;
        position += static_cast<std::uint64_t>(count);
    }
    producer.join();
    EXPECT_TRUE(intact);
    EXPECT_EQ(position, total);
    EXPECT_EQ(worstExcess, 0u);
    EXPECT_EQ(stream.read(buffer.data(), 10), 0);
}
