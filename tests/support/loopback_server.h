// A scripted TCP server on 127.0.0.1 for tests of network clients: it listens on an
// ephemeral port, takes one connection at a time, reads each request (header up to its
// blank line, then a body of its Content-Length), records it and answers with the reply
// its responder gives: bytes in pieces with pauses, silence, or a closed connection.
// Every wait of the server is bounded, and it stops when destroyed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ytest {

struct ReplyPiece {
    std::string bytes;
    std::chrono::milliseconds pauseBefore{0};
};

struct Reply {
    std::vector<ReplyPiece> pieces;
    bool silent = false;     // send nothing and read no further request
    bool closeAfter = false; // close the connection after the pieces
};

class LoopbackServer {
public:
    // Called on the server's thread with the request and its index (from 0, over all
    // connections).
    using Responder = std::function<Reply(const std::string& request, size_t index)>;

    explicit LoopbackServer(Responder responder);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::vector<std::string> requests() const;
    // True when at least count requests arrived within timeout.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

private:
    void run();
    void serve(int connection);
    bool readRequest(int connection, std::string* request);
    bool sendReply(int connection, const Reply& reply);
    bool pause(std::chrono::milliseconds duration) const;

    Responder responder_;
    int listener_ = -1;
    int port_ = 0;
    bool stopping_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// Sends one UDP datagram from the loopback address from (such as "127.0.0.2") to
// 127.0.0.1:port; false when it could not be sent.
bool sendLoopbackDatagram(const char* from, int port, const void* data, size_t size);

} // namespace ytest
