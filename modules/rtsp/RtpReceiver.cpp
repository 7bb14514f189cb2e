// The RTP receiver: client-port probing, the receive thread and the packet queue.
#include "modules/rtsp/RtpReceiver.h"

#include "core/YCheck.h"
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "modules/rtsp/RtpPacket.h"
#include "modules/rtsp/RtpReceiverInternal.h"
#include "modules/rtsp/RtspText.h"

#include <cstring>
#include <new>
#include <system_error>

namespace {

constexpr YInt32 firstClientPort = 5324;
constexpr YInt32 lastClientPort = 6550;
constexpr size_t maxDatagram = 65536;
// Consecutive failed steps after which the receive thread gives up on the stream.
constexpr YInt32 maxFailures = 2048;
// Receive buffer sizes tried in turn, so that bursts of a high-bit-rate stream wait in
// the socket while the decode thread is busy; the system default stays when all fail.
constexpr int receiveBufferSizes[] = {26214400, 13631488, 6291456, 3145728, 1048576};

// Shared by every camera of the module; only cameras that are starting probe.
std::atomic<YInt32> nextClientPort{firstClientPort};

// Every receive problem funnels into this one result. It is not Y_ERROR_OVERFLOW, so receiveLoop
// counts it as a failure and tries again instead of ending.
YResult invalidPacket()
{
    return y::raise(Y_ERROR_FAILED, L"Failed receiving valid RTP packet");
}

// Body of the receive thread: it reads a packet, queues it and starts over. A packet belongs to
// this loop from a successful read until a successful push, after which whoever pops it must free
// it.
void receiveLoop(RtpReceiver* receiver)
{
    receiver->failures = 0;
    for (;;) {
        uint8_t* packet = nullptr;
        receiver->status = RtpReadPacket(&packet, receiver);
        if (receiver->status == Y_ERROR_OVERFLOW) break;
        // A status of zero or more from the read is the packet's length, which the push takes
        // before its own result replaces it.
        if (receiver->status >= 0) {
            receiver->status = RtpQueuePush(receiver, packet, receiver->status);
            if (receiver->status >= 0) {
                receiver->failures = 0;
                continue;
            }
            // A failed push leaves the packet here, so it must be freed on both paths: when
            // closing ends the loop and when a failed allocation merely counts as one failure.
            YMemFree(packet);
            if (receiver->status == Y_ERROR_OVERFLOW) break;
        }
        // Only a packet that reached the queue resets the count, so the 2049th failure in a row
        // ends the thread.
        if (++receiver->failures > maxFailures) break;
    }
}

// Takes no lock, so it may run only once the receive thread has been joined and no pop is under
// way.
void freeQueued(RtpReceiver* receiver)
{
    for (RtpQueueNode& node : receiver->queue) YMemFree(node.packet);
    receiver->queue.clear();
}

} // namespace

YInt32 RtpNextClientPort()
{
    return nextClientPort.load();
}

void RtpSetNextClientPort(YInt32 port)
{
    nextClientPort.store(port);
}

YResult RtpProbeClientPort(YInt32* pPort)
{
    Y_CHECK_NOT_NULL(pPort);
    // The step of 2 is atomic, so cameras that start together advance one shared position. If 5324
    // is in use, 5326 is tried next. A start value of 6552 is already past the end and fails
    // without a single bind.
    for (YInt32 port = nextClientPort.load(); port <= lastClientPort; port = nextClientPort += 2) {
        platform::Socket probe = platform::noSocket;
        if (platform::udpBind(port, &probe) == 0) {
            // The probe only tests the port. It has to be closed again, because RtpReceiverCreate
            // binds the same port later. The shared position stays on the port found, so the next
            // probe begins there.
            platform::socketClose(probe);
            *pPort = port;
            return 0;
        }
    }
    return y::raise(Y_ERROR_FAILED, L"Failed to probe socket for RTP stream");
}

