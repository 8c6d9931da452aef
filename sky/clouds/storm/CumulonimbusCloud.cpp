// The storm cloud's shape, its growth automaton, culling and drawing passes.
#include "Cumulonimbus.h"

#include "Lightning.h"
#include "Virga.h"

#include "clouds/cumulus/Voxel.h"

#include "core/ConfigValue.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

CumulonimbusCloud::CumulonimbusCloud(CloudDeck* deck, double randomValue, bool shaderLayout, bool bindlessIndirect,
                                     ThreadCameraStreamData* stream)
    : CumulusCloud(deck, randomValue, shaderLayout, bindlessIndirect, stream)
{
    orientationRadiusFactor = 0.5;
    // Set before the lookup, so that 1 stays in force when the key is absent.
    flattening = 1.0f;
    Configuration::GetFloat("cumulonimbus-voxel-flattening", flattening);
}

CumulonimbusCloud::~CumulonimbusCloud()
{
    DeleteWeather();
}

void CumulonimbusCloud::ApplyShear(const Vector3& wind, ThreadCameraStreamData* s)
{
    ShearByWind(ConfigDouble("cumulonimbus-updraft-speed", 10.0) * UnitScale, wind, s);
}

// Both values are kept in members because GetAnvilWeight needs them for each voxel;
// InitializeAutomaton and GrowthStep call this first, so one pass works with one shape.
void CumulonimbusCloud::ReadShapeSettings()
{
    anvilHeight = ConfigDouble("cumulonimbus-anvil-height", 0.85);
    shaftConstriction = ConfigDouble("cumulonimbus-shaft-constriction", 0.4);
}

// Example with nx = nz = 40, ny = 20, the centre at 0.5 and the default settings: l = 17 and hx =
// hz = 20. Ten voxels from the axis at k = 10, the shaft gives w = (100 + 16) / 1089 = 0.107 and a
// weight of 0.89. At k = 18 the anvil gives w = 2/3 x 100 / 800 = 0.083 and a weight of 0.92. With
// an anvil height of 1, l equals ny and no voxel reaches the anvil's division by 1 - g.
double CumulonimbusCloud::GetAnvilWeight(int i, int j, int k) const
{
    const double g = anvilHeight, c = shaftConstriction;
    const double dx = i - nx * centerX, dz = j - nz * centerZ;
    const double l = ny * g, hx = nx * 0.5, hz = nz * 0.5;
    double w = 0.0;
    if (k > l) {
        // The anvil: wide, and wider toward the top.
        w = (1.0 - (k - l) / ((1.0 - g) * ny)) * (dz * dz + dx * dx) / (hz * hz + hx * hx);
    } else {
        // The shaft: narrowing upward.
        w = (static_cast<double>(k) * k + (c * dx) * (c * dx) + (c * dz) * (c * dz)) / (l * l + hx * hx + hz * hz);
    }
    // Far from an off-centre axis w can pass 1; the weight then stops at 0 instead of going
    // negative.
    return std::max(0.0, 1.0 - w);
}

double CumulonimbusCloud::UpdraftCentre(int count, double r) const
{
    // On its base level, its widest, the shaft's weight ends d voxels from
    // the axis where c^2 d^2 = l^2 + hx^2 + hz^2.
    const double l = ny * anvilHeight, hx = nx * 0.5, hz = nz * 0.5;
    // The weight squares the constriction, so its sign has no effect there and is dropped here
    // too. A constriction of 0 makes the reach infinite, which ends in the 0.5 below.
    const double reach = std::sqrt(l * l + hx * hx + hz * hz) / std::fabs(shaftConstriction);
    // The range is cut so that centre minus reach stays at or above voxel 0 and centre plus reach
    // at or below voxel count - 1. Example with count 40, a reach of 11 and r = 0.5: lo = 0.275,
    // hi = 28 / 40 = 0.7, centre 0.4875.
    const double lo = std::max(0.25, reach / count), hi = std::min(0.75, (count - 1 - reach) / count);
    // A shaft as wide as the grid stands in its middle.
    if (!(lo <= hi)) return 0.5;
    return lo + (hi - lo) * r;
}

