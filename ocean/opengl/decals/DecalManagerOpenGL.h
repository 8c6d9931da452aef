#pragma once
// Decals on OpenGL: per (stream, camera) a decal program container and the
// list of decals that camera sees, collected before the grid is drawn and
// drawn after it, projected onto the water through the grid's depth texture.
#include <Marova/UserShaderList.h>

#include "base/ContextDataMap.h"
#include "decals/DecalManager.h"

#include <memory>
#include <utility>

namespace Marova {

class DecalManagerOpenGL;
class DecalsFXContainerOpenGL;

struct DecalContextData {
    DecalContextData(Stream* stream, DecalManagerOpenGL* manager);
    ~DecalContextData();

    std::unique_ptr<DecalsFXContainerOpenGL> container;
    DecalManager::DecalList visible;
};

class DecalManagerOpenGL : public DecalManager {
public:
    DecalManagerOpenGL(Environment* environment, const UserShaderList& userShaders);
    ~DecalManagerOpenGL() override;

    Decal* CreateDecal(std::uint64_t texture, double size) override;
    // Draws the visible decals of the pair over the water; nothing while the
    // manager holds no decal or the pair's program failed.
    void Draw(std::uint64_t depthTexture, Stream* context, Camera* camera) override;
    bool HasVisibleDecals(Stream* context, Camera* camera) override;
    bool UpdateVisibleDecals(Stream* context, Camera* camera) override;
    bool Initialize(Stream* context) override;
    bool ReloadShaders(const UserShaderList& userShaders) override;
    std::uint64_t GetShader(Stream* context, Camera* camera) override;
    void SetupContext(Stream* context, Camera* camera) override;

    // The pair's record, made on first use; null without a stream.
    DecalContextData* FindRecord(Stream* context, Camera* camera);
    const UserShaderList& GetUserShaders() const { return userShaders_; }
    std::size_t GetRecordCount() const { return records_.GetSize(); }

private:
    using PairKey = std::pair<Stream*, Camera*>;

    UserShaderList userShaders_;
    ContextDataMap<PairKey, DecalContextData> records_;
};

} // namespace Marova
