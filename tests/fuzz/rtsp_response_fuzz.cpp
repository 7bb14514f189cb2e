// An RTSP response as the camera sends it: the input goes through a socket pair into
// the response reader, whose text must stay within the response bound, and the status
// check runs on it.
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "modules/rtsp/RtspSession.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    // The writer feeds the reader from a thread of its own: the input may be larger than
    // the pair's buffer.
    std::thread writer([&] {
        platform::socketSendAll(pair[1], data, size);
        ::shutdown(pair[1], SHUT_WR);
    });
    char* response = nullptr;
    YResult result = RtspReadResponse(pair[0], &response);
    platform::socketClose(pair[0]); // a writer still sending then fails at once
    writer.join();
    platform::socketClose(pair[1]);
    if (result == 0) {
        size_t length = std::strlen(response);
        yfuzz::require(length <= RtspMaxResponse && length <= size);
        yfuzz::require(std::memcmp(response, data, length) == 0);
        if (RtspResponseIsOk(response)) yfuzz::require(length >= 17);
        YMemFree(response);
    } else {
        yfuzz::require(response == nullptr);
    }
    YErrorClear();
    return 0;
}
