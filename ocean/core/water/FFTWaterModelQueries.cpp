// The CPU-side questions FFTWaterModel answers about its surface: height and
// normal at a point, water depth from the host's terrain, breaking waves near
// the shore and the crest points that throw spray.
#include "FFTWaterModel.h"

#include <Marova/Allocator.h>
#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Matrix3.h>
#include <Marova/Vector4.h>

#include "fft/FFT.h"
#include "grid/ProjectedGrid.h"

#include <algorithm>
#include <cmath>
#include "shared/WindowedSinc.h"
#include "shared/Pi.h"
#include "base/ScalarHelpers.h"

namespace Marova {

namespace {


// The cell index of a coordinate in [0, 1]. Rounding in Wrap can give exactly
// 1 (a point a hair below a tile edge), so the index is clamped to the grid.
int CellIndex(float coordinate, int count)
{
    const float scaled = coordinate * count;
    // Written as a negated test so that NaN lands here along with negative values; converting NaN
    // to int would be undefined.
    if (!(scaled >= 0.0f)) return 0;
    return std::min(static_cast<int>(scaled), count - 1);
}

// Index of a coordinate wrapped into [0, 1) first.
int WrappedCellIndex(float coordinate, int count)
{
    // A coordinate outside the tile comes back in on the opposite side: with 128 cells, -0.01
    // becomes 0.99 and gives index 126.
    return CellIndex(coordinate - std::floor(coordinate), count);
}

Vector3 Normalized(Vector3 v)
{
    v.Normalize();
    return v;
}

} // namespace

// Works in one repeating tile: the point is reduced to tile coordinates, the sideways displacement
// is undone, and the height and slope are read there. Shallow water then scales the wave height,
// and breakers are added last. The early returns give height 0 and leave the normal as the caller
// passed it.
float FFTWaterModel::GetHeight(const Vector3& point, ProjectedGrid* grid, Vector3& normal, bool highResolution,
                               Camera* camera)
{
    if (!environment_ || !grid || tileSizeX_ == 0.0f || tileSizeY_ == 0.0f || nx_ == 0 || ny_ == 0) return 0.0f;
    // A flat grid can go on without a camera; any other grid takes its up direction and position
    // from one, hence the second test below.
    if (!camera) camera = environment_->GetDefaultCamera();
    const bool flat = grid->IsFlat();
    if (!flat && !camera) return 0.0f;

    // Shallow water damps the waves and may add breakers.
    float attenuation = 1.0f;
    float breaking = 0.0f;
    if (grid->HasBreakingWaves()) {
        const float depth = GetDepth(point, grid, camera);
        const float surge = environment_->GetBreakingWavesParameters().surgeDepth;
        // The waves fade linearly once the water is shallower than the surge depth: with surge 4,
        // depth 1 gives 0.25, and depth 4 or more gives 1.
        if (surge > 0.0f) attenuation = std::min(surge, depth) / surge;
        if (time_ > 0.0) breaking = GetBreakingWaveHeight(point, grid, depth, static_cast<float>(time_), camera);
    }

    Vector3 up, east, north;
    Matrix3 basis, inverseBasis;
    float x, z;
    if (flat) {
        grid->ComputeBasis(basis, inverseBasis, camera);
        const Vector3 q = point.MultiplyMatrix(basis);
        x = Wrap(static_cast<float>(q.x), tileSizeX_);
        z = Wrap(static_cast<float>(q.y), tileSizeY_);
    } else {
        up = Normalized(camera->GetUpVector());
        Vector3 pole;
        grid->ComputeNorthEast(up, pole, north, east);
        // Keep the tile coordinates small: a camera far from the origin would
        // otherwise cost the float coordinates their precision.
        const Vector3& c = camera->GetPosition();
        const Vector3 offset(std::fmod(c.x + 50000.0, 100000.0), std::fmod(c.y + 50000.0, 100000.0),
                             std::fmod(c.z + 50000.0, 100000.0));
        // The camera's reduced position is added to the point here, so on a grid that is not flat
        // the point counts as relative to the camera. The flat branch uses the point as given.
        x = Wrap(static_cast<float>(east.Dot(point) + east.Dot(offset)), tileSizeX_);
        z = Wrap(static_cast<float>(north.Dot(point) + north.Dot(offset)), tileSizeY_);
    }
    // u runs along x and spans the ny_ columns; v runs along z and spans the nx_ rows. Keep this
    // pairing in every index below, since the two dimensions may differ.
    const float u = x / tileSizeX_;
    const float v = z / tileSizeY_;

    // The height of the surface point that the waves carry sideways onto
    // (x, z), whichever module made the fields.
    float cu, cv;
    ToTextureCoordinates(x, z, u, v, cu, cv, highResolution, 1.0f);
    float height = SurfaceHeight(cu, cv, highResolution);
    float sx = 0.0f, sz = 0.0f;
    if (fft_ && fft_->WritesOutputTextures()) {
        const float detail = detailDisplacementIntensity_;
        if (quality_ > 0 && detail > 0.0f) {
            // The detail layer is the same field repeated twice per tile. Doubled coordinates are
            // folded back into the tile, so u = 0.7 becomes 1.4 and then 0.4. Its sideways
            // displacement is scaled by the same intensity as its height.
            float du = 2.0f * u, dv = 2.0f * v;
            if (du > 1.0f) du -= 1.0f;
            if (dv > 1.0f) dv -= 1.0f;
            ToTextureCoordinates(2.0f * x, 2.0f * z, du, dv, cu, cv, highResolution, detail);
            height += detail * SurfaceHeight(cu, cv, highResolution);
        }
        fft_->GetSlope(u, v, sx, sz, environment_, highResolution);
    } else {
        // Central differences of the copy's heights through the displaced
        // column and row.
        const float* cells = displacementCopy_;
        const int r = CellIndex(v, nx_);
        const int c = CellIndex(u, ny_);
        auto heightAt = [&](int row, int column) { return cells[3 * (column + row * ny_) + 2]; };
        // One cell in texture units. The neighbours are found with wrapped indices because the
        // tile repeats, so the last column borders the first. The divisors are two cells in world
        // units: a 1024 tile with 128 columns has 8-unit cells and a 16-unit span.
        const float stepU = 1.0f / ny_;
        const float stepV = 1.0f / nx_;
        sx = attenuation * (heightAt(r, WrappedCellIndex(cu + stepU, ny_)) - heightAt(r, WrappedCellIndex(cu - stepU, ny_)))
             / (2.0f * tileSizeX_ / ny_);
        sz = attenuation * (heightAt(WrappedCellIndex(cv + stepV, nx_), c) - heightAt(WrappedCellIndex(cv - stepV, nx_), c))
             / (2.0f * tileSizeY_ / nx_);
    }
    height *= attenuation;

    // A surface z = h(x, y) has the normal (-dh/dx, -dh/dy, 1) in the local frame; the next lines
    // turn it into the frame of the caller's point.
    const Vector3 local = Normalized(Vector3(-sx, -sz, 1.0));
    if (flat) normal = local.MultiplyMatrix(inverseBasis);
    else normal = Normalized(east * local.x + north * local.y + up * local.z);
    // The breaker is added after the attenuation, which would otherwise shrink it a second time,
    // as its own height already falls with depth. It does not tilt the normal.
    return height + breaking;
}

// Takes a single step back instead of iterating: the displacement found at (u, v) stands in for
// the one at the true source point. With x = 10, dx = 3 and scale 1, the source is 7; with x = 1
// it is -2, which wraps to 1022 on a 1024 tile. With no field available the displacement stays 0.
void FFTWaterModel::ToTextureCoordinates(float x, float z, float u, float v, float& correctedU, float& correctedV,
                                         bool highResolution, float scale)
{
    float dx = 0.0f, dz = 0.0f;
    if (fft_ && fft_->WritesOutputTextures()) {
        fft_->GetDisplacement(u, v, dx, dz, highResolution);
    } else if (displacementCopy_ && highResolution) {
        float d[2];
        // Positions are passed in cells, row before column. Starting at channel 0 and asking for 2
        // fetches both horizontal displacements in one call.
        SampleBandLimited<3>(displacementCopy_, nx_, ny_, double(v) * nx_, double(u) * ny_, 0, 2, d);
        dx = d[0];
        dz = d[1];
    } else if (displacementCopy_) {
        dx = SampleDisplacementCopy(0, u, v, false);
        dz = SampleDisplacementCopy(1, u, v, false);
    }
    correctedU = Wrap(x - dx * scale, tileSizeX_) / tileSizeX_;
    correctedV = Wrap(z - dz * scale, tileSizeY_) / tileSizeY_;
}

float FFTWaterModel::SurfaceHeight(float u, float v, bool highResolution)
{
    // The module's own fields take precedence over the copy; with neither, the sea is flat at 0.
    if (fft_ && fft_->WritesOutputTextures()) return fft_->GetHeight(u, v, highResolution);
    return displacementCopy_ ? SampleDisplacementCopy(2, u, v, highResolution) : 0.0f;
}

float FFTWaterModel::SampleDisplacementCopy(int channel, float u, float v, bool interpolate) const
{
    const float* cells = displacementCopy_;
    // Three floats per cell, row after row. On a 128 by 128 grid, u = 0.5 and v = 0.25 give column
    // 64, row 32, cell 4160, so the height (channel 2) is at index 12482.
    if (!interpolate) return cells[3 * (CellIndex(u, ny_) + CellIndex(v, nx_) * ny_) + channel];
    // Between the cells, the waves the field holds: a triangle's weights
    // flattened the short ones, and with them the light seas, whose peak
    // spans only a few cells.
    float value = 0.0f;
    SampleBandLimited<3>(cells, nx_, ny_, double(v) * nx_, double(u) * ny_, channel, 1, &value);
    return value;
}

float FFTWaterModel::GetDepth(const Vector3& point, ProjectedGrid* grid, Camera* camera)
{
    Vector3 floorNormal;
    // Without a grid the water counts as 1000 deep, so depth effects stay off unless terrain says
    // otherwise.
    const float gridDepth = grid ? grid->GetWaterDepth(floorNormal, camera) : 1000.0f;
    if (!environment_) return gridDepth;
    const Environment::UserHeightCallback callback = environment_->GetUserHeightCallback();
    // The host's callback wins over the height map. A failed map lookup returns minus the grid
    // depth, so the subtraction below yields that depth again: grid depth 1000 at sea level 0
    // gives terrain -1000 and depth 1000.
    const float terrain = callback ? callback(point) : SampleHeightMap(point, gridDepth, camera);
    return static_cast<float>(environment_->GetSeaLevel() - terrain);
}

// Takes no lock itself: the caller must hold heightMapMutex_ while the copy is read, as
// SampleHeightMap does. A failed lookup returns the negated default as it is, without the scale
// and offset applied to stored values.
float FFTWaterModel::SampleCopy(const HeightMapCopy* copy, const Vector3& point, float defaultValue) const
{
    if (!copy || !copy->data || copy->width <= 0 || copy->height <= 0) return -defaultValue;
    const Vector4 texture = Vector4(point.x, point.y, point.z, 1.0).MultiplyMatrix(copy->worldToTexture);
    // Points off the map are rejected, not clamped to its edge. The negated form rejects NaN too,
    // before the conversions to int.
    if (!(texture.x >= 0.0 && texture.x < 1.0 && texture.y >= 0.0 && texture.y < 1.0)) return -defaultValue;
    const int column = std::min(static_cast<int>(copy->width * texture.x), copy->width - 1);
    const int row = std::min(static_cast<int>(copy->height * texture.y), copy->height - 1);
    const float scale = environment_ ? environment_->GetHeightMapScale() : 1.0f;
    const float offset = environment_ ? environment_->GetHeightMapOffset() : 0.0f;
    // Scale and offset are applied at each lookup, so the copy holds raw values and a changed
    // setting needs no new copy.
    return scale * copy->data[column + copy->width * row] + offset;
}

float FFTWaterModel::SampleHeightMap(const Vector3& point, float defaultValue, Camera* camera)
{
    MutexLock lock(heightMapMutex_);
    const auto entry = heightMapCopies_.find(camera);
    return SampleCopy(entry == heightMapCopies_.end() ? nullptr : entry->second, point, defaultValue);
}

// True also when only the host's callback can supply terrain. An entry whose data is still null
// does not count as a map.
bool FFTWaterModel::HasHeightMap(Camera* camera)
{
    {
        MutexLock lock(heightMapMutex_);
        const auto entry = heightMapCopies_.find(camera);
        if (entry != heightMapCopies_.end() && entry->second && entry->second->data) return true;
    }
    return environment_ && environment_->GetUserHeightCallback();
}

void FFTWaterModel::RemoveCamera(Camera* camera)
{
    // Held until the entry is erased, so that lookups under the same lock cannot find a copy that
    // has already been freed.
    MutexLock lock(heightMapMutex_);
    const auto entry = heightMapCopies_.find(camera);
    if (entry == heightMapCopies_.end()) return;
    // The destructor unhooks only cameras still in the map: unhook this one
    // now, or its later destruction would call back into a deleted model.
    if (camera) camera->RemoveDestructionListeners(this);
    FreeHeightMapCopy(entry->second);
    heightMapCopies_.erase(entry);
}

// Either passes on the configured direction or derives one from the slope of the sea bed: three
// map corners are moved onto the terrain, and the plane through them shows which way the bed
// rises. Without a map copy or a camera the result is the zero vector.
void FFTWaterModel::GetBreakingWaveDirection(Vector3& direction, Environment* environment, Camera* camera)
{
    direction = Vector3();
    if (!environment) return;
    const BreakingWavesParameters& parameters = environment->GetBreakingWavesParameters();
    if (!parameters.directionFromHeightMap) {
        direction = parameters.direction;
        return;
    }

    Matrix4 worldToTexture;
    {
        // Only the matrix is copied under the lock, which is released before SampleHeightMap takes
        // the same mutex further down.
        MutexLock lock(heightMapMutex_);
        const auto entry = heightMapCopies_.find(camera);
        if (entry == heightMapCopies_.end() || !entry->second) return;
        worldToTexture = entry->second->worldToTexture;
    }
    if (!camera) return;
    Matrix4 textureToWorld;
    worldToTexture.Inverse(textureToWorld, 1e-12);
    auto toWorld = [&](double u, double v) {
        const Vector4 p = Vector4(u, v, 0.0, 1.0).MultiplyMatrix(textureToWorld);
        const double w = p.w != 0.0 ? p.w : 1.0;
        return Vector3(p.x / w, p.y / w, p.z / w);
    };
    // The corners use 0.99 because SampleCopy rejects a texture coordinate of 1. Both edges of the
    // triangle start at a: b lies along u and c along v.
    Vector3 a = toWorld(0.0, 0.99);
    Vector3 b = toWorld(0.99, 0.99);
    Vector3 c = toWorld(0.0, 0.0);
    const Vector3 centre = toWorld(0.5, 0.5);

    // A huge map would give a slope over a whole coast: use a triangle of
    // the maximum slope distance around the centre instead.
    const double m = maximumSlopeDistance_;
    if ((b - a).Length() > m || (c - a).Length() > m) {
        const Vector3 e1 = Normalized(b - a);
        const Vector3 e2 = Normalized(c - a);
        // Places the triangle so that the centre is the midpoint of the side from b to c. With m =
        // 1000, both edges from a are 1000 long and reach 500 to either side of the centre along
        // their axes.
        a = centre - (e1 + e2) * (m / 2.0);
        b = a + e1 * m;
        c = a + e2 * m;
    }

    const Vector3 up = camera->GetUpVector();
    const Environment::UserHeightCallback callback = environment->GetUserHeightCallback();
    auto toTerrain = [&](Vector3& p) {
        const double terrain = callback ? callback(p) : SampleHeightMap(p, 1000.0f, camera);
        const double depth = environment->GetSeaLevel() - terrain;
        // Shifts the point along up by the water depth: terrain at -20 under sea level 0 lowers it
        // by 20, and terrain above the sea raises it.
        p -= up * depth;
    };
    toTerrain(a);
    toTerrain(b);
    toTerrain(c);

    Vector3 n = Normalized(Normalized(b - a).Cross(Normalized(c - a)));
    // The sign of the cross product depends on how the map's axes are oriented in the world, so
    // the normal is turned to the upper side.
    if (n.Dot(up) < 0.0) n = -n;
    // The bed's normal leans away from rising ground, so up - n points towards the shore. For a 45
    // degree rise along x with z up, n is (-0.71, 0, 0.71) and the result about (0.92, 0, 0.38).
    // It keeps a vertical part; GetBreakingWaveHeight uses only its two horizontal components.
    direction = Normalized(up - n);
}

// A sine travelling along the shore direction, raised to a power to sharpen its crests and scaled
// down over the last stretch of shallow water. Wavelength and sharpness both vary with depth.
float FFTWaterModel::GetBreakingWaveHeight(const Vector3& point, ProjectedGrid* grid, float depth, float time,
                                           Camera* camera)
{
    if (!grid || !environment_ || !HasHeightMap(camera)) return 0.0f;
    const BreakingWavesParameters& parameters = environment_->GetBreakingWavesParameters();
    const float amplitude = parameters.amplitude;
    const float wavelength = parameters.wavelength;
    const float kexp = parameters.kexp;
    // These limits also keep the divisions by half the wavelength and half of kexp below from
    // dividing by zero.
    if (!(amplitude > 0.0f && wavelength > 1.0f && kexp > 0.0f)) return 0.0f;

    Matrix3 basis;
    grid->ComputeBasisMatrix(basis, camera);
    const Vector3 q = point.MultiplyMatrix(basis);
    Vector3 direction;
    GetBreakingWaveDirection(direction, environment_, camera);
    direction = direction.MultiplyMatrix(basis);

    const float halfWavelength = wavelength / 2.0f;
    // At a depth of half the wavelength the configured value holds, and each further half
    // wavelength of depth adds the variance. With wavelength 50 and variance 1, depth 25 gives 50
    // and depth 0 gives 49.
    const float localWavelength = (depth - halfWavelength) / halfWavelength * parameters.wavelengthVariance + wavelength;
    if (!(localWavelength > 0.0f)) return 0.0f;
    const float halfKexp = kexp / 2.0f;
    // Deeper water gives a larger exponent and so narrower crests. With kexp 2 and
    // steepnessVariance 1, depth 1 gives 2 and depth 3 gives 6.
    const float exponent = (depth - halfKexp) / halfKexp * (parameters.steepnessVariance + 1.0f) + kexp;
    const float along = static_cast<float>(direction.x * q.x + direction.y * q.y);
    // The sine is mapped to 0..1 before the power, so crests stay at 1 whatever the exponent. A
    // positive phaseConstant moves them against the direction, a negative one along it.
    const float wave = std::pow((std::sin(along * kTwoPiF / localWavelength + parameters.phaseConstant * time) + 1.0f)
                                    / 2.0f,
                                exponent);
    // Below the surge depth the run-up factor equals depth / surge: surge 4 and depth 1 give 1 -
    // 3/4 = 0.25. At or beyond it the factor is 1.
    const float surge = parameters.surgeDepth;
    // Without a surge depth there is no run-up to scale by (and no 0/0).
    const float runUp = surge > 0.0f ? 1.0f - (std::max(surge, depth) - depth) / surge : 1.0f;
    return wave * amplitude * runUp;
}

void FFTWaterModel::GetSprayPoints(SprayPointVector& points, bool flag)
{
    if (fft_ && fft_->WritesOutputTextures()) {
        points.reserve(static_cast<std::size_t>(nx_) * ny_);
        fft_->GetSprayPoints(points, flag);
        return;
    }
    // On this path the list is emptied before the spray check, so switching spray off leaves no
    // points from an earlier call.
    points.clear();
    if (!sprayEnabled_) return;
    float threshold = 1.0f;
    Configuration::GetFloat("fft-spray-threshold", &threshold);
    for (int r = 0; r < nx_; ++r) {
        for (int c = 0; c < ny_; ++c) {
            const int u = c + r * ny_;
            if (!(slopeFoam_[4 * u + 3] > threshold)) continue;
            const float* cell = displacementCopy_ + 3 * u;
            // The cell's rest position plus its sideways displacement, within a single tile:
            // column 32 of 128 on a 1024 tile lies at 256 + dx. The caller has to place the points
            // in the world.
            points.push_back(SprayPoint{double(c) / ny_ * tileSizeX_ + cell[0], double(r) / nx_ * tileSizeY_ + cell[1],
                                        cell[2]});
        }
    }
}

} // namespace Marova
