// The RTP receiver against datagrams sent on the loopback network: client-port probing,
// the source and packet checks, the bounded queue, and freeing wherever the receive
// thread waits.
#include "modules/rtsp/RtpReceiver.h"

#include "core/YMemory.h"
#include "modules/rtsp/RtpReceiverInternal.h"
#include "modules/rtsp/RtspSession.h"
#include "rtsp_test_support.h"
#include "support/error_assertions.h"
#include "support/loopback_rtsp_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int payloadType = 96;

// A 12-byte header without CSRCs and two payload bytes, 14 in all. The sequence goes out high byte
// first: 0x0102 becomes 1, 2.
std::vector<uint8_t> rtpDatagram(uint16_t sequence, int type = payloadType)
{
    std::vector<uint8_t> bytes = {0x80, static_cast<uint8_t>(type), static_cast<uint8_t>(sequence >> 8),
                                  static_cast<uint8_t>(sequence), 0, 0, 0, 1, 0, 0, 0, 2, 0x65, 0x88};
    return bytes;
}

bool send(const char* from, int port, uint16_t sequence, int type = payloadType)
{
    std::vector<uint8_t> bytes = rtpDatagram(sequence, type);
    return ytest::sendLoopbackDatagram(from, port, bytes.data(), bytes.size());
}

// Takes the lock because the receive thread may be pushing at the same moment.
size_t queued(RtpReceiver* receiver)
{
    std::lock_guard<std::mutex> guard(receiver->lock);
    return receiver->queue.size();
}

// Tests the condition before the deadline, so it is tried at least once even when the time is
// already up.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

bool waitQueued(RtpReceiver* receiver, size_t count)
{
    // At least, not exactly: more packets may come in between two polls.
    return waitUntil([&] { return queued(receiver) >= count; }, 3s);
}

// A receiver on a probed client port whose camera is the loopback RTSP server.
class RtpReceiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(TcpConnect("127.0.0.1", &rtsp_, server_.port()), 0);
        ASSERT_EQ(RtpProbeClientPort(&port_), 0);
        // Taken with the server already up and just before the receiver is created, so the
        // receiver's own thread is the only difference expected.
        threadsBefore_ = rtsptest::runningThreads();
        ASSERT_EQ(RtpReceiverCreate("rtsp://127.0.0.1/media", port_, payloadType, rtsp_, &receiver_), 0);
    }
    void TearDown() override
    {
        // Does nothing if the test has freed the receiver itself. It comes before the close
        // because the receiver was given this socket.
        freeTimed();
        platform::socketClose(rtsp_);
    }

    // Frees the receiver; it must come back within a second with its thread gone.
    void freeTimed()
    {
        if (receiver_ == nullptr) return;
        auto start = std::chrono::steady_clock::now();
        RtpReceiverFree(receiver_);
        // Cleared so that TearDown does not free it a second time.
        receiver_ = nullptr;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
        EXPECT_TRUE(waitUntil([&] { return rtsptest::runningThreads() == threadsBefore_; }, 1s));
    }

    // Sends count packets from the camera in batches that the socket can hold, each
    // batch waited for in the queue.
    void fill(size_t count)
    {
        for (size_t sent = 0; sent < count;) {
            size_t batch = std::min<size_t>(100, count - sent);
            for (size_t i = 0; i < batch; ++i) ASSERT_TRUE(send("127.0.0.1", port_, static_cast<uint16_t>(sent + i)));
            sent += batch;
            // Capped at the capacity: a packet beyond it cannot enter the full queue, and waiting
            // for it would run into the timeout.
            ASSERT_TRUE(waitQueued(receiver_, std::min(sent, RtpQueueCapacity)));
        }
    }

    ytest::LoopbackRtspServer server_;
    platform::Socket rtsp_ = platform::noSocket;
    YInt32 port_ = 0;
    int threadsBefore_ = 0;
    RtpReceiver* receiver_ = nullptr;
};

} // namespace

