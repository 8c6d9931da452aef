#pragma once
// Two independent standard normal numbers by the polar (Marsaglia) method.

namespace Marova {

class RandomNumberGenerator;

// Draws uniform pairs from the generator until one falls strictly inside the
// unit circle and off its centre (w == 0 would give 0/0).
void DrawGaussianPair(RandomNumberGenerator& generator, float& first, float& second);

} // namespace Marova
