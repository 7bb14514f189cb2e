#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace ytest {

namespace {

constexpr auto pollStep = std::chrono::milliseconds(20);

size_t contentLength(const std::string& header)
{
    std::string lower = header;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t at = lower.find("\ncontent-length:");
    if (at == std::string::npos) return 0;
    return static_cast<size_t>(std::strtoul(header.c_str() + at + 16, nullptr, 10));
}

} // namespace

LoopbackServer::LoopbackServer(Responder responder) : responder_(std::move(responder))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
        ::listen(listener_, 4) < 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) < 0)
        throw std::runtime_error("loopback server cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    ::close(listener_);
}

std::vector<std::string> LoopbackServer::requests() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
}

bool LoopbackServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(mutex_);
    return changed_.wait_for(guard, timeout, [&] { return requests_.size() >= count; });
}

bool LoopbackServer::pause(std::chrono::milliseconds duration) const
{
    std::unique_lock<std::mutex> guard(mutex_);
    return !changed_.wait_for(guard, duration, [&] { return stopping_; });
}

void LoopbackServer::run()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (stopping_) return;
        }
        pollfd entry{listener_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(pollStep.count())) <= 0) continue;
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        serve(connection);
        ::close(connection);
    }
}

void LoopbackServer::serve(int connection)
{
    for (;;) {
        std::string request;
        if (!readRequest(connection, &request)) return;
        size_t index;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            index = requests_.size();
            requests_.push_back(request);
        }
        changed_.notify_all();
        Reply reply = responder_(request, index);
        if (reply.silent) {
            pause(std::chrono::hours(1)); // until the server stops
            return;
        }
        if (!sendReply(connection, reply) || reply.closeAfter) return;
    }
}

bool LoopbackServer::readRequest(int connection, std::string* request)
{
    size_t expected = std::string::npos;
    char chunk[4096];
    while (expected == std::string::npos || request->size() < expected) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (stopping_) return false;
        }
        pollfd entry{connection, POLLIN, 0};
        int ready = ::poll(&entry, 1, static_cast<int>(pollStep.count()));
        if (ready == 0) continue;
        if (ready < 0) return false;
        ssize_t received = ::recv(connection, chunk, sizeof chunk, 0);
        if (received <= 0) return false;
        request->append(chunk, static_cast<size_t>(received));
        size_t blank = request->find("\r\n\r\n");
        if (expected == std::string::npos && blank != std::string::npos)
            expected = blank + 4 + contentLength(request->substr(0, blank + 2));
    }
    return true;
}

bool LoopbackServer::sendReply(int connection, const Reply& reply)
{
    for (const ReplyPiece& piece : reply.pieces) {
        if (piece.pauseBefore.count() > 0 && !pause(piece.pauseBefore)) return false;
        size_t sent = 0;
        while (sent < piece.bytes.size()) {
            pollfd entry{connection, POLLOUT, 0};
            int ready = ::poll(&entry, 1, static_cast<int>(pollStep.count()));
            {
                std::lock_guard<std::mutex> guard(mutex_);
                if (stopping_) return false;
            }
            if (ready <= 0) continue;
            ssize_t n = ::send(connection, piece.bytes.data() + sent, piece.bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
    }
    return true;
}

bool sendLoopbackDatagram(const char* from, int port, const void* data, size_t size)
{
    // Tests stay on the loopback network: any other source is refused.
    sockaddr_in source{};
    source.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from, &source.sin_addr) != 1 || (ntohl(source.sin_addr.s_addr) >> 24) != 127) return false;
    int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sender < 0) return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool sent = ::bind(sender, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
                ::sendto(sender, data, size, 0, reinterpret_cast<sockaddr*>(&target), sizeof target) ==
                    static_cast<ssize_t>(size);
    ::close(sender);
    return sent;
}

} // namespace ytest
