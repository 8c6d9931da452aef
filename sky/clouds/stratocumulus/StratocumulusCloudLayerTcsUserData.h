#pragma once
// A volumetric stratocumulus deck's record in one camera stream, kept in the
// stream's user-data map under the deck: the voxel volume with its light
// state and 3-D texture, and the bounding box drawn to ray-march it.
#include <Welkara/Color.h>
#include <Welkara/Extension/TcsUserData.h>
#include <Welkara/Matrix3.h>
#include <Welkara/Matrix4.h>
#include <Welkara/Vector3.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>

namespace Welkara {

class IndexBuffer;
class StratocumulusCloudLayer;
class ThreadCameraStreamData;
class VertexBuffer;

class StratocumulusCloudLayerTcsUserData : public TcsUserData {
public:
    static constexpr int kBoxVertexCount = 8;
    static constexpr int kBoxIndexCount = 48;

    // Makes the box buffers on the stream's renderer and takes the noise
    // volume of the stream's puff textures (the default stream's when
    // textures are shared).
    StratocumulusCloudLayerTcsUserData(StratocumulusCloudLayer* deck, ThreadCameraStreamData* stream);
    StratocumulusCloudLayerTcsUserData(const StratocumulusCloudLayerTcsUserData&) = delete;
    StratocumulusCloudLayerTcsUserData& operator=(const StratocumulusCloudLayerTcsUserData&) = delete;
    // Deletes the box buffers and releases the volume textures.
    ~StratocumulusCloudLayerTcsUserData() override;

    // Replaces the volume texture and its clearance texture (each voxel's
    // distance from cloud, and its cloud smoothed over the light step, in
    // voxels); false (and neither texture) when the renderer refuses either.
    bool LoadVolumeTexture(int gridX, int gridZ, int gridY, bool wrap, double lightStep, const char* debugName);
    void ReleaseVolumeTexture();

    // The next lighting relights the whole volume.
    bool forceRelight = true;
    // Wrapping decks: the camera frame and position of the last box update,
    // and the camera's movement since, in the deck frame.
    Matrix3 cameraBasis;
    Vector3 accumulatedCameraOffset;
    Vector3 lastCameraPosition;
    // Added to the box's texture coordinates to find the volume's.
    Vector3 originTexCoords;
    // What the box was last built with: the modelview into its eye space
    // and, for a wrapping deck, the view position less the camera's and the
    // camera's height (deck frame).
    Matrix4 boxModelview;
    Vector3 boxViewOffset;
    double boxCameraHeight = 0.0;
    Color lightColor{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 worldLightDirection;
    // Toward the light, in the deck frame.
    Vector3 objectLightDirection;
    // The direction the light bytes were computed for.
    Vector3 storedLightDirection;
    // The next slice of an incremental relight; 0 when none is in progress.
    std::int32_t relightCounter = 0;
    // Grid x by z by y voxels, x fastest: occupancy (255 cloud, 0 clear), light.
    WkVector<std::uint8_t> volume;
    // One byte per voxel that varies its light a little: the factor 1 - 0.1 x
    // a uniform draw, the draw kept in 256 steps.
    WkVector<std::uint8_t> lightModulation;
    static std::uint8_t ModulationOf(float uniform)
    {
        return static_cast<std::uint8_t>(uniform * 255.0f + 0.5f);
    }
    static float ModulationFactor(std::uint8_t modulation) { return 1.0f - (0.1f / 255.0f) * modulation; }

    StratocumulusCloudLayer* deck;
    ThreadCameraStreamData* stream;
    void* noiseVolume = nullptr;
    VertexBuffer* boxVertices = nullptr;
    IndexBuffer* boxIndices = nullptr;
    void* volumeTexture = nullptr;
    // Each voxel's distance from cloud in voxels (StratocumulusClearance),
    // in both bytes; null when the renderer refused it (no striding).
    void* clearanceTexture = nullptr;
};

} // namespace Welkara
