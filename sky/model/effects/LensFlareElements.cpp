/*
 * Builds the ordered list of quads that make up a lens flare, each with a size, a place on the
 * line from the sun through the screen centre, a tint and a texture slot. The shine elements come
 * first when asked for, then one of two fixed flare sets. Nothing here touches the renderer; slots
 * are plain numbers that the drawing code turns into textures.
 */
#include "LensFlareElements.h"

#include <iterator>

namespace Welkara {

namespace {

const Color kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const Color kBlue(0.0f, 0.0f, 1.0f, 1.0f);
const Color kC1(0.0f / 255.0f, 55.0f / 255.0f, 111.0f / 255.0f, 1.0f);
const Color kC2(174.0f / 255.0f, 87.0f / 255.0f, 0.0f / 255.0f, 1.0f);
const Color kC3(136.0f / 255.0f, 165.0f / 255.0f, 22.0f / 255.0f, 1.0f);

} // namespace

WkVector<LensFlareElement> MakeLensFlareElements(bool shine, bool hexagonal)
{
    WkVector<LensFlareElement> elements;
    if (shine) {
        // The slot stays open until drawing, so the same list can show other shine textures from
        // one frame to the next.
        elements.push_back({0.3f, 1.0f, kBlue, LensFlareElement::kNextShine});
        elements.push_back({0.2f, 1.0f, kGreen, LensFlareElement::kNextShine});
        elements.push_back({0.25f, 1.0f, kRed, LensFlareElement::kNextShine});
    }
    if (hexagonal) {
        // Every hexagon uses slot 0, the only flare slot loaded for hexagonal flares.
        const LensFlareElement hexagons[] = {
            {0.5f, 1.0f, kRed, 0},   {0.1f, 0.75f, kC1, 0},  {0.1f, 0.7f, kC1, 0},   {0.2f, 0.5f, kC1, 0},
            {0.25f, 0.4f, kC1, 0},   {0.3f, 0.2f, kC1, 0},   {0.3f, 0.1f, kC1, 0},   {0.2f, 0.0f, kC2, 0},
            {0.25f, 0.1f, kC2, 0},   {0.3f, -0.25f, kC2, 0}, {0.2f, -0.4f, kC2, 0},  {0.25f, -0.6f, kC3, 0},
            {0.3f, -1.0f, kC3, 0},   {0.4f, -1.3f, kC3, 0},  {0.7f, -1.6f, kC3, 0},  {1.0f, -2.0f, kC2, 0},
        };
        elements.insert(elements.end(), std::begin(hexagons), std::end(hexagons));
    } else {
        // Slots count from 0 and the image files from 1, so slot 3 shows Flare4.tga.
        const LensFlareElement flares[] = {
            {0.5f, 1.0f, kRed, 3},  {0.1f, 0.75f, kC1, 5}, {0.1f, 0.7f, kC1, 5},   {2.0f, 0.5f, kC1, 1},
            {0.5f, 0.2f, kC1, 2},   {2.0f, 0.5f, kC1, 1},  {0.5f, 0.2f, kC1, 3},   {0.4f, 0.0f, kC2, 0},
            {0.7f, -0.25f, kC2, 5}, {0.2f, -0.4f, kC2, 5}, {0.4f, -0.6f, kC3, 5},  {0.3f, -1.0f, kC3, 5},
            {1.5f, -2.0f, kC2, 3},
        };
        elements.insert(elements.end(), std::begin(flares), std::end(flares));
    }
    return elements;
}

} // namespace Welkara
