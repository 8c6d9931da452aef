// The façade's light and sky queries, each for a stream (null: the default
// one); without a sky they leave their outputs.
#include <Welkara/Atmosphere.h>

#include "core/SkyLight.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Color.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/SeaLevelLight.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/Vector3.h>

namespace Welkara {

namespace {

// Color's channels into the caller's floats.
void Store(const Color& c, float* r, float* g, float* b)
{
    *r = c.r;
    *g = c.g;
    *b = c.b;
}

} // namespace

const Color& Atmosphere::GetTopOfAtmosphereColor()
{
    // The namespace qualifier picks the free function; the bare name would find this member and
    // call it without end.
    return Welkara::GetTopOfAtmosphereColor();
}

// Reads the conditions without a null check, so they must be in place before a caller gets here.
double Atmosphere::GetViewerAltitude() const
{
    return context_.conditions->GetLocation().altitude;
}

void Atmosphere::BlendSpaceLighting(Color* out, const Color& target, const Color& color) const
{
    Welkara::BlendSpaceLighting(out, target, color, GetViewerAltitude(), context_.atmosphereHeight);
}

void Atmosphere::GetAmbientColor(float* r, float* g, float* b, ThreadCameraStreamData* stream)
{
    Color c;
    // The pointers are tested first and the light goes into a local, so one null pointer or a
    // failed query leaves all three floats as they were.
    if (!r || !g || !b || !GetAmbientLight(Resolve(stream), GetViewerAltitude(), context_.atmosphereHeight, &c)) return;
    Store(c, r, g, b);
}

void Atmosphere::GetSunOrMoonColor(float* r, float* g, float* b, ThreadCameraStreamData* stream)
{
    Color c;
    if (!r || !g || !b || !GetSunOrMoonLight(Resolve(stream), GetViewerAltitude(), context_.atmosphereHeight, &c))
        return;
    Store(c, r, g, b);
}

// Shared by the two position queries: true asks for the sun or moon, false for the sun. What they
// hand out is a world direction narrowed to float, not a place in the world.
void Atmosphere::GetWorldDirection(bool dominant, float* x, float* y, float* z, ThreadCameraStreamData* stream)
{
    Vector3 world;
    if (!x || !y || !z || !GetWorldLightDirection(Resolve(stream), dominant, &world)) return;
    *x = static_cast<float>(world.x);
    *y = static_cast<float>(world.y);
    *z = static_cast<float>(world.z);
}

void Atmosphere::GetSunOrMoonPosition(float* x, float* y, float* z, ThreadCameraStreamData* stream)
{
    GetWorldDirection(true, x, y, z, stream);
}

void Atmosphere::GetSunPosition(float* x, float* y, float* z, ThreadCameraStreamData* stream)
{
    GetWorldDirection(false, x, y, z, stream);
}

void Atmosphere::GetHorizonColor(float viewAngle, float* r, float* g, float* b, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    Sky* sky = s ? s->GetSky() : nullptr;
    if (!sky || !r || !g || !b) return;
    Color c;
    // The camera comes from the resolved stream, since the one the caller passed may be null.
    sky->GetHorizonColor(&c, viewAngle, s->GetCamera());
    // Unlike the ambient and the sun or moon colour, this one is normalised before it reaches the
    // caller.
    c.Normalize();
    Store(c, r, g, b);
}

double Atmosphere::GetGamma(ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    Sky* sky = s ? s->GetSky() : nullptr;
    return sky ? sky->GetSkyBoxGamma() : 0.0;
}

bool Atmosphere::SetGamma(double gamma, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    Sky* sky = s ? s->GetSky() : nullptr;
    // False means either that there is no sky, and nothing was set, or that the sky's own setter
    // returned false.
    return sky && sky->SetSkyBoxGamma(gamma);
}

bool Atmosphere::GetSeaLevelLight(SeaLevelLight* out, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    Sky* sky = s ? s->GetSky() : nullptr;
    // Tested before anything is written: on false the caller's struct is untouched.
    if (!sky || !out) return false;
    // Read once, so the sun or moon light and the ambient light are worked out for the same
    // altitude.
    const double altitude = GetViewerAltitude();
    Vector3 direction;
    Color sunOrMoon, ambient, overcast;
    GetWorldLightDirection(s, true, &direction);
    GetSunOrMoonLight(s, altitude, context_.atmosphereHeight, &sunOrMoon);
    GetAmbientLight(s, altitude, context_.atmosphereHeight, &ambient);
    // The overcast colour, amount and shares go out as fields of their own; this function does not
    // mix them into the two lights.
    sky->GetOvercastAmbientColor(&overcast);
    out->direction[0] = static_cast<float>(direction.x);
    out->direction[1] = static_cast<float>(direction.y);
    out->direction[2] = static_cast<float>(direction.z);
    Store(sunOrMoon, &out->sunOrMoon[0], &out->sunOrMoon[1], &out->sunOrMoon[2]);
    Store(ambient, &out->ambient[0], &out->ambient[1], &out->ambient[2]);
    out->overcastAmount = sky->GetOvercastAmount();
    out->overcastDirectShare = sky->GetOvercastDirectShare();
    out->overcastAmbientShare = sky->GetOvercastAmbientShare();
    Store(overcast, &out->overcastAmbient[0], &out->overcastAmbient[1], &out->overcastAmbient[2]);
    return true;
}

} // namespace Welkara
