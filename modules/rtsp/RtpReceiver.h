// The media side of the RTSP client: the UDP client port that SETUP announces, the
// receive thread that checks the camera's RTP packets, and the bounded queue that hands
// them to the module's decode thread.
#pragma once

#include "core/YTypes.h"
#include "platform/net.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// At most this many packets wait in the queue; a full queue holds the receive thread.
constexpr size_t RtpQueueCapacity = 2048;

// One queued packet: a block of YMemAlloc exactly as long as the datagram, header words
// in host order; the consumer frees it with YMemFree.
struct RtpQueueNode {
    uint8_t* packet;
    YInt32 length;
};

struct RtpReceiver {
    char host[128];             // the camera's host as the URL writes it
    YInt32 port = 0;            // the UDP client port
    YInt32 payloadType = 0;     // from the SDP
    std::atomic<uint16_t> lastSequence{0}; // of the last accepted packet; read by other threads
    platform::NetAddress camera; // the peer of the RTSP connection: the only accepted sender
    platform::Socket socket = platform::noSocket;
    platform::Wakeup wakeup;    // raised when the receiver is being freed
    std::atomic<bool> closing{false};
    std::vector<uint8_t> datagram; // receive buffer of the receive thread

    std::mutex lock; // guards queue, wakeups and closing's effect on the waits
    std::condition_variable filled; // a packet was queued, or a waiter must wake
    std::condition_variable freed;  // a slot became free, or the receiver is closing
    std::deque<RtpQueueNode> queue;
    int wakeups = 0; // wake-ups of a pop that find the queue empty

    std::thread thread;
    YInt32 status = 0;   // result of the receive thread's last step
    YInt32 failures = 0; // consecutive failed steps
};

// Finds a free even client port from the process-wide next port on (5324 at first),
// advancing it by 2 past ports in use, up to 6550.
YResult RtpProbeClientPort(YInt32* pPort);

// Creates the receiver on the client port: only datagrams from the peer of rtspSocket
// (the camera's RTSP connection) are taken. Starts the receive thread.
YResult RtpReceiverCreate(const char* url, YInt32 clientPort, YInt32 payloadType, platform::Socket rtspSocket,
                          RtpReceiver** ppReceiver);

// Stops and joins the receive thread wherever it waits, frees every queued packet and
// the receiver (NULL does nothing).
void RtpReceiverFree(RtpReceiver* receiver);

// One accepted datagram: its length with the packet in *ppPacket, or a negative result
// (-8 once the receiver is being freed). Datagrams from other senders are dropped.
YResult RtpReadPacket(uint8_t** ppPacket, RtpReceiver* receiver);

// Appends a packet, waiting while the queue is full; -8 when the receiver is freed
// meanwhile (the packet then stays the caller's).
YResult RtpQueuePush(RtpReceiver* receiver, uint8_t* packet, YInt32 length);

// Takes the oldest packet, waiting while the queue is empty; -1 "NULL packet" when woken
// by RtpQueueWake or by the receiver being freed with the queue empty.
YResult RtpQueuePop(uint8_t** ppPacket, RtpReceiver* receiver);

// Wakes one pop that waits on an empty queue (or the next one to wait).
void RtpQueueWake(RtpReceiver* receiver);
