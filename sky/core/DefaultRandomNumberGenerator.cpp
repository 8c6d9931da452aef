#include <Welkara/DefaultRandomNumberGenerator.h>

namespace Welkara {

void DefaultRandomNumberGenerator::Reset()
{
    seed_ = 0;
}

void DefaultRandomNumberGenerator::Seed(int seed)
{
    seed_ = seed;
}

double DefaultRandomNumberGenerator::UniformRandomDouble()
{
    return NextDouble();
}

float DefaultRandomNumberGenerator::UniformRandomFloat()
{
    return static_cast<float>(Next() / 2147483647.0);
}

int DefaultRandomNumberGenerator::UniformRandomIntRange(unsigned a, unsigned b)
{
    const unsigned lo = a > b ? b : a;
    const unsigned hi = a > b ? a : b;
    const int value = Next();
    const int span = static_cast<int>(hi - lo + 1u);
    return static_cast<int>(lo + static_cast<unsigned>(value % span));
}

} // namespace Welkara
