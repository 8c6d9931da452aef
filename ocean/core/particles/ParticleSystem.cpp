/*
 * Works out when a batch of particles expires, where the origin of its coordinates lies and from
 * what time its clock runs. ComputeLifetime stores the expiry that IsLive later tests, so it has
 * to run for a burst before that burst can count as live. The time origin is one value shared by
 * the whole process, while gravity and expiry belong to each system.
 */
#include "ParticleSystem.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/RandomNumberGenerator.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {

double g_timeOrigin = 0.0;

} // namespace

double ParticleSystem::GetTimeOrigin() { return g_timeOrigin; }

void ParticleSystem::SetTimeOriginOnFirstStart(double time)
{
    // 0 doubles as the unset mark, so a burst at time 0 leaves the origin open for the next one.
    if (g_timeOrigin == 0.0) g_timeOrigin = time;
}

ParticleSystem::ParticleSystem(Environment* environment) : environment_(environment)
{
    Configuration::GetBool("particles-pure-additive-blend", &pureAdditiveBlend_);
    Configuration::GetBool("alpha-mask", &alphaMask_);
    Configuration::GetBool("particles-traditional-blend", &traditionalBlend_);
}

ParticleSystem::~ParticleSystem() = default;

double ParticleSystem::ComputeLifetime(double startTime, double height, double verticalSpeed, double lifetime)
{
    const double unitScale = environment_ ? environment_->GetUnitScale() : 1.0;
    // Height over time: h + v t + a t^2; the particle is back at its start
    // height at the larger root.
    const double a = -(gravity_ / unitScale) * 0.5;
    const double v = verticalSpeed;
    const double discriminant = v * v - 4.0 * a * height;
    if (discriminant < 0.0) {
        // An expiry of 0 keeps IsLive false at every time.
        expiryTime_ = 0.0;
        return 0.0;
    }
    RandomNumberGenerator* random = environment_ ? environment_->GetRandomNumberGenerator() : nullptr;
    const double jitter = random ? random->UniformRandomDouble(-0.1, 0.1) : 0.0;
    const double root = std::sqrt(discriminant);
    // Gravity 9.81, unit scale 1, height 0 and speed 9.81 give a = -4.905 and roots 0 and 2, so a
    // lifetime of 5 expires at startTime + 2.
    const double flight = std::max((root - v) / (2.0 * a), (-v - root) / (2.0 * a));
    expiryTime_ = startTime + std::min(flight, lifetime + jitter);
    return lifetime + jitter;
}

void ParticleSystem::ComputeFloatingOrigin(Vector3& origin, Vector3& offset, const Camera* camera,
                                           const Environment* environment)
{
    if (!environment || !camera) return;
    const Vector3& cameraPosition = camera->GetPosition();
    const CoordinateSystem system = environment->GetCoordinateSystem();
    if (system == FLAT_ZUP || system == FLAT_YUP) {
        origin = Vector3();
        offset = cameraPosition;
        return;
    }
    // A coordinate of 123456 becomes 173456, loses its remainder 73456 and snaps to 100000,
    // leaving an offset of 23456.
    auto snap = [](double c) {
        const double s = c + 50000.0;
        return s - std::fmod(s, 100000.0);
    };
    origin = Vector3(snap(cameraPosition.x), snap(cameraPosition.y), snap(cameraPosition.z));
    offset = cameraPosition - origin;
}

} // namespace Marova
