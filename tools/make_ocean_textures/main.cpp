// Writes the ocean's procedural textures (foam, noise, wash, wakes, spray,
// decals) into the resource folder given on the command line: TGA files for
// the OpenGL renderer, and the same pictures as the BMP, DDS and PNG files
// the Direct3D 11 renderer loads.
#include "DdsWriter.h"
#include "ImageFiles.h"
#include "Pi.h"
#include "RgbaImage.h"
#include "TgaImage.h"
#include "TileableNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr float kPiF = static_cast<float>(kPi);

float Smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

using Shader = std::function<void(float u, float v, float rgba[4])>;

// One picture, as the TGA writer takes it (bottom row first, where OpenGL's
// v = 0 lies) and as the other writers do (top row first, where Direct3D's
// v = 0 lies): both sample alike at the same (u, v).
struct Picture {
    Picture(int width, int height, int channels) : tga(width, height, channels), rgba(width, height) {}
    TgaImage tga;
    RgbaImage rgba;
};

// Samples the shader at each texel centre; u runs along rows, v up the image.
Picture Render(int width, int height, int channels, const Shader& shader)
{
    Picture picture(width, height, channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            shader((x + 0.5f) / width, (y + 0.5f) / height, rgba);
            if (channels < 4) rgba[3] = 1.0f;
            picture.tga.Set(x, y, rgba[0], rgba[1], rgba[2], rgba[3]);
            picture.rgba.Set(x, y, rgba[0], rgba[1], rgba[2], rgba[3]);
        }
    return picture;
}

// Foam: bright patches and filaments where fractal noise crosses a threshold.
Shader Foam(const TileableNoise& noise, int period)
{
    return [&noise, period](float u, float v, float rgba[4]) {
        const float patches = noise.Fractal(u, v, period, 5);
        const float filaments = 1.0f - std::fabs(noise.Fractal(u, v, period * 2, 4) * 2.0f - 1.0f);
        const float f = Smoothstep(0.45f, 0.7f, patches) * 0.7f + Smoothstep(0.8f, 0.95f, filaments) * 0.5f;
        rgba[0] = rgba[1] = rgba[2] = std::min(f, 1.0f);
    };
}

// Noise: slopes in red and green (0.5 is flat), the value in blue.
Shader Perlin(const TileableNoise& noise)
{
    return [&noise](float u, float v, float rgba[4]) {
        const float e = 1.0f / 256.0f;
        const float h = noise.Fractal(u, v, 8, 5);
        const float dx = noise.Fractal(u + e, v, 8, 5) - noise.Fractal(u - e, v, 8, 5);
        const float dy = noise.Fractal(u, v + e, 8, 5) - noise.Fractal(u, v - e, 8, 5);
        rgba[0] = 0.5f + dx * 4.0f;
        rgba[1] = 0.5f + dy * 4.0f;
        rgba[2] = h;
    };
}

// Streaky foam trail: across the trail in u (centre at 0.5, clamped), along it in v (repeating).
Shader Trail(const TileableNoise& noise, float streakiness)
{
    return [&noise, streakiness](float u, float v, float rgba[4]) {
        const float across = std::fabs(u - 0.5f) * 2.0f;
        const float core = 1.0f - Smoothstep(0.3f, 1.0f, across);
        const float streaks = noise.Fractal(u * streakiness, v, 4, 4);
        const float f = core * Smoothstep(0.3f, 0.75f, streaks * 0.6f + core * 0.5f);
        rgba[0] = rgba[1] = rgba[2] = f;
    };
}

// Breaker foam: repeating along the crest in u, building up with v.
Shader Breaker(const TileableNoise& noise)
{
    return [&noise](float u, float v, float rgba[4]) {
        const float turbulence = noise.Fractal(u, v * 0.25f, 8, 5);
        const float f = Smoothstep(0.2f, 0.9f, v) * Smoothstep(0.35f, 0.65f, turbulence + v * 0.3f);
        rgba[0] = rgba[1] = rgba[2] = f;
    };
}

// Spray droplet sprite: white with a soft radial alpha, premultiplied for the
// additive particle blends (spray.tga) or straight for alpha blending
// (spray-blend.tga).
Shader Spray(const TileableNoise& noise, bool premultiplied)
{
    return [&noise, premultiplied](float u, float v, float rgba[4]) {
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        const float mist = noise.Fractal(u, v, 4, 3);
        const float a = (1.0f - Smoothstep(0.0f, 1.0f, r)) * (0.6f + 0.4f * mist);
        const float c = premultiplied ? a : 1.0f;
        rgba[0] = rgba[1] = rgba[2] = c;
        rgba[3] = a;
    };
}

// Rotor downwash on the water: a ring of ripples and spray around a calm centre.
Shader Rotor(const TileableNoise& noise)
{
    return [&noise](float u, float v, float rgba[4]) {
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        const float angle = std::atan2(v - 0.5f, u - 0.5f) / (2.0f * kPiF) + 0.5f;
        const float ring = Smoothstep(0.15f, 0.55f, r) * (1.0f - Smoothstep(0.7f, 1.0f, r));
        const float ripples = 0.5f + 0.5f * std::sin(r * 40.0f + noise.Value(angle, r, 16) * 6.0f);
        rgba[0] = rgba[1] = rgba[2] = 0.8f + 0.2f * ripples;
        rgba[3] = ring * (0.5f + 0.5f * ripples);
    };
}