double CumulonimbusCloud::GetAnvilProbability(int i, int j, int k, RandomNumberGenerator* random) const
{
    // Callers compare this with 1 - P, so the weight does more than scale the chance: it becomes 1
    // - (1 - P) / weight, and 0 once the weight is 1 - P or less. For P = 0.2, a weight of 0.9
    // leaves a chance of 0.11 and a weight of 0.8 none.
    return std::min(1.0, random->UniformRandomDouble() * GetAnvilWeight(i, j, k));
}

// Activation turns a voxel to cloud and uses up its vapour. It passes on from neighbours up to two
// voxels away sideways and from the one directly below, but not from above, so growth climbs.
void CumulonimbusCloud::NextState(int i, int j, int k, bool vapor, bool activation, bool cloud,
                                  RandomNumberGenerator* random, bool* nextVapor, bool* nextActivation,
                                  bool* nextCloud)
{
    // The top layer always counts as activated beside: the anvil spreads there.
    const bool f = k >= ny - 1 || IsActivated(i + 1, j, k) || IsActivated(i, j + 1, k) || IsActivated(i - 1, j, k) ||
                   IsActivated(i, j - 1, k) || IsActivated(i, j, k - 1) || IsActivated(i - 2, j, k) ||
                   IsActivated(i + 2, j, k) || IsActivated(i, j - 2, k) || IsActivated(i, j + 2, k);
    // Activation and vapour take separate draws, so one arising does not bring the other with it.
    // All three draws are made whatever the voxel's state, which keeps the number drawn per voxel
    // constant.
    const double p1 = GetAnvilProbability(i, j, k, random);
    const double p2 = GetAnvilProbability(i, j, k, random);
    const double r3 = random->UniformRandomDouble();
    // Activation and vapour arise by chance only inside the storm's shape.
    *nextActivation = (!activation && vapor && f) || p1 > 1.0 - parameters.transitionProbability;
    *nextVapor = (vapor && !activation) || p2 > 1.0 - parameters.vaporProbability;
    *nextCloud = (cloud || activation) && r3 > (1.0 - r3) * parameters.extinctionProbability;
}

bool CumulonimbusCloud::GrowthStep(unsigned nowMs, RandomNumberGenerator* random, BillboardBufferProvider* provider,
                                   ThreadCameraStreamData* s)
{
    // Must precede the step, since NextState weighs its chances with these settings.
    ReadShapeSettings();
    return StepAutomaton(nowMs, true, random, provider, s);
}

void CumulonimbusCloud::InitializeAutomaton(RandomNumberGenerator* random, ThreadCameraStreamData*)
{
    ReadShapeSettings();
    // The updraft first, so that the vapour gathers around the column it
    // feeds.
    centerX = UpdraftCentre(nx, random->UniformRandomDouble());
    // Like centerX, needed before the loop below, where GetAnvilProbability measures each voxel's
    // distance from this axis.
    centerZ = UpdraftCentre(nz, random->UniformRandomDouble());
    const double s = voxelSize;
    const int jitter = VoxelJitter(s);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                // The grid is centred on the cloud's origin sideways and rises from it: 40 voxels
                // of size 50 start at -1000 and end at 950, with level 0 at height 0.
                double x = -s * nx * 0.5 + i * s, z = -s * nz * 0.5 + j * s;
                if (s > 2.0) {
                    x += random->UniformRandomIntRange(0, jitter);
                    z += random->UniformRandomIntRange(0, jitter);
                }
                // Drawn before the null test, so an empty slot uses up its random numbers as well
                // and the voxels after it get the same ones either way.
                const double p = GetAnvilProbability(i, j, k, random);
                Voxel* voxel = voxels[Index(i, j, k)];
                if (!voxel) continue;
                const float position[3] = {static_cast<float>(x), static_cast<float>(k * s), static_cast<float>(z)};
                voxel->SetPosition(position);
                voxel->Set(Voxel::kCloud, false);
                voxel->Set(Voxel::kActivation, false);
                voxel->Set(Voxel::kVapor, p > 1.0 - parameters.initialVaporProbability);
            }
    // An empty grid has no column to activate, and the indices below would come out as -1.
    if (nx <= 0 || nz <= 0 || ny <= 0) return;
    // The fraction is cut down to a voxel index: 0.4875 of 40 is 19.5, so column 19. The whole
    // column is activated, with or without vapour, to start the growth.
    const int ci = std::min(nx - 1, static_cast<int>(nx * centerX));
    const int cj = std::min(nz - 1, static_cast<int>(nz * centerZ));
    for (int k = 0; k < ny; ++k)
        if (Voxel* voxel = voxels[Index(ci, cj, k)]) voxel->Set(Voxel::kActivation, true);
}

