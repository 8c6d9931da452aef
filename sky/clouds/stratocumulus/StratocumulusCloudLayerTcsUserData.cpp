/*
 * Owns the renderer objects of a deck's record in one stream. The box buffers live as long as the
 * record, while the volume and clearance textures are remade from the volume bytes at each load. A
 * load drops the old pair, uploads the occupancy and light voxels, then derives a second
 * two-channel texture from the same bytes. The two textures exist together or not at all, which
 * the drawing code checks before it marches.
 */
#include "StratocumulusCloudLayerTcsUserData.h"

#include "core/ConfigValue.h"

#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/MetaballTextureManager.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>

#include "StratocumulusClearance.h"
#include "StratocumulusSmoothing.h"
#include "StratocumulusCloudLayer.h"

namespace Welkara {

StratocumulusCloudLayerTcsUserData::StratocumulusCloudLayerTcsUserData(StratocumulusCloudLayer* owner,
                                                                       ThreadCameraStreamData* s)
    : deck(owner), stream(s)
{
    ThreadCameraStreamData* textureStream = TextureStream(owner->GetFrameContext(), s);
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
    // The release goes through the stream's renderer, so the stream and its renderer must still be
    // alive when the record is deleted.
    ReleaseVolumeTexture();
}

bool StratocumulusCloudLayerTcsUserData::LoadVolumeTexture(int gridX, int gridZ, int gridY, bool wrap,
                                                          double lightStep, const char* debugName)
{
    // The old pair goes before any check, so an empty volume or a refused upload leaves no stale
    // texture behind.
    ReleaseVolumeTexture();
    if (volume.empty()) return false;
    Renderer* renderer = stream->GetRenderer();
    if (!renderer->Load3DTextureLA(volume.data(), gridX, gridZ, gridY, &volumeTexture, wrap, wrap, false,
                                   RendererObjectName(debugName))) {
        volumeTexture = nullptr;
        return false;
    }
    // The march reads its cloud here too: without it the deck draws nothing.
    const WkVector<std::uint8_t> clearance = StratocumulusClearance(volume, gridX, gridZ, gridY, wrap);
    const WkVector<std::uint8_t> cloud = StratocumulusSmoothedCloud(volume, clearance, gridX, gridZ, gridY, wrap, lightStep);
    WkVector<std::uint8_t> bytes(clearance.size() * 2);
    for (std::size_t i = 0; i < clearance.size(); ++i) {
        // The two channels are interleaved: voxel 3 puts its clearance in byte 6 and its smoothed
        // cloud in byte 7.
        bytes[2 * i] = clearance[i];
        bytes[2 * i + 1] = cloud[i];
    }
    if (!renderer->Load3DTextureLA(bytes.data(), gridX, gridZ, gridY, &clearanceTexture, wrap, wrap, false,
                                   RendererObjectName("Welkara::Stratocumulus Cloud Layer Clearance Texture"))) {
        clearanceTexture = nullptr;
        ReleaseVolumeTexture();
        return false;
    }
    return true;
}

void StratocumulusCloudLayerTcsUserData::ReleaseVolumeTexture()
{
    Renderer* renderer = stream->GetRenderer();
    if (volumeTexture) renderer->ReleaseTexture(volumeTexture);
    if (clearanceTexture) renderer->ReleaseTexture(clearanceTexture);
    // Nulled handles make a repeated release do nothing; a load and the destructor both come
    // through here.
    volumeTexture = clearanceTexture = nullptr;
}

} // namespace Welkara
