#pragma once
// The graphics-neutral base of the renderers' decal managers: the list of
// decals on the water (in the order they were added; not owned), the
// collection of those a camera sees, and the local frame and near-clip
// distance the renderers draw them with. The ocean calls it under its mutex.
#include <Marova/MarovaAllocator.h>
#include <Marova/Matrix4.h>
#include <Marova/MemObject.h>
#include <Marova/UserShaderList.h>

#include <cstdint>
#include <vector>

namespace Marova {

class Camera;
class Decal;
class Environment;
class Stream;

class DecalManager : public MemObject {
public:
    using DecalList = std::vector<Decal*, MarovaAllocator<Decal*>>;

    // Reads "decal-depth-offset" (-0.001) and "decal-get-depth-range" (false).
    explicit DecalManager(Environment* environment);
    // Frees the list only; the decals belong to whoever created them.
    virtual ~DecalManager();

    DecalManager(const DecalManager&) = delete;
    DecalManager& operator=(const DecalManager&) = delete;

    // The renderer's decal; null when it cannot be made.
    virtual Decal* CreateDecal(std::uint64_t texture, double size) = 0;
    virtual void Draw(std::uint64_t depthTexture, Stream* context, Camera* camera) = 0;
    virtual bool HasVisibleDecals(Stream* context, Camera* camera) = 0;
    virtual bool UpdateVisibleDecals(Stream* context, Camera* camera) = 0;
    virtual bool Initialize(Stream* context) = 0;
    virtual bool ReloadShaders(const UserShaderList& userShaders);
    virtual std::uint64_t GetShader(Stream* context, Camera* camera) = 0;
    virtual void D3D9DeviceLost();
    virtual void D3D9DeviceReset();
    virtual void SetupContext(Stream* context, Camera* camera);

    void AddDecal(Decal* decal);
    // Removes every entry equal to the decal.
    void RemoveDecal(Decal* decal);
    const DecalList& GetDecals() const { return decals_; }

    // Rebuilds each decal's visible volume (footprint scaled, then rotated
    // about the camera's up vector) and appends, in list order, those with
    // alpha above 0 that the camera does not cull. Nothing without a camera.
    void CollectVisibleDecals(DecalList& out, Camera* camera) const;
    // Rows east, up, -(up x east) at the camera; identity without camera.
    void ComputeLocalBasis(Matrix4& out, const Camera* camera) const;
    // The near plane's distance from the eye for a projection matrix; the
    // renderers use it as the tolerance when testing the eye against a box.
    double GetNearClipDistance(const Matrix4& projection) const;

    Environment* GetEnvironment() const { return environment_; }
    float GetDepthOffset() const { return depthOffset_; }
    bool GetDepthRange() const { return getDepthRange_; }

protected:
    DecalList decals_;
    Environment* environment_;   // not owned
    float depthOffset_ = -0.001f;
    bool getDepthRange_ = false;
};

} // namespace Marova
