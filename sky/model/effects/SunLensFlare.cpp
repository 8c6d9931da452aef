// The lens flare's resources and its drawing: the element quads over the
// frame, square on screen, added with a screen blend.
#include "SunLensFlare.h"

#include "FlareShader.h"
#include "core/BlendFactorCodes.h"
#include "core/ConfigValue.h"
#include "core/SkyObjectFactories.h"
#include "model/StreamQuadSlot.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Billboard.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>
#include <Welkara/Vector4.h>

#include <HalvanePlatform/DebugOutput.h>

#include <atomic>
#include <cstdio>

namespace Welkara {

namespace {

// Shared by every lens flare of the process, on the rendering thread.
int shineCursor = 0;

// OpenGL renderers take the constant by its looked-up location, and a negative location, meaning
// none was found, is skipped. Other renderers take it by name, because FlareShader fills the
// locations on OpenGL only.
void SetFlareConstant(Renderer* renderer, void* program, const FlareShaderConstantLocations& locations, int constant,
                      const Matrix4& value)
{
    if (!renderer->IsOpenGL()) renderer->SetConstantMatrix4(program, FlareShaderConstantLocations::kNames[constant], value);
    else if (locations.Get(constant) >= 0) renderer->SetConstantMatrix4AtLocation(program, locations.Get(constant), value);
}

void SetFlareConstant(Renderer* renderer, void* program, const FlareShaderConstantLocations& locations, int constant,
                      const Vector4& value)
{
    if (!renderer->IsOpenGL()) renderer->SetConstantVector4(program, FlareShaderConstantLocations::kNames[constant], value);
    else if (locations.Get(constant) >= 0) renderer->SetConstantVector4AtLocation(program, locations.Get(constant), value);
}

} // namespace

int SunLensFlare::GetShineCursor()
{
    return shineCursor;
}

// Settings and the element list are prepared even without a renderer; resources are made only when
// the stream supplies one. Each setting falls back to the value given beside its key, for many the
// member's own default.
SunLensFlare::SunLensFlare(const FrameContext*, Ephemeris* ephemeris, RandomNumberGenerator*,
                           ThreadCameraStreamData* stream)
    : ephemeris_(ephemeris), stream_(stream), renderer_(stream ? stream->GetRenderer() : nullptr)
{
    alwaysOn_ = ConfigBool("lens-flare-always-on", alwaysOn_);
    occlusionTestsOff_ = ConfigBool("lens-flare-disable-occlusion", occlusionTestsOff_);
    usePixelBuffer_ = ConfigBool("lens-flare-use-pbo", usePixelBuffer_);
    sunWidthDegrees_ = ConfigDouble("sun-width-degrees", sunWidthDegrees_);
    elementSize_ = static_cast<float>(ConfigDouble("lens-flare-size", elementSize_));
    disabled_ = ConfigBool("disable-lens-flare", disabled_);
    falloff_ = static_cast<float>(ConfigDouble("lens-flare-falloff", falloff_));
    brightness_ = static_cast<float>(ConfigDouble("lens-flare-brightness", brightness_));
    const bool shine = ConfigBool("lens-flare-shine", true);
    // Half the box's edge: the default of 1000 gives 500 times UnitScale. Measure places the sun
    // this far along its direction before projecting it.
    skyBoxHalfSize_ = ConfigDouble("sky-box-size", 1000.0) * UnitScale * 0.5;
    const bool hexagonal = ConfigBool("use-hex-flares", true);

    elements_ = MakeLensFlareElements(shine, hexagonal);
    if (!renderer_) return;
    LoadTextures(hexagonal);
    BillboardBufferSlot slot;
    bool spinLayout = false;
    // Without a quad slot no billboard is made. MarkSunUncovered then returns early and
    // QueryOcclusion reports 0, so the sun counts as unhidden by the query.
    if (AllocateStreamQuad(stream_, &slot, &spinLayout)) {
        occlusionBillboard_ = new Billboard();
        if (occlusionBillboard_) {
            occlusionBillboard_->Initialize(GetEpsilon(), GetEpsilon(), 0.0f, spinLayout, slot);
            // Black with full alpha is what SetAlphaOverSun relies on: the black leaves the
            // picture's colour alone under its blend factors, while the alpha of 1 is what gets
            // written or zeroed.
            occlusionBillboard_->SetColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
        }
    }
    MakeQuad();
}

// The textures go back through the renderer, while the billboard and the quad's buffers are owned
// here and deleted directly. The stream, ephemeris and renderer are only borrowed.
SunLensFlare::~SunLensFlare()
{
    if (renderer_) {
        for (void*& texture : textures_) {
            renderer_->ReleaseTexture(texture);
            texture = nullptr;
        }
        renderer_->ReleaseTexture(blackTexture_);
    }
    delete occlusionBillboard_;
    delete quadVertices_;
    delete quadIndices_;
}

// Fills the slots that the elements name: flare textures from slot 0, shine textures from
// kFlareTextureCount on. Results of the flare and shine loads are not checked here, since Draw
// passes over an element whose texture is null.
void SunLensFlare::LoadTextures(bool hexagonal)
{
    if (!renderer_->LoadTextureFromFile("lensflare/black.tga", &blackTexture_, false, false,
                                        RendererObjectName("Welkara::lensflare/black.tga"))) {
        // The image is plain black: one opaque black texel draws the occlusion
        // billboard alike, without which the sun would never count as hidden.
        static std::atomic<bool> told{false};
        // The exchange returns the former value, so only the first failure in the process prints,
        // even if several streams load at once.
        if (!told.exchange(true))
            Platform::DebugOutput("Welkara: lensflare/black.tga is missing; the lens flare's occlusion billboard "
                                  "is drawn plain black\n");
        const unsigned char opaqueBlack[2] = {0, 255};
        renderer_->LoadTexture(opaqueBlack, 1, 1, &blackTexture_, false, false,
                               RendererObjectName("Welkara::lensflare/black.tga"));
    }
    if (hexagonal) {
        renderer_->LoadTextureFromFile("lensflare/hex.tga", &textures_[0], false, false,
                                       RendererObjectName("Welkara::lensflare/hex.tga"));
    } else {
        for (int i = 0; i < kFlareTextureCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "lensflare\\Flare%d.tga", i + 1);
            renderer_->LoadTextureFromFile(name, &textures_[i], false, false,
                                           RendererObjectName("Welkara::Flare Texture"));
        }
    }
    for (int i = 0; i < kShineTextureCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "lensflare\\Shine%d.tga", i + 1);
        renderer_->LoadTextureFromFile(name, &textures_[kFlareTextureCount + i], false, false,
                                       RendererObjectName("Welkara::Shine Texture"));
    }
}

