// Sockets: a closed peer raises no signal, a wake-up ends a wait for data, and senders on
// the loopback network are compared by host.
#include "platform/net.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(Net, SendToAClosedPeerFailsWithoutSignal)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]);
    EXPECT_EQ(platform::socketSendAll(pair[0], "x", 1), EPIPE); // SIGPIPE would end the test binary
    platform::socketClose(pair[0]);
}

TEST(Net, WakeupEndsAWaitForData)
{
    platform::Socket socket = platform::noSocket;
    ASSERT_EQ(platform::udpBind(0, &socket), 0);
    platform::Wakeup wakeup;
    ASSERT_TRUE(wakeup.valid());
    std::thread waker([&] {
        std::this_thread::sleep_for(20ms);
        wakeup.signal();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wakeup.waitReadable(socket), platform::Readiness::woken);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    waker.join();
    EXPECT_EQ(wakeup.waitReadable(socket), platform::Readiness::woken); // stays signalled
    platform::socketClose(socket);
}

TEST(Net, ConnectReportsARefusedPortAndReceivesAreBounded)
{
    // A listener whose port is taken back: nothing listens there any more.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    int port = ntohs(address.sin_port);

    platform::Socket socket = platform::noSocket;
    int error = 0;
    ASSERT_EQ(platform::tcpConnect("127.0.0.1", port, 1000ms, &socket, &error), platform::ConnectFailure::none);
    ASSERT_EQ(platform::socketSetTimeouts(socket, 50ms), 0);
    char byte;
    EXPECT_EQ(platform::socketReceive(socket, &byte, 1), -1); // the listener never answers
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
    EXPECT_FALSE(platform::socketWaitReadable(socket, 10ms));
    platform::NetAddress peer;
    ASSERT_EQ(platform::socketPeer(socket, &peer), 0);
    platform::socketClose(socket);
    ::close(listener);

    EXPECT_EQ(platform::tcpConnect("127.0.0.1", port, 1000ms, &socket, &error), platform::ConnectFailure::connect);
    EXPECT_EQ(error, ECONNREFUSED);
    EXPECT_EQ(socket, platform::noSocket);

    // A datagram from 127.0.0.1 reaches the dual-stack socket as the same host as the peer.
    platform::Socket udp = platform::noSocket;
    ASSERT_EQ(platform::udpBind(0, &udp), 0);
    sockaddr_storage bound{};
    length = sizeof bound;
    ASSERT_EQ(::getsockname(udp, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    uint16_t udpPort = bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                   : reinterpret_cast<sockaddr_in&>(bound).sin_port;
    int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = udpPort;
    ASSERT_EQ(::sendto(sender, "x", 1, 0, reinterpret_cast<sockaddr*>(&target), sizeof target), 1);
    platform::NetAddress from;
    EXPECT_EQ(platform::socketReceiveFrom(udp, &byte, 1, &from), 1);
    EXPECT_TRUE(platform::sameHost(from, peer));
    ::close(sender);
    platform::socketClose(udp);
}
