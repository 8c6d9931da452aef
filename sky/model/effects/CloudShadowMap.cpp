// The shadow map's texture and the pass that draws the decks into it.
#include "CloudShadowMap.h"

#include "clouds/CloudLayerSorter.h"
#include "core/ConfigValue.h"
#include "core/SkyLight.h"
#include "core/SkyObjectFactories.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Color.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ViewPositionSource.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

void RegisterCloudShadowMap(SkyObjectFactories& factories)
{
    factories.createShadowMap = [](const FrameContext* context, int size,
                                   ThreadCameraStreamData* stream) -> ShadowMap* {
        return new CloudShadowMap(context, size, stream);
    };
}

// The stream is kept because the destructor releases the texture through its renderer, so the
// stream has to outlive this object.
CloudShadowMap::CloudShadowMap(const FrameContext* context, int textureSize, ThreadCameraStreamData* s)
    : size(textureSize), context(context), stream(s)
{
    Renderer* renderer = stream->GetRenderer();
    // A failed creation leaves texture null, and the later methods test for that: BeginRender and
    // DrawQueuedObjects return false, and GetTextureHandle returns null.
    if (!renderer->InitRenderTexture(size, size, &texture, RendererObjectName("Welkara::ShadowMap::Texture")))
        texture = nullptr;
    lightCamera = new Camera(renderer->IsRightHanded());
    sorter = new CloudLayerSorter();
}

CloudShadowMap::~CloudShadowMap()
{
    if (texture) stream->GetRenderer()->ReleaseRenderTexture(texture);
    delete sorter;
    delete lightCamera;
}

void CloudShadowMap::Update(const Vector3& lightDirection, bool wholeLayers, double maxDistance, Camera* camera,
                            ThreadCameraStreamData* s)
{
    // The order matters: Fit reads the sorter's list, and ComputeLightView reads the box centre,
    // radius and corners that Fit leaves. Without conditions the sorter keeps the list it had.
    if (context && context->conditions) sorter->BuildLayerList(context->conditions->GetCloudLayers(), s);
    Fit(wholeLayers, maxDistance, camera, s);
    ComputeLightView(lightDirection, camera);
}

void CloudShadowMap::SortLayers(Camera* camera, bool strictWeakOrdering, ThreadCameraStreamData* s)
{
    sorter->Sort(camera, strictWeakOrdering, s);
}

// Returns the sorter's own list by reference, so the next Update or SortLayers can change what the
// caller holds.
const WkVector<CloudDeck*>& CloudShadowMap::GetSortedLayers() const
{
    return sorter->GetLayers();
}

bool CloudShadowMap::BeginRender(const Color& lightColor, bool sunOrMoon, double darkness, Camera* camera,
                                 ThreadCameraStreamData* s)
{
    // The direction in floats, as the façade reports it.
    Vector3 world(0.0, 1.0, 0.0);
    // Without a context or a known direction the light stays straight overhead, which gives the
    // full amount below.
    if (context && GetWorldLightDirection(ResolveStream(context, s), sunOrMoon, &world))
        world = Vector3(static_cast<float>(world.x), static_cast<float>(world.y), static_cast<float>(world.z));
    // Basis times vector goes from world to the camera's local frame, the reverse of the product
    // in ComputeLightView, so light.y measures height above the horizon.
    const Vector3 light = camera->GetBasis3x3() * world;

    // The shadows fade out as the light nears the horizon.
    const double cutoff = ConfigDouble("shadow-sun-height-cutoff", 0.1);
    double amount = 1.0;
    // With the cutoff at 0.1, a light.y of 0.05 gives an amount of 0.5, and a darkness of 0.8 then
    // makes the strength 0.4. A light below the horizon clamps to 0.
    if (light.y < cutoff) amount = Clamp(light.y / cutoff, 0.0, 1.0);
    strength = static_cast<float>(amount * darkness);

    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    const float k = strength;
    // A blend from white to the light colour: at strength 0.4 a red of 0.5 gives 0.6 + 0.2 = 0.8.
    // The override is set before the texture test, so EndRender is needed even after a false
    // return.
    billboards->SetColorOverride(true, Color(1.0f - k + k * lightColor.r, 1.0f - k + k * lightColor.g,
                                             1.0f - k + k * lightColor.b, 1.0f));
    if (!texture) return false;

    Renderer* renderer = s->GetRenderer();
    renderer->GetViewport(&savedViewport[0], &savedViewport[1], &savedViewport[2], &savedViewport[3]);
    savedFog = billboards->GetFogDensity();
    billboards->SetFogDensity(BillboardRenderingParameters::kNoFogDensity);
    billboards->SetFogEnabled(false);

    // The target first: it keeps the viewport it finds and gives it back
    // when it is unbound.
    renderer->MakeRenderTextureCurrent(texture, false);
    renderer->SetViewport(0, 0, size, size);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    renderer->ClearScreen(white);
    // The queue is sorted from the light camera, so Update must already have placed it for this
    // frame.
    renderer->SortRenderables(lightCamera, lightCamera, s);
    return true;
}

bool CloudShadowMap::DrawQueuedObjects(Camera* camera, Camera* lightCameraToUse, bool final,
                                       ThreadCameraStreamData* s)
{
    if (!texture) return false;
    // Nothing to cast or no strength is not a failure: the texture stays white, which means no
    // shadow.
    if (!valid || strength <= 0.0f) return true;
    // The billboards take their orientation and view position from the light instead of the
    // camera, so they turn toward the light.
    BillboardMatrixSource matrixSource(lightBasis);
    ViewPositionSource view(lightPosition);
    // Raised only around the draw, so that IsRendering tells code running inside it that this is
    // the shadow pass.
    rendering = true;
    s->GetRenderer()->DrawRenderables(false, false, context, camera, lightCameraToUse, &matrixSource, &view, final,
                                      s);
    rendering = false;
    return true;
}

void CloudShadowMap::EndRender(ThreadCameraStreamData* s)
{
    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    // Lifted ahead of the texture test, matching BeginRender, which tints even when it returns
    // false.
    billboards->SetColorOverride(false, Color(1.0f, 1.0f, 1.0f, 1.0f));
    if (!texture) return;
    Renderer* renderer = s->GetRenderer();
    // Unbinding comes before SetViewport because it puts back a viewport of its own; the saved one
    // must have the last word.
    renderer->BindRenderTexture(texture, s->GetCamera());
    renderer->SetViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    billboards->SetFogDensity(savedFog);
    billboards->SetFogEnabled(true);
}

void* CloudShadowMap::GetTextureHandle(ThreadCameraStreamData* s)
{
    void* handle = nullptr;
    if (texture) s->GetRenderer()->GetRenderTextureTextureHandle(texture, &handle);
    return handle;
}

} // namespace Welkara
