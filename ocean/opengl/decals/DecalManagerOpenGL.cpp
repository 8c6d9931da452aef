/*
 * Keeps a record for each stream and camera pair, holding a shader container and a list of visible
 * decals, and draws that list as boxes. FindRecord creates the record on first use and is how the
 * other methods reach it. UpdateVisibleDecals has to run before Draw for the same pair, because
 * Draw walks the stored list and collects nothing itself. ReloadShaders replaces the records, so
 * their lists stay empty until the next update.
 */
#include "DecalManagerOpenGL.h"

#include "opengl/base/GLCapabilities.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/StreamScope.h"
#include "DecalOpenGL.h"
#include "DecalsFXContainerOpenGL.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "opengl/base/EnvironmentOpenGL.h"

#include <vector>

namespace Marova {

DecalContextData::DecalContextData(Stream* stream, DecalManagerOpenGL* manager)
    : container(std::make_unique<DecalsFXContainerOpenGL>(stream, manager))
{
}

// Defined here, where DecalsFXContainerOpenGL is a complete type, as the unique_ptr needs in order
// to delete it.
DecalContextData::~DecalContextData() = default;

DecalManagerOpenGL::DecalManagerOpenGL(Environment* environment, const UserShaderList& userShaders)
    : DecalManager(environment), userShaders_(userShaders)
{
}

// The containers were given a pointer to this manager, so they go while it is still whole.
DecalManagerOpenGL::~DecalManagerOpenGL() { records_.Clear(); }

DecalContextData* DecalManagerOpenGL::FindRecord(Stream* context, Camera* camera)
{
    StreamScope scope(environment_, context);
    Stream* stream = scope.GetStream();
    if (!stream) return nullptr;
    // The key uses the stream that the scope yields, not the context passed in, which may be null.
    return records_.FindOrCreate(PairKey(stream, camera), [&] { return new DecalContextData(stream, this); });
}

Decal* DecalManagerOpenGL::CreateDecal(std::uint64_t texture, double size)
{
    if (!environment_) return nullptr;
    // The vertex attribute index comes from the default camera's record; without a record the
    // decal gets -1.
    DecalContextData* record = FindRecord(nullptr, environment_->GetDefaultCamera());
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
    const bool bindless = environmentGL && environmentGL->GetCapabilities() &&
                          environmentGL->GetCapabilities()->bindlessVertexBuffers;
    return new DecalOpenGL(environment_, texture, size, bindless, record ? record->container->GetPositionAttribute() : -1);
}

void DecalManagerOpenGL::Draw(std::uint64_t depthTexture, Stream* context, Camera* camera)
{
    // Leaving before FindRecord means that a manager without decals builds no shader container
    // here.
    if (decals_.empty() || !environment_) return;
    StreamScope scope(environment_, context);
    Stream* stream = scope.GetStream();
    DecalContextData* record = FindRecord(context, camera);
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
    const GLCapabilities* caps = environmentGL ? environmentGL->GetCapabilities() : nullptr;
    if (!stream || !record || !caps || !camera) return;
    DecalsFXContainerOpenGL& container = *record->container;
    // Boxes drawn without the decal program would draw with whatever program is bound.
    if (!container.GetProgram()) return;
    const int attribute = container.GetPositionAttribute();
    const bool vertexArrays = environment_->GetRendererType() > OPENGL_LEGACY;

    container.SetupFrame(static_cast<GLuint>(depthTexture), camera);
    // With bindless buffers the format of four floats per corner is set once for the whole loop,
    // and each decal's Bind then supplies only its addresses.
    if (caps->bindlessVertexBuffers && attribute >= 0) {
        OpenGLUtils::EnableGeometryUnifiedMemory(stream);
        stream->VertexAttribPointer(static_cast<unsigned>(attribute), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        stream->EnableVertexAttribArray(static_cast<unsigned>(attribute));
    }
    // The near plane can cut away a box's front faces while the camera is still just outside it,
    // so the near distance serves as tolerance for the inside test.
    const double tolerance = GetNearClipDistance(camera->GetProjectionMatrix());
    // Rewound once, ahead of the loop: a reset per decal could hand out a block that an earlier
    // decal's recorded upload still uses.
    container.ResetBlocks();
    for (Decal* decal : record->visible) {
        auto* decalGL = static_cast<DecalOpenGL*>(decal);
        const bool inside = decal->GetVisibleVolume().Contains(camera->GetPosition(), tolerance);
        container.SetDecalParameters(*decalGL, camera);
        decalGL->Bind(stream);
        // The pointer call captures the buffer bound at that moment, so it must follow Bind and be
        // repeated for each decal. Legacy renderers skip it, as Bind sets their vertex pointer.
        if (!caps->bindlessVertexBuffers && vertexArrays && attribute >= 0) {
            stream->VertexAttribPointer(static_cast<unsigned>(attribute), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
            stream->EnableVertexAttribArray(static_cast<unsigned>(attribute));
        }
        decalGL->Draw(inside, stream);
        decalGL->Unbind(stream);
    }
    // Left enabled, unified memory would make later draws fetch vertices from addresses instead of
    // their bound buffers.
    if (caps->bindlessVertexBuffers && attribute >= 0) {
        OpenGLUtils::DisableGeometryUnifiedMemory(stream);
        stream->DisableVertexAttribArray(static_cast<unsigned>(attribute));
    }
    if (caps->hasUBOs) {
        if (caps->bindlessUBOs) {
            OpenGLUtils::DisableUniformBufferUnifiedMemory(stream);
        } else {
            OpenGLUtils::UnbindUniformBlock(0, stream);
            OpenGLUtils::UnbindUniformBlock(1, stream);
        }
    }
}

bool DecalManagerOpenGL::HasVisibleDecals(Stream* context, Camera* camera)
{
    DecalContextData* record = FindRecord(context, camera);
    return record && !record->visible.empty();
}

bool DecalManagerOpenGL::UpdateVisibleDecals(Stream* context, Camera* camera)
{
    DecalContextData* record = FindRecord(context, camera);
    if (!record) return false;
    // The list persists between frames, so it is emptied before collecting or decals would pile
    // up.
    record->visible.clear();
    CollectVisibleDecals(record->visible, camera);
    return !record->visible.empty();
}

bool DecalManagerOpenGL::Initialize(Stream* context)
{
    if (!environment_) return false;
    DecalContextData* record = FindRecord(context, environment_->GetDefaultCamera());
    return record && record->container;
}

bool DecalManagerOpenGL::ReloadShaders(const UserShaderList& userShaders)
{
    userShaders_ = userShaders;
    // The keys are copied out before Clear so that the same pairs can be rebuilt. The new shader
    // list is stored first because the new containers are handed this manager.
    const std::vector<PairKey> keys = records_.GetKeys();
    records_.Clear();
    for (const PairKey& key : keys)
        records_.FindOrCreate(key, [&] { return new DecalContextData(key.first, this); });
    return true;
}

std::uint64_t DecalManagerOpenGL::GetShader(Stream* context, Camera* camera)
{
    DecalContextData* record = FindRecord(context, camera);
    return record ? record->container->GetProgram() : 0;
}

// The result is dropped; the call is made for the record it creates.
void DecalManagerOpenGL::SetupContext(Stream* context, Camera* camera) { FindRecord(context, camera); }

} // namespace Marova