double CumulonimbusCloud::GetCullingHalfHeight(ThreadCameraStreamData* s) const
{
    // Without a layer the base altitude counts as 0.
    return height + (layer ? layer->GetBaseAltitude(s) : 0.0);
}

void CumulonimbusCloud::PrepareForPass(int pass, ThreadCameraStreamData* s)
{
    // Schedules advance in one pass only, and not for an environment map.
    if (pass != 1 || !s || s->IsDrawingEnvironmentMap()) return;
    for (Lightning* bolt : lightning) bolt->UpdateSchedule(1, context, s);
}

bool CumulonimbusCloud::UpdateForPass(int pass, const Vector3* lightPosition, const Vector3* lightDirection,
                                      const Color* lightColor, bool forceRelight, Sky* sky, bool passFlag,
                                      Camera* camera, ThreadCameraStreamData* s)
{
    if (lightColor && camera) {
        // The rain under the base lies in the storm's shadow: the sky's
        // light around it lights it, not the sun's, and the shafts hang grey
        // before a bright horizon.
        const CloudLayerTcsUserData* data = layer && s ? layer->FindStreamData(s) : nullptr;
        // Without a layer, a stream or data for that stream, the shafts fall back on the light
        // colour passed in.
        const Color shade = data ? data->light.ambient : *lightColor;
        for (Virga* shaft : virga) {
            shaft->UpdateColor(shade, camera->GetPosition(), s);
            shaft->QueueForPass(pass, s);
        }
    }
    bool active = true;
    if (s && s->IsDrawingEnvironmentMap()) active = ConfigBool("environment-maps-have-lightning", false);
    const double period = ConfigDouble("lightning-max-discharge-period", Lightning::kDefaultMaxDischargePeriod);
    const bool illuminate = ConfigBool("cumulonimbus-illuminate-from-lightning", true);
    // A period of 0 turns off all the lightning work here, the restoring in pass 0 included.
    if (active && period != 0.0) {
        if (pass == 0) {
            // Relighting starts from the colours before any flash.
            for (Lightning* bolt : lightning) RestoreVoxelColors(bolt);
        } else if (pass == 1 && passFlag) {
            for (Lightning* bolt : lightning) {
                bolt->QueueForPass(1, context, s);
                if (!illuminate) continue;
                // The two flags pick out the start and the end of a strike. While they agree
                // nothing is done, so the lighting is marked dirty on a change and not in every
                // frame of a strike.
                if (bolt->IsStriking() && !bolt->IsIlluminating()) {
                    LightVoxels(bolt);
                    lightingDirty = true;
                } else if (bolt->IsIlluminating() && !bolt->IsStriking()) {
                    RestoreVoxelColors(bolt);
                    lightingDirty = true;
                }
            }
        }
    }
    // The cumulus pass runs last, after pass 0 has taken the flashes off. It is given false for
    // the pass flag, which here only gates the bolts.
    return CumulusCloud::UpdateForPass(pass, lightPosition, lightDirection, lightColor, forceRelight, sky, false,
                                       camera, s);
}

} // namespace Welkara
