#include "Virga.h"

#include "clouds/LocalFrame.h"
#include "core/ConfigValue.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Billboard.h>
#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/FrameContext.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <cmath>
#include <string>

namespace Welkara {

namespace {

// Blend codes of the back-ends: source alpha, one minus source alpha.
constexpr int kBlendSourceAlpha = 4;
constexpr int kBlendOneMinusSourceAlpha = 5;

// The rain-shaft texture, the renderer that loaded it and the virga holding it.
void* g_texture = nullptr;
Renderer* g_textureRenderer = nullptr;
int g_holders = 0;

Matrix4 Translation(const Vector3& t)
{
    return Matrix4(1.0, 0.0, 0.0, t.x,
                   0.0, 1.0, 0.0, t.y,
                   0.0, 0.0, 1.0, t.z,
                   0.0, 0.0, 0.0, 1.0);
}

} // namespace

void* Virga::GetSharedTexture()
{
    return g_texture;
}

Virga::Virga(Cloud* owner, double shaftWidth, double shaftHeight, const Vector3& shaftOffset,
             const FrameContext* context, ThreadCameraStreamData* s)
    : Renderable(false), offset(shaftOffset), cloud(owner),
      heightRatio(shaftWidth != 0.0 ? shaftHeight / shaftWidth : 0.0), context(context),
      fadeDistance(static_cast<float>(1000.0 * UnitScale)), width(shaftWidth), stream(s)
{
    Renderer* renderer = stream ? stream->GetRenderer() : nullptr;
    if (!g_texture && renderer) {
        std::string file;
        const char* name = nullptr;
        if (Configuration::GetString("cumulonimbus-rain-texture", name) && name) file = name;
        renderer->LoadTextureFromFile(file.c_str(), &g_texture, true, false,
                                      RendererObjectName("Welkara::Rain Texture"));
        if (g_texture) g_textureRenderer = renderer;
    }
    ++g_holders;

    // Drawn where the clouds' puffs are, at their resolution: the shafts
    // sort among the puffs, and a shaft drawn directly in between would end
    // the puffs' target and start it again, copying the scene's depth and
    // compositing each time.
    SetFill(Fill::kBillboards);
    billboard = new Billboard();
    BillboardBufferProvider* provider = stream ? stream->GetBillboardBufferProvider() : nullptr;
    BillboardBufferSlot slot;
    if (billboard && provider && provider->AllocateQuad(&slot)) {
        // A plain quad, not a puff's: the billboard program takes a puff's
        // colour as premultiplied by its coverage, which a shaft blended by
        // its alpha took twice, so that with distance it faded toward black
        // rather than into the haze.
        const float epsilon = GetEpsilon();
        billboard->Initialize(epsilon, epsilon, static_cast<float>(width), false, slot);
    }
    if (cloud) {
        double x = 0.0, z = 0.0, y = 0.0;
        cloud->GetSize(&x, &z, &y);
        SetDepthBias(0.5 * Vector3(x, y, z).Length());
    }
    Configuration::GetFloat("virga-alpha", alpha);
    Configuration::GetFloat("virga-drift-speed", driftSpeed);
    Configuration::GetFloat("virga-drift-radius", driftRadius);
    double fade = 1000.0;
    Configuration::GetDouble("virga-fade-distance", fade);
    fadeDistance = static_cast<float>(fade * UnitScale);
    if (context && context->random)
        phase = context->random->UniformRandomFloat() * 100.0f;
    // Every other shaft, as its phase falls, shows its picture mirrored, so
    // that neighbours under the base differ.
    mirrored = static_cast<int>(phase) % 2 == 1;
}

Virga::~Virga()
{
    // The last virga gives the shared texture back.
    if (--g_holders == 0 && g_texture) {
        if (g_textureRenderer) g_textureRenderer->ReleaseTexture(g_texture);
        g_texture = nullptr;
        g_textureRenderer = nullptr;
    }
    delete billboard;
}

Vector3* Virga::GetWorldPosition(Vector3* out, ThreadCameraStreamData* s)
{
    ThreadCameraStreamData* own = s ? s : stream;
    Vector3 base;
    if (cloud) cloud->GetWorldPosition(&base, own);
    *out = own ? ToWorld(ToLocal(own->GetCamera()->GetBasis3x3(), base) + offset, own->GetCamera()->GetBasis3x3())
               : base + offset;
    return out;
}

bool Virga::QueueForPass(int pass, ThreadCameraStreamData* s)
{
    ThreadCameraStreamData* own = s ? s : stream;
    if (pass == 1 && own) own->GetRenderer()->AddRenderable(this);
    return true;
}

void Virga::UpdateColor(const Color& light, const Vector3& cameraPosition, ThreadCameraStreamData* s)
{
    if (!billboard) return;
    Color c = light;
    c.Clamp();
    const float grey = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    Vector3 where;
    GetWorldPosition(&where, s);
    const double d = (where - cameraPosition).Length();
    const double fade = fadeDistance > 0.0f ? 1.0 - std::exp(-d / fadeDistance) : 1.0;
    billboard->SetColor(Color(grey, grey, grey, static_cast<float>(fade * alpha)));
}

Color Virga::GetColor() const
{
    Color c;
    if (billboard) billboard->GetColor(&c);
    return c;
}

void Virga::Draw(const FrameContext* context, Camera* camera, Camera* viewCamera, BillboardMatrixSource*,
                 ViewPositionSource*, bool, ThreadCameraStreamData* s)
{
    ThreadCameraStreamData* own = s ? s : stream;
    if (!own || !camera || !billboard) return;
    if (own->IsInShadowMap()) return;
    if (!viewCamera) viewCamera = camera;
    Renderer* renderer = own->GetRenderer();

    Vector3 where;
    GetWorldPosition(&where, own);
    const Matrix4& facing = camera->GetBillboardMatrix();
    Matrix4 stretch;
    stretch.elem[0][0] = mirrored ? -1.0 : 1.0;
    const int type = renderer->GetRendererType();
    // Direct3D 11 flips the shaft's vertical so that it still hangs down.
    stretch.elem[1][1] = (type == 2 || type == 3) ? -heightRatio : heightRatio;

    // The sway: a slow circle around the shaft's place, in world axes.
    AtmosphericConditions* conditions = context ? context->conditions : nullptr;
    MillisecondTimer* timer = conditions ? conditions->GetMillisecondTimer() : nullptr;
    const unsigned now = timer ? timer->GetMilliseconds() : 0;
    const float angle = (static_cast<float>(now) * 0.001f + phase) * driftSpeed;
    const double reach = width * driftRadius;
    const Vector3 sway(std::cos(angle) * reach, 0.0, std::sin(angle) * reach);

    Camera placed(*viewCamera);
    placed.MultiplyModelview(Translation(where + sway));
    renderer->SetModelviewMatrix(placed.GetModelview());
    renderer->EnableBlending(kBlendSourceAlpha, kBlendOneMinusSourceAlpha, true);
    renderer->EnableDepthWrites(false);

    // In single precision, as the billboard program receives it.
    Matrix4 turned = facing * stretch;
    for (auto& row : turned.elem)
        for (double& e : row) e = static_cast<float>(e);
    BillboardMatrixSource source(turned);
    const double fade = cloud ? cloud->fade * cloud->alpha : 1.0;
    billboard->Draw(g_texture, false, fade, context ? context->outputScale : 1.0f, true, now, &placed, &source, own);
    renderer->SetModelviewMatrix(viewCamera->GetModelview());
}

} // namespace Welkara
