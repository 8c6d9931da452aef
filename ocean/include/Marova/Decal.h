#pragma once
// One texture projected onto the water inside a box standing on the sea at a
// position: the graphics-neutral base of the renderers' decals. The
// footprint volume follows the position and size; the visible volume is the
// footprint scaled and rotated, rebuilt each frame by the decal manager.
// Whoever creates a decal deletes it.
#include <Marova/DecalVolume.h>
#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/MemObject.h>
#include <Marova/Vector3.h>

#include <cstdint>

namespace Marova {

class Environment;
class Stream;

class Decal : public MemObject {
public:
    // Reads "decal-volume-height" (15) and "decal-volume-scale" (1) and builds
    // the footprint volume at the origin.
    Decal(Environment* environment, std::uint64_t texture, double size);
    virtual ~Decal();

    Decal(const Decal&) = delete;
    Decal& operator=(const Decal&) = delete;

    // Builds the renderer's box buffers.
    virtual bool CreateBuffers() = 0;
    virtual bool Draw(bool cameraInside, Stream* context) = 0;
    virtual void Bind(Stream* context);
    virtual void Unbind(Stream* context);

    void SetPosition(const Vector3& position);
    const Vector3& GetPosition() const { return position_; }
    // Rebuilds the footprint volume from the local basis at the position:
    // east and north across size, up across the volume height.
    void ComputeBounds();

    // World coordinates relative to the reference point into decal space.
    void GetDecalMatrix(Matrix4& out, const Vector3& referencePoint) const;

    std::uint64_t GetTexture() const { return texture_; }
    double GetSize() const { return size_; }
    Environment* GetEnvironment() const { return environment_; }
    double GetVolumeHeight() const { return volumeHeight_; }
    float GetVolumeScale() const { return volumeScale_; }
    // Drawn only while above 0.
    void SetAlpha(float alpha) { alpha_ = alpha; }
    float GetAlpha() const { return alpha_; }
    // Stretch the footprint along east and north.
    void SetScale(float scaleX, float scaleZ)
    {
        scaleX_ = scaleX;
        scaleZ_ = scaleZ;
    }
    float GetScaleX() const { return scaleX_; }
    float GetScaleZ() const { return scaleZ_; }
    // Radians about the local up vector.
    void SetRotation(double rotation) { rotation_ = rotation; }
    double GetRotation() const { return rotation_; }
    void SetColorUVOffset(float u, float v)
    {
        colorUVOffset_[0] = u;
        colorUVOffset_[1] = v;
    }
    const float* GetColorUVOffset() const { return colorUVOffset_; }
    void SetAdditiveBlend(bool additive) { additiveBlend_ = additive; }
    bool GetAdditiveBlend() const { return additiveBlend_; }

    const DecalVolume& GetFootprintVolume() const { return footprintVolume_; }
    const DecalVolume& GetVisibleVolume() const { return visibleVolume_; }
    const Matrix3& GetRotationMatrix() const { return rotationMatrix_; }
    // Set by the decal manager when it collects the visible decals.
    void SetVisibleVolume(const DecalVolume& volume, const Matrix3& rotation)
    {
        visibleVolume_ = volume;
        rotationMatrix_ = rotation;
    }

protected:
    std::uint64_t texture_;
    Vector3 position_;
    double size_;
    Environment* environment_;   // not owned
    double volumeHeight_ = 15.0;
    float volumeScale_ = 1.0f;
    float alpha_ = 1.0f;
    float scaleX_ = 1.0f;
    float scaleZ_ = 1.0f;
    double rotation_ = 0.0;
    float colorUVOffset_[2] = {0.0f, 0.0f};
    Matrix3 rotationMatrix_;
    DecalVolume footprintVolume_;
    DecalVolume visibleVolume_;
    bool additiveBlend_ = false;
};

} // namespace Marova
