/*
 * Turns wave crests near the camera into spray particles and draws them. EmitAndDrawSprays derives
 * the lead direction from the frame, has GenerateSprays fill the position list, then passes that
 * list to the particle system to start, set up, draw and restore, in that order. Initialize must
 * have stored a grid first, since the grid supplies both the water model and the basis between
 * world axes and the local frame whose z is height. The caller owns the position and point lists,
 * so their storage can be reused from frame to frame.
 */
#include "SprayManager.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Matrix3.h>
#include <Marova/SprayBounds.h>

#include "water/FFTWaterModel.h"
#include "grid/ProjectedGrid.h"
#include "base/RandomNumberGenerator.h"

#include <cmath>
#include "base/ConfiguredSizes.h"
#include "base/ScalarHelpers.h"
#include "base/SeaFrame.h"

namespace Marova {

namespace {

bool IsFlat(CoordinateSystem system) { return system == FLAT_ZUP || system == FLAT_YUP; }

bool OutsideBounds(const Vector3& p, const SprayBounds& bounds)
{
    return p.x < bounds.minimum.x || p.y < bounds.minimum.y || p.z < bounds.minimum.z ||
           p.x > bounds.maximum.x || p.y > bounds.maximum.y || p.z > bounds.maximum.z;
}

} // namespace

SprayManager::SprayManager(Environment* environment) : environment_(environment)
{
    Configuration::GetDouble("fft-grid-size-x", &tileSizeX_);
    Configuration::GetDouble("fft-grid-size-y", &tileSizeY_);
    Configuration::GetBool("fft-enable-spray", &enabled_);
    Configuration::GetInt("fft-max-sprays", &maximumSprays_);
    maximumSprays_ = CheckConfiguredSize("fft-max-sprays", maximumSprays_, 0, kLargestParticleCount, 10000);
    Configuration::GetFloat("fft-spray-direction-variance", &directionVariance_);
    Configuration::GetFloat("fft-spray-velocity", &velocity_);
    Configuration::GetFloat("fft-spray-velocity-variance", &velocityVariance_);
    Configuration::GetFloat("fft-spray-position-variance", &positionVariance_);
    Configuration::GetFloat("fft-spray-particle-size", &particleSize_);
    Configuration::GetFloat("fft-spray-particle-size-variance", &particleSizeVariance_);
    Configuration::GetFloat("fft-spray-particle-size-ref-speed", &sizeReferenceSpeed_);
    Configuration::GetBool("fft-scale-spray-with-wind", &scaleSprayWithWind_);
    Configuration::GetFloat("fft-spray-position-lead", &positionLead_);
    Configuration::GetInt("fft-spray-budget", &budget_);
    Configuration::GetFloat("fft-spray-transparency", &transparency_);
    Configuration::GetInt("fft-spray-sparsity", &sparsity_);
    Configuration::GetFloat("fft-spray-origin-depth", &originDepth_);
    Configuration::GetFloat("fft-spray-gravity", &gravity_);
    Configuration::GetFloat("fft-spray-cull-distance", &cullDistance_);

    const double unitScale = environment_ ? environment_->GetUnitScale() : 1.0;
    tileSizeX_ /= unitScale;
    tileSizeY_ /= unitScale;
    const float scale = static_cast<float>(unitScale);
    // At a unit scale of 0.5 a particle size of 1.3 becomes 2.6 world units. The reference speed
    // is converted with the lengths because it divides the wind speed later; velocity_ stays as it
    // is, being a plain factor on that speed.
    for (float* length : {&positionVariance_, &particleSize_, &particleSizeVariance_, &sizeReferenceSpeed_,
                          &positionLead_, &originDepth_, &cullDistance_})
        *length /= scale;
}

SprayManager::~SprayManager() { delete particleSystem_; }

void SprayManager::SetupContext(Stream*, Camera*) {}

bool SprayManager::Initialize(ProjectedGrid* grid)
{
    if (!grid || !environment_) return false;
    grid_ = grid;
    return true;
}

void SprayManager::D3D9DeviceLost() {}

void SprayManager::D3D9DeviceReset() {}

bool SprayManager::ReloadShaders(const UserShaderList&) { return true; }

bool SprayManager::GenerateSprays(ParticleSystem::PositionList& positions, SprayPointVector& points,
                                  const Vector3& lead, const SprayBounds* bounds, Camera* camera)
{
    positions.clear();
    if (!enabled_ || !environment_ || !grid_ || !camera) return false;
    // Crest points come only from the FFT model, so a grid with another water model ends here with
    // false.
    FFTWaterModel* waterModel = dynamic_cast<FFTWaterModel*>(grid_->GetWaterModel());
    if (!waterModel) return false;

    Matrix3 basis, inverseBasis;
    grid_->ComputeBasis(basis, inverseBasis, camera);
    const Vector3& eye = camera->GetPosition();
    const bool flat = IsFlat(environment_->GetCoordinateSystem());
    const double seaLevel = environment_->GetSeaLevel();

    double x0, y0, tx = 0.0, ty = 0.0, distanceSquared;
    Vector3 surface;   // the sea below the camera; round worlds only
    if (flat) {
        // In the local frame z is height, so x and y place the camera over the tiles and z less
        // the sea level is its height above the sea.
        const Vector3 q = eye.MultiplyMatrix(basis);
        x0 = q.x;
        y0 = q.y;
        distanceSquared = (q.z - seaLevel) * (q.z - seaLevel);
    } else {
        const Vector3 up = camera->GetUpVector();
        // Round worlds have no fixed horizontal axes, so east and north are built at the camera
        // from the polar axis and the up vector. East must be normalised before north is derived
        // from it.
        Vector3 east = grid_->GetPolarAxis().Cross(up);
        east.Normalize();
        Vector3 north = up.Cross(east);
        north.Normalize();
        grid_->GetIntersection(eye, -up, surface);
        distanceSquared = (eye - surface).SquaredLength();
        x0 = east.Dot(surface);
        y0 = north.Dot(surface);
        const Vector3 tileOffset(std::fmod(eye.x + 50000.0, 100000.0), std::fmod(eye.y + 50000.0, 100000.0),
                                 std::fmod(eye.z + 50000.0, 100000.0));
        tx = east.Dot(tileOffset);
        ty = north.Dot(tileOffset);
    }

    const double reach = environment_->GetZoom() * cullDistance_;
    // Too high for spray is a normal outcome, not a failure: the list is empty and the result
    // true, so the caller still draws particles started earlier.
    if (distanceSquared > reach * reach) return true;

    // The spray points lie on the tile the model synthesises the sea on,
    // which light airs shrink.
    float tileX = 0.0f, tileY = 0.0f;
    waterModel->GetGridSize(tileX, tileY);
    const double lx = tileX;
    const double ly = tileY;
    const double bx = x0 - Wrap(tx + x0, lx);
    const double by = y0 - Wrap(ty + y0, ly);
    // Corners of the base tile and its eight neighbours. With bx = 0 and lx = 100 the three
    // columns start at -100, 0 and 100, and their centres lie at -50, 50 and 150.
    const double tiles[9][2] = {{bx, by},           {bx, by + ly},      {bx + lx, by + ly},
                                {bx + lx, by},      {bx + lx, by - ly}, {bx, by - ly},
                                {bx - lx, by - ly}, {bx - lx, by},      {bx - lx, by + ly}};
    int visibleTiles[9];
    int visibleCount = 0;
    for (int i = 0; i < 9; ++i) {
        Vector3 centre = Vector3(tiles[i][0] + lx * 0.5, tiles[i][1] + ly * 0.5, 0.0).MultiplyMatrix(inverseBasis);
        // The inverse basis only rotates, so on a round world the result still has to be moved to
        // the sea point below the camera.
        if (!flat) centre += surface;
        if (!camera->CullSphere(centre, lx * 0.5)) visibleTiles[visibleCount++] = i;
    }
    if (visibleCount == 0) return true;

    // A negative budget would turn into a huge unsigned size here, hence the clamp to 0.
    positions.reserve(budget_ > 0 ? budget_ : 0);
    waterModel->GetSprayPoints(points, false);
    if (points.empty()) return true;

    RandomNumberGenerator* random = environment_->GetRandomNumberGenerator();
    // A sparsity below 1 would divide by zero; it keeps every candidate.
    const int sparsity = sparsity_ > 1 ? sparsity_ : 1;
    const Vector3 leadOffset = lead * positionLead_;
    // Each crest point is tried in every visible tile before the next point is taken, so one point
    // can yield up to nine particles and points early in the list use up the budget first.
    for (const SprayPoint& point : points) {
        for (int v = 0; v < visibleCount; ++v) {
            const double* tile = tiles[visibleTiles[v]];
            Vector3 local(point.x + tile[0], point.y + tile[1], point.height);
            if (flat) local.z += seaLevel;
            // Starts the particle below the crest, so that it rises out of the water instead of
            // appearing on top of it.
            local.z -= originDepth_;
            Vector3 w = local.MultiplyMatrix(inverseBasis) + leadOffset;
            if (!flat) w += surface;

            // The earlier reach test covered only the camera's height; this one measures the
            // slanted distance to the point itself.
            if ((eye - w).Length() > reach) continue;
            if (camera->CullSphere(w, particleSize_)) continue;
            if (bounds && OutsideBounds(w, *bounds)) continue;
            // With a sparsity of 4 the draws 0, 4, 8 and so on pass, about one in four. Without a
            // generator the draw is 0, which passes for any sparsity.
            const int draw = random ? random->UniformRandomIntRange(0, 32768) : 0;
            if (draw % sparsity == 0) positions.push_back(w);
        }
        // Tested once per point and with a strict comparison, so the list can overshoot: with a
        // budget of 10 and nine visible tiles, 10 kept positions let one more point in, for at
        // most 19.
        if (static_cast<int>(positions.size()) > budget_) break;
    }
    return true;
}

bool SprayManager::EmitAndDrawSprays(double time, const SeaFrame& frame, const SprayBounds* bounds,
                                     ParticleSystem::PositionList& positions, SprayPointVector& points,
                                     void* context, Camera* camera)
{
    Matrix3 inverseBasis;
    grid_->ComputeInverseBasis(inverseBasis, camera);
    // A wave direction of 0 gives minus y in the local frame. The same vector later shifts the
    // start points and serves as the throw direction.
    const Vector3 lead =
        Vector3(-std::sin(frame.waveDirection), -std::cos(frame.waveDirection), 0.0).MultiplyMatrix(inverseBasis);
    if (!GenerateSprays(positions, points, lead, bounds, camera)) return false;

    const double windSpeed = frame.windSpeed;
    double size = particleSize_;
    // A wind of 20 against a reference speed of 10 doubles the size, 1.3 to 2.6; no wind gives
    // size 0.
    if (scaleSprayWithWind_) size = windSpeed / sizeReferenceSpeed_ * size;
    // Runs even when no position was generated, and its result does not stop the drawing below.
    particleSystem_->StartMultiple(time, positions, lead, directionVariance_, static_cast<float>(windSpeed * velocity_),
                                   velocityVariance_, positionVariance_, static_cast<float>(size),
                                   particleSizeVariance_, context, camera);
    particleSystem_->SetupState(time, frame, context, camera);
    particleSystem_->Draw(context, camera);
    particleSystem_->RestoreState(context);
    return true;
}

} // namespace Marova
