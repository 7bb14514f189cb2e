#include "support/thread_count.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace ytest {

int threadCount()
{
    // ThreadSanitizer starts a background thread of its own with the process's first
    // new thread; making one first keeps that out of the difference between two counts.
    static const bool warmedUp = [] {
        std::thread([] {}).join();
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
