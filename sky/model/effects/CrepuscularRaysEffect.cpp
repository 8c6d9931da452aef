/*
 * Adds the sun's shafts to a view in stages that share one occluder texture. Update projects the
 * sun onto the screen and sets the intensity; through Shown, that and the strength decide whether
 * the later stages do any work. BeginOccluders has the renderer copy reduced-resolution clouds
 * into the texture, DrawOccluders ends the copying and draws the rest, and Draw blends the blurred
 * result over the view. occludersCleared links them: the first occluder stage to clear the texture
 * sets it, and Draw resets it, so Draw must close each frame even when no shafts show.
 */
#include "CrepuscularRaysEffect.h"

#include "core/BlendFactorCodes.h"
#include "core/BoundedSetting.h"
#include "core/ConfigValue.h"
#include "core/ConstantLocationArray.h"
#include "core/ShaderConstantWriter.h"
#include "core/ShaderProgramLoad.h"
#include "core/SkyObjectFactories.h"

#include <Welkara/Camera.h>
#include <Welkara/Color.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/Extension/ViewPositionSource.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>

namespace Welkara {

// The order must follow the Constant enum, whose values index both this table and locations.
const char* const CrepuscularRaysEffect::kConstantNames[kConstantCount] = {
    "wk_lightPositionOnScreen", "wk_parameters", "wk_lightColor", "wk_outputScale"};

void RegisterCrepuscularRaysEffect(SkyObjectFactories& factories)
{
    factories.createCrepuscularRays = [](ThreadCameraStreamData* stream) -> CrepuscularRays* {
        return new CrepuscularRaysEffect(stream);
    };
}

CrepuscularRaysEffect::CrepuscularRaysEffect(ThreadCameraStreamData* s) : stream(s)
{
    Renderer* renderer = stream->GetRenderer();
    // 64 MB at most: a side of 2147483647 ended the host, and one of 46341
    // left GL_INVALID_VALUE.
    textureSize = BoundedConfigInt("crepuscular-rays-texsize", textureSize, 1, 4096);
    // With no texture, BeginOccluders does nothing, while DrawOccluders and Draw return false
    // whenever shafts are due.
    if (!renderer->InitRenderTexture(textureSize, textureSize, &texture,
                                     RendererObjectName("Welkara::CrepuscularRays::Texture")))
        texture = nullptr;
    shader = LoadShaderProgram(renderer, "Shaders/VolumetricLighting.cg");
    // Locations are looked up for OpenGL only; elsewhere they stay at -1. The constant writer in
    // Draw is given the names as well.
    if (shader && renderer->IsOpenGL()) LookUpConstantLocations(renderer, shader, kConstantNames, kConstantCount, locations);
    Configuration::GetFloat("crepuscular-rays-exposure", exposure);
    Configuration::GetFloat("crepuscular-rays-decay", decay);
    Configuration::GetFloat("crepuscular-rays-density", density);
    Configuration::GetFloat("crepuscular-rays-weight", weight);
    Configuration::GetInt("crepuscular-rays-resolution-divisor", resolutionDivisor);
    // No coarser than the renderer's targets go: beyond that the walk would
    // run at the view's full size, the dearest of all.
    resolutionDivisor = std::clamp(resolutionDivisor, 1, Renderer::kMaxReducedResolution);
    skyBoxHalfSize = ConfigDouble("sky-box-size", 1000.0) * UnitScale * 0.5;

    // A full-screen quad at the configured depth within the depth range.
    float depthNear = 0.0f, depthFar = 1.0f;
    renderer->GetDepthRange(&depthNear, &depthFar);
    const double d = ConfigDouble("crepuscular-rays-depth", 0.5);
    // Interpolates between the ends of the depth range: a setting of 0.5 gives 0.5 for a range of
    // 0 to 1, and 0 for a range of -1 to 1. Draw needs the same value again for the
    // reduced-resolution pass.
    quadDepth = static_cast<float>((1.0 - d) * depthNear + d * depthFar);
    const bool direct3D = renderer->IsDirect3D();
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    const float glCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Direct3D counts v from the top of a texture and OpenGL from the bottom, so the two tables
    // differ only in v.
    const float dxCoords[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    quad = new VertexBuffer(4, RendererObjectName("CrepuscularRays::VertexBuffer"), renderer, false);
    if (quad->GetHandle() && quad->Lock()) {
        Vertex* v = quad->GetVertices();
        for (int i = 0; v && i < 4; ++i) {
            v[i].x = corners[i][0];
            v[i].y = corners[i][1];
            v[i].z = quadDepth;
            v[i].w = 1.0f;
            v[i].SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
            v[i].SetUV(direct3D ? dxCoords[i][0] : glCoords[i][0], direct3D ? dxCoords[i][1] : glCoords[i][1]);
        }
        quad->Unlock();
    }
    quadIndices = new IndexBuffer(4, RendererObjectName("CrepuscularRays::IndexBuffer"), renderer, false);
    if (quadIndices->GetHandle() && quadIndices->Lock()) {
        if (unsigned* indices = quadIndices->GetIndices()) {
            // Top left, top right, bottom left, bottom right: as a strip these make two triangles,
            // 3-2-0 and 2-0-1, that cover the quad.
            const unsigned strip[4] = {3, 2, 0, 1};
            for (int i = 0; i < 4; ++i) indices[i] = strip[i];
        }
        quadIndices->Unlock();
    }
}

CrepuscularRaysEffect::~CrepuscularRaysEffect()
{
    Renderer* renderer = stream->GetRenderer();
    if (texture) renderer->ReleaseRenderTexture(texture);
    renderer->DeleteShader(shader);
    delete quad;
    delete quadIndices;
}

void CrepuscularRaysEffect::Update(Ephemeris* ephemeris, const Color& sunColor, bool geocentric, double cloudCoverage,
                                   Camera* camera, ThreadCameraStreamData* s)
{
    lightColor = Vector3(sunColor.r, sunColor.g, sunColor.b);
    intensity = 1.0f;
    // An intensity of zero makes Shown false, so the occluder and shaft draws are skipped for the
    // frame; the last screen position is left as it was.
    if (!ephemeris || !camera) {
        intensity = 0.0f;
        return;
    }
    Vector3 direction = geocentric ? ephemeris->sunGeocentric : ephemeris->sunHorizon;
    direction.Normalize();
    // The length sets how deep the sun's point falls between the clip planes, which the test on
    // p.z depends on.
    direction *= skyBoxHalfSize;
    // The horizon direction is in the camera's local frame and is turned into world space here;
    // the geocentric one is used as it is.
    if (!geocentric) direction = direction * camera->GetBasis3x3();

    // Only the camera's rotation: the sun is infinitely far.
    Matrix4 rotation = camera->GetModelview();
    rotation.elem[0][3] = rotation.elem[1][3] = rotation.elem[2][3] = 0.0;
    screenPosition = (camera->GetProjection() * rotation).MultiplyVector3(direction);
    const Vector3& p = screenPosition;
    // p refers to screenPosition itself, so this must be worked out before z is zeroed further
    // down.
    const bool behind = p.z <= 0.0 || p.z > 1.0;
    const bool offScreen = p.x <= -1.0 || p.x > 1.0 || p.y <= -1.0 || p.y > 1.0 || behind;

    bool placed = false;
    // Keeps the shafts when the sun is beyond the screen's edge, but not when it is behind. A
    // configured position is used only if both coordinates are set, and is taken as texture
    // coordinates; the fade below still follows the sun's own position.
    if (ConfigBool("crepuscular-rays-always-on", false)) {
        if (behind) intensity = 0.0f;
        double x = 0.0, y = 0.0;
        if (Configuration::GetDouble("crepuscular-rays-sun-pos-x", x) &&
            Configuration::GetDouble("crepuscular-rays-sun-pos-y", y)) {
            lightPositionOnScreen = Vector3(x, y, 0.0);
            placed = true;
        }
    } else if (offScreen) {
        intensity = 0.0f;
    }
    if (!placed) {
        // Zeroed so that the length taken below is a distance within the screen plane.
        screenPosition.z = 0.0;
        double v = p.y * 0.5 + 0.5;
        if (s->GetRenderer()->IsDirect3D()) v = 1.0 - v;
        // From -1..1 to 0..1: a sun at (0.5, -0.5) goes to (0.75, 0.25), or to (0.75, 0.75) on
        // Direct3D, where v runs downward.
        lightPositionOnScreen = Vector3(p.x * 0.5 + 0.5, v, 0.5);
    }
    // Full shafts within 1.5 of the screen's centre, none beyond 2.5.
    const double t = SmoothStep(1.5, 2.5, screenPosition.Length());
    intensity = static_cast<float>((1.0 - t) * intensity * cloudCoverage);
}

namespace {

// Draws into the whole texture from here to BindRenderTexture; the caller
// gives the viewport back.
void MakeTextureCurrent(Renderer* renderer, void* texture, int size, bool clear)
{
    renderer->MakeRenderTextureCurrent(texture, clear);
    renderer->SetViewport(0, 0, size, size);
    if (clear) {
        // White stands for open sky, the state before a cloud covers it.
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        renderer->ClearScreen(white);
    }
}

} // namespace

void CrepuscularRaysEffect::BeginOccluders(ThreadCameraStreamData* s)
{
    if (!Shown() || !texture) return;
    Renderer* renderer = s->GetRenderer();
    // Cleared once a frame: a second call must not wipe out clouds already copied.
    if (!occludersCleared) {
        int viewport[4];
        renderer->GetViewport(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
        MakeTextureCurrent(renderer, texture, textureSize, true);
        // The texture is current only for the clear. The clouds themselves go to the view, so
        // target and viewport are put back at once, and the copying goes on until DrawOccluders
        // ends it.
        renderer->BindRenderTexture(texture, s->GetCamera());
        renderer->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        occludersCleared = true;
    }
    renderer->CopyReducedRunsInto(texture);
}

bool CrepuscularRaysEffect::DrawOccluders(const FrameContext* context, Camera* camera, ThreadCameraStreamData* s)
{
    // No shafts to draw counts as success; only a missing texture is reported as a failure.
    if (!Shown()) return true;
    if (!texture) return false;
    Renderer* renderer = s->GetRenderer();
    // Copying ends before the texture becomes the target, so that what is drawn into it is not
    // copied into it too.
    renderer->CopyReducedRunsInto(nullptr);
    int viewport[4];
    renderer->GetViewport(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    // Clears only if BeginOccluders has not, because by now the texture may hold copied clouds.
    MakeTextureCurrent(renderer, texture, textureSize, !occludersCleared);
    // Lets code running inside the draw learn, through IsDrawingOccluders, that it is filling the
    // occluder texture.
    drawingOccluders = true;
    BillboardMatrixSource matrixSource(camera);
    ViewPositionSource view(camera);
    renderer->DrawUncopiedRenderables(false, false, context, camera, camera, &matrixSource, &view, true, s);
    renderer->BindRenderTexture(texture, s->GetCamera());
    drawingOccluders = false;
    occludersCleared = true;
    renderer->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return true;
}

bool CrepuscularRaysEffect::Draw(float outputScale, ThreadCameraStreamData* s)
{
    // Ahead of each return, so the next frame starts with a fresh clear even if this one draws
    // nothing.
    occludersCleared = false;
    if (!Shown()) return true;
    if (!texture || !shader || !quad || !quad->GetHandle() || !quadIndices || !quadIndices->GetHandle()) return false;
    Renderer* renderer = s->GetRenderer();
    void* occluders = nullptr;
    renderer->GetRenderTextureTextureHandle(texture, &occluders);

    // The walk toward the sun is smooth across the screen and costs a
    // hundred texture reads a pixel: it runs at a fraction of the view's
    // resolution, composited as the clouds' puffs are.
    const bool reduced = renderer->BeginReducedResolution(resolutionDivisor);
    // The walk lies on the quad, whatever the scene's depth behind it.
    if (reduced) renderer->ReducedResolutionAtDepth(quadDepth);
    renderer->EnableTexture2D(true);
    renderer->EnableLighting(false);
    renderer->EnableBackfaceCulling(false);
    // Additive: the frame keeps its full value and the shafts can only brighten it.
    renderer->EnableBlending(kBlendSourceAlpha, kBlendOne, false);
    renderer->EnableTexture(occluders, 0);
    // The quad is tested against the depth buffer at its own depth but leaves no trace there for
    // later draws.
    renderer->EnableDepthReads(true);
    renderer->EnableDepthWrites(false);
    renderer->BindShader(shader);

    const ShaderConstantWriter constants(renderer, shader, locations, kConstantNames);
    constants.Set(kOutputScale, Vector4(outputScale, 0.0, 0.0, 1.0));
    constants.Set(kLightPositionOnScreen, Vector4(lightPositionOnScreen, 1.0));
    // Intensity and strength scale the exposure alone: 0.0034 at an intensity of 0.5 and a
    // strength of 1 becomes 0.0017. The other three shape the blur and stay as configured.
    constants.Set(kParameters, Vector4(exposure * intensity * strength, decay, density, weight));
    constants.Set(kLightColor, Vector4(lightColor, 1.0));

    renderer->DrawStrip(quad->GetHandle(), quadIndices->GetHandle(), 0, 4, 4, true, true);
    if (reduced) renderer->EndReducedResolution();
    renderer->UnbindShader();
    renderer->DisableTexture(0);
    return true;
}

} // namespace Welkara
