/*
 * Floats the model on the ocean. Each draw feeds the wake, finds the water's height under the buoy
 * and writes height and lean into the base class's fields. Model3D::Draw must come last, as it
 * turns those fields into the drawn pose.
 */
#include "Buoy.h"

#include "base/DemoClock.h"

#include <Marova/Ocean.h>
#include <Marova/TidalStreamWake.h>
#include <Marova/Vector3.h>

namespace {

// The buoy leans over by this share of the way to the sea's normal.
constexpr double kTiltShare = 0.6;
// Its origin lies this far below the waterline.
constexpr float kDepthBelowSurface = 2.0f;

Marova::Vector3 Normalized(Marova::Vector3 v)
{
    if (v.Length() > 0.0)
        v.Normalize();
    return v;
}

} // namespace

Buoy::Buoy(Marova::Ocean* ocean) : Model3D("DemoResources/BuoyG.3DS", 0.3048f, false, true, false), ocean_(ocean)
{
    tint_[0] = 0.37882355f;
    tint_[1] = 0.49f;
    tint_[2] = 0.49019608f;
    if (ocean_)
        wake_ = new Marova::TidalStreamWake(ocean_, 100, 5, 5.0, 0, true, true);
}

Buoy::~Buoy()
{
    delete wake_;
}

void Buoy::Draw(bool mirrored)
{
    const double time = DemoClock();
    if (wake_)
        wake_->Update(Marova::Vector3(position_[0] + 5, position_[1], position_[2] - 25), Marova::Vector3(0, 0, 1), 10,
            time);
    float height = 0.0f;
    Marova::Vector3 normal;
    if (ocean_ && ocean_->GetHeight(Marova::Vector3(position_[0], position_[1] + 100, position_[2]),
                      Marova::Vector3(0, -1, 0), height, normal, true, true, true, true, nullptr, true, nullptr)) {
        // Set on the start position, because Model3D::Draw recomputes position_ from it. When the
        // ray misses, the last height and lean stay.
        startPosition_[1] = height - kDepthBelowSurface;
        // Lean part of the way towards the sea's normal.
        const Marova::Vector3 vertical(0, 1, 0);
        // The lean grows with the slope: a normal of (0.6, 0.8, 0) gives a share of 0.6 * 0.63 =
        // 0.38 and up = (0.23, 0.92, 0).
        const double share = kTiltShare * (normal - vertical).Length();
        const Marova::Vector3 up = vertical * (1.0 - share) + normal * share;
        const Marova::Vector3 side = Normalized(Marova::Vector3(1, 0, 0).Cross(up));
        const Marova::Vector3 across = Normalized(up.Cross(side));
        // OpenGL reads these values column by column, so each row is where one model axis goes;
        // flat water gives the identity.
        const double rows[16] = {across.x, across.y, across.z, 0, up.x, up.y, up.z, 0, side.x, side.y, side.z, 0,
            0, 0, 0, 1};
        std::copy(rows, rows + 16, orientation_);
        useOrientation_ = true;
    }
    Model3D::Draw(mirrored);
}
