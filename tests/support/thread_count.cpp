#include "support/thread_count.h"

#include <chrono>
#include <string>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace ytest {

int threadCount()
{
    // ThreadSanitizer starts a background thread of its own with the process's first
    // new thread; making one first keeps that out of the difference between two counts.
    // A joined thread can stay listed for a moment, so wait until the warm-up thread is
    // gone from the list before counting.
    static const bool warmedUp = [] {
        pid_t warmUpId = 0;
        std::thread([&warmUpId] { warmUpId = gettid(); }).join();
        const std::filesystem::path listed = "/proc/self/task/" + std::to_string(warmUpId);
        const auto start = std::chrono::steady_clock::now();
        while (std::filesystem::exists(listed) && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }();
    (void)warmedUp;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

bool threadCountReturnsTo(int count)
{
    const auto start = std::chrono::steady_clock::now();
    while (threadCount() != count) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace ytest
