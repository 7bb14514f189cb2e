// The number of threads of this process, from /proc/self/task: tests compare it before
// and after to show that every thread they caused has ended.
#pragma once

namespace ytest {

int threadCount();

} // namespace ytest
