/*
 * Paints one ground picture per terrain tile and one grey noise picture, and saves both as DDS.
 * For a tile, heights and shore distances are first sampled from the terrain on a coarse grid.
 * Each texel then interpolates height, slope and shore from that grid, turns them into a colour by
 * layered blends, and is lightened or darkened by noise. The noise is taken at world positions, so
 * its pattern runs on from one tile to the next.
 */
#include "TerrainTextures.h"

#include "DdsWriter.h"
#include "TileLayout.h"
#include "TileableNoise.h"

#include <stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kTextureSize = 512;
constexpr int kGridStep = 64; // metres between the heights the colours are read from

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, double t)
{
    const float f = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

// Rises from 0 at edge0 to 1 at edge1 and levels out at both ends. The edges must differ, since
// their difference is the divisor. For edges 2.5 and 9.0, x = 5.75 gives t = 0.5 and a result of
// 0.5.
double SmoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

const Colour kShallowFloor{0.62f, 0.58f, 0.45f};
const Colour kDeepFloor{0.26f, 0.31f, 0.30f};
const Colour kSand{0.80f, 0.74f, 0.56f};
const Colour kGrass{0.38f, 0.50f, 0.22f};
const Colour kForest{0.16f, 0.29f, 0.12f};
const Colour kRock{0.47f, 0.44f, 0.40f};
const Colour kSnow{0.94f, 0.95f, 0.97f};

// height in metres, slope as rise over run, shore as CoastTerrain gives it,
// patch a noise value in [-1, 1] that breaks up the bands.
Colour GroundColour(double height, double slope, double shore, double patch)
{
    // The sea floor darkens with distance from the shore, not with depth. shore is negative
    // offshore, so -600 gives t = 0.5 and an even mix.
    if (height <= 0.0)
        return Mix(kShallowFloor, kDeepFloor, SmoothStep(0.0, 1200.0, -shore));
    Colour colour = Mix(kSand, kGrass, SmoothStep(2.5, 9.0, height));
    // Each blend covers the ones before it, so their order decides what shows. patch shifts the
    // limits: at 160 m a patch of 0 gives half forest, while 0.5 adds 90 m and gives almost full
    // forest.
    colour = Mix(colour, kForest, SmoothStep(60.0, 260.0, height + 180.0 * patch) * (1.0 - SmoothStep(900.0, 1300.0, height)));
    colour = Mix(colour, kRock, std::max(SmoothStep(0.45, 0.8, slope), SmoothStep(1150.0, 1500.0, height + 150.0 * patch)));
    // Steep faces hold no snow: from a slope of 1.1 the rock beneath shows fully.
    colour = Mix(colour, kSnow, SmoothStep(1650.0, 1900.0, height + 120.0 * patch) * (1.0 - SmoothStep(0.7, 1.1, slope)));
    return colour;
}

// Heights and shore distances on a regular grid over a tile with a margin of
// one step, read bilinearly in between.
class TileGrid {
public:
    // size_ is 16384 / 64 + 3 = 259: 257 points from edge to edge and one beyond each side. It
    // must stay declared before the vectors, whose lengths are computed from it.
    TileGrid(const CoastTerrain& terrain, double x0, double north0)
        : x0_(x0), north0_(north0), size_(TileLayout::kExtent / kGridStep + 3), heights_(size_ * size_), shores_(size_ * size_)
    {
        for (int r = 0; r < size_; ++r)
            for (int c = 0; c < size_; ++c) {
                const double x = x0 + (c - 1) * kGridStep;
                const double z = -(north0 + (r - 1) * kGridStep);
                const CoastTerrain::Point point = terrain.Sample(x, z);
                heights_[r * size_ + c] = point.height;
                shores_[r * size_ + c] = point.shore;
            }
    }

    // Height, slope and shore distance at (x, north) inside the tile.
    void Sample(double x, double north, double& height, double& slope, double& shore) const
    {
        const double u = (x - x0_) / kGridStep + 1.0, v = (north - north0_) / kGridStep + 1.0;
        // Index 1 is the tile's own edge, so x = x0 + 96 gives u = 2.5, cell 2 and fraction 0.5.
        // The clamp keeps the far edge (u = 257) in cell 256 with fraction 1; the slope then reads
        // up to column 258, the last one.
        const int c = std::clamp(static_cast<int>(u), 1, size_ - 3), r = std::clamp(static_cast<int>(v), 1, size_ - 3);
        const double fu = u - c, fv = v - r;
        height = Bilinear(heights_, r, c, fu, fv);
        shore = Bilinear(shores_, r, c, fu, fv);
        const double dx = (Bilinear(heights_, r, c + 1, fu, fv) - Bilinear(heights_, r, c - 1, fu, fv)) / (2.0 * kGridStep);
        const double dn = (Bilinear(heights_, r + 1, c, fu, fv) - Bilinear(heights_, r - 1, c, fu, fv)) / (2.0 * kGridStep);
        slope = std::hypot(dx, dn);
        // Where the grid mixes water and land, land wins only where the
        // function says so: shores stay sharp.
        if (shore <= 0.0)
            height = 0.0;
    }

private:
    double Bilinear(const std::vector<double>& values, int r, int c, double fu, double fv) const
    {
        const double* row0 = &values[r * size_ + c];
        const double* row1 = row0 + size_;
        return (row0[0] * (1 - fu) + row0[1] * fu) * (1 - fv) + (row1[0] * (1 - fu) + row1[1] * fu) * fv;
    }

    double x0_, north0_;
    int size_;
    std::vector<double> heights_;
    std::vector<double> shores_;
};

} // namespace

