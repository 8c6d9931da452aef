#pragma once
// The threads the test program runs at this moment, as the system lists them
// (/proc/self/task), for tests of who starts threads.

namespace TestSupport {

int ProcessThreadCount();

} // namespace TestSupport