// Makes the one quad that all elements share; Draw sizes and places it through the modelview
// matrix.
void SunLensFlare::MakeQuad()
{
    float depthNear = 0.0f, depthFar = 1.0f;
    // Draw's matrices leave z as it is, so the vertices must already carry a depth the renderer's
    // own range accepts.
    renderer_->GetDepthRange(&depthNear, &depthFar);
    quadVertices_ = new VertexBuffer(4, nullptr, renderer_, false);
    quadIndices_ = new IndexBuffer(4, nullptr, renderer_, false);
    if (quadVertices_ && quadVertices_->Lock()) {
        if (Vertex* v = quadVertices_->GetVertices()) {
            // Strip order: the first three corners form one triangle and the last three the other,
            // sharing the diagonal. A corner at -1 gets texture coordinate 0 and a corner at 1
            // gets 1.
            const float corners[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};
            for (int i = 0; i < 4; ++i) {
                v[i].x = corners[i][0];
                v[i].y = corners[i][1];
                v[i].z = depthNear;
                v[i].w = 1.0f;
                v[i].SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
                v[i].SetUV(corners[i][0] > 0.0f ? 1.0f : 0.0f, corners[i][1] > 0.0f ? 1.0f : 0.0f);
            }
        }
        quadVertices_->Unlock();
    }
    if (quadIndices_ && quadIndices_->Lock()) {
        if (unsigned* indices = quadIndices_->GetIndices())
            for (unsigned i = 0; i < 4; ++i) indices[i] = i;
        quadIndices_->Unlock();
    }
}

