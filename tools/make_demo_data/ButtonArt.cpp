/*
 * Draws the demo's icons and pictures from simple shapes and saves them as DDS files. Each shape
 * is a function giving the signed distance of a point from its edge, and Fill turns that into
 * coverage and blends a colour in. Later fills cover earlier ones, so the order of calls in each
 * icon is part of the drawing. WriteButtonArt makes the pictures one after another and stops at
 * the first that cannot be written.
 */
#include "ButtonArt.h"

#include "DdsWriter.h"
#include "Pi.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Components in [0, 1]; Fill multiplies the coverage by a.
struct Colour {
    float r, g, b, a;
};

// Fills the picture where the shape's signed distance (pixels, below 0
// inside) says so, blending its edge over one pixel.
void Fill(RgbaImage& image, Colour colour, const std::function<double(double, double)>& distance)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Measured at the pixel's centre: a distance of -0.5 or less covers it fully, 0 by
            // half, and 0.5 or more not at all.
            const double coverage = std::clamp(0.5 - distance(x + 0.5, y + 0.5), 0.0, 1.0) * colour.a;
            if (coverage <= 0.0)
                continue;
            std::uint8_t* pixel = image.At(x, y);
            const float keep = static_cast<float>(1.0 - coverage);
            const float add = static_cast<float>(coverage);
            // The old bytes are read as arguments before Set overwrites the same pixel. Alpha
            // takes add alone, as coverage already includes colour.a.
            image.Set(x, y, pixel[0] / 255.0f * keep + colour.r * add, pixel[1] / 255.0f * keep + colour.g * add,
                pixel[2] / 255.0f * keep + colour.b * add, pixel[3] / 255.0f * keep + add);
        }
}

double Circle(double x, double y, double cx, double cy, double radius)
{
    return std::hypot(x - cx, y - cy) - radius;
}

// A rectangle from (x0, y0) to (x1, y1) with corners rounded by round.
double Box(double x, double y, double x0, double y0, double x1, double y1, double round = 0.0)
{
    // Measures from an inner box smaller by round on each side, then takes round off again. For a
    // box from 0 to 10 with round 2, the corner (10, 10) has qx = qy = 2 and lies 2.83 - 2 = 0.83
    // outside.
    const double qx = std::abs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - round);
    const double qy = std::abs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - round);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - round;
}

// Inside all three edges of the triangle a, b, c (either winding).
double Triangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy)
{
    // The sign of the cross product makes each edge's distance negative on the inner side for both
    // windings. Dividing by the edge's length gives pixels, so no two corners may coincide.
    const double winding = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0 ? 1.0 : -1.0;
    auto edge = [&](double px, double py, double qx, double qy) {
        const double ex = qx - px, ey = qy - py;
        return winding * ((x - px) * ey - (y - py) * ex) / std::hypot(ex, ey);
    };
    // The largest of the three is below 0 only where all are.
    return std::max({edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)});
}

// The rounded panel behind every icon.
RgbaImage Panel(int width, int height)
{
    RgbaImage image(width, height);
    // The second box lies 2 pixels further in with a radius smaller by 2, which leaves an even
    // rim. Outside the rounded corners the picture stays at zero, fully clear.
    Fill(image, {0.85f, 0.9f, 1.0f, 0.9f}, [&](double x, double y) { return Box(x, y, 1, 1, width - 1, height - 1, 10); });
    Fill(image, {0.08f, 0.16f, 0.30f, 1.0f}, [&](double x, double y) { return Box(x, y, 3, 3, width - 3, height - 3, 8); });
    return image;
}

RgbaImage ViewIcon()
{
    RgbaImage image = Panel(64, 64);
    // The larger of two distances keeps what both circles share: a lens from y = 22 to 42, about
    // 45 pixels wide.
    Fill(image, {1, 1, 1, 1}, [](double x, double y) { return std::max(Circle(x, y, 32, 52, 30), Circle(x, y, 32, 12, 30)); });
    Fill(image, {0.15f, 0.45f, 0.95f, 1}, [](double x, double y) { return Circle(x, y, 32, 32, 11); });
    Fill(image, {0.02f, 0.02f, 0.08f, 1}, [](double x, double y) { return Circle(x, y, 32, 32, 4.5); });
    return image;
}

