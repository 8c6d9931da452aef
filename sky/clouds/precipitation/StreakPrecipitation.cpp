/*
 * Moves and draws falling particles as stretched, textured quads, for kinds that supply their
 * sizes, images, colours and alpha through a Kind record and virtual functions. A subclass
 * constructor calls Build, which chooses instanced or batched drawing, fills the pool and loads
 * the images. SetIntensity spreads the pool over the sizes and sets the visibility term. Draw then
 * works out each size's motion, moves its consecutive slice of the pool and passes it to the
 * chosen path, where the slice is split over ten consecutive images. Camera motion averaged over
 * ten frames affects where particles reappear and, if asked for, the streaks' direction and
 * length.
 */
#include "StreakPrecipitation.h"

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
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace Welkara {

namespace {

using Locations = PrecipitationShaderConstantLocations;

// Builds a setting's name: "sleet" and "max-particles" give "sleet-max-particles". Callers use
// c_str() on the temporary inside one call, which is as long as it lives.
std::string Key(const char* prefix, const char* name)
{
    return std::string(prefix) + "-" + name;
}

// A group's colour with the alpha of its size.
Color WithAlpha(Color c, float alpha)
{
    c.a = alpha;
    return c;
}

} // namespace

// Sorts the angle between fall and view into five classes, from 4 within 10 degrees of the fall
// line to 0 at 70 degrees or more. A cosine of 0.9, about 26 degrees, fails the first limit,
// passes 0.866 and gives class 3.
int StreakViewClass(Vector3 fall, Vector3 view)
{
    // cos 10, 30, 50 and 70 degrees.
    static const double kLimits[4] = {0.98480775301220802, 0.86602540378443865, 0.64278760968653936,
                                      0.34202014332566871};
    fall.Normalize();
    view.Normalize();
    // The absolute value makes looking along the fall and against it the same class.
    const double c = std::fabs(fall.Dot(view));
    for (int k = 0; k < 4; ++k)
        if (c > kLimits[k]) return 4 - k;
    return 0;
}

// Splits the pool over the sizes by an exponential weight and gives each size its speed. The rate
// must be above 0 and count at most 16, the room in weights. On failure the counts are untouched,
// though speeds and sizes have been written.
bool ComputeDropSizes(double rate, const double* sizesMm, int count, int maxParticles, double maxIntensity,
                      double speedFactor, int* counts, double* speeds, double* sizes)
{
    const double c = std::pow(rate, -0.21);
    double total = 0.0;
    double weights[16] = {};
    for (int i = 0; i < count; ++i) {
        // The factor 8000 cancels in the shares; only the exponential tells sizes apart. At rate
        // 1, c is 1 and the weights are about 7679 for 1 mm and 6517 for 5 mm. A higher rate
        // lowers c and evens them out.
        weights[i] = 8000.0 * std::exp(-0.041 * c * sizesMm[i]);
        total += weights[i];
        // Before the two factors, a 1 mm drop gets about 2.44 and a 5 mm drop about 7.16.
        speeds[i] = std::pow(3.778 * sizesMm[i], 0.67) * UnitScale * speedFactor;
        sizes[i] = sizesMm[i] * UnitScale;
    }
    // Each share would be 0 / 0.
    if (!(total > 0.0)) return false;
    const double n = maxIntensity > 0.0 ? maxParticles * rate / maxIntensity : 0.0;
    // Truncation keeps the sum of the counts within n, and n stays within the pool as long as the
    // caller caps the rate at maxIntensity.
    for (int i = 0; i < count; ++i) counts[i] = static_cast<int>(weights[i] / total * n);
    return true;
}

// Needs a rate above 0, since the negative power is infinite at 0. With rate 1, multiplier 1 and a
// UnitScale of 1, the visibility is 11.6 and the term is 3.91 / 11,600 / 1.3, about 0.00026.
void ComputeRainVisibility(double rate, double multiplier, double* visibility, double* term)
{
    *visibility = 11.6 * std::pow(rate, -0.63) * multiplier * UnitScale;
    *term = 3.91 / (*visibility * 1000.0) / 1.3;
}

// Reads the settings under the kind's prefix and sizes the per-size arrays, but creates no GPU
// objects. That waits for Build, which needs the subclass's virtual functions.
StreakPrecipitation::StreakPrecipitation(const FrameContext* context, ThreadCameraStreamData* s, const Kind& k)
    : Precipitation(context, s), kind(k)
{
    const char* p = kind.keyPrefix;
    maxParticles = BoundedConfigInt(Key(p, "max-particles").c_str(), maxParticles, 0, kMaxParticles);
    Configuration::GetDouble(Key(p, "max-intensity").c_str(), maxIntensity);
    Configuration::GetDouble(Key(p, "visibility-multiplier").c_str(), visibilityMultiplier);
    Configuration::GetDouble(Key(p, "minimum-pixels").c_str(), minimumPixels);
    Configuration::GetInt(Key(p, "max-rendered-particles").c_str(), maxRenderedParticles);
    Configuration::GetFloat(Key(p, "streak-width-multiplier").c_str(), streakWidthMultiplier);
    Configuration::GetDouble(Key(p, "streak-frame-time").c_str(), streakFrameTime);
    Configuration::GetBool(Key(p, "streak-camera-coords").c_str(), streakCameraCoords);
    ReadRangeSettings(p, 0.5, 8.0);

    const std::size_t n = static_cast<std::size_t>(kind.sizeCount);
    sizesMm.assign(kind.sizesMm, kind.sizesMm + kind.sizeCount);
    binCounts.assign(n, 0);
    dropSizes.assign(n, 0.0);
    fallSpeeds.assign(n, 0.0);
    streakTextures.assign(static_cast<std::size_t>(kind.imageCount), nullptr);
}

StreakPrecipitation::~StreakPrecipitation()
{
    delete quad;
    delete batch;
    if (renderer) {
        // The handle buffer goes before the textures its entries refer to.
        renderer->DestroyBuffer(texturesBuffer);
        renderer->DestroyBuffer(particlesBuffer);
        for (void* texture : streakTextures) renderer->ReleaseTexture(texture);
    }
}

// To be called once from the subclass constructor, after it has set its own fields. Without a
// renderer it does nothing and the pool stays empty.
void StreakPrecipitation::Build(const Vector3& cameraPosition, const Locations* instancedLocations, bool repeatImages,
                                const char* imageDebugName)
{
    if (!renderer) return;
    // A new object's first camera motion counts from where it was made.
    previousCameraPosition = cameraPosition;
    // Covers the loading and buffer creation below and is switched off on the last line, so an
    // early return added between them would leave it on.
    stream->SetForceImmediate(true);
    // Draw dereferences locations whenever this flag is set, so the null check here protects it.
    instanced = renderer->CanDrawBindlessInstanced() && instancedLocations && instancedLocations->GetProgram();
    locations = instancedLocations;

    bool usable = false;
    if (instanced) {
        quad = new ParticleQuad(renderer, kind.owner);
        usable = quad && quad->IsUsable();
    } else {
        // No run holds more particles than the pool.
        batch = new ParticleQuadBatch(renderer, kind.owner, std::min(maxRenderedParticles, maxParticles));
        usable = batch && batch->IsUsable();
    }
    // An unusable quad or batch leaves the pool empty, which Draw takes as the sign to skip
    // drawing. Seed follows because it only fills entries that exist.
    if (usable) particles.assign(static_cast<std::size_t>(maxParticles), Vector3());
    Seed(cameraPosition);

    char name[64];
    for (int i = 0; i < kind.imageCount; ++i) {
        ImageFileName(i, name, sizeof name);
        renderer->LoadTextureFromFile(name, &streakTextures[static_cast<std::size_t>(i)], repeatImages, repeatImages,
                                      RendererObjectName(imageDebugName));
    }
    if (instanced) {
        // One 8-byte handle per image, in image order: ten images need 80 bytes, fifty need 400.
        // The image index in each particle record counts in the same order.
        const unsigned handleBytes = static_cast<unsigned>(kind.imageCount) * 8u;
        texturesBuffer = renderer->CreateBuffer(kind.texturesBufferName, 1, handleBytes, false, true);
        if (texturesBuffer) {
            auto* handles = static_cast<std::uint64_t*>(texturesBuffer->Map(0, handleBytes, renderer->GetContext()));
            if (handles) {
                for (int i = 0; i < kind.imageCount; ++i) {
                    const std::uint64_t address = renderer->GetTextureAddress(streakTextures[static_cast<std::size_t>(i)]);
                    // A bindless texture has to be resident before a shader samples it through its
                    // handle.
                    if (address) renderer->MakeTextureAddressResident(address);
                    // A missing image leaves a zero handle, never an undefined one.
                    handles[i] = address;
                }
                texturesBuffer->Unmap(0, handleBytes, renderer->GetContext());
            }
        }
        particlesBuffer = renderer->CreateBuffer(
            kind.particlesBufferName, 0, static_cast<unsigned>(std::max(0, maxRenderedParticles)) * kRecordBytes,
            ConfigBool("precip-particles-use-staging-buffer", true), true);
    }
    stream->SetForceImmediate(false);
}

// Refills the kind's offset table for the current near clip and radius and scatters the whole pool
// around the camera. Without a random source the particles keep their positions.
void StreakPrecipitation::Seed(const Vector3& cameraPosition)
{
    RandomNumberGenerator* random = context ? context->random : nullptr;
    kind.table->Refill(random, nearClip, volumeRadius);
    if (!random) return;
    for (Vector3& p : particles) p = cameraPosition + kind.table->Pick(random);
}

void StreakPrecipitation::SetIntensity(double rate)
{
    // NaN falls as none, not at the ceiling.
    const double I = rate > 0.0 ? std::max(0.0, std::min(maxIntensity, rate)) : 0.0;
    intensity = I;
    // Leaves the cached rate and the counts as they are, so precipitation that stops and resumes
    // at the same rate takes the short path below.
    if (I == 0.0) {
        visibilityTerm = 0.0;
        return;
    }
    if (I == cachedIntensity) {
        visibilityTerm = cachedVisibilityTerm;
        return;
    }
    if (!ComputeDropSizes(I, sizesMm.data(), kind.sizeCount, maxParticles, maxIntensity, velocityFactor,
                          binCounts.data(), fallSpeeds.data(), dropSizes.data())) {
        // An intensity of 0 makes Draw return at once. The cache is not updated, so this rate is
        // tried afresh next time.
        intensity = 0.0;
        visibilityTerm = 0.0;
        return;
    }
    ComputeRainVisibility(I, visibilityMultiplier, &visibility, &visibilityTerm);
    cachedIntensity = I;
    cachedVisibilityTerm = visibilityTerm;
}

// Averages the camera's last ten velocities, so one uneven frame does not swing the streaks. The
// sign is reversed, as the particles seem to move against the camera: a camera moving +1 in x
// every 0.1 s stores -10 each time, and over a step of 0.1 s the motion is -1.
void StreakPrecipitation::UpdateCameraMotion(double dt, double t, const Vector3& camera)
{
    // A frame without elapsed time adds no sample, which also avoids dividing by 0. The raw dt is
    // used here, while the result is scaled by the exposure time or the clamped step.
    if (dt > 0.0) {
        cameraVelocities[ringIndex] = (previousCameraPosition - camera) / dt;
        previousCameraPosition = camera;
        if (++ringIndex == 10) {
            ringIndex = 0;
            ringFull = true;
        }
    }
    cameraMotion = Vector3();
    // The motion stays zero until ten samples exist, because the unfilled entries would distort
    // the mean.
    if (!ringFull) return;
    for (const Vector3& v : cameraVelocities) cameraMotion += v;
    cameraMotion *= 0.1 * (streakFrameTime > 0.0 ? streakFrameTime : t);
}

// Moves one size's slice by the world step, or replaces a particle that is outside the shell
// between near clip and volume radius. A replaced particle takes no step this frame.
void StreakPrecipitation::MoveRun(std::size_t first, int count, const Vector3& step, const Vector3& relative,
                                  const Vector3& camera)
{
    RandomNumberGenerator* random = context->random;
    const double outer = volumeRadius * volumeRadius, inner = nearClip * nearClip;
    // New particles are centred upstream of their motion relative to the camera: with relative =
    // (0, 0, -1) the centre lies one unit up z from it.
    const Vector3 respawn = camera - relative;
    for (int j = 0; j < count; ++j) {
        Vector3& p = particles[first + static_cast<std::size_t>(j)];
        const double d = (p - camera).SquaredLength();
        if (d > outer || d < inner) p = respawn + kind.table->Pick(random, j);
        else p += step;
    }
}

void StreakPrecipitation::Draw(double dt, const Color& light, Camera* camera)
{
    if (intensity <= 0.0 || !renderer || !camera) return;
    const double t = ClampTimeStep(dt);
    PrecipitationShaders* shaders = stream->GetPrecipitationShaders();
    void* program = instanced ? locations->GetProgram() : (shaders ? shaders->GetParticleShader() : nullptr);

    View view;
    BeginDraw(&view, t, minimumPixels, camera);
    RereadSettings();
    const Vector3& C = view.cameraPosition;
    const Vector3 windStep = view.wind * (0.2 * t);
    // Exposure time of a streak. With neither a set time nor the fallback to the step it is 0, so
    // the fall and wind add nothing to the streak's length and the minimum size takes over.
    const double streakTime = streakFrameTime > 0.0 ? streakFrameTime : (streakFallsBackToStep ? t : 0.0);
    const Vector3 streakWind = view.wind * (0.2 * streakTime);
    UpdateCameraMotion(dt, t, C);

    // The particles exist only when the path's quad buffers do.
    const bool usable = !particles.empty();
    std::size_t first = 0;
    for (int i = 0; i < kind.sizeCount; ++i) {
        const int count = binCounts[static_cast<std::size_t>(i)];
        const std::size_t run = first;
        // Counted before any skip below, so each size keeps its own slice whether or not the sizes
        // before it are drawn.
        first += static_cast<std::size_t>(std::max(0, count));
        if (count <= 0 || run + static_cast<std::size_t>(count) > particles.size()) continue;
        const double v = fallSpeeds[static_cast<std::size_t>(i)];
        BeginSize(i, t);

        const Vector3 F = FallInWorld(view.basis, v * t);
        const Vector3 K = FallInWorld(view.basis, v * streakTime);
        // D is the step in the world and R the same step as seen from the camera. S and L are
        // their counterparts over the exposure time, so a streak's length can differ from the
        // distance moved in the frame.
        const Vector3 D = F + windStep;
        const Vector3 S = K + streakWind;
        const Vector3 R = D + cameraMotion;
        const Vector3 L = streakCameraCoords ? S + cameraMotion : S;
        // A size that does not move relative to the camera is left alone this frame.
        if (R.SquaredLength() == 0.0) continue;

        // First of the ten images for this view. A kind with ten images per class starts class 3
        // at image 30.
        const int base = ImageBase(StreakViewClass(F, view.viewDirection));
        // The alpha depends on the fall during the exposure, without wind or camera motion.
        const double alpha = SizeAlpha(i, K.Length());
        const Color sizeColor = WithAlpha(ImageColor(base, light), static_cast<float>(alpha));
        renderer->SetCurrentColor(&sizeColor.r);
        const Matrix4 M = OrientationAlong(streakCameraCoords ? -R : -D, view.viewDirection, Vector3(1.0, 0.0, 0.0));
        // Written as a negated comparison so that a NaN alpha is skipped too. A skipped size is
        // not moved either, since MoveRun comes afterwards.
        if (!usable || !(alpha > alphaThreshold)) continue;

        MoveRun(run, count, D, R, C);
        // A 2 mm drop with multiplier 1 is 0.002 times UnitScale wide. Width and length are each
        // raised to the minimum on-screen size, or thin drops would shrink to less than that far
        // away.
        const double width = dropSizes[static_cast<std::size_t>(i)] * 0.001 * streakWidthMultiplier;
        const Matrix4 Sc = DiagonalScale(std::max(width, view.minimumSize.x), std::max(L.Length(), view.minimumSize.y),
                                         1.0);
        renderer->EnableTexture(streakTextures[static_cast<std::size_t>(base)], 0);
        if (program) {
            renderer->BindShader(program);
            ScopedConstantPrep prep(renderer, program, false);
            const int outputScale = instanced && renderer->IsOpenGL() ? locations->Get(Locations::kOutputScale) : -1;
            SetVector(program, outputScale, "wk_outputScale",
                      Vector4(context ? context->outputScale : 1.0f, 0.0, 0.0, 1.0));
            // The instanced path carries a colour in each particle's record instead.
            if (!instanced)
                SetVector(program, -1, "wk_lightingColor",
                          Vector4(sizeColor.r, sizeColor.g, sizeColor.b, sizeColor.a));
        }
        if (instanced) {
            quad->Set(true);
            DrawRunInstanced(program, run, count, base, sizeColor, light, M, Sc, view);
            quad->Unset();
        } else {
            // The margin is half the distance fallen in this step.
            DrawRunBatched(program, run, count, base, sizeColor, light, M, Sc, 0.5 * v * t, view);
        }
        if (program) renderer->UnbindShader();
    }

    // Reached even when sizes were skipped, so a subclass can undo here what BeginSize changed.
    EndSizes();
    renderer->UnbindShader();
    EndDraw(view, camera);
}

void StreakPrecipitation::DrawRunBatched(void* program, std::size_t first, int count, int base,
                                         const Color& sizeColor, const Color& light, const Matrix4& orientation,
                                         const Matrix4& scale, double margin, const View& view)
{
    if (program) {
        SetMatrix(program, -1, "wk_proj", view.projection);
        SetMatrix(program, -1, "wk_cameraModelView", view.modelview);
        SetMatrix(program, -1, "wk_scale", scale);
    }
    // Where each image's quads begin: the image only moves on through the run,
    // over at most ten oscillation phases.
    struct Group {
        int start;
        int image;
        Color color;
    };
    std::array<Group, 10> groups;
    int groupCount = 0;
    const Vector3& C = view.cameraPosition;
    // A phase takes groupSize + 1 particles, because the test below is "greater than". For 25
    // particles groupSize is 2: eight phases take three each and the ninth takes the last one. Ten
    // phases always have room for more than count, so the oscillation stays below 10.
    const int groupSize = static_cast<int>(count / 10.0);
    int oscillation = 0, counter = 0, image = base;
    Color color = sizeColor;
    batch->Clear();
    for (int j = 0; j < count && batch->GetCount() < batch->GetCapacity(); ++j) {
        if (counter > groupSize) {
            ++oscillation;
            counter = 0;
            if (oscillation < 10) {
                image = base + oscillation;
                color = WithAlpha(ImageColor(image, light), sizeColor.a);
            }
        }
        // Counts culled particles as well, so a particle's image depends on its place in the slice
        // and does not change as others enter or leave the view.
        ++counter;
        const Vector3& p = particles[first + static_cast<std::size_t>(j)];
        if (IsOutsideShellFrustum(view.planes, p, margin)) continue;
        // A group opens only when a visible particle needs a new image, so none is empty.
        if (groupCount == 0 || groups[static_cast<std::size_t>(groupCount - 1)].image != image)
            groups[static_cast<std::size_t>(groupCount++)] = Group{batch->GetCount(), image, color};
        // The scale acts first, then the orientation, then the offset from the camera, so the
        // offset is not stretched.
        batch->Add(WithTranslation(orientation, p - C) * scale);
    }
    if (!batch->Upload()) return;

    SetCameraRelativeMatrix(program, view);
    const int colorLocation = program ? renderer->GetConstantLocation(program, "wk_lightingColor") : -1;
    // Draw has already enabled the base image and set sizeColor. Tracking both avoids setting them
    // again, and still switches when the first visible group uses a later image.
    int enabledImage = base;
    Color setColor = sizeColor;
    batch->Set(program != nullptr);
    for (int g = 0; g < groupCount; ++g) {
        const Group& group = groups[static_cast<std::size_t>(g)];
        if (group.image != enabledImage) {
            renderer->EnableTexture(streakTextures[static_cast<std::size_t>(group.image)], 0);
            enabledImage = group.image;
        }
        if (group.color != setColor) {
            const Color& c = group.color;
            if (program) SetVector(program, colorLocation, "wk_lightingColor", Vector4(c.r, c.g, c.b, c.a));
            else renderer->SetCurrentColor(&c.r);
            setColor = c;
        }
        // A group ends where the next one starts; the last ends at the batch's count.
        const int end = g + 1 < groupCount ? groups[static_cast<std::size_t>(g + 1)].start : batch->GetCount();
        batch->Draw(group.start, end - group.start);
    }
    batch->Unset();
}

// Writes a record per particle into the mapped buffer and draws them as instances of one quad. The
// orientation and scale are shared by the slice and go in as constants.
void StreakPrecipitation::DrawRunInstanced(void* program, std::size_t first, int count, int base,
                                           const Color& sizeColor, const Color& light, const Matrix4& orientation,
                                           const Matrix4& scale, const View& view)
{
    const bool byLocation = renderer->IsOpenGL();
    auto location = [&](int constant) { return byLocation ? locations->Get(constant) : -1; };
    Matrix4 cameraRotation = view.modelview;
    // The records already hold offsets from the camera, so keeping the translation would apply the
    // camera's position twice.
    cameraRotation.elem[0][3] = cameraRotation.elem[1][3] = cameraRotation.elem[2][3] = 0.0;
    SetMatrix(program, location(Locations::kProj), "wk_proj", view.projection);
    SetMatrix(program, location(Locations::kCameraModelView), "wk_cameraModelView", cameraRotation);
    SetMatrix(program, location(Locations::kRotateTranslate), "wk_rotateTranslate", orientation);
    SetMatrix(program, location(Locations::kScale), "wk_scale", scale);
    if (!particlesBuffer || !texturesBuffer) return;

    const unsigned bytes = particlesBuffer->GetSize();
    auto* records = static_cast<unsigned char*>(particlesBuffer->Map(0, bytes, renderer->GetContext()));
    if (!records) return;
    // The smaller of the setting and what the buffer holds keeps the writes inside the mapping.
    // Particles are not tested against the view, so those past the capacity are moved but not
    // drawn.
    const int capacity = std::min(maxRenderedParticles, static_cast<int>(bytes / kRecordBytes));
    const int groupSize = static_cast<int>(count / 10.0);
    int oscillation = 0, counter = 0, image = base, written = 0;
    Color color = sizeColor;
    const Vector3& C = view.cameraPosition;
    for (int j = 0; j < count && written < capacity; ++j) {
        if (counter > groupSize) {
            ++oscillation;
            counter = 0;
            if (oscillation < 10) {
                image = base + oscillation;
                color = WithAlpha(ImageColor(image, light), sizeColor.a);
            }
        }
        ++counter;
        const Vector3& p = particles[first + static_cast<std::size_t>(j)];
        // Subtracting before narrowing to float keeps detail far from the origin: near 10,000,000
        // a float can only step by 1.
        const float offset[3] = {static_cast<float>(p.x - C.x), static_cast<float>(p.y - C.y),
                                 static_cast<float>(p.z - C.z)};
        const std::int32_t index = image;
        const float rgba[4] = {color.r, color.g, color.b, color.a};
        unsigned char* record = records + static_cast<std::size_t>(written) * kRecordBytes;
        // Record layout: offset in bytes 0 to 11, image index in 12 to 15, colour in 16 to 31. The
        // shader reading binding 1 has to agree with it.
        std::memcpy(record, offset, 12);
        std::memcpy(record + 12, &index, 4);
        std::memcpy(record + 16, rgba, 16);
        ++written;
    }
    // Comes before the empty check so that the buffer is never left mapped, and before the draw
    // that reads it.
    particlesBuffer->Unmap(0, bytes, renderer->GetContext());
    if (written == 0) return;
    texturesBuffer->Bind(2, renderer->GetContext());
    particlesBuffer->Bind(1, renderer->GetContext());
    quad->DrawInstanced(written);
    particlesBuffer->Unbind(1, renderer->GetContext());
    texturesBuffer->Unbind(2, renderer->GetContext());
}

} // namespace Welkara