// Draws with the occlusion_ and screenPosition_ that UpdateVisibility left, so that call has to
// come first in the frame. A fully hidden sun draws nothing.
void SunLensFlare::Draw(float outputScale, ThreadCameraStreamData*)
{
    if (occlusion_ >= 1.0f || disabled_ || !renderer_ || !quadVertices_ || !quadIndices_) return;
    // The sun's screen position was measured for the stream's view and means nothing on a cube
    // face, whose camera looks elsewhere.
    if (stream_->IsDrawingEnvironmentMap()) return;
    Camera* camera = stream_->GetCamera();

    // The elements are placed directly in normalized device coordinates, where screenPosition_
    // lies, so the camera's projection must not apply.
    const Matrix4 projection;
    renderer_->SetProjectionMatrix(projection);
    renderer_->EnableTexture2D(true);
    renderer_->EnableDepthReads(false);
    renderer_->EnableDepthWrites(false);
    // Screen blend: source plus destination times one minus source. 0.5 over 0.5 gives 0.75, so
    // overlapping elements brighten without passing 1 as long as both inputs stay within 0 to 1.
    renderer_->EnableBlending(kBlendOne, kBlendOneMinusSourceColor, false);
    renderer_->EnableBackfaceCulling(false);
    int x = 0, y = 0, width = 0, height = 0;
    renderer_->GetViewport(&x, &y, &width, &height);
    // Stretches the quad's height so it is square in pixels. At 1920 by 1080 a scale of 0.1 is 96
    // pixels of half width, and 0.1 * 1.778 of the 540-pixel half height is 96 too. A viewport of
    // no height gets 1 to avoid dividing by zero.
    const double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;

    FlareShader* shader = stream_->GetFlareShader();
    void* program = shader ? shader->GetShader() : nullptr;
    // An occlusion of 0.25 at brightness 0.8 gives 0.6. Scaling the colour alone fades the flare,
    // because the blend takes its weights from the source colour and not from alpha.
    const float visible = (1.0f - occlusion_) * brightness_;
    for (const LensFlareElement& element : elements_) {
        const double m = element.size * elementSize_;
        // The translation scales the sun's position: with the sun at x = 0.4, an element at
        // position 1 sits on it, one at 0 at the centre and one at -2 at x = -0.8.
        const Matrix4 modelview(m, 0.0, 0.0, element.position * screenPosition_.x,
                                0.0, m * aspect, 0.0, element.position * screenPosition_.y,
                                0.0, 0.0, 1.0, 0.0,
                                0.0, 0.0, 0.0, 1.0);
        const float colour[4] = {element.color.r * visible, element.color.g * visible, element.color.b * visible,
                                 element.color.a};
        int slot = element.texture;
        if (slot == LensFlareElement::kNextShine) {
            slot = kFlareTextureCount + shineCursor;
            // The cursor moves on before the texture is tested, so a missing shine image loses its
            // own turn and does not stop the rotation. It carries over between frames and between
            // flares.
            shineCursor = (shineCursor + 1) % kShineTextureCount;
        }
        void* texture = GetTexture(slot);
        if (!texture) continue;
        renderer_->EnableTexture(texture, 0);
        renderer_->SetModelviewMatrix(modelview);
        if (program) {
            const FlareShaderConstantLocations& locations = shader->GetConstantLocations();
            renderer_->BindShader(program);
            // The constants are set again for each element, since matrix and colour differ from
            // one to the next.
            SetFlareConstant(renderer_, program, locations, FlareShaderConstantLocations::kOutputScale,
                             Vector4(outputScale, 0.0, 0.0, 1.0));
            SetFlareConstant(renderer_, program, locations, FlareShaderConstantLocations::kModelViewProj,
                             projection * modelview);
            SetFlareConstant(renderer_, program, locations, FlareShaderConstantLocations::kModelView, modelview);
            SetFlareConstant(renderer_, program, locations, FlareShaderConstantLocations::kLightingColor,
                             Vector4(colour[0], colour[1], colour[2], colour[3]));
            renderer_->DrawStrip(quadVertices_->GetHandle(), quadIndices_->GetHandle(), 0, 4, 4, true, true);
            renderer_->UnbindShader();
        } else {
            // With no flare program the colour travels as the renderer's current colour, and any
            // program still bound from earlier drawing has to go first.
            renderer_->UnbindShader();
            renderer_->SetCurrentColor(colour);
            renderer_->DrawStrip(quadVertices_->GetHandle(), quadIndices_->GetHandle(), 0, 4, 4, false, true);
        }
    }

    // Depth use, blending and the camera's matrices are put back for whatever draws next. The
    // early returns above come before any state is changed, and a skipped element still ends up
    // here.
    renderer_->EnableDepthReads(true);
    renderer_->EnableDepthWrites(true);
    renderer_->DisableBlending();
    renderer_->SetModelviewMatrix(camera->GetModelview());
    renderer_->SetProjectionMatrix(camera->GetProjection());
}

void RegisterSunLensFlare(SkyObjectFactories& factories)
{
    // Only installs the factory; settings are read and textures loaded when it is called for a
    // stream.
    factories.createLensFlare = [](const FrameContext* context, Ephemeris* ephemeris, RandomNumberGenerator* generator,
                                   ThreadCameraStreamData* stream) -> LensFlare* {
        return new SunLensFlare(context, ephemeris, generator, stream);
    };
}

} // namespace Welkara
