/*
 * Configures the shared streak drawing for six pellet sizes that draw on one set of ten images.
 * The constructor reads the alpha and sets the two switches that differ before Build loads the
 * images and fills the pool.
 */
#include "Sleet.h"

#include "OffsetTable.h"
#include "PrecipitationShaders.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cstdio>
#include <limits>

namespace Welkara {

namespace {

const double kSleetSizesMm[Sleet::kSizes] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0};

} // namespace

Sleet::Sleet(const FrameContext* context, const Vector3& cameraPosition, ThreadCameraStreamData* s)
    : StreakPrecipitation(context, s,
                          Kind{"sleet", "Sleet", kSleetSizesMm, kSizes, kImages, "sleet_textures_buffer",
                               "sleet_particles_buffer", &SleetOffsetTable()})
{
    Configuration::GetFloat("sleet-alpha", alpha);
    streakFallsBackToStep = false;
    // Any finite alpha, even 0, exceeds this limit, so Draw skips no size for being faint.
    alphaThreshold = -std::numeric_limits<double>::infinity();
    PrecipitationShaders* shaders = s ? s->GetPrecipitationShaders() : nullptr;
    // Called from here because the virtual ImageFileName would not reach this class from the base
    // constructor.
    Build(cameraPosition, shaders ? &shaders->GetSleetLocations() : nullptr, true, "Welkara::Sleet Texture");
}

void Sleet::ImageFileName(int index, char* name, std::size_t size) const
{
    std::snprintf(name, size, "sleet/cv0_osc%d.TGA", index);
}

} // namespace Welkara
