/*
 * Draws random lines twice through the renderer, turns the two read-backs into glare images and
 * uploads one float texture per adaptation mode, all from within the constructor. Afterwards Begin
 * picks the mode and binds the shader, GetTexture hands out the matching texture and End unbinds
 * the shader. When the lines cannot be drawn or read back the texture pointers stay null, and
 * GetTexture returns null. The destructor releases nothing, so ReleaseTextures has to be called
 * while the renderer still exists.
 */
#include "GlareResources.h"

#include "GlarePointSpread.h"
#include "GlareShader.h"
#include "core/BoundedSetting.h"
#include "core/ConfigValue.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ToneMapper.h>
#include <Welkara/RandomNumberGenerator.h>

#include <cmath>
#include <vector>

namespace Welkara {

namespace {

// Shared by all instances: each constructor reads the setting into it again, while pixelScale_
// keeps the value from its own construction.
double maxGlareDiameter = 0.0;

} // namespace

double GlareResources::GetMaxGlareDiameter()
{
    return maxGlareDiameter;
}

GlareResources::GlareResources(RandomNumberGenerator* random, Renderer* renderer, GlareShader* shader,
                               const ToneMapper* toneMapper)
    : random_(random), renderer_(renderer), shader_(shader), toneMapper_(toneMapper)
{
    Configuration::GetDouble("max-glare-diameter", maxGlareDiameter);
    // Degrees covered by one texel: a diameter of 10.24 gives 0.02.
    pixelScale_ = maxGlareDiameter / kTextureSize;
    if (!ConfigBool("disable-sun-glare", false) || !ConfigBool("disable-moon-glare", false) ||
        !ConfigBool("disable-star-glare", false))
        BuildTextures();
}

bool GlareResources::DrawFlareLines(unsigned char* rgba)
{
    bool offscreen = false;
    Configuration::GetBool("render-offscreen", offscreen);
    int x = 0, y = 0, width = kTextureSize, height = kTextureSize;
    if (!offscreen) {
        // This test comes before any drawing state is changed, so returning here leaves nothing to
        // undo.
        if (!renderer_->GetViewport(&x, &y, &width, &height) || width <= 0 || height <= 0) return false;
        // A smaller viewport cannot hold the 512 x 512 read-back.
        if (width < kTextureSize || height < kTextureSize) offscreen = true;
    }
    void* target = nullptr;
    if (offscreen) {
        width = height = kTextureSize;
        if (!renderer_->InitRenderTexture(kTextureSize, kTextureSize, &target,
                                          RendererObjectName("Welkara::Glare::OffscreenTexture")))
            return false;
        renderer_->MakeRenderTextureCurrent(target, true);
    }
    renderer_->SetOrtho2D(width, height);
    renderer_->EnableDepthReads(false);
    renderer_->EnableDepthWrites(false);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    renderer_->ClearScreen(black);

    // Each line is drawn as the sky starts: 2147483647 never ended.
    const int lines = BoundedConfigInt("flare-lines", 360, 0, 3600);
    const double c = GlarePointSpread::kCentre;
    for (int n = 0; n < lines; ++n) {
        // Each line takes two random numbers, the angle first and then the grey, so a change in
        // their number or order alters the lines that follow. The end point lies 256 from the
        // centre: an angle of 0 ends at (256, 512), a quarter turn at (512, 256).
        const double a = 2.0 * Pi() * random_->UniformRandomFloat();
        const float grey = random_->UniformRandomFloat();
        const float colour[4] = {grey, grey, grey, 1.0f};
        const double from[3] = {c, c, 0.0};
        const double to[3] = {c + c * std::sin(a), c + c * std::cos(a), 0.0};
        renderer_->DrawAALine(colour, 1.0, from, to);
    }
    // The result of the read-back is only returned at the end, so a failed read still restores the
    // depth state and releases the render texture.
    renderer_->EnableDepthReads(true);
    renderer_->EnableDepthWrites(true);
    // The lines went into the viewport, which need not start at the window's corner.
    const bool read = offscreen ? renderer_->GetPixels(0, 0, kTextureSize, kTextureSize, rgba, true)
                                : renderer_->GetPixels(x, y, kTextureSize, kTextureSize, rgba, true);
    if (target) renderer_->ReleaseRenderTexture(target);
    return read;
}

void GlareResources::BuildTextures()
{
    // This return comes before PushAllState. Past that call every path has to reach PopAllState,
    // which is why a failed drawing below falls through instead of returning.
    if (!renderer_ || !random_ || !renderer_->HasFloatTextures()) return;
    renderer_->PushAllState();
    double falloff = 1.2;
    Configuration::GetDouble("flare-falloff", falloff);
    std::vector<unsigned char> pixels(kTextureSize * kTextureSize * 4, 0);
    std::vector<float> b, a;
    // Both drawings share one pixel buffer, so b has to be converted before the second drawing
    // overwrites it. Because a is filled last, a non-empty a means that both images exist.
    if (DrawFlareLines(pixels.data())) {
        b = GlarePointSpread::FlareLines(pixels.data(), falloff);
        if (DrawFlareLines(pixels.data())) a = GlarePointSpread::FlareLines(pixels.data(), falloff);
    }
    if (!a.empty()) {
        GlarePointSpread::Options options;
        options.pixelScale = pixelScale_;
        Configuration::GetDouble("glare-brightness", options.brightness);
        Configuration::GetBool("lenticular-halos", options.lenticularHalos);
        Configuration::GetBool("photopic-disc-flare-lines", options.photopicDiscFlareLines);
        std::vector<float> scotopic, mesopic, photopic;
        GlarePointSpread::Compose(a, b, options, &scotopic, &mesopic, &photopic);
        renderer_->LoadFloatTextureRGB(mesopic.data(), kTextureSize, kTextureSize, &mesopicTexture_,
                                       RendererObjectName("Welkara::Glare Mesopic Texture"));
        renderer_->LoadFloatTextureRGB(scotopic.data(), kTextureSize, kTextureSize, &scotopicTexture_,
                                       RendererObjectName("Welkara::Glare Scotopic Texture"));
        renderer_->LoadFloatTextureRGB(photopic.data(), kTextureSize, kTextureSize, &photopicTexture_,
                                       RendererObjectName("Welkara::Glare Photopic Texture"));
    }
    renderer_->PopAllState();
}

bool GlareResources::Begin(double photopicAdaptation)
{
    // The limits belong to the brighter mode: 0.01 itself is mesopic and 3 itself photopic. The
    // mode is stored even when the shader then fails to bind.
    mode_ = photopicAdaptation < 0.01 ? kScotopic : photopicAdaptation < 3.0 ? kMesopic : kPhotopic;
    return shader_ && shader_->Bind();
}

bool GlareResources::Begin()
{
    // Without a tone mapper the mode keeps its previous value as well.
    return toneMapper_ && Begin(toneMapper_->GetPhotopicAdaptation());
}

void GlareResources::End()
{
    if (shader_) shader_->Unbind();
}

void* GlareResources::GetTexture(int mode) const
{
    // mode_ starts as photopic and is only set to one of the three real modes, so kCurrent
    // resolves to a texture slot. Other numbers give null.
    switch (mode == kCurrent ? mode_ : mode) {
    case kScotopic: return scotopicTexture_;
    case kMesopic: return mesopicTexture_;
    case kPhotopic: return photopicTexture_;
    default: return nullptr;
    }
}

bool GlareResources::HasShader() const
{
    return shader_ && shader_->GetShader();
}

void GlareResources::ReleaseTextures()
{
    // The addresses of the members are taken so that the loop can null the members themselves. A
    // second call then finds only nulls and releases nothing.
    void** textures[3] = {&scotopicTexture_, &mesopicTexture_, &photopicTexture_};
    for (void** texture : textures) {
        if (*texture && renderer_) renderer_->ReleaseTexture(*texture);
        *texture = nullptr;
    }
}

} // namespace Welkara