// Tidal stream: streaks of foam drawn along v by the current, in a band that
// thins out towards both sides (u), so the decal has no edge there. The decal
// scrolls it along v, so it must tile there: the streaks are a pattern across
// u varied by coarse noise, both tiling.
Shader TidalStream(const TileableNoise& noise)
{
    return [&noise](float u, float v, float rgba[4]) {
        const float streak = 0.7f * noise.Fractal(u, 0.37f, 16, 4) + 0.3f * noise.Fractal(u, v, 4, 2);
        const float f = Smoothstep(0.5f, 0.68f, streak);
        const float band = 1.0f - Smoothstep(0.3f, 0.9f, std::fabs(u - 0.5f) * 2.0f);
        rgba[0] = rgba[1] = rgba[2] = 1.0f;
        rgba[3] = f * 0.8f * band;
    };
}

// Height of a Kelvin wake pattern: across in u (centreline at 0.5, the cusp
// line at the edges), along the wake in v from the ship at 0.
float KelvinHeight(float u, float v)
{
    const float across = std::fabs(u - 0.5f) * 2.0f;
    const float along = std::max(v, 1e-3f);
    // The divergent waves crest towards the cusp line and die out on it, so
    // the pattern meets the sea outside the wedge without a step.
    const float cusp = Smoothstep(0.6f, 0.9f, across) * (1.0f - Smoothstep(0.9f, 1.0f, across));
    const float divergent = std::sin((along * 3.0f + across * 6.0f) * 2.0f * kPiF) * cusp;
    const float transverse = std::sin(along * 12.0f * 2.0f * kPiF) * (1.0f - Smoothstep(0.4f, 0.9f, across));
    // The waves grow over the first fifth of the wake instead of rising as a
    // wall right behind the bow.
    const float envelope = (1.0f - along) * Smoothstep(0.0f, 0.2f, along);
    return (divergent * 0.6f + transverse * 0.4f) * envelope;
}

// Wake interference: the wake's normal in RGB and its height in alpha (0.5 is level).
Shader WakeInterference()
{
    return [](float u, float v, float rgba[4]) {
        const float e = 1.0f / 256.0f;
        const float dx = (KelvinHeight(u + e, v) - KelvinHeight(u - e, v)) / (2.0f * e) * 0.05f;
        const float dy = (KelvinHeight(u, v + e) - KelvinHeight(u, v - e)) / (2.0f * e) * 0.05f;
        const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
        rgba[0] = 0.5f - 0.5f * dx / length;
        rgba[1] = 0.5f - 0.5f * dy / length;
        rgba[2] = 0.5f + 0.5f / length;
        rgba[3] = 0.5f + 0.5f * KelvinHeight(u, v);
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ocean_textures <output folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/') folder += '/';

    const TileableNoise noise(0x4D61726Fu);
    // The Direct3D 11 renderer's file of each picture: a BMP, a DDS (DXT5
    // with mip levels) or a PNG.
    enum class Direct3DFile { Bmp, Dds, Png };
    struct Texture {
        const char* name;
        int width;
        int height;
        int channels;
        Shader shader;
        const char* direct3DName;
        Direct3DFile direct3DFile;
    };
    const Texture textures[] = {
        {"lightfoam.tga", 256, 256, 3, Foam(noise, 8), "lightfoam.bmp", Direct3DFile::Bmp},
        {"lightfoam-hires.tga", 1024, 1024, 3, Foam(noise, 16), "lightfoam-hires.bmp", Direct3DFile::Bmp},
        {"perlin.tga", 256, 256, 3, Perlin(noise), "perlin.bmp", Direct3DFile::Bmp},
        {"wash.tga", 128, 256, 3, Trail(noise, 8.0f), "wash.bmp", Direct3DFile::Bmp},
        {"hull-wake.tga", 128, 256, 3, Trail(noise, 3.0f), "hull-wake.bmp", Direct3DFile::Bmp},
        {"breaker.tga", 256, 64, 3, Breaker(noise), "breaker.bmp", Direct3DFile::Bmp},
        {"spray.tga", 64, 64, 4, Spray(noise, true), "spray.bmp", Direct3DFile::Bmp},
        {"spray-blend.tga", 64, 64, 4, Spray(noise, false), "spray-blend.bmp", Direct3DFile::Bmp},
        {"rotor.tga", 128, 128, 4, Rotor(noise), "rotor.dds", Direct3DFile::Dds},
        {"tidal-stream.tga", 128, 128, 4, TidalStream(noise), "tidal-stream.dds", Direct3DFile::Dds},
        {"wake-interference-normal-height.tga", 128, 256, 4, WakeInterference(),
         "wake-interference-normal-height.png", Direct3DFile::Png},
    };
    for (const Texture& texture : textures) {
        const Picture picture = Render(texture.width, texture.height, texture.channels, texture.shader);
        const std::string path = folder + texture.name;
        const std::string direct3DPath = folder + texture.direct3DName;
        bool written = picture.tga.Write(path);
        switch (texture.direct3DFile) {
        case Direct3DFile::Bmp: written = WriteBmp(direct3DPath, picture.rgba, texture.channels) && written; break;
        case Direct3DFile::Dds: written = WriteDds(direct3DPath, picture.rgba, DxtFormat::Dxt5, true) && written; break;
        case Direct3DFile::Png: written = WritePng(direct3DPath, picture.rgba, texture.channels) && written; break;
        }
        if (!written) {
            std::fprintf(stderr, "make_ocean_textures: cannot write %s or %s\n", path.c_str(), direct3DPath.c_str());
            return 1;
        }
    }
    return 0;
}
