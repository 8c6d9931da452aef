/*
 * Keeps a pool of flakes around the camera, moves them each frame and draws them as textured
 * quads. SetIntensity turns a snowfall rate into a fall speed, a visibility term and a flake count
 * per size; Draw then gives each size a consecutive slice of the pool, moves it, replaces flakes
 * that left the shell around the camera and hands the slice to one of two drawing paths. The
 * constructor picks the path once: instanced, with one matrix per flake in a GPU buffer, or
 * batched, with quads built on the CPU. The pool stays empty if that path's quad is unusable.
 */
#include "Snow.h"

#include "OffsetTable.h"
#include "ParticleQuad.h"
#include "ParticleQuadBatch.h"
#include "PrecipitationShaderConstantLocations.h"
#include "PrecipitationShaders.h"

#include "core/BoundedSetting.h"
#include "core/ConfigValue.h"

#include <Welkara/Extension/GPUBuffer.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ScopedConstantPrep.h>
#include <Welkara/FrameContext.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Welkara {

namespace {

using Locations = PrecipitationShaderConstantLocations;

constexpr unsigned kMatrixBytes = 64;

Vector3 Normalized(Vector3 v)
{
    v.Normalize();
    return v;
}

// The rotation part of m replaced by that of r.
void CopyRotation(Matrix4* m, const Matrix4& r)
{
    // Column 3 is left alone because it holds the flake's position.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) m->elem[row][column] = r.elem[row][column];
}

} // namespace

Snow::Snow(const FrameContext* context, const Vector3& cameraPosition, ThreadCameraStreamData* s)
    : Precipitation(context, s)
{
    // The lower bound of 0 matters: the value is later cast to an unsigned size for the pool.
    maxParticles = BoundedConfigInt("snow-max-particles", maxParticles, 0, kMaxParticles);
    Configuration::GetInt("snow-max-rendered-particles", maxRenderedParticles);
    Configuration::GetDouble("snow-max-intensity", maxIntensity);
    Configuration::GetDouble("snow-visibility-multiplier", visibilityMultiplier);
    Configuration::GetDouble("snow-lambda", lambda);
    Configuration::GetDouble("snowflake-size-multiplier", sizeMultiplier);
    Configuration::GetDouble("snow-minimum-pixels", minimumPixels);
    Configuration::GetDouble("wet-snow-velocity", wetVelocity);
    Configuration::GetDouble("dry-snow-velocity", dryVelocity);
    Configuration::GetBool("snow-rotate-particles", rotate);
    Configuration::GetFloat("snow-color-r", color.r);
    Configuration::GetFloat("snow-color-g", color.g);
    Configuration::GetFloat("snow-color-b", color.b);
    Configuration::GetFloat("snow-color-a", color.a);
    ReadRangeSettings("snow", 0.1, 10.0);
    if (!renderer) return;

    // A new object's first respawn counts from where it was made.
    previousCameraPosition = cameraPosition;
    // Stays on while the buffers and the texture are created and is switched off at the end of the
    // constructor, so a return added in between would leave it on.
    stream->SetForceImmediate(true);
    PrecipitationShaders* shaders = stream->GetPrecipitationShaders();
    locations = shaders ? &shaders->GetSnowLocations() : nullptr;
    // Draw and DrawRunInstanced use locations without a null check, relying on this flag being
    // true only when it is set and has a program.
    instanced = renderer->CanDrawBindlessInstanced() && locations && locations->GetProgram();
    bool usable = false;
    if (instanced) {
        quad = new ParticleQuad(renderer, "Snow");
        usable = quad && quad->IsUsable();
    } else {
        // No run holds more flakes than the pool.
        batch = new ParticleQuadBatch(renderer, "Snow", std::min(maxRenderedParticles, maxParticles));
        usable = batch && batch->IsUsable();
    }
    // Must come before Seed, which places only the flakes already in the pool.
    if (usable) particles.assign(static_cast<std::size_t>(maxParticles), Matrix4());
    Seed(cameraPosition);
    if (instanced) {
        // One 64-byte matrix per flake: the default 3000 rendered flakes take 192,000 bytes. A
        // negative setting becomes 0 before the cast to unsigned, which would otherwise make it
        // huge.
        matricesBuffer = renderer->CreateBuffer(
            "matrices_buffer", 0, static_cast<unsigned>(std::max(0, maxRenderedParticles)) * kMatrixBytes,
            ConfigBool("precip-particles-use-staging-buffer", true), true);
    }
    renderer->LoadTextureFromFile("snow/Snowflake.TGA", &flakeTexture, false, false,
                                  RendererObjectName("Welkara::Snow Texture"));
    stream->SetForceImmediate(false);
}

