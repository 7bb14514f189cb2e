// Sockets through the BSD socket interface: the operating-system piece under the RTSP
// client. A socket is a descriptor; 0 is a valid one, negative means none. Calls that
// can fail return 0 or the errno value of the failure (getaddrinfo failures are
// reported as EHOSTUNREACH), so the caller can report it with the failing call's name.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace platform {

using Socket = int;
constexpr Socket noSocket = -1;

// An IPv4 or IPv6 address with its port; IPv4 addresses mapped into IPv6 are kept in
// their IPv4 form, so that the two spellings of one sender compare equal.
struct NetAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// True when both hold the same host address (ports are not compared).
bool sameHost(const NetAddress& a, const NetAddress& b);

enum class ConnectFailure { none, socket, connect };

// Connects a stream socket to host (a name, a dotted IPv4 address or an IPv6 address)
// and port, trying the looked-up addresses in order until one connects, all within
// timeout. The socket is close-on-exec and left blocking. On failure *socket is
// noSocket, *errorValue holds the errno value and the return says which step failed.
ConnectFailure tcpConnect(const char* host, int port, std::chrono::milliseconds timeout, Socket* socket,
                          int* errorValue);

// Bounds every later send and receive on the socket.
int socketSetTimeouts(Socket socket, std::chrono::milliseconds timeout);

// Sends all bytes (a peer that closed raises no signal); "send".
int socketSendAll(Socket socket, const void* data, size_t size);

// One receive of at most size bytes: the count (0 when the peer closed), or -1 with
// errno set (EAGAIN when the time-out passed). Interrupted receives are retried.
long socketReceive(Socket socket, void* buffer, size_t size);

// Waits until the socket has data (or the peer closed) for at most timeout; false when
// the time passed or the wait failed.
bool socketWaitReadable(Socket socket, std::chrono::milliseconds timeout);

// One datagram of at most size bytes with its sender, as socketReceive.
long socketReceiveFrom(Socket socket, void* buffer, size_t size, NetAddress* sender);

// The connected peer's address; "getpeername".
int socketPeer(Socket socket, NetAddress* peer);

// A datagram socket bound to port on every local address (IPv6 and IPv4 where the
// system offers both, IPv4 alone otherwise); "bind".
int udpBind(int port, Socket* socket);

// Sets the socket's receive buffer size; "setsockopt".
int socketSetReceiveBuffer(Socket socket, int size);

void socketClose(Socket socket);

// Waits until the socket has data or the wake-up was signalled.
enum class Readiness { readable, woken, failed };

// A flag that one thread raises to wake another from waitReadable, however long that
// one waits: an eventfd that polls as readable once signalled.
class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    bool valid() const { return descriptor_ >= 0; }
    void signal();
    Readiness waitReadable(Socket socket) const;

private:
    int descriptor_;
};

} // namespace platform
