// The deck side of cirrus and cirrocumulus: seeding the one sheet, its
// record, its program and the fog inside the slab.
#include "CirriformCloudLayer.h"

#include "CirriformCloud.h"
#include "CirrusShader.h"
#include "FlatDeckRecord.h"
#include "StratiformDeckMakers.h"
#include "clouds/LocalFrame.h"
#include "core/ConfigValue.h"

#include <Welkara/CloudType.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/FrameContext.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

// Returns false while the renderer is not initialized or the stream has no record, and then leaves
// the existing clouds alone. Otherwise the old sheet is deleted before the new one is made, so the
// deck holds one sheet at most.
bool CirriformCloudLayer::SeedClouds(const FrameContext* context, ThreadCameraStreamData* stream)
{
    if (!context || !IsRendererInitialized(context, nullptr)) return false;
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data) return false;
    // Switched off again below whether or not a cloud was made; the early returns all come before
    // this line.
    s->SetForceImmediate(true);
    DeleteClouds(s);
    RestartRandom();
    RandomNumberGenerator* generator = GetRandomNumberGenerator();
    // The restarted generator gives its first number to the cloud and the following ones to the
    // choice of texture in CreateGeometry. Another order of draws would change the deck that a
    // given seed yields.
    CirriformCloud* cloud = MakeCloud(generator->UniformRandomDouble());
    if (cloud) {
        const Vector3 centre(data->centerX, data->altitude, data->centerZ);
        // The record keeps the centre in the local frame with y up, while clouds hold world
        // positions.
        cloud->SetWorldPosition(ToWorld(centre, s->GetCamera()->GetBasis3x3()));
        cloud->CreateGeometry(baseLength, baseWidth, generator, s);
        AddCloud(cloud, s);
    }
    s->SetForceImmediate(false);
    return cloud != nullptr;
}

void CirriformCloudLayer::WrapClouds(bool, Camera*, CloudLayerTcsUserData* data)
{
    // The sheet is drawn around the camera; only its placement is redone.
    if (wrapAroundCamera && !data->clouds.empty()) data->clouds.front()->needsReposition = true;
}

// Tints the fog while the camera is inside the slab, where Draw shows no sheet. Outside the slab
// the fog is left as it was.
void CirriformCloudLayer::ApplyInCloudFog(Sky* sky, const FrameContext*, Camera* camera, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    // The thickness must be positive, as the blend factor below divides by it.
    if (!data || !data->visible || thickness <= 0.0 || !sky) return;
    if (!camera) camera = s->GetCamera();
    const Vector3 c = LocalCameraPosition(camera);
    double cx = 0.0, cz = 0.0;
    GetCenter(camera, data, &cx, &cz);
    const double halfLength = baseLength * 0.5, halfWidth = baseWidth * 0.5;
    if (c.x < cx - halfLength || c.x > cx + halfLength || c.z < cz - halfWidth || c.z > cz + halfWidth) return;

    const Color fog(static_cast<float>(ConfigDouble("cirrus-fog-red", 0.8)),
                    static_cast<float>(ConfigDouble("cirrus-fog-green", 0.85)),
                    static_cast<float>(ConfigDouble("cirrus-fog-blue", 0.9)), 1.0f);
    const double density = ConfigDouble("cirrus-fog-density", 0.0002);
    const double top = baseAltitude + thickness;
    // The share of the horizon colour: 1 at the base and 0 at the top. In a slab from 8000 to
    // 8500, a camera at 8125 gives 375 / 500 = 0.75, so a quarter of the colour comes from the
    // deck's own lit fog.
    const float f = static_cast<float>(Clamp((top - c.y) / thickness, 0.0, 1.0));
    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    // Read before SetFogColor below replaces it with the blended colour.
    const Color horizon = billboards->GetFogColor();
    Color light;
    sky->GetSunOrMoonLightColor(&light);
    light.Normalize();
    // The weights add up to 1, so the light's hue is dropped and only its brightness scales the
    // deck's fog.
    const float brightness = 0.299f * light.r + 0.587f * light.g + 0.114f * light.b;
    const Color colour((1.0f - f) * fog.r * brightness + f * horizon.r, (1.0f - f) * fog.g * brightness + f * horizon.g,
                       (1.0f - f) * fog.b * brightness + f * horizon.b, 1.0f);

    if (c.y < baseAltitude || c.y > top) return;
    sky->SetFogDistanceOverride(top - c.y);
    Renderer* renderer = s->GetRenderer();
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    renderer->EnableFog(true);
    renderer->ConfigureFog(density, 1.0, 100000.0, rgba);
    // The billboards keep their own copy of the fog, which must match the renderer's; the sheet's
    // Draw takes its density from here too.
    billboards->SetFogColor(colour);
    billboards->SetFogDensity(density);
}

void* CirriformCloudLayer::GetShader(ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CirrusShader* shader = s ? s->GetCirrusShader() : nullptr;
    return shader ? shader->GetShader() : nullptr;
}

void CirriformCloudLayer::ReleaseShader(ThreadCameraStreamData* stream)
{
    // The program belongs to the stream, so other cirrus and cirrocumulus decks drawing on that
    // stream lose it as well.
    if (ThreadCameraStreamData* s = ResolveStream(stream)) s->DeleteCirrusShader();
}

bool CirriformCloudLayer::UnserializeClouds(const FrameContext* context, std::istream& in,
                                            ThreadCameraStreamData* stream)
{
    return ReadFlatDeckBlock(this, context, in, stream);
}

} // namespace Welkara

namespace Welkara {

CirrusCloudLayer::CirrusCloudLayer(const FrameContext* context) : CirriformCloudLayer(context)
{
    // An inherited member cannot stand in the initializer list, so it is set once the base is
    // built.
    type = CloudType::Cirrus;
}

CirriformCloud* CirrusCloudLayer::MakeCloud(double randomValue)
{
    // SeedClouds calls this through the base class and passes the new sheet on to AddCloud.
    return new CirrusCloud(this, randomValue);
}

CirroCumulusCloudLayer::CirroCumulusCloudLayer(const FrameContext* context) : CirriformCloudLayer(context)
{
    type = CloudType::CirroCumulus;
}

CirriformCloud* CirroCumulusCloudLayer::MakeCloud(double randomValue)
{
    return new CirroCumulusCloud(this, randomValue);
}

CloudLayer* MakeCirrusCloudLayer(const FrameContext* context)
{
    return new CirrusCloudLayer(context);
}

CloudLayer* MakeCirroCumulusCloudLayer(const FrameContext* context)
{
    return new CirroCumulusCloudLayer(context);
}

} // namespace Welkara