RgbaImage PauseIcon()
{
    RgbaImage image = Panel(64, 64);
    Fill(image, {1.0f, 0.6f, 0.1f, 1}, [](double x, double y) { return Box(x, y, 18, 14, 50, 50, 3); });
    // Fill cannot erase, so the gap is painted in the panel's inner colour and must change with
    // it. It splits the box into two bars 10 pixels wide, and reaches 2 pixels past them above and
    // below to leave no edge.
    Fill(image, {0.08f, 0.16f, 0.30f, 1}, [](double x, double y) { return Box(x, y, 28, 12, 40, 52); });
    return image;
}

RgbaImage PlayIcon()
{
    RgbaImage image = Panel(64, 64);
    Fill(image, {0.2f, 0.85f, 0.3f, 1}, [](double x, double y) { return Triangle(x, y, 20, 14, 20, 50, 50, 32); });
    return image;
}

RgbaImage WindIcon()
{
    RgbaImage image = Panel(64, 64);
    const Colour streak{0.4f, 0.95f, 0.95f, 1};
    // Streaks shorten from both ends on the way down: x runs from 12 to 50, 16 to 44 and 20 to 38.
    for (int i = 0; i < 3; ++i) {
        const double y0 = 18 + i * 14;
        Fill(image, streak, [=](double x, double y) { return Box(x, y, 12 + 4 * i, y0 - 2.5, 50 - 6 * i, y0 + 2.5, 2.5); });
    }
    Fill(image, streak, [](double x, double y) { return Triangle(x, y, 44, 22, 44, 42, 56, 32); });
    return image;
}

RgbaImage TimeIcon()
{
    RgbaImage image = Panel(64, 64);
    Fill(image, {0.95f, 0.95f, 0.9f, 1}, [](double x, double y) { return Circle(x, y, 32, 32, 22); });
    const Colour hand{0.1f, 0.1f, 0.1f, 1};
    Fill(image, hand, [](double x, double y) { return Box(x, y, 30.5, 14, 33.5, 33); });
    Fill(image, hand, [](double x, double y) { return Box(x, y, 31, 30.5, 46, 33.5); });
    // Drawn last, to cover the place where the hands meet.
    Fill(image, {0.9f, 0.1f, 0.1f, 1}, [](double x, double y) { return Circle(x, y, 32, 32, 3.5); });
    return image;
}

RgbaImage LocationIcon()
{
    RgbaImage image = Panel(64, 64);
    const Colour pin{0.95f, 0.2f, 0.25f, 1};
    Fill(image, pin, [](double x, double y) { return Circle(x, y, 32, 26, 14); });
    // The triangle's upper edge, x = 20 to 44 at y = 32, lies within the circle, so the two join
    // as one pin.
    Fill(image, pin, [](double x, double y) { return Triangle(x, y, 20, 32, 44, 32, 32, 56); });
    Fill(image, {1, 1, 1, 1}, [](double x, double y) { return Circle(x, y, 32, 26, 5); });
    return image;
}

RgbaImage CumulusIcon()
{
    RgbaImage image = Panel(64, 64);
    // The smallest distance joins the shapes into one, blended once along the common outline.
    Fill(image, {0.6f, 0.65f, 0.72f, 1}, [](double x, double y) {
        return std::min({Circle(x, y, 22, 38, 12), Circle(x, y, 36, 30, 15), Circle(x, y, 46, 40, 10), Box(x, y, 14, 38, 52, 48, 4)});
    });
    // Each white circle has a radius 2 smaller and a centre 2 higher than its grey one, so their
    // tops meet (38 - 12 = 36 - 10 = 26) and the grey shows as shade beneath.
    Fill(image, {1, 1, 1, 1}, [](double x, double y) {
        return std::min({Circle(x, y, 22, 36, 10), Circle(x, y, 36, 28, 13), Circle(x, y, 45, 38, 8)});
    });
    return image;
}

RgbaImage StratusIcon()
{
    RgbaImage image = Panel(64, 64);
    for (int i = 0; i < 3; ++i) {
        const float grey = 0.95f - 0.15f * i;
        const double y0 = 20 + i * 12;
        // Rounding by 4, half the bar's height, turns the ends into half circles.
        Fill(image, {grey, grey, grey + 0.03f, 1}, [=](double x, double y) { return Box(x, y, 10, y0 - 4, 54, y0 + 4, 4); });
    }
    return image;
}

