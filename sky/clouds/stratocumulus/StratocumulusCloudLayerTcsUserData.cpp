#include "StratocumulusCloudLayerTcsUserData.h"

#include "ConfigValue.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/IndexBuffer.h>
#include <Welkara/MetaballTextureManager.h>
#include <Welkara/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/VertexBuffer.h>

#include "StratocumulusCloudLayer.h"

namespace Welkara {

StratocumulusCloudLayerTcsUserData::StratocumulusCloudLayerTcsUserData(StratocumulusCloudLayer* owner,
                                                                       ThreadCameraStreamData* s)
    : deck(owner), stream(s)
{
    Atmosphere* atmosphere = owner->GetAtmosphere();
    ThreadCameraStreamData* textureStream =
        AreTexturesShared() && atmosphere && atmosphere->GetDefaultStream() ? atmosphere->GetDefaultStream() : s;
    if (MetaballTextureManager* textures = textureStream->GetMetaballTextureManager())
        noiseVolume = textures->GetNoiseVolumeTexture();
    Renderer* renderer = s->GetRenderer();
    boxVertices = new VertexBuffer(kBoxVertexCount, RendererObjectName("StratocumulusCloudLayer::VertexBuffer"),
                                   renderer, false);
    boxIndices = new IndexBuffer(kBoxIndexCount, RendererObjectName("StratocumulusCloudLayer::IndexBuffer"),
                                 renderer, false);
}

StratocumulusCloudLayerTcsUserData::~StratocumulusCloudLayerTcsUserData()
{
    delete boxVertices;
    delete boxIndices;
    ReleaseVolumeTexture();
}

bool StratocumulusCloudLayerTcsUserData::LoadVolumeTexture(int gridX, int gridZ, int gridY, bool wrap,
                                                          const char* debugName)
{
    ReleaseVolumeTexture();
    if (volume.empty()) return false;
    if (!stream->GetRenderer()->Load3DTextureLA(volume.data(), gridX, gridZ, gridY, &volumeTexture, wrap, wrap, false,
                                                RendererObjectName(debugName)))
        volumeTexture = nullptr;
    return volumeTexture != nullptr;
}

void StratocumulusCloudLayerTcsUserData::ReleaseVolumeTexture()
{
    if (volumeTexture) stream->GetRenderer()->ReleaseTexture(volumeTexture);
    volumeTexture = nullptr;
}

} // namespace Welkara
