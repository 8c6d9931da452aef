// A host program over both libraries: it draws a second of the sky and the
// sea, ten frames, and saves the last as a binary PPM picture. It draws
// headless (HeadlessFrame); a host with a window draws the same frames with
// its window's context current.
//
// Usage: sky_and_sea [picture.ppm]   (sky-and-sea.ppm when none is named)
#include "HeadlessFrame.h"
#include "LevelView.h"
#include "SkyAndSea.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrames = 10;

// rgba holds OpenGL's rows, bottom first; the file's first row is the top.
bool SavePpm(const std::vector<std::uint8_t>& rgba, int width, int height, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fprintf(file, "P6\n%d %d\n255\n", width, height) > 0;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = height - 1; y >= 0 && written; --y) {
        for (int x = 0; x < width; ++x)
            std::memcpy(&row[x * 3], &rgba[(static_cast<std::size_t>(y) * width + x) * 4], 3);
        written = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string picture = argc > 1 ? argv[1] : "sky-and-sea.ppm";
    HeadlessFrame frame(kWidth, kHeight);
    if (!frame.Error().empty()) {
        std::fprintf(stderr, "sky_and_sea: no headless OpenGL: %s\n", frame.Error().c_str());
        return 1;
    }
    SkyAndSea host;
    if (!host.Start()) return 1;
    const LevelView view(kWidth, kHeight);
    for (int i = 0; i < kFrames; ++i)
        host.DrawFrame(0.1 * i /* seconds */, view.modelview, view.projection, kWidth, kHeight);
    if (!SavePpm(frame.ReadPixels(), kWidth, kHeight, picture)) {
        std::fprintf(stderr, "sky_and_sea: cannot write %s: %s\n", picture.c_str(), std::strerror(errno));
        return 1;
    }
    std::printf("sky_and_sea: drew %d frames of %d x %d; the last is in %s\n", kFrames, kWidth, kHeight,
                picture.c_str());
    return 0;
}
