/*
 * Keeps a puff's size, atlas cell and lit colour, and works out the colour it is drawn with. A
 * puff first gets its billboard settings and then a buffer slot, in that order, because a radius
 * above zero is the sign that the settings exist. The lit colour and opacity are only stored;
 * ComputeColor turns them into the drawn colour, so it has to run after they change.
 */
#include "Metaball.h"

#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/MetaballRenderingParameters.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cmath>

namespace Welkara {

void Metaball::Initialize(float radius, float maxSpinRate, std::uint8_t atlasIndex, float spinAngle, float spinRate,
                          bool shaderLayout, const BillboardBufferSlot& slot)
{
    atlasIndex_ = atlasIndex;
    SetAtlasCell(atlasIndex);
    Billboard::Initialize(spinAngle, spinRate, 2.0f * radius, shaderLayout, slot);
    // The alpha is left alone, so an opacity set earlier survives.
    litColor_.r = litColor_.g = litColor_.b = 1.0f;
    radius_ = radius;
    maxSpinRate_ = maxSpinRate;
}

void Metaball::InitializeBillboard(float radius, float maxSpinRate, std::uint8_t atlasIndex, bool spin,
                                   RandomNumberGenerator* random, bool shaderLayout, BillboardBufferProvider* provider)
{
    // A repeated call keeps the spin and slot the puff already has.
    if (HasBillboard()) return;
    float angle = GetEpsilon(), rate = GetEpsilon();
    if (spin) RandomSpinAngleAndRate(random, maxSpinRate, &angle, &rate);
    // A radius of 10 becomes 14.142, and the billboard 28.284 across.
    Initialize(radius * kDiagonal, maxSpinRate, atlasIndex, angle, rate, shaderLayout, BillboardBufferSlot());
    AttachSlot(provider);
}

void Metaball::AttachSlot(BillboardBufferProvider* provider)
{
    if (!provider || GetSharedBuffer() || !HasBillboard()) return;
    BillboardBufferSlot slot;
    // When no quad can be had, the puff stays without a slot and a later call can try again.
    if (provider->AllocateQuad(&slot)) Attach(slot);
}

void Metaball::ComputeColor(bool lit, double randomness, const Color& light, float ambient,
                            ThreadCameraStreamData* stream)
{
    const MetaballRenderingParameters* m = stream->GetMetaballRenderingParameters();
    if (!lit) {
        const float t = static_cast<float>(m->EvaluatePhaseFunction(1.0));
        Color colour(t * litColor_.r, t * litColor_.g, t * litColor_.b, litColor_.a);
        colour.Clamp();
        SetColor(colour);
        return;
    }
    float p[3];
    GetPosition(p);
    // The unit vector from the camera to the puff; its dot product with the light direction is
    // what the phase function takes.
    Vector3 eye = Vector3(p[0], p[1], p[2]) + m->GetPositionOffset() - *m->GetCameraPosition();
    eye.Normalize();
    const float t = static_cast<float>(m->EvaluatePhaseFunction(eye.Dot(*m->GetLightDirection())));
    // A brightness fixed by the puff's position, between 1 - randomness and 1.
    const float e = std::fabs(std::fmod(p[0] + p[1] + p[2], 100.0f));
    const float g = static_cast<float>(1.0 - randomness + e * 0.01 * randomness);
    // The factor also scales alpha, so a darker puff is thinner too.
    Color colour((t * litColor_.r + light.r * ambient) * g, (t * litColor_.g + light.g * ambient) * g,
                 (t * litColor_.b + light.b * ambient) * g, litColor_.a * g);
    colour.ScaleToMax(m->GetMaxMetaballColor());
    SetColor(colour);
}

void Metaball::SetOpacity(double opacity)
{
    litColor_.a = opacity > 1.0 ? 1.0f : static_cast<float>(opacity);
}

void Metaball::SetLitColor(float r, float g, float b)
{
    litColor_.r = r;
    litColor_.g = g;
    litColor_.b = b;
}

} // namespace Welkara
