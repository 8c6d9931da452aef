#include "ModelTextures.h"

#include "TgaImage.h"
#include "TileableNoise.h"

#include <cmath>
#include <functional>

namespace {

struct Colour {
    float r, g, b;
};

// Paints every texel from its (u, v) centre, v = 0 at the bottom row.
bool Paint(const std::string& path, int width, int height, const std::function<Colour(float u, float v)>& colour)
{
    TgaImage image(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Colour c = colour((x + 0.5f) / width, (y + 0.5f) / height);
            image.Set(x, y, c.r, c.g, c.b);
        }
    return image.Write(path);
}

bool Band(float v, float from, float to)
{
    return v >= from && v < to;
}

// A window grid: true inside a pane of a grid of `columns` across u whose
// panes fill `fill` of each cell.
bool Pane(float u, int columns, float fill)
{
    const float cell = u * columns - std::floor(u * columns);
    return cell < fill;
}

const Colour kWhite{0.93f, 0.94f, 0.95f};
const Colour kGlass{0.12f, 0.2f, 0.32f};

} // namespace

bool WriteModelTextures(const std::string& folder)
{
    // The hull side from keel (v = 0) to deck (v = 1): 10 m of the 24 below
    // the water, a dark blue boot topping, then white with two rows of
    // portholes.
    const bool cruise =
        Paint(folder + "cruise_hull.tga", 512, 128, [](float u, float v) -> Colour {
            if (v < 0.42f)
                return {0.12f, 0.16f, 0.36f};
            if ((Band(v, 0.62f, 0.66f) || Band(v, 0.78f, 0.82f)) && Pane(u, 160, 0.35f))
                return {0.1f, 0.12f, 0.15f};
            return kWhite;
        }) &&
        // Deck surface along the bottom fifth, then the superstructure's
        // white with a band of windows.
        Paint(folder + "cruise_decks.tga", 256, 256, [](float u, float v) -> Colour {
            if (v < 0.2f)
                return {0.55f, 0.66f, 0.64f};
            if (Band(v, 0.45f, 0.72f) && Pane(u, 4, 0.85f))
                return kGlass;
            return kWhite;
        }) &&
        Paint(folder + "cruise_funnel.tga", 64, 64, [](float, float v) -> Colour {
            if (v > 0.82f)
                return {0.08f, 0.08f, 0.08f};
            if (Band(v, 0.55f, 0.65f))
                return kWhite;
            return {0.78f, 0.12f, 0.1f};
        });

    const TileableNoise noise(771u);
    const bool helicopter =
        Paint(folder + "mi24_body.tga", 256, 256, [&](float u, float v) -> Colour {
            const float blot = noise.Fractal(u, v, 6, 3);
            if (blot < 0.42f)
                return {0.36f, 0.32f, 0.22f};
            if (blot < 0.58f)
                return {0.30f, 0.38f, 0.22f};
            return {0.20f, 0.26f, 0.16f};
        }) &&
        Paint(folder + "rotor.tga", 64, 64, [](float u, float) -> Colour {
            return u > 0.9f ? Colour{0.8f, 0.75f, 0.2f} : Colour{0.16f, 0.17f, 0.18f};
        });

    // Twelve containers across a bay and four tiers up, each bay's side a
    // third of the texture wide.
    const Colour palette[] = {{0.12f, 0.3f, 0.65f}, {0.7f, 0.15f, 0.12f}, {0.15f, 0.5f, 0.3f}, {0.85f, 0.45f, 0.1f},
        {0.6f, 0.6f, 0.62f}, {0.9f, 0.88f, 0.82f}, {0.45f, 0.2f, 0.5f}};
    const bool cargo =
        Paint(folder + "cargo_hull.tga", 256, 128, [](float, float v) -> Colour {
            if (v < 0.55f)
                return {0.55f, 0.12f, 0.1f};
            if (Band(v, 0.55f, 0.58f))
                return kWhite;
            return {0.1f, 0.1f, 0.11f};
        }) &&
        Paint(folder + "cargo_house.tga", 128, 128, [](float u, float v) -> Colour {
            const float floor = v * 6 - std::floor(v * 6);
            return floor > 0.45f && floor < 0.75f && Pane(u, 8, 0.7f) ? kGlass : kWhite;
        }) &&
        Paint(folder + "containers.tga", 256, 256, [&](float u, float v) -> Colour {
            const int column = static_cast<int>(u * 36), tier = static_cast<int>(v * 4);
            const Colour base = palette[(column * 7 + tier * 3 + column / 5) % 7];
            const float rib = u * 36 - column;
            const float shade = rib < 0.08f || rib > 0.92f || v * 4 - tier > 0.95f ? 0.55f : 1.0f - 0.1f * std::sin(rib * 40.0f);
            return {base.r * shade, base.g * shade, base.b * shade};
        });

    return cruise && helicopter && cargo;
}
