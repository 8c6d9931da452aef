// The sea the visible disturbances stir, as the grid programs draw them
// (WakeManager::AddGridBounds).
#include "CircularWave.h"
#include "KelvinWake.h"
#include "LeewardDampener.h"
#include "PropWashSegment.h"
#include "WakeManager.h"
#include "grid/GridWakeBounds.h"

#include <Marova/WakeGenerator.h>

#include <algorithm>

namespace Marova {

namespace {

// A wash's foam fades out this far past its half-width (the grid
// programs' MARV_WASH_REACH).
constexpr double kWashReach = 1.25;
// The Kelvin angle's tangent: the wedge widens by this much per unit back
// from the ship.
constexpr double kKelvinSpread = 0.3536;

} // namespace

void WakeManager::AddGridBounds(Camera* camera, GridWakeBounds& bounds)
{
    const WaterDisturbanceList* visible = camera ? GetVisibleLists(camera) : nullptr;
    if (!visible) return;
    for (const WaterDisturbance* d : visible->GetItems()) {
        switch (d->kind) {
        case KELVIN_WAKE: {
            const auto& wake = static_cast<const KelvinWake&>(*d);
            const Vector3 ship =
                wake.isStatic ? wake.shipPosition : wake.source ? wake.source->GetPosition() : wake.position;
            const double width = wake.hullWakeWidth;
            bounds.Add(ship, wake.position, width, std::max(width, kKelvinSpread * (wake.position - ship).Length()));
            break;
        }
        case CIRCULAR_WAVE: {
            const auto& wave = static_cast<const CircularWave&>(*d);
            const double outer = wave.radius + 0.5 * wave.wavelength;
            bounds.Add(wave.position, wave.position, outer, outer);
            break;
        }
        case PROP_WASH_SEGMENT: {
            const auto& wash = static_cast<const PropWashSegment&>(*d);
            const double half = 0.5 * wash.width * kWashReach;
            bounds.Add(wash.position, wash.position + wash.deltaVector, half, half);
            break;
        }
        case LEEWARD_DAMPENER: {
            const auto& dampener = static_cast<const LeewardDampener&>(*d);
            const double half = 0.5 * (dampener.sternPoint - dampener.bowPoint).Length();
            bounds.Add(dampener.bowPoint, dampener.sternPoint, half, half);
            break;
        }
        }
    }
}

} // namespace Marova