Snow::~Snow()
{
    delete quad;
    delete batch;
    if (renderer) {
        renderer->ReleaseTexture(flakeTexture);
        renderer->DestroyBuffer(matricesBuffer);
    }
}

// Refills the shared offset table for the current near clip and radius, then puts each flake at
// the camera plus a picked offset. Without a random source the flakes stay as they are.
void Snow::Seed(const Vector3& cameraPosition)
{
    OffsetTable& table = SnowOffsetTable();
    RandomNumberGenerator* random = context ? context->random : nullptr;
    table.Refill(random, nearClip, volumeRadius);
    if (!random) return;
    for (Matrix4& flake : particles) {
        if (rotate) {
            // A right-handed orthonormal basis from two random directions.
            const Vector3 u = table.Pick(random);
            // Two cross products make the basis. With n = (1, 0, 0) and u = (0, 1, 0), a is (0, 0,
            // 1) and b is (0, 1, 0), so the columns n, b, a form the identity. The length of u
            // does not matter, since a is normalized.
            const Vector3 n = Normalized(table.Pick(random));
            const Vector3 a = Normalized(n.Cross(u));
            const Vector3 b = Normalized(a.Cross(n));
            flake = Matrix4(n.x, b.x, a.x, 0.0,
                            n.y, b.y, a.y, 0.0,
                            n.z, b.z, a.z, 0.0,
                            0.0, 0.0, 0.0, 1.0);
        }
        flake = WithTranslation(flake, cameraPosition + table.Pick(random));
    }
}

void Snow::SetIntensity(double rate)
{
    // With 0.0 as the first argument, std::max returns 0 for a NaN rate, so it counts as no snow.
    const double S = std::min(maxIntensity, std::max(0.0, rate));
    intensity = S;
    // The counts, sizes and speed still belong to the cached pair, so only the term has to be
    // restored. A rate of 0 leaves the cache alone, which lets snow resume at its former rate
    // without recomputing.
    if (wet == cachedWet && S == cachedIntensity) {
        visibilityTerm = cachedVisibilityTerm;
        return;
    }
    if (S == 0.0) {
        visibilityTerm = 0.0;
        return;
    }
    const double v = wet ? wetVelocity : dryVelocity;
    const double rho = wet ? 0.072 : 0.017;
    const double R = S * 0.1 / 3600.0;
    // Dry snow at rate 3 with the default settings: R is 0.0000833, 0.017 x 1.3 x 100 / R is
    // 26,520, and the visibility is 265.2 times UnitScale. With a UnitScale of 1 the term below is
    // then about 0.0113. The division is why a rate of 0 returned earlier.
    visibility = rho * 1.3 * (v * 100.0) / R * 0.01 * visibilityMultiplier * UnitScale;
    visibilityTerm = 3.91 / visibility / 1.3;
    fallSpeed = v * UnitScale;

    // The distribution's common factor cancels: only the exponential remains.
    double weights[kSizes], total = 0.0;
    for (int i = 0; i < kSizes; ++i) {
        // A positive lambda makes larger flakes more numerous. With the default 1.6 the weights
        // run from 1.174 to 2.612 and add up to 10.90, so at full intensity a pool of 100,000
        // gives about 10,766 flakes to the smallest size and 23,960 to the largest.
        weights[i] = std::exp(0.1 * lambda * (i + 1));
        total += weights[i];
        dropSizes[i] = (i + 1) * UnitScale;
    }
    const double n = maxIntensity > 0.0 ? maxParticles * S / maxIntensity : 0.0;
    // The shares add up to n, which is no more than the pool because S is capped at maxIntensity.
    // Draw truncates each one, so the slices fit.
    for (int i = 0; i < kSizes; ++i) binCounts[i] = weights[i] / total * n;
    cachedWet = wet;
    cachedIntensity = S;
    cachedVisibilityTerm = visibilityTerm;
}

