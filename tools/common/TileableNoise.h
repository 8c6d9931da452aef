#pragma once
// Value noise that repeats over the unit square, so textures made from it
// tile without seams.
#include <cstdint>

class TileableNoise {
public:
    explicit TileableNoise(std::uint32_t seed) : seed_(seed) {}

    // Smooth noise in [0, 1] at (u, v) with `period` lattice cells across the square.
    float Value(float u, float v, int period) const;
    // Sum of octaves from `period` upwards, each twice as fine and half as strong, in [0, 1].
    float Fractal(float u, float v, int period, int octaves) const;

private:
    float Lattice(int x, int y, int period) const;

    std::uint32_t seed_;
};
