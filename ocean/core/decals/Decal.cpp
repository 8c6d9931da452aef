#include <Marova/Decal.h>

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LocalBasis.h"

namespace Marova {

Decal::Decal(Environment* environment, std::uint64_t texture, double size)
    : texture_(texture), size_(size), environment_(environment)
{
    Configuration::GetDouble("decal-volume-height", &volumeHeight_);
    Configuration::GetFloat("decal-volume-scale", &volumeScale_);
    ComputeBounds();
}

Decal::~Decal() = default;

void Decal::Bind(Stream*) {}

void Decal::Unbind(Stream*) {}

void Decal::SetPosition(const Vector3& position)
{
    position_ = position;
    ComputeBounds();
}

void Decal::ComputeBounds()
{
    Vector3 up, east, north;
    if (environment_) ComputeLocalBasis(environment_->GetCoordinateSystem(), position_, up, east, north);
    footprintVolume_.SetAxes(position_, east * (size_ * 0.5), up * (volumeHeight_ * 0.5), north * (size_ * 0.5));
}

void Decal::GetDecalMatrix(Matrix4& out, const Vector3& referencePoint) const
{
    const Vector3 r0 = rotationMatrix_.MultiplyVector(footprintVolume_.axes[0]);
    const Vector3 r1 = rotationMatrix_.MultiplyVector(footprintVolume_.axes[1]);
    const Vector3 r2 = rotationMatrix_.MultiplyVector(footprintVolume_.axes[2]);
    const Vector3 t = referencePoint - position_;

    const Matrix4 a(r0.x, r2.x, -r1.x, 0.0,
                    r0.y, r2.y, -r1.y, 0.0,
                    r0.z, r2.z, -r1.z, 0.0,
                    t.Dot(r0), t.Dot(r2), -t.Dot(r1), 1.0);
    const double* h = footprintVolume_.halfExtents;
    const Matrix4 s(1.0 / (scaleX_ * h[0]), 0.0, 0.0, 0.0,
                    0.0, 1.0 / (scaleZ_ * h[2]), 0.0, 0.0,
                    0.0, 0.0, -1.0 / h[1], 0.0,
                    0.0, 0.0, 0.0, 1.0);
    out = a.Multiply(s);
}

} // namespace Marova