TEST(RtpProbeClientPort, TakesTheFirstFreeEvenPortAndRemembersIt)
{
    // The next port is shared by all tests of the process, so the test sets its own starting
    // point.
    RtpSetNextClientPort(5324);
    YInt32 port = 0;
    ASSERT_EQ(RtpProbeClientPort(&port), 0);
    EXPECT_EQ(port, 5324);
    EXPECT_EQ(RtpNextClientPort(), 5324); // a probe alone does not use the port up

    platform::Socket taken = platform::noSocket;
    ASSERT_EQ(platform::udpBind(5324, &taken), 0);
    ASSERT_EQ(RtpProbeClientPort(&port), 0);
    // Probing goes in steps of two, so 5325 is passed over although nothing here holds it.
    EXPECT_EQ(port, 5326);
    platform::socketClose(taken);
    ASSERT_EQ(RtpProbeClientPort(&port), 0);
    EXPECT_EQ(port, 5326); // later probes start from 5326
}

TEST(RtpProbeClientPort, FailsForGoodPast6550)
{
    RtpSetNextClientPort(6550);
    platform::Socket taken = platform::noSocket;
    ASSERT_EQ(platform::udpBind(6550, &taken), 0);
    YInt32 port = 0;
    EXPECT_Y_ERROR(RtpProbeClientPort(&port), -1, L"Failed to probe socket for RTP stream");
    platform::socketClose(taken);
    // Fails with 6550 free again: the first failure has moved the starting point past the end of
    // the range, and it does not go back.
    EXPECT_Y_ERROR(RtpProbeClientPort(&port), -1, L"Failed to probe socket for RTP stream");
    // Puts the shared starting point back; without this the later tests that probe a port would
    // fail.
    RtpSetNextClientPort(5324);
}

TEST_F(RtpReceiverTest, QueuesCheckedPacketsInHostOrder)
{
    EXPECT_EQ(rtsptest::runningThreads(), threadsBefore_ + 1);
    EXPECT_EQ(receiver_->port, port_);
    EXPECT_STREQ(receiver_->host, "127.0.0.1");
    ASSERT_TRUE(send("127.0.0.1", port_, 0x0A0B, 97)); // another payload type: refused
    ASSERT_TRUE(send("127.0.0.1", port_, 0x0102));
    ASSERT_TRUE(waitQueued(receiver_, 1));
    uint8_t* packet = nullptr;
    // The result is the packet's length, 12 + 2. The popped packet belongs to the caller, who
    // frees it with YMemFree.
    ASSERT_EQ(RtpQueuePop(&packet, receiver_), 14);
    uint16_t sequence = 0;
    std::memcpy(&sequence, packet + 2, 2);
    EXPECT_EQ(sequence, 0x0102);
    EXPECT_EQ(packet[12], 0x65);
    YMemFree(packet);
    EXPECT_EQ(queued(receiver_), 0u);
}

TEST_F(RtpReceiverTest, DropsOtherSendersWithoutEndingTheStream)
{
    // More than the 2049 failures in a row that end the thread, so the stream survives only if
    // datagrams from other senders are not counted as failures.
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(send("127.0.0.2", port_, static_cast<uint16_t>(i)));
        if (i % 50 == 49) std::this_thread::sleep_for(1ms); // let the receiver keep up
    }
    ASSERT_TRUE(send("127.0.0.1", port_, 7));
    ASSERT_TRUE(waitQueued(receiver_, 1));
    EXPECT_EQ(queued(receiver_), 1u);
    EXPECT_EQ(receiver_->lastSequence, 7);
    EXPECT_EQ(rtsptest::runningThreads(), threadsBefore_ + 1);
}

