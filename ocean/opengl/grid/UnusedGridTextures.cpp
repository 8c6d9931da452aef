/*
 * Works out which sea textures cannot affect a grid draw and puts a cheap one in their place.
 * FindUnusedGridTextures fills the flags from the disturbances in view and the breaker settings;
 * BindOverUnusedGridTextures then acts on them. The second step reads three of the four flags:
 * wakes has no entry in its table and is left to the caller.
 */
#include "UnusedGridTextures.h"

#include "GridSamplerUnitsOpenGL.h"
#include "wakes/WakeManager.h"
#include "wakes/WaterDisturbance.h"
#include "wakes/WaterDisturbanceList.h"
#include "base/SeaFrame.h"

#include <Marova/BreakingWavesParameters.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

namespace Marova {

UnusedGridTextures FindUnusedGridTextures(WakeManager* wakes, Camera* camera, const Environment& environment,
                                          const SeaFrame& frame, bool breakingWaves)
{
    UnusedGridTextures unused;
    // Each starts as unused and is cleared by what the list holds; without a camera all three
    // start false and stay so.
    unused.wash = unused.hullWake = unused.wakes = camera != nullptr;
    const WaterDisturbanceList* visible = wakes && camera ? wakes->GetVisibleLists(camera) : nullptr;
    if (visible) {
        if (!visible->GetItems().empty()) unused.wakes = false;
        for (const WaterDisturbance* disturbance : visible->GetItems()) {
            if (disturbance->kind == PROP_WASH_SEGMENT) unused.wash = false;
            if (disturbance->kind == KELVIN_WAKE) unused.hullWake = false;
        }
    }
    const BreakingWavesParameters& breakers = environment.GetBreakingWavesParameters();
    // Written as !(x > 0) so that a NaN setting also counts as no breaker.
    unused.breaker = !breakingWaves || !frame.heightMap ||
                     !(breakers.surgeDepth > 0.0f) || !(breakers.amplitude > 0.0f);
    return unused;
}

void BindOverUnusedGridTextures(const UnusedGridTextures& unused, GLuint texture, Stream* stream)
{
    const struct {
        bool unused;
        GridSampler sampler;
    } units[] = {{unused.wash, kWashTexSampler},
                 {unused.hullWake, kHullWakeTextureSampler},
                 {unused.breaker, kBreakerTexSampler}};
    for (const auto& unit : units) {
        if (!unit.unused) continue;
        stream->ActiveTexture(GetGridSamplerUnit(unit.sampler));
        stream->BindTexture(GL_TEXTURE_2D, texture);
    }
}

} // namespace Marova
