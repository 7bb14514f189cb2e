/*
 * Wraps sockets for TCP streams and UDP datagrams, measuring its timed waits on a steady clock. A
 * stream socket is made non-blocking just for its connect, so that a deadline can be applied, and
 * is handed over blocking again; socketSetTimeouts can then bound its transfers. A datagram's
 * sender and a stream's peer pass through the same address normalisation, which lets sameHost
 * compare one with the other. Interrupted polls, sends and receives are repeated. Wakeup lets
 * another thread end a wait that has no time limit.
 */
#include "platform/net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <string>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Stores an address, unmapping IPv4 addresses that arrive in their IPv6 form.
void storeAddress(const sockaddr* address, socklen_t length, NetAddress* target)
{
    *target = NetAddress{};
    // A dual-stack socket reports an IPv4 sender as a mapped IPv6 address: ten zero bytes, two of
    // 0xFF, then the IPv4 address in bytes 12 to 15. Those four bytes and the port are already in
    // network order, so they are copied as they are.
    if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
            sockaddr_in v4{};
            v4.sin_family = AF_INET;
            v4.sin_port = v6->sin6_port;
            std::memcpy(&v4.sin_addr, &v6->sin6_addr.s6_addr[12], 4);
            std::memcpy(&target->storage, &v4, sizeof v4);
            target->length = sizeof v4;
            return;
        }
    }
    if (length > sizeof target->storage) length = sizeof target->storage;
    std::memcpy(&target->storage, address, length);
    target->length = length;
}

int setBlocking(Socket socket, bool blocking)
{
    int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0) return errno;
    flags = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    return ::fcntl(socket, F_SETFL, flags) < 0 ? errno : 0;
}

// A passed deadline gives 0, which makes poll return at once; a negative value would make it wait
// forever. The fraction is dropped: 1.9 ms left gives 1.
int remainingMilliseconds(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Connects a non-blocking socket and waits for the outcome until the deadline.
int connectBefore(Socket socket, const addrinfo* address, Clock::time_point deadline)
{
    if (int error = setBlocking(socket, false)) return error;
    if (::connect(socket, address->ai_addr, address->ai_addrlen) < 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect that needs time; another
        // error ends the attempt on this address.
        if (errno != EINPROGRESS) return errno;
        pollfd entry{socket, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&entry, 1, remainingMilliseconds(deadline));
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) return errno;
        if (ready == 0) return ETIMEDOUT;
        int error = 0;
        socklen_t length = sizeof error;
        // Writable means only that the attempt has ended; SO_ERROR tells whether it succeeded.
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return errno;
        if (error != 0) return error;
    }
    return setBlocking(socket, true);
}

} // namespace

bool sameHost(const NetAddress& a, const NetAddress& b)
{
    if (a.storage.ss_family != b.storage.ss_family) return false;
    if (a.storage.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a.storage);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b.storage);
        return x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.storage.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a.storage);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b.storage);
        return std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    // Other families do not match, not even two empty addresses, whose family is 0.
    return false;
}

// With several addresses the reported failure is that of the last one tried: if the first refuses
// and the second has no route, the caller gets connect with the second's errno value.
ConnectFailure tcpConnect(const char* host, int port, std::chrono::milliseconds timeout, Socket* socket,
                          int* errorValue)
{
    *socket = noSocket;
    auto deadline = Clock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    std::string service = std::to_string(port);
    if (::getaddrinfo(host, service.c_str(), &hints, &addresses) != 0 || addresses == nullptr) {
        *errorValue = EHOSTUNREACH;
        return ConnectFailure::connect;
    }
    ConnectFailure failure = ConnectFailure::connect;
    *errorValue = EHOSTUNREACH;
    for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
        Socket candidate = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (candidate < 0) {
            failure = ConnectFailure::socket;
            *errorValue = errno;
            continue;
        }
        int error = connectBefore(candidate, address, deadline);
        if (error == 0) {
            *socket = candidate;
            failure = ConnectFailure::none;
            *errorValue = 0;
            break;
        }
        ::close(candidate);
        failure = ConnectFailure::connect;
        *errorValue = error;
        // The addresses share one deadline, so once it has passed the next one would get no time
        // to answer.
        if (error == ETIMEDOUT) break;
    }
    ::freeaddrinfo(addresses);
    return failure;
}

