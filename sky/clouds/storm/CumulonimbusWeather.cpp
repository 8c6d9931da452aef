// The storm cloud's rain shafts and bolts, and the light of its strikes.
#include "Cumulonimbus.h"

#include "Lightning.h"
#include "Virga.h"

#include "clouds/cumulus/Voxel.h"

#include "clouds/LocalFrame.h"
#include "core/ConfigValue.h"

#include <Welkara/FrameContext.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Welkara {

void CumulonimbusCloud::DeleteWeather()
{
    for (Virga* shaft : virga) delete shaft;
    virga.clear();
    for (Lightning* bolt : lightning) delete bolt;
    lightning.clear();
    litVoxels.clear();
}

const WkVector<CumulonimbusCloud::LitVoxel>* CumulonimbusCloud::GetLitVoxels(Lightning* bolt) const
{
    const auto found = litVoxels.find(bolt);
    return found == litVoxels.end() ? nullptr : &found->second;
}

void CumulonimbusCloud::FinishCreation(const FrameContext* context, ThreadCameraStreamData* s)
{
    DeleteWeather();
    this->context = context;
    if (!s || !context) return;
    const double density = ConfigDouble("cumulonimbus-lightning-density", 0.1);
    const double virgaHeight = ConfigDouble("cumulonimbus-virga-height", 1.3);
    float earthRadius = 6356752.5f;
    Configuration::GetFloat("earth-radius-meters-polar", earthRadius);
    earthRadius *= static_cast<float>(UnitScale);
    // Without a rain-shaft image named there is nothing to hang.
    const char* rainTexture = nullptr;
    const bool withVirga = Configuration::GetString("cumulonimbus-rain-texture", rainTexture) && rainTexture &&
                           std::strcmp(rainTexture, "none") != 0;
    float heightOffset = 0.3f;
    Configuration::GetFloat("virga-height-offset", heightOffset);

    const Matrix3& basis = s->GetCamera()->GetBasis3x3();
    const double Y = ToLocal(basis, worldPosition).y;
    RandomNumberGenerator* random = layer->GetRandomNumberGenerator();
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            if (withVirga) {
                for (int k = 0; k < ny; ++k) {
                    Voxel* voxel = voxels[Index(i, j, k)];
                    if (!voxel || !voxel->Has(Voxel::kCloud)) continue;
                    float p[3];
                    voxel->GetPosition(p);
                    if (p[1] > voxelSize) continue;
                    // Two voxels wide, the shafts of neighbouring columns
                    // overlap by half, and their pictures, which thin out
                    // toward their sides, add up to one even curtain: one
                    // voxel wide, they met at their transparent sides, a
                    // stripe to a column.
                    const double h = (p[1] + Y) * virgaHeight;
                    virga.push_back(new Virga(this, 2.0 * voxelSize, h,
                                              Vector3(p[0], -0.5 * Y - heightOffset * h, p[2]), context, s));
                }
            }
            // A bolt leaves the storm through its base, where the rain falls,
            // and runs to the ground: from a column's top it ran through the
            // whole storm and, under the anvil, through clear air, a channel
            // ten kilometres long and so branched hundreds of times.
            const double r = random->UniformRandomDouble();
            Voxel* base = BaseVoxel(i, j);
            if (r < density && base) {
                float p[3];
                base->GetPosition(p);
                double start = p[1] + Y;
                if (start > earthRadius) start -= earthRadius;
                auto* bolt = new Lightning(this, start, ToWorld(Vector3(p[0], p[1], p[2]), basis), random, s);
                lightning.push_back(bolt);
                CollectLitVoxels(bolt);
            }
        }
}

Voxel* CumulonimbusCloud::BaseVoxel(int i, int j) const
{
    for (int k = 0; k < ny; ++k) {
        Voxel* voxel = voxels[Index(i, j, k)];
        if (!voxel || !voxel->Has(Voxel::kCloud)) continue;
        float p[3];
        voxel->GetPosition(p);
        return p[1] <= voxelSize ? voxel : nullptr;
    }
    return nullptr;
}

void CumulonimbusCloud::CollectLitVoxels(Lightning* bolt)
{
    const double light = ConfigDouble("lightning-light", 1e10);
    if (!ConfigBool("cumulonimbus-illuminate-from-lightning", true) || !bolt || !stream) return;
    const Matrix3& basis = stream->GetCamera()->GetBasis3x3();
    const Color& glow = *bolt->GetGlowColor();
    WkVector<LitVoxel>& lit = litVoxels[bolt];
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                Voxel* voxel = voxels[Index(i, j, k)];
                if (!voxel || !voxel->Has(Voxel::kCloud)) continue;
                float p[3];
                voxel->GetPosition(p);
                const double d = bolt->GetDistanceToChannel(ToWorld(Vector3(p[0], p[1], p[2]), basis));
                // On the channel itself (the voxel it starts in) the light
                // is at its brightest, not none.
                const double b = light <= 0.0 ? 0.0 : d > 0.0 ? light / (d * d) : HUGE_VAL;
                if (!(b > 0.1)) continue;
                const float k2 = static_cast<float>(std::min(1.0, b));
                lit.push_back({voxel, voxel->GetLitColor(), Color(glow.r * k2, glow.g * k2, glow.b * k2, glow.a), false});
            }
}

void CumulonimbusCloud::LightVoxels(Lightning* bolt)
{
    const auto found = litVoxels.find(bolt);
    if (found != litVoxels.end()) {
        for (LitVoxel& record : found->second) {
            // A voxel already lit by another bolt keeps that flash alone.
            if (record.voxel->Has(Voxel::kLitByLightning)) continue;
            record.voxel->Set(Voxel::kLitByLightning, true);
            if (record.applied) continue;
            record.applied = true;
            record.before = record.voxel->GetLitColor();
            Color flashed = record.before + record.flash;
            flashed.Clamp();
            record.voxel->SetLitColor(flashed.r, flashed.g, flashed.b);
        }
    }
    bolt->SetIlluminating(true);
}

void CumulonimbusCloud::RestoreVoxelColors(Lightning* bolt)
{
    const auto found = litVoxels.find(bolt);
    if (found != litVoxels.end()) {
        for (LitVoxel& record : found->second) {
            if (!record.applied) continue;
            record.applied = false;
            record.voxel->SetLitColor(record.before.r, record.before.g, record.before.b);
            record.voxel->Set(Voxel::kLitByLightning, false);
        }
    }
    bolt->SetIlluminating(false);
}

bool CumulonimbusCloud::ForceLightning(bool on)
{
    if (lightning.empty() || !context) return false;
    const int index =
        context->random->UniformRandomIntRange(0, static_cast<unsigned>(lightning.size() - 1));
    lightning[static_cast<std::size_t>(index)]->ForceStrike(context, on);
    return true;
}

void CumulonimbusCloud::ResetLightning()
{
    for (Lightning* bolt : lightning) bolt->ResetSchedule();
}

} // namespace Welkara