void Snow::Draw(double dt, const Color& light, Camera* camera)
{
    if (intensity <= 0.0 || !renderer || !camera) return;
    const double t = ClampTimeStep(dt);
    PrecipitationShaders* shaders = stream->GetPrecipitationShaders();
    void* program = instanced ? locations->GetProgram() : (shaders ? shaders->GetParticleShader() : nullptr);

    View view;
    BeginDraw(&view, t, minimumPixels, camera);
    const Color lit(color.r * light.r, color.g * light.g, color.b * light.b, color.a * light.a);
    renderer->SetCurrentColor(&lit.r);
    renderer->EnableTexture(flakeTexture, 0);
    Configuration::GetDouble("snowflake-size-multiplier", sizeMultiplier);
    Configuration::GetBool("snow-rotate-particles", rotate);
    Configuration::GetFloat("snow-color-a", color.a);

    const Vector3& C = view.cameraPosition;
    const Vector3 offset = previousCameraPosition - C;
    // This is the camera moved on by its last step: from x = 10 to x = 12 the offset is -2 and the
    // respawn centre is 14.
    const Vector3 respawn = C - offset;
    RandomNumberGenerator* random = context->random;
    OffsetTable& table = SnowOffsetTable();
    // The flakes exist only when the path's quad buffers do.
    const bool usable = !particles.empty();
    const double outer = volumeRadius * volumeRadius, inner = nearClip * nearClip;
    std::size_t first = 0;
    for (int i = 0; i < kSizes; ++i) {
        const int count = static_cast<int>(binCounts[i]);
        const std::size_t run = first;
        // Advances before the size can be skipped, so the slices of later sizes do not shift onto
        // this one's flakes.
        first += static_cast<std::size_t>(std::max(0, count));
        if (count <= 0 || run + static_cast<std::size_t>(count) > particles.size()) continue;

        const Vector3 F = FallInWorld(view.basis, fallSpeed * t);
        // Wind drift grows with size: a 6 mm flake is carried six times as far as a 1 mm one,
        // while the fall F is the same for both.
        const Vector3 D = F + view.wind * (0.05 * t * dropSizes[i]);
        const Matrix4 facing = rotate ? Matrix4() : OrientationAlong(-F, view.viewDirection, Vector3());
        if (!usable) continue;

        for (int j = 0; j < count; ++j) {
            Matrix4& flake = particles[run + static_cast<std::size_t>(j)];
            const Vector3 p(flake.elem[0][3], flake.elem[1][3], flake.elem[2][3]);
            // Squared distances are compared with squared radii, which avoids a root per flake.
            // Flakes nearer than the near clip are replaced as well as those beyond the volume.
            const double d = (p - C).SquaredLength();
            // A new flake lands around where the camera will be a frame on.
            flake = WithTranslation(flake, d > outer || d < inner ? respawn + table.Pick(random, j) : p + D);
        }

        // The factor 0.001 takes millimetres to metres, so the 3 mm size gives 0.003 times
        // UnitScale. The edge is raised to the minimum on-screen size where one is set, and also
        // serves as the culling margin of the batched path.
        double E = dropSizes[i] * 0.001 * sizeMultiplier;
        if (minimumPixels > 0.0) E = std::max(E, view.minimumSize.y);
        const Matrix4 Sc = DiagonalScale(E, E, E);
        if (program) {
            renderer->BindShader(program);
            ScopedConstantPrep prep(renderer, program, false);
            // Stored locations are passed only on the instanced path under OpenGL; otherwise -1
            // goes along with the constant's name.
            const bool byLocation = instanced && renderer->IsOpenGL();
            SetVector(program, byLocation ? locations->Get(Locations::kOutputScale) : -1, "wk_outputScale",
                      Vector4(context->outputScale, 0.0, 0.0, 1.0));
            SetVector(program, byLocation ? locations->Get(Locations::kLightingColor) : -1, "wk_lightingColor",
                      Vector4(color.r * light.r, color.g * light.g, color.b * light.b, color.a * light.a));
        }
        if (instanced) {
            quad->Set(true);
            DrawRunInstanced(program, run, count, facing, Sc, view);
            quad->Unset();
        } else {
            DrawRunBatched(program, run, count, facing, Sc, E, view);
        }
        if (program) renderer->UnbindShader();
    }

    previousCameraPosition = C;
    EndDraw(view, camera);
}