TEST_F(RtpReceiverTest, EndsAfter2049FailuresInARow)
{
    // The address is right but the payload type is not, so each one is a failure, and no good
    // packet comes between to break the row.
    for (int i = 0; i < 2049; ++i) {
        ASSERT_TRUE(send("127.0.0.1", port_, static_cast<uint16_t>(i), 97));
        if (i % 50 == 49) std::this_thread::sleep_for(1ms);
    }
    // The thread ends by itself; the receiver is still there for TearDown to free.
    EXPECT_TRUE(waitUntil([&] { return rtsptest::runningThreads() == threadsBefore_; }, 3s));
}

TEST_F(RtpReceiverTest, FullQueueHoldsTheReceiverUntilAPop)
{
    fill(RtpQueueCapacity + 1); // the last one waits in the blocked push
    EXPECT_EQ(queued(receiver_), RtpQueueCapacity);
    uint8_t* packet = nullptr;
    ASSERT_EQ(RtpQueuePop(&packet, receiver_), 14);
    YMemFree(packet);
    ASSERT_TRUE(send("127.0.0.1", port_, 9999)); // read once the pending push is done
    EXPECT_TRUE(waitUntil([&] { return receiver_->lastSequence == 9999; }, 3s));
    // One packet was popped and the pending one took its place, so the queue is full again while
    // 9999 waits in its own push.
    EXPECT_EQ(queued(receiver_), RtpQueueCapacity);
    freeTimed(); // while blocked in a push again; every queued packet is freed
}

TEST_F(RtpReceiverTest, FreeWakesAReceiveThatWaits)
{
    std::this_thread::sleep_for(20ms); // the thread waits for a datagram
    // No datagram will come, so the free itself has to wake the thread for it to end in time.
    freeTimed();
}

TEST_F(RtpReceiverTest, FreeAfterTheThreadEnded)
{
    // One good packet goes in first, so that the queue is not empty when the thread ends.
    ASSERT_TRUE(send("127.0.0.1", port_, 1));
    ASSERT_TRUE(waitQueued(receiver_, 1));
    for (int i = 0; i < 2049; ++i) {
        ASSERT_TRUE(send("127.0.0.1", port_, static_cast<uint16_t>(i), 97));
        if (i % 50 == 49) std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(waitUntil([&] { return rtsptest::runningThreads() == threadsBefore_; }, 3s));
    freeTimed(); // the packet still queued is freed
}

TEST_F(RtpReceiverTest, WokenPopFindsNoPacket)
{
    std::thread waker([this] {
        // Lets the pop below start waiting before the wake comes.
        std::this_thread::sleep_for(20ms);
        RtpQueueWake(receiver_);
    });
    // Not null to begin with, so the check below shows that the pop itself cleared it.
    uint8_t* packet = reinterpret_cast<uint8_t*>(1);
    EXPECT_Y_ERROR(RtpQueuePop(&packet, receiver_), -1, L"NULL packet");
    EXPECT_EQ(packet, nullptr);
    waker.join();
}

TEST(RtpReceiverCreate, RefusesAPortInUse)
{
    ytest::LoopbackRtspServer server;
    platform::Socket rtsp = platform::noSocket;
    ASSERT_EQ(TcpConnect("127.0.0.1", &rtsp, server.port()), 0);
    YInt32 port = 0;
    ASSERT_EQ(RtpProbeClientPort(&port), 0);
    platform::Socket taken = platform::noSocket;
    // Taken after the probe found it free, so the bind that fails is the one inside
    // RtpReceiverCreate.
    ASSERT_EQ(platform::udpBind(port, &taken), 0);
    int threads = rtsptest::runningThreads();
    RtpReceiver* receiver = nullptr;
    EXPECT_Y_ERROR(RtpReceiverCreate("rtsp://127.0.0.1/", port, payloadType, rtsp, &receiver), -1,
                   L"Failed to bind to a socket for RTP stream");
    EXPECT_EQ(receiver, nullptr);
    // A failed create must leave no receive thread running. The RTSP socket stays the caller's and
    // is closed below.
    EXPECT_EQ(rtsptest::runningThreads(), threads);
    platform::socketClose(taken);
    platform::socketClose(rtsp);
}
