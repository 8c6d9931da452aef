/*
 * Hashes lattice points to fixed values and blends between them. Fractal adds up calls of Value,
 * which reads four corners through Lattice, where the wrapping makes the noise repeat.
 */
#include "TileableNoise.h"

#include <cmath>

float TileableNoise::Lattice(int x, int y, int period) const
{
    // Brings negative indices into range too: with period 4, -1 becomes 3 and 4 becomes 0. The
    // period must be above zero.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    std::uint32_t h = seed_ ^ (static_cast<std::uint32_t>(x) * 0x8DA6B343u) ^ (static_cast<std::uint32_t>(y) * 0xD8163841u);
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // The low 24 bits fit a float exactly, giving 0 to 1 inclusive.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu);
}

float TileableNoise::Value(float u, float v, int period) const
{
    const float x = u * period;
    const float y = v * period;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    float fx = x - x0;
    float fy = y - y0;
    // Flattens the slope at cell borders, so neighbouring cells join without a crease.
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = Lattice(x0, y0, period) + (Lattice(x0 + 1, y0, period) - Lattice(x0, y0, period)) * fx;
    const float b = Lattice(x0, y0 + 1, period) + (Lattice(x0 + 1, y0 + 1, period) - Lattice(x0, y0 + 1, period)) * fx;
    return a + (b - a) * fy;
}

float TileableNoise::Fractal(float u, float v, int period, int octaves) const
{
    float sum = 0.0f;
    float weight = 1.0f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += Value(u, v, period) * weight;
        total += weight;
        // Doubling keeps the period whole, so each octave still tiles.
        period *= 2;
        weight *= 0.5f;
    }
    return total > 0.0f ? sum / total : 0.0f;
}