void Snow::DrawRunBatched(void* program, std::size_t first, int count, const Matrix4& facing, const Matrix4& scale,
                          double margin, const View& view)
{
    if (program) {
        SetMatrix(program, -1, "wk_proj", view.projection);
        SetMatrix(program, -1, "wk_cameraModelView", view.modelview);
        SetMatrix(program, -1, "wk_scale", scale);
    }
    const Vector3& C = view.cameraPosition;
    batch->Clear();
    // Flakes out of view do not use up capacity, because the limit counts quads added rather than
    // flakes visited.
    for (int j = 0; j < count && batch->GetCount() < batch->GetCapacity(); ++j) {
        Matrix4& flake = particles[first + static_cast<std::size_t>(j)];
        const Vector3 p(flake.elem[0][3], flake.elem[1][3], flake.elem[2][3]);
        if (IsOutsideShellFrustum(view.planes, p, margin)) continue;
        // Writes into the pool itself, so the facing rotation replaces the flake's stored one.
        if (!rotate) CopyRotation(&flake, facing);
        // The scale applies first, so it sizes the quad without stretching the offset from the
        // camera. That offset is why SetCameraRelativeMatrix is needed before the draw.
        batch->Add(WithTranslation(flake, p - C) * scale);
    }
    if (!batch->Upload()) return;
    SetCameraRelativeMatrix(program, view);
    batch->Set(program != nullptr);
    batch->Draw(0, batch->GetCount());
    batch->Unset();
}

void Snow::DrawRunInstanced(void* program, std::size_t first, int count, const Matrix4& facing, const Matrix4& scale,
                            const View& view)
{
    const bool byLocation = renderer->IsOpenGL();
    auto location = [&](int constant) { return byLocation ? locations->Get(constant) : -1; };
    SetMatrix(program, location(Locations::kProj), "wk_proj", view.projection);
    SetMatrix(program, location(Locations::kCameraModelView), "wk_cameraModelView", view.modelview);
    SetMatrix(program, location(Locations::kScale), "wk_scale", scale);
    if (!matricesBuffer) return;
    const unsigned bytes = matricesBuffer->GetSize();
    auto* out = static_cast<unsigned char*>(matricesBuffer->Map(0, bytes, renderer->GetContext()));
    if (!out) return;
    // Limited by the setting and by the buffer's real size, so the copies below stay inside the
    // mapped range. There is no view test here: a slice of 10,766 flakes with room for 3000 writes
    // its first 3000.
    const int capacity = std::min(maxRenderedParticles, static_cast<int>(bytes / kMatrixBytes));
    int written = 0;
    for (int j = 0; j < count && written < capacity; ++j) {
        Matrix4& flake = particles[first + static_cast<std::size_t>(j)];
        if (!rotate) CopyRotation(&flake, facing);
        const Matrix4 m = view.modelview * flake;
        float columns[16];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) columns[c * 4 + r] = static_cast<float>(m.elem[r][c]);
        // The matrix is written column by column, so the translation elem[0][3] lands at index 12.
        std::memcpy(out + static_cast<std::size_t>(written) * kMatrixBytes, columns, kMatrixBytes);
        ++written;
    }
    // Runs even when nothing was written, so every successful Map is matched before the buffer is
    // bound for drawing.
    matricesBuffer->Unmap(0, bytes, renderer->GetContext());
    if (written == 0) return;
    matricesBuffer->Bind(1, renderer->GetContext());
    quad->DrawInstanced(written);
    matricesBuffer->Unbind(1, renderer->GetContext());
}

} // namespace Welkara
