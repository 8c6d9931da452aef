/*
 * Draws the atmosphere's ring around the planet as seen from high above. The constructor only
 * reads settings; CreateSegments must run before Draw has anything to show. Draw has Place derive
 * the horizon circle from the camera position and FadeAt the strength from the altitude. It then
 * either passes both to the shader program as constants or has each segment recompute its vertices
 * on the CPU. The renderer and the program come from the stream given at construction, not from
 * the one passed to Draw.
 */
#include "AtmosphereShell.h"

#include "AtmosphereFromSpaceShader.h"
#include "core/BlendFactorCodes.h"
#include "core/BoundedSetting.h"
#include "core/ConfigValue.h"
#include "core/SkyObjectFactories.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>
#include <Welkara/Vector4.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

AtmosphereShell::AtmosphereShell(const FrameContext*, ThreadCameraStreamData* stream) : stream_(stream)
{
    // The members' initial values serve as defaults and are in metres too, so the unit scale
    // applies to them as well as to configured lengths.
    earthRadius_ = ConfigDouble("earth-radius-meters-polar", earthRadius_) * UnitScale;
    scaleHeight_ = ConfigDouble("atmosphere-scale-height-meters", scaleHeight_) * UnitScale;
    atmosphereHeight_ = ConfigDouble("atmosphere-height", atmosphereHeight_) * UnitScale;
    brightness_ = ConfigDouble("atmosphere-brightness", brightness_);
    fadeDistance_ = ConfigDouble("atmosphere-fade-distance", fadeDistance_) * UnitScale;
    // At most some 50 MB of vertices: 2147483647 segments took 15 GB before
    // the host crashed, a resolution of 46341 took 500 MB.
    lateralResolution_ = BoundedConfigInt("atmosphere-segment-lateral-resolution", lateralResolution_, 0, 128);
    verticalResolution_ = BoundedConfigInt("atmosphere-segment-vertical-resolution", verticalResolution_, 0, 128);
    segmentCount_ = BoundedConfigInt("num-atmosphere-segments", segmentCount_, 0, 64);
    shadowFromEarth_ = ConfigBool("atmosphere-shadow-from-earth", shadowFromEarth_);
    // A segment needs two vertices along its arc and two rows: fewer would
    // divide by zero and ask for a negative number of indices.
    lateralResolution_ = std::max(2, lateralResolution_);
    verticalResolution_ = std::max(2, verticalResolution_);
}

AtmosphereShell::~AtmosphereShell()
{
    DeleteSegments();
}

void AtmosphereShell::DeleteSegments()
{
    // The shell owns its segments, and clearing the list afterwards lets CreateSegments start over
    // without dangling pointers.
    for (AtmosphereSegment* segment : segments_) delete segment;
    segments_.clear();
}

void AtmosphereShell::CreateSegments()
{
    // The old ring goes first, so a second call replaces it; without a renderer the shell is then
    // left empty.
    DeleteSegments();
    Renderer* renderer = stream_ ? stream_->GetRenderer() : nullptr;
    if (!renderer) return;
    AtmosphereSegment::Shape shape;
    shape.scaleHeight = scaleHeight_;
    shape.atmosphereHeight = atmosphereHeight_;
    shape.brightness = brightness_;
    shape.lateralResolution = lateralResolution_;
    shape.verticalResolution = verticalResolution_;
    // A count of 0 is allowed: this is a floating-point division, and the loop below then makes
    // nothing. The default 20 gives arcs of 18 degrees.
    const double arc = TwoPi() / segmentCount_;
    for (int i = 0; i < segmentCount_; ++i) {
        shape.startAngle = i * arc;
        shape.endAngle = (i + 1) * arc;
        if (AtmosphereSegment* segment = new AtmosphereSegment(shape, shadowFromEarth_, renderer))
            segments_.push_back(segment);
    }
}

double AtmosphereShell::FadeAt(double altitude) const
{
    if (altitude >= 2.0 * scaleHeight_) return 1.0;
    // At 1.5 scale heights this gives 0.5; the lower bound keeps altitudes under one scale height
    // from going negative.
    return std::max(0.0, (altitude - scaleHeight_) / scaleHeight_);
}

