#include <HalvanePlatform/CRandom.h>

#include <mutex>

namespace Platform {

namespace {

// One generator for the whole process, shared by every thread.
std::mutex& GeneratorMutex()
{
    static std::mutex mutex;
    return mutex;
}

CRandom& Generator()
{
    static CRandom generator(1);
    return generator;
}

} // namespace

int CRand()
{
    std::lock_guard<std::mutex> hold(GeneratorMutex());
    return Generator().Next();
}

void CSRand(std::uint32_t seed)
{
    std::lock_guard<std::mutex> hold(GeneratorMutex());
    Generator().Seed(seed);
}

} // namespace Platform
