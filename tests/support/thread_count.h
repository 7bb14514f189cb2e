// The number of threads of this process, from /proc/self/task: tests compare it before
// and after to show that every thread they caused has ended.
#pragma once

namespace ytest {

int threadCount();

// Whether the thread count comes back to count within a few seconds (a joined thread
// may stay listed for a moment).
bool threadCountReturnsTo(int count);

} // namespace ytest