bool AtmosphereShell::Place(const Vector3& cameraPosition, Placement* placement) const
{
    const double h = cameraPosition.Length();
    // Written as a negation so that a NaN length is refused too. It also keeps the square root
    // below positive and the division by h valid.
    if (!(h > earthRadius_)) return false;
    // Sight lines touching the sphere meet it in a circle whose plane lies R x R / h from the
    // centre. From h = 2R the plane is at R / 2 and the circle's radius is about 0.866 R.
    const double planeDistance = earthRadius_ * earthRadius_ / h;
    placement->horizonRadius = std::sqrt(earthRadius_ * earthRadius_ - planeDistance * planeDistance);

    // n points from the camera toward the Earth's centre; a and b, both at right angles to it,
    // span the ring's plane.
    const Vector3 n = cameraPosition * (-1.0 / h);
    Vector3 a = Vector3(0.0, 0.0, 1.0).Cross(n);
    // Straight over a pole the z axis gives no direction across the view;
    // the ring is round, so any other axis serves.
    if (a.Length() < 1e-9) a = Vector3(0.0, 1.0, 0.0).Cross(n);
    a.Normalize();
    Vector3 b = n.Cross(a);
    b.Normalize();
    // Since n points away from the camera, the minus sign puts the ring's plane on the camera's
    // side of the centre.
    const Vector3 t = n * -planeDistance;
    placement->billboard = Matrix4(a.x, b.x, n.x, t.x,
                                   a.y, b.y, n.y, t.y,
                                   a.z, b.z, n.z, t.z,
                                   0.0, 0.0, 0.0, 1.0);
    // UpdateVertices turns directions with this one to compare them with the sun's; a translation
    // would skew them.
    placement->rotation = Matrix4(a.x, b.x, n.x, 0.0,
                                  a.y, b.y, n.y, 0.0,
                                  a.z, b.z, n.z, 0.0,
                                  0.0, 0.0, 0.0, 1.0);
    return true;
}

void AtmosphereShell::Draw(const Vector3& sunPositionGeocentric, const Vector3&, double altitude,
                           const FrameContext* context, Camera* camera, ThreadCameraStreamData*)
{
    // At one scale height and below the fade is 0: nothing shows.
    if (!ConfigBool("enable-atmosphere-from-space", true) || !(altitude > scaleHeight_) || !camera) return;
    Renderer* renderer = stream_ ? stream_->GetRenderer() : nullptr;
    Placement placement;
    // The altitude and the camera position are separate inputs, so passing the altitude test does
    // not imply that a horizon circle exists.
    if (!renderer || !Place(camera->GetPosition(), &placement)) return;

    AtmosphereSegment::Frame frame;
    frame.rotation = placement.rotation;
    frame.sun = sunPositionGeocentric;
    // The segments use the dot product with this vector as a cosine, so it must have unit length.
    frame.sun.Normalize();
    frame.fade = FadeAt(altitude);
    // The width of the night-side fade, measured in that cosine: by default 1000000 / 6371000,
    // about 0.157, or some 9 degrees beyond the day-night line.
    frame.nightWidth = fadeDistance_ / earthRadius_;
    frame.horizonRadius = placement.horizonRadius;

    renderer->PushAllState();
    const Matrix4 modelview = camera->GetModelview() * placement.billboard;
    renderer->SetModelviewMatrix(modelview);
    AtmosphereFromSpaceShader* shader = stream_->GetAtmosphereFromSpaceShader(shadowFromEarth_ ? 1 : 0);
    void* program = shader ? shader->GetShader() : nullptr;
    if (program) {
        renderer->BindShader(program);
        const double outputScale = context ? context->outputScale : 1.0;
        renderer->SetConstantVector4(program, "wk_outputScale", Vector4(outputScale, 0.0, 0.0, 1.0));
        renderer->SetConstantVector4(program, "wk_sunPosition", Vector4(frame.sun, 1.0));
        renderer->SetConstantMatrix4(program, "wk_billboard", placement.billboard);
        renderer->SetConstantMatrix4(program, "wk_modelViewProj", camera->GetProjection() * modelview);
        renderer->SetConstantVector4(program, "wk_fadeDistVec",
                                     Vector4(frame.nightWidth, frame.fade, frame.horizonRadius, 1.0));
    }
    renderer->EnableTexture2D(false);
    renderer->EnableLighting(false);
    renderer->EnableBackfaceCulling(false);
    // Depth is tested, so nearer geometry already drawn hides the ring, but not written, so the
    // glow hides nothing drawn later.
    renderer->EnableDepthReads(true);
    renderer->EnableDepthWrites(false);
    // Both factors are one, so the glow adds to what is behind it: black vertices leave the
    // picture unchanged and the segments may be drawn in any order.
    renderer->EnableBlending(kBlendOne, kBlendOne, false);
    for (AtmosphereSegment* segment : segments_) {
        // Without the program the buffer's unit-circle positions mean nothing on screen, so they
        // are moved out to the ring and coloured before the draw.
        if (!program) segment->UpdateVertices(frame);
        segment->DrawSegment();
    }
    if (program) renderer->UnbindShader();
    renderer->PopAllState();
    // The billboard was multiplied into the modelview matrix above, so the camera's own is set
    // again for later drawing.
    renderer->SetModelviewMatrix(camera->GetModelview());
}

void RegisterAtmosphereShell(SkyObjectFactories& factories)
{
    // The shell made here has no segments yet; its user has to call CreateSegments before drawing.
    factories.createAtmosphereFromSpace = [](const FrameContext* context,
                                             ThreadCameraStreamData* stream) -> AtmosphereFromSpace* {
        return new AtmosphereShell(context, stream);
    };
}

} // namespace Welkara