int socketSetTimeouts(Socket socket, std::chrono::milliseconds timeout)
{
    timeval value{};
    // For example, 2500 ms becomes 2 seconds and 500000 microseconds. A zero timeval means no
    // limit, so a timeout of 0 turns the bound off.
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
    if (::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) < 0) return errno;
    if (::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) < 0) return errno;
    return 0;
}

int socketSendAll(Socket socket, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // One call may take only part of the data: after 1000 of 1500 bytes the next sends the
        // remaining 500. MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE.
        ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return 0;
}

long socketReceive(Socket socket, void* buffer, size_t size)
{
    ssize_t received;
    do {
        received = ::recv(socket, buffer, size, 0);
    } while (received < 0 && errno == EINTR);
    return static_cast<long>(received);
}

bool socketWaitReadable(Socket socket, std::chrono::milliseconds timeout)
{
    // Fixed before the loop, so that interrupted polls do not stretch the total wait.
    auto deadline = Clock::now() + timeout;
    pollfd entry{socket, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, remainingMilliseconds(deadline));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

long socketReceiveFrom(Socket socket, void* buffer, size_t size, NetAddress* sender)
{
    sockaddr_storage source{};
    socklen_t length;
    ssize_t received;
    do {
        // recvfrom overwrites length with the size of the address, so it is set again for each
        // try.
        length = sizeof source;
        received = ::recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&source), &length);
    } while (received < 0 && errno == EINTR);
    if (received >= 0) storeAddress(reinterpret_cast<const sockaddr*>(&source), length, sender);
    return static_cast<long>(received);
}

int socketPeer(Socket socket, NetAddress* peer)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) < 0) return errno;
    storeAddress(reinterpret_cast<const sockaddr*>(&address), length, peer);
    return 0;
}

// Tries one IPv6 socket that also takes IPv4. IPv4 alone is tried when that socket cannot be
// created or made dual-stack; a failed bind, such as on a port in use, is returned at once without
// a second try.
int udpBind(int port, Socket* socket)
{
    *socket = noSocket;
    Socket candidate = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (candidate >= 0) {
        int v6Only = 0;
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(static_cast<uint16_t>(port));
        // Has to come before bind, after which the option can no longer be changed.
        if (::setsockopt(candidate, IPPROTO_IPV6, IPV6_V6ONLY, &v6Only, sizeof v6Only) == 0) {
            if (::bind(candidate, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                *socket = candidate;
                return 0;
            }
            int error = errno;
            ::close(candidate);
            return error;
        }
        ::close(candidate);
    }
    // No dual-stack socket on this system: IPv4 alone.
    candidate = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (candidate < 0) return errno;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(candidate, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        int error = errno;
        ::close(candidate);
        return error;
    }
    *socket = candidate;
    return 0;
}

int socketSetReceiveBuffer(Socket socket, int size)
{
    return ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) < 0 ? errno : 0;
}

void socketClose(Socket socket)
{
    // Not retried on EINTR: on Linux the descriptor is released whatever close reports.
    if (socket >= 0) ::close(socket);
}

// Non-blocking, so that signal cannot hang on a full counter; the descriptor already polls as
// readable then.
Wakeup::Wakeup() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Wakeup::~Wakeup()
{
    if (descriptor_ >= 0) ::close(descriptor_);
}

// Nothing in this class reads the counter back, so a signal is permanent: later calls of
// waitReadable return woken too.
void Wakeup::signal()
{
    uint64_t one = 1;
    while (::write(descriptor_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// Waits without limit. poll skips negative descriptors, so a Wakeup that is not valid never
// reports woken.
Readiness Wakeup::waitReadable(Socket socket) const
{
    pollfd entries[2] = {{socket, POLLIN, 0}, {descriptor_, POLLIN, 0}};
    for (;;) {
        int ready = ::poll(entries, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Readiness::failed;
        }
        // Checked first, so a wake-up wins even when data is waiting too.
        if (entries[1].revents != 0) return Readiness::woken;
        // An error pending on the socket counts as readable: the receive reports and clears it.
        if (entries[0].revents & POLLNVAL) return Readiness::failed;
        return Readiness::readable;
    }
}

} // namespace platform