YResult RtpReceiverCreate(const char* url, YInt32 clientPort, YInt32 payloadType, platform::Socket rtspSocket,
                          RtpReceiver** ppReceiver)
{
    Y_CHECK_NOT_NULL(url);
    Y_CHECK_NOT_NULL(ppReceiver);
    *ppReceiver = nullptr;
    auto* receiver = new (std::nothrow) RtpReceiver();
    if (receiver == nullptr || !receiver->wakeup.valid()) {
        delete receiver;
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
    CopyText(receiver->host, sizeof receiver->host, UrlAuthority(url).c_str());
    receiver->port = clientPort;
    receiver->payloadType = payloadType;
    // The accepted sender comes from the connected RTSP socket, not from resolving the host text.
    // It must be known before the thread starts, since RtpReadPacket compares every sender with
    // it.
    if (int error = platform::socketPeer(rtspSocket, &receiver->camera)) {
        delete receiver;
        return y::raiseErrno(error, "getpeername");
    }
    if (platform::udpBind(clientPort, &receiver->socket) != 0) {
        delete receiver;
        return y::raise(Y_ERROR_FAILED, L"Failed to bind to a socket for RTP stream");
    }
    // The sizes run from large to small and the first one the system accepts is kept. A refusal of
    // all five is not an error.
    for (int size : receiveBufferSizes) {
        if (platform::socketSetReceiveBuffer(receiver->socket, size) == 0) break;
    }
    try {
        // The buffer must have its full size before the thread exists, because the thread reads
        // into it without a lock. From here on each failure path closes the socket itself before
        // deleting the receiver.
        receiver->datagram.resize(maxDatagram);
        receiver->thread = std::thread(receiveLoop, receiver);
    } catch (const std::bad_alloc&) {
        platform::socketClose(receiver->socket);
        delete receiver;
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    } catch (const std::system_error& error) {
        platform::socketClose(receiver->socket);
        delete receiver;
        return y::raiseErrno(error.code().value(), "pthread_create");
    }
    *ppReceiver = receiver;
    return 0;
}

// The caller must have ended its own use of the receiver first: RtspCameraStop joins the decode
// thread before release comes here, since a pop still waiting would be left with a deleted lock.
void RtpReceiverFree(RtpReceiver* receiver)
{
    if (receiver == nullptr) return;
    {
        // Setting the flag under the lock keeps a waiter from testing its condition just before
        // the change and then sleeping through the notification.
        std::lock_guard<std::mutex> guard(receiver->lock);
        receiver->closing = true;
    }
    // The receive thread may be waiting on the socket or on a full queue. The signal ends the
    // first wait and the notification of freed ends the second, so the join below can finish.
    receiver->wakeup.signal();
    receiver->filled.notify_all();
    receiver->freed.notify_all();
    if (receiver->thread.joinable()) receiver->thread.join();
    // Socket and queue are released only after the join, because until then the thread may still
    // read from the one and push to the other.
    platform::socketClose(receiver->socket);
    freeQueued(receiver);
    delete receiver;
}

YResult RtpReadPacket(uint8_t** ppPacket, RtpReceiver* receiver)
{
    Y_CHECK_NOT_NULL(ppPacket);
    *ppPacket = nullptr;
    Y_CHECK_NOT_NULL(receiver);
    for (;;) {
        if (receiver->closing) return Y_ERROR_OVERFLOW;
        platform::Readiness readiness = receiver->wakeup.waitReadable(receiver->socket);
        // Closing is tested again after the wait, so a datagram that arrives together with the
        // shutdown is not processed.
        if (readiness == platform::Readiness::woken || receiver->closing) return Y_ERROR_OVERFLOW;
        if (readiness == platform::Readiness::failed) return invalidPacket();
        platform::NetAddress sender;
        long length = platform::socketReceiveFrom(receiver->socket, receiver->datagram.data(),
                                                  receiver->datagram.size(), &sender);
        if (length < 0) return invalidPacket();
        // Only the camera may feed the stream: anything else is dropped without counting
        // as a failure, so that no other host can end the stream.
        if (!platform::sameHost(sender, receiver->camera)) continue;
        uint8_t* datagram = receiver->datagram.data();
        // The check rewrites header words in the shared buffer, so it must come before the copy:
        // the consumer then gets them in host order. An empty datagram is refused here as too
        // short.
        Y_RETURN_IF_FAILED(RtpCheckPacket(datagram, static_cast<size_t>(length), receiver->payloadType));
        void* block = nullptr;
        Y_RETURN_IF_FAILED(YMemAlloc(static_cast<YSizeType>(length), &block));
        std::memcpy(block, datagram, static_cast<size_t>(length));
        uint16_t sequence;
        // Bytes 2 and 3 are already in host order, so 0x12 0x34 on the wire reads as 0x1234, or
        // 4660, with no further swap.
        std::memcpy(&sequence, datagram + 2, 2);
        receiver->lastSequence = sequence;
        *ppPacket = static_cast<uint8_t*>(block);
        return static_cast<YResult>(length);
    }
}

YResult RtpQueuePush(RtpReceiver* receiver, uint8_t* packet, YInt32 length)
{
    Y_CHECK_NOT_NULL(receiver);
    Y_CHECK_NOT_NULL(packet);
    std::unique_lock<std::mutex> guard(receiver->lock);
    // The wait releases the lock, so a pop can make room meanwhile. Closing wins even when a slot
    // is free.
    receiver->freed.wait(guard, [&] { return receiver->queue.size() < RtpQueueCapacity || receiver->closing; });
    if (receiver->closing) return Y_ERROR_OVERFLOW;
    try {
        receiver->queue.push_back(RtpQueueNode{packet, length});
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
    receiver->filled.notify_one();
    return 0;
}

YResult RtpQueuePop(uint8_t** ppPacket, RtpReceiver* receiver)
{
    Y_CHECK_NOT_NULL(ppPacket);
    *ppPacket = nullptr;
    Y_CHECK_NOT_NULL(receiver);
    std::unique_lock<std::mutex> guard(receiver->lock);
    // The condition is tested before sleeping, so a wake-up counted earlier ends the wait at once.
    receiver->filled.wait(guard, [&] {
        return !receiver->queue.empty() || receiver->wakeups > 0 || receiver->closing;
    });
    // Queued packets go first, even while closing or with a wake-up pending. With two packets and
    // one wake-up, two pops return packets and the third uses up the wake-up and fails.
    if (receiver->queue.empty()) {
        if (receiver->wakeups > 0) --receiver->wakeups;
        return y::raise(Y_ERROR_FAILED, L"NULL packet");
    }
    RtpQueueNode node = receiver->queue.front();
    receiver->queue.pop_front();
    receiver->freed.notify_one();
    *ppPacket = node.packet;
    return node.length;
}

void RtpQueueWake(RtpReceiver* receiver)
{
    if (receiver == nullptr) return;
    {
        // The wake-up is counted, not just notified: a notification sent while no pop waits would
        // be lost, and RtspCameraStop would then hang joining a decode thread that waits on an
        // empty queue.
        std::lock_guard<std::mutex> guard(receiver->lock);
        ++receiver->wakeups;
    }
    receiver->filled.notify_one();
}