bool WriteTileTexture(const std::string& path, const CoastTerrain& terrain, int i, int j)
{
    const double x0 = TileLayout::CornerX(i);
    const double north0 = TileLayout::CornerNorth(j);
    const TileGrid grid(terrain, x0, north0);

    // The tiles spread the texture over 513 vertex spacings: u = column / 513,
    // v = 1 - row / 513 (row 0 the southern edge).
    constexpr double kMetresPerTexel = TileLayout::kExtent / 512.0 * 513.0 / kTextureSize;
    RgbaImage image(kTextureSize, kTextureSize);
    for (int row = 0; row < kTextureSize; ++row)
        for (int column = 0; column < kTextureSize; ++column) {
            const double x = x0 + (column + 0.5) * kMetresPerTexel;
            const double north = north0 + (kTextureSize - row - 0.5) * kMetresPerTexel;
            double height = 0, slope = 0, shore = 0;
            // A texel spans 32.0625 m, so the last column's centre lies about 16400 m from the
            // corner, past the 16384 m edge. The grid is asked for the edge itself there, and
            // likewise in the northernmost row.
            grid.Sample(std::min(x, x0 + TileLayout::kExtent), std::min(north, north0 + TileLayout::kExtent),
                height, slope, shore);
            const double patch = stb_perlin_noise3_seed(static_cast<float>(x / 900.0), static_cast<float>(north / 900.0), 0.5f, 0, 0, 0, 11);
            const double grain = stb_perlin_noise3_seed(static_cast<float>(x / 90.0), static_cast<float>(north / 90.0), 0.5f, 0, 0, 0, 12);
            const Colour colour = GroundColour(height, slope, shore, patch);
            const float shade = static_cast<float>(1.0 + 0.07 * grain + 0.05 * patch);
            image.Set(column, row, colour.r * shade, colour.g * shade, colour.b * shade);
        }
    return WriteDds(path, image, DxtFormat::Dxt1, true);
}

bool WriteDetailTexture(const std::string& path)
{
    constexpr int kSize = 256;
    const TileableNoise noise(20240611u);
    RgbaImage image(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float grey = 0.8f + 0.2f * noise.Fractal((x + 0.5f) / kSize, (y + 0.5f) / kSize, 8, 5);
            image.Set(x, y, grey, grey, grey);
        }
    return WriteDds(path, image, DxtFormat::Dxt1, true);
}
