// What the RTSP suite's files share: counts of the process's descriptors and threads.
#pragma once

#include <filesystem>

namespace rtsptest {

inline int countEntries(const char* folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

inline int openDescriptors()
{
    return countEntries("/proc/self/fd");
}

inline int runningThreads()
{
    return countEntries("/proc/self/task");
}

} // namespace rtsptest
