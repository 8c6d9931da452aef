// Lighting a volumetric stratocumulus deck on the CPU: sunlight travels
// through the voxel volume slice by slice from the side it enters, each
// cloud voxel passing on what reaches it less what its droplets take out
// (plus what they scatter forward). A large turn of the light relights the
// whole volume at once; a small one relights one slice per frame.
#include "StratocumulusCloudLayer.h"

#include "StratocumulusCloudLayerTcsUserData.h"

#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

int Wrap(int i, int count)
{
    const int r = i % count;
    return r < 0 ? r + count : r;
}

// Droplets per cubic centimetre to per cubic metre.
constexpr double kPerCubicMetre = 100.0 * 100.0 * 100.0;

} // namespace

double StratocumulusCloudLayer::SampleVolume(const WkVector<std::uint8_t>& volume, int channel,
                                             const Vector3& position, int sizeX, int sizeZ, int sizeY, int beyondY)
{
    if (sizeX <= 0 || sizeZ <= 0 || sizeY <= 0) return 0.0;
    const double fx = std::floor(position.x), fy = std::floor(position.y), fz = std::floor(position.z);
    const double tx = position.x - fx, ty = position.y - fy, tz = position.z - fz;
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy), z0 = static_cast<int>(fz);
    double sum = 0.0;
    for (int cy = 0; cy < 2; ++cy) {
        int y = y0 + cy;
        const double wy = cy ? ty : 1.0 - ty;
        if (wy == 0.0) continue;
        const bool outside = y < 0 || y >= sizeY;
        if (outside && beyondY >= 0) {
            sum += wy * beyondY;
            continue;
        }
        y = std::max(0, std::min(sizeY - 1, y));
        for (int cz = 0; cz < 2; ++cz) {
            const int z = Wrap(z0 + cz, sizeZ);
            const double wz = cz ? tz : 1.0 - tz;
            for (int cx = 0; cx < 2; ++cx) {
                const int x = Wrap(x0 + cx, sizeX);
                const double wx = cx ? tx : 1.0 - tx;
                const std::size_t i = static_cast<std::size_t>(x) +
                                      static_cast<std::size_t>(sizeX) * (z + static_cast<std::size_t>(sizeZ) * y);
                sum += wx * wy * wz * volume[2 * i + channel];
            }
        }
    }
    return sum;
}

void StratocumulusCloudLayer::ComputeLighting(StratocumulusCloudLayerTcsUserData* record, int* first, int* end)
{
    *first = *end = 0;
    if (gridX <= 0 || gridZ <= 0 || gridY <= 0 ||
        record->volume.size() != static_cast<std::size_t>(gridX) * gridZ * gridY * 2)
        return;
    const Vector3& light = record->objectLightDirection;
    const double length = light.Length();
    const Vector3 n = length > 0.0 ? light / length : Vector3(0.0, 0.0, 1.0);
    const double d = record->forceRelight ? 0.0 : n.Dot(record->storedLightDirection);
    record->forceRelight = false;

    if (d > relightThreshold && record->relightCounter == 0) return;
    int firstSlice = 0, sliceCount = gridY;
    if (d > fullRelightThreshold) {
        if (record->relightCounter == 0) record->storedLightDirection = n;
        firstSlice = record->relightCounter;
        sliceCount = 1;
        if (++record->relightCounter >= gridY) record->relightCounter = 0;
    } else {
        record->storedLightDirection = n;
        record->relightCounter = 0;
    }

    // The light travels away from the light source: one step of it crosses
    // one voxel along its longest axis.
    const Vector3 travel = -record->storedLightDirection;
    const double longest = std::max({std::fabs(travel.x), std::fabs(travel.y), std::fabs(travel.z)});
    if (longest <= 0.0) return;
    const Vector3 step = travel / longest;
    const float transmittance =
        std::exp(static_cast<float>(-(length * voxelDimension / longest) * ExtinctionCoefficient()));
    const float inCloud = transmittance + static_cast<float>(inscatteringTerm * albedo);

    // Slices in the order the light reaches them.
    const bool fromTop = step.y < 0.0;
    for (int m = firstSlice; m < firstSlice + sliceCount; ++m) {
        const int y = fromTop ? gridY - 1 - m : m;
        LightSlice(record, y, step, inCloud);
        if (sliceCount == 1) {
            *first = y;
            *end = y + 1;
            return;
        }
    }
    *first = 0;
    *end = gridY;
}

double StratocumulusCloudLayer::ExtinctionCoefficient() const
{
    return Pi() * dropletSize * dropletSize * dropletDensity * kPerCubicMetre;
}

void StratocumulusCloudLayer::LightSlice(StratocumulusCloudLayerTcsUserData* record, int y, const Vector3& step,
                                         float inCloud)
{
    WkVector<std::uint8_t>& volume = record->volume;
    const int startX = step.x < 0.0 ? gridX - 1 : 0, dirX = step.x < 0.0 ? -1 : 1;
    const int startZ = step.z < 0.0 ? gridZ - 1 : 0, dirZ = step.z < 0.0 ? -1 : 1;
    for (int i = 0; i < gridX; ++i) {
        const int x = startX + dirX * i;
        for (int j = 0; j < gridZ; ++j) {
            const int z = startZ + dirZ * j;
            const std::size_t v = static_cast<std::size_t>(x) + static_cast<std::size_t>(gridX) *
                                                                   (z + static_cast<std::size_t>(gridZ) * y);
            // What reaches the voxel from the neighbour toward the light;
            // beyond the top and the base the light is whole.
            const Vector3 p(x - step.x, y - step.y, z - step.z);
            const double reaching = SampleVolume(volume, 1, p, gridX, gridZ, gridY, 255);
            double factor = 1.0;
            if (volume[2 * v] == 255) {
                const int mx = Wrap(static_cast<int>(std::floor(p.x + 0.5)), gridX);
                const int mz = Wrap(static_cast<int>(std::floor(p.z + 0.5)), gridZ);
                const int my = std::max(0, std::min(gridY - 1, static_cast<int>(std::floor(p.y + 0.5))));
                const std::size_t at = static_cast<std::size_t>(mx) + static_cast<std::size_t>(gridX) *
                                                                         (mz + static_cast<std::size_t>(gridZ) * my);
                factor = inCloud * StratocumulusCloudLayerTcsUserData::ModulationFactor(record->lightModulation[at]);
            }
            // Held at full light: more than full would wrap to dark.
            const double lit = std::min(255.0, factor * reaching);
            volume[2 * v + 1] = static_cast<std::uint8_t>(lit);
        }
    }
}

void StratocumulusCloudLayer::UploadSlices(StratocumulusCloudLayerTcsUserData* record, int first, int end)
{
    if (!record->volumeTexture || end <= first) return;
    const int rowPitch = gridX * 2, slicePitch = gridX * gridZ * 2;
    record->stream->GetRenderer()->SubLoad3DTextureLA(record->volume.data() + static_cast<std::size_t>(first) * slicePitch,
                                                      gridX, gridZ, end - first, 0, 0, first, rowPitch, slicePitch,
                                                      record->volumeTexture);
}

} // namespace Welkara
