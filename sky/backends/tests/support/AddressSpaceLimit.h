#pragma once
// While alive, holds the process's address space to what it maps now plus
// some headroom, so that a request for more memory than that fails at once
// (std::bad_alloc, a null malloc) instead of being granted and filled.
#include <sys/resource.h>

#include <cstddef>
#include <fstream>

namespace BackendTest {

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::size_t headroomBytes)
    {
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        if (pages == 0 || getrlimit(RLIMIT_AS, &saved_) != 0) return;
        rlimit lowered = saved_;
        const rlim_t wanted = static_cast<rlim_t>(pages) * 4096 + headroomBytes;
        if (lowered.rlim_cur == RLIM_INFINITY || lowered.rlim_cur > wanted) lowered.rlim_cur = wanted;
        active_ = setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    ~AddressSpaceLimit()
    {
        if (active_) setrlimit(RLIMIT_AS, &saved_);
    }

    bool Active() const { return active_; }

private:
    rlimit saved_{};
    bool active_ = false;
};

} // namespace BackendTest