RgbaImage CirrusIcon()
{
    // 89 is not a multiple of 4, so the DDS writer fills out 23 blocks each way.
    RgbaImage image = Panel(89, 89);
    for (int i = 0; i < 4; ++i) {
        const double phase = i * 1.3;
        const double y0 = 22 + i * 15;
        Fill(image, {0.85f, 0.92f, 1.0f, 0.95f}, [=](double x, double y) {
            // Height above or below a sine line, less half the streak's thickness. That half grows
            // from 1.2 at x = 10 and 79 to 2.8 in the middle, x = 44.5, so the streaks taper.
            return std::abs(y - (y0 + 5 * std::sin(x / 9 + phase))) - (1.2 + 1.6 * std::sin(kPi * (x - 10) / 69));
        });
    }
    Fill(image, {0.7f, 0.5f, 1.0f, 1}, [](double x, double y) { return Circle(x, y, 44.5, 44.5, 4); });
    return image;
}

// The maker's mark: three waves over a sky-blue field.
void Waves(RgbaImage& image, double x0, double y0, double width, double height, Colour colour)
{
    for (int i = 0; i < 3; ++i) {
        const double cy = y0 + height * (0.35 + 0.18 * i);
        Fill(image, colour, [=](double x, double y) {
            // A distance of 1 gives no coverage, which cuts the waves off straight at both sides.
            if (x < x0 || x > x0 + width)
                return 1.0;
            // 12.566 is about 4 pi, two full waves across the width. With a height of 64 they
            // swing 3.84 pixels each way and are about 4.5 thick.
            return std::abs(y - (cy + height * 0.06 * std::sin((x - x0) / width * 12.566))) - height * 0.035;
        });
    }
}

RgbaImage MarkIcon()
{
    RgbaImage image(128, 64);
    Fill(image, {0.2f, 0.45f, 0.8f, 0.9f}, [](double x, double y) { return Box(x, y, 1, 1, 127, 63, 12); });
    Waves(image, 12, 0, 104, 64, {1, 1, 1, 1});
    Fill(image, {1.0f, 0.85f, 0.1f, 1}, [](double x, double y) { return Circle(x, y, 64, 32, 5); });
    return image;
}

RgbaImage Picture(int width, int height, Colour top, Colour bottom, Colour sun, Colour centre)
{
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y) {
        // Runs from 0 in the top row to exactly 1 in the bottom one, so the height must be at
        // least 2.
        const float t = static_cast<float>(y) / (height - 1);
        for (int x = 0; x < width; ++x)
            image.Set(x, y, top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t);
    }
    Fill(image, sun, [=](double x, double y) { return Circle(x, y, width * 0.72, height * 0.3, height * 0.12); });
    // The waves cross the middle of the picture, so the centre dot is filled after them to stay
    // whole.
    Waves(image, width * 0.1, height * 0.45, width * 0.8, height * 0.5, {1, 1, 1, 1});
    Fill(image, centre, [=](double x, double y) { return Circle(x, y, width / 2.0, height / 2.0, height * 0.06); });
    return image;
}

} // namespace

// The folder is joined to the names as it stands, so it must end in a separator. Files written
// before a failure stay there.
bool WriteButtonArt(const std::string& folder)
{
    struct Art {
        const char* name;
        RgbaImage (*make)();
    };
    const Art icons[] = {{"view.dds", ViewIcon}, {"pause.dds", PauseIcon}, {"play.dds", PlayIcon},
        {"wind.dds", WindIcon}, {"time.dds", TimeIcon}, {"location.dds", LocationIcon},
        {"cumulus.dds", CumulusIcon}, {"stratus.dds", StratusIcon}, {"cirrus.dds", CirrusIcon},
        {"vornis.dds", MarkIcon}};
    // Icons need DXT5 for their clear corners and blended edges; the large pictures below are
    // opaque and fit DXT1 at half the bytes.
    for (const Art& art : icons)
        if (!WriteDds(folder + art.name, art.make(), DxtFormat::Dxt5, false))
            return false;

    return WriteDds(folder + "vornis-logo.dds",
               Picture(700, 400, {0.55f, 0.75f, 0.95f, 1}, {0.1f, 0.3f, 0.6f, 1}, {1, 0.9f, 0.4f, 1}, {0.95f, 0.3f, 0.1f, 1}),
               DxtFormat::Dxt1, false) &&
           WriteDds(folder + "splash.dds",
               Picture(800, 600, {0.95f, 0.7f, 0.45f, 1}, {0.2f, 0.35f, 0.6f, 1}, {1, 0.95f, 0.7f, 1}, {0.1f, 0.8f, 0.3f, 1}),
               DxtFormat::Dxt1, false) &&
           WriteDds(folder + "outro.dds",
               Picture(800, 600, {0.05f, 0.08f, 0.2f, 1}, {0.15f, 0.2f, 0.35f, 1}, {0.9f, 0.9f, 1, 1}, {0.8f, 0.2f, 0.8f, 1}),
               DxtFormat::Dxt1, false);
}
