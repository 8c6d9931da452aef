// The stratus slab's textures: the coverage of each tile from "stratus.tga",
// faded toward the deck's border, and the float colour tables of the
// stratiform program.
#include "StratusCloud.h"

#include "core/ConfigValue.h"
#include "core/TGALoader.h"

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <cmath>
#include <vector>

namespace Welkara {

namespace {

// Which sides of the deck a tile fades toward.
enum class Fade { None, Low, High };

Fade FadeAlongX(int tile)
{
    switch (tile) {
    case 1: case 5: case 6: return Fade::Low;
    case 2: case 7: case 8: return Fade::High;
    default: return Fade::None;
    }
}

Fade FadeAlongZ(int tile)
{
    switch (tile) {
    case 3: case 5: case 7: return Fade::Low;
    case 4: case 6: case 8: return Fade::High;
    default: return Fade::None;
    }
}

// 1 inside, falling to 0 at the deck's border: t is the texture coordinate
// (0..1) and span the part of the texture the edge band covers.
double EdgeFactor(Fade fade, double t, double span, double falloff)
{
    if (fade == Fade::None) return 1.0;
    const double x = fade == Fade::Low ? 1.0 - t / span : t / span - (1.0 - span) / span;
    return 1.0 - std::pow(Clamp(x, 0.0, 1.0), falloff);
}

unsigned char ToByte(double value)
{
    return static_cast<unsigned char>(Clamp(std::trunc(value), 0.0, 255.0));
}

} // namespace

void StratusCloud::GenerateCoverageTextures(double coverageAmount, double a, double b, ThreadCameraStreamData* s)
{
    const double scud = ConfigDouble("stratus-scud-thickness", 100.0) * UnitScale;
    const double maxOptical = ConfigDouble("stratus-max-optical-thickness", 500.0) * UnitScale;
    const double e = layer->GetThickness();
    TGALoader image;
    if (!image.Load("stratus.tga")) return;
    const int width = image.GetWidth(), height = image.GetHeight();
    const int bytesPerPixel = image.GetBitsPerPixel() / 8;
    // Two pixels each way at least: the fade runs from one border to the other.
    if (width < 2 || height < 2 || bytesPerPixel < 1 || !image.GetPixels()) return;
    textureWidth = width;
    textureHeight = height;

    const double falloff = ConfigDouble("stratus-edge-falloff", 4.0);
    const double exponent = ConfigDouble("stratus-coverage-exponent", 0.6);
    const double h = std::pow(coverageAmount, exponent);
    const double depth = std::min(maxOptical, e);
    const bool wraps = layer->GetWrapAroundCamera();
    const unsigned char* pixels = image.GetPixels();
    std::vector<unsigned char> texels(static_cast<std::size_t>(width) * height * 2);

    for (int tile = 0; tile < (wraps ? 1 : kTileCount); ++tile) {
        const Fade fadeX = wraps ? Fade::None : FadeAlongX(tile);
        const Fade fadeZ = wraps ? Fade::None : FadeAlongZ(tile);
        // An edge band without width has no texture (and no geometry).
        if ((fadeX != Fade::None && a <= 0.0) || (fadeZ != Fade::None && b <= 0.0)) continue;
        WkVector<unsigned char>& copy = coverageCopies[tile];
        copy.assign(static_cast<std::size_t>(width) * height, 0);
        for (int row = 0; row < height; ++row) {
            const double fz = EdgeFactor(fadeZ, static_cast<double>(row) / (height - 1), b, falloff);
            for (int column = 0; column < width; ++column) {
                const double fx = EdgeFactor(fadeX, static_cast<double>(column) / (width - 1), a, falloff);
                const double g = pixels[(static_cast<std::size_t>(row) * width + column) * bytesPerPixel] / 255.0;
                const double o = fx * fz;
                const double q = o * h;
                double top = 0.0, optical = 0.0, low = 0.0;
                if (q >= 1.0) {
                    // Solid: the scud carves the base, the rest is cloud.
                    if (e > scud) {
                        top = Clamp((e - scud + g * scud) / e, 0.0, 1.0);
                        optical = Clamp((depth - scud + g * scud) / depth, 0.0, 1.0);
                        if (wraps) low = (e - scud) / e;
                    } else {
                        top = optical = g;
                    }
                } else if (o < 1.0 && coverageAmount >= 1.0 && e > 0.0) {
                    // A solid deck thinning out at its border.
                    const double w = 1.0 - q;
                    top = Clamp((e - scud + g * scud) / e - w, 0.0, 1.0);
                    optical = depth > 0.0 ? Clamp((depth - scud + g * scud) / depth - w, 0.0, 1.0) : 0.0;
                } else if (q > 0.0) {
                    // Broken: only the densest parts of the image remain.
                    top = optical = std::max(0.0, g - (1.0 - q)) / q;
                }
                // Without scud a solid deck is cloud all through.
                const unsigned char first =
                    low < 1.0 ? ToByte(255.0 * (std::pow(top, bulgeExponent) - low) / (1.0 - low)) : 255;
                const std::size_t at = static_cast<std::size_t>(row) * width + column;
                texels[at * 2] = first;
                texels[at * 2 + 1] = ToByte(255.0 * std::pow(optical, bulgeExponent));
                copy[at] = first;
            }
        }
        void* texture = nullptr;
        if (s->GetRenderer()->LoadTexture(texels.data(), width, height, &texture, fadeX == Fade::None,
                                          fadeZ == Fade::None, RendererObjectName("Welkara::Stratus Cloud Texture")))
            tileTextures[tile] = texture;
    }
}

void StratusCloud::GenerateColorTexture(ThreadCameraStreamData* s)
{
    std::vector<float> texels(static_cast<std::size_t>(kColorTextureWidth) * kColorTextureHeight * 3);
    FillStratusColorTable(texels.data());
    void* texture = nullptr;
    if (s->GetRenderer()->LoadFloatTextureRGB(texels.data(), kColorTextureWidth, kColorTextureHeight, &texture,
                                              RendererObjectName("Welkara::Stratus Cloud Texture RGB")))
        colorTexture = texture;
}

void FillStratusColorTable(float* texels)
{
    // Scattering of sunlight by cloud droplets over the scattering angle, per
    // channel: a steep forward peak, a minimum near 90 degrees, a rise
    // toward the backscatter at 180. Row 0 is the cloud's base, row 1 its
    // top; the curve is smooth in the logarithm through the three values.
    const double forward[2][3] = {{35657.96, 57934.01, 66817.23}, {159981.12, 203794.04, 230407.50}};
    const double side[2] = {0.03, 8.0};
    const double back[2][3] = {{0.754545, 0.713858, 0.737417}, {0.569339, 0.509593, 0.543784}};
    // Ten classes of the layer's optical thickness, thickest first; in row 1
    // the layer's diffuse reflectance and transmittance.
    const float classes[2][10][3] = {
        {{1.1796f, 0.0138f, 0.0265f}, {1.1293f, 0.0154f, 0.0262f}, {1.1382f, 0.0131f, 0.0272f},
         {1.0953f, 0.0049f, 0.0294f}, {0.9808f, 0.0012f, 0.0326f}, {0.9077f, 0.0047f, 0.0379f},
         {0.7987f, 0.0207f, 0.0471f}, {0.6629f, 0.0133f, 0.0616f}, {0.5042f, 0.028f, 0.07f}, {0.3021f, 0.0783f, 0.07f}},
        {{0.8389f, 0.0547f, 0.0f}, {0.8412f, 0.0547f, 0.0f}, {0.8334f, 0.0552f, 0.0f}, {0.8208f, 0.0564f, 0.0f},
         {0.801f, 0.0603f, 0.0f}, {0.7774f, 0.0705f, 0.0f}, {0.7506f, 0.0984f, 0.0f}, {0.7165f, 0.17f, 0.0f},
         {0.7149f, 0.3554f, 0.0f}, {0.1f, 0.95f, 0.0f}}};
    for (int i = 0; i < StratusCloud::kColorTextureWidth * StratusCloud::kColorTextureHeight * 3; ++i) texels[i] = 0.0f;
    for (int row = 0; row < 2; ++row) {
        float* out = texels + static_cast<std::size_t>(row) * StratusCloud::kColorTextureWidth * 3;
        for (int texel = 0; texel <= 1800; ++texel) {
            const double degrees = texel / 10.0;
            for (int channel = 0; channel < 3; ++channel) {
                const double low = std::log(side[row]);
                double value;
                if (degrees <= 90.0) {
                    const double t = 1.0 - degrees / 90.0;
                    value = low + (std::log(forward[row][channel]) - low) * t * t * t * t;
                } else {
                    const double t = (degrees - 90.0) / 90.0;
                    value = low + (std::log(back[row][channel]) - low) * t * t;
                }
                out[texel * 3 + channel] = static_cast<float>(std::exp(value));
            }
        }
        for (int entry = 0; entry < 10; ++entry)
            for (int channel = 0; channel < 3; ++channel) out[(2000 + entry) * 3 + channel] = classes[row][entry][channel];
    }
}

} // namespace Welkara
