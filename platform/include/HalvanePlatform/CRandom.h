#pragma once
// The Windows C run time's rand()/srand(): state = state*214013 + 2531011,
// value = (state >> 16) & 0x7FFF, so values lie in 0..32767 (RAND_MAX there).
// Code written against that range must use this generator, never glibc's.
#include <cstdint>

namespace Platform {

constexpr int kCRandMax = 32767;

class CRandom {
public:
    explicit CRandom(std::uint32_t seed = 1) : state_(seed) {}
    void Seed(std::uint32_t seed) { state_ = seed; }
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    std::uint32_t state_;
};

// The process-wide generator behind CRand/CSRand (seeded with 1 at start),
// shared by all threads under a lock.
int CRand();
void CSRand(std::uint32_t seed);

} // namespace Platform
