#include "support/thread_count.h"

#include <filesystem>

namespace ytest {

int threadCount()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

} // namespace ytest
