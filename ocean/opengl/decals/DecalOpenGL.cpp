/*
 * Draws one decal as a blended box covering its volume. CreateBuffers must succeed first; then
 * each draw goes Bind, Draw, Unbind on one stream. The box's data is reached by GPU address when
 * bindless, otherwise through bound buffers, with a vertex pointer set in Bind for legacy
 * renderers.
 */
#include "DecalOpenGL.h"

#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLUtils.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "opengl/base/EnvironmentOpenGL.h"

namespace Marova {

// Two triangles per face: 0, 1, 2 and 2, 3, 0 cover the face of corners 0 to 3. The numbering
// relies on the corner order of GetCorners, and the winding matters because Draw can enable face
// culling.
const std::uint32_t DecalOpenGL::kBoxIndices[36] = {
    0, 1, 2, 2, 3, 0, 1, 5, 6, 6, 2, 1, 2, 6, 7, 7, 3, 2, 0, 7, 4, 0, 3, 7, 0, 4, 5, 0, 5, 1, 4, 7, 6, 4, 6, 5,
};

DecalOpenGL::DecalOpenGL(Environment* environment, std::uint64_t texture, double size, bool bindless,
                         int positionAttribute)
    : Decal(environment, texture, size), bindless_(bindless), positionAttribute_(positionAttribute)
{
}

DecalOpenGL::~DecalOpenGL()
{
    EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
    OpenGLUtils::DeleteBuffer(vertexBuffer_, GL_ARRAY_BUFFER, environmentGL);
    OpenGLUtils::DeleteBuffer(indexBuffer_, GL_ELEMENT_ARRAY_BUFFER, environmentGL);
}

bool DecalOpenGL::UsesVertexArrays() const { return environment_ && environment_->GetRendererType() > OPENGL_LEGACY; }

bool DecalOpenGL::CreateBuffers()
{
    EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
    // Dropping the previous pair first lets this be called again to rebuild the box.
    OpenGLUtils::DeleteBuffer(vertexBuffer_, GL_ARRAY_BUFFER, environmentGL);
    OpenGLUtils::DeleteBuffer(indexBuffer_, GL_ELEMENT_ARRAY_BUFFER, environmentGL);
    float corners[8][4];
    DecalVolume::GetCorners(corners, footprintVolume_, volumeScale_);
    vertexBuffer_ = OpenGLUtils::CreateBuffer(GL_ARRAY_BUFFER, sizeof corners, GL_STATIC_DRAW, corners, bindless_);
    indexBuffer_ =
        OpenGLUtils::CreateBuffer(GL_ELEMENT_ARRAY_BUFFER, sizeof kBoxIndices, GL_STATIC_DRAW, kBoxIndices, bindless_);
    bool labels = false;
    Configuration::GetBool("enable-renderer-object-names", &labels);
    // A length of -1 tells GL that the label ends at its null character.
    if (labels && GLFunctions().glObjectLabel) {
        if (vertexBuffer_) GLFunctions().glObjectLabel(GL_BUFFER, vertexBuffer_, -1, "DecalOpenGL::Vertex Buffer");
        if (indexBuffer_) GLFunctions().glObjectLabel(GL_BUFFER, indexBuffer_, -1, "DecalOpenGL::Index Buffer");
    }
    return vertexBuffer_ != 0 && indexBuffer_ != 0;
}

void DecalOpenGL::Bind(Stream* context)
{
    if (!context) return;
    if (bindless_) {
        // 128 is the byte size of 8 corners of 4 floats, and 144 that of 36 four-byte indices;
        // both must follow any change to those arrays.
        OpenGLUtils::SetGeometryAddresses(vertexBuffer_, 128, static_cast<GLuint>(positionAttribute_), 0,
                                          indexBuffer_, 144, false, context);
        return;
    }
    OpenGLUtils::BindVertexAndIndexBuffers(vertexBuffer_, indexBuffer_, UsesVertexArrays(), context);
    // Must come after the bind, because the null pointer means offset 0 in the bound vertex
    // buffer.
    if (!UsesVertexArrays()) context->VertexPointer(4, GL_FLOAT, 0, nullptr);
}

void DecalOpenGL::Unbind(Stream* context)
{
    if (!context || bindless_) return;
    OpenGLUtils::UnbindVertexAndIndexBuffers(UsesVertexArrays(), context);
}

bool DecalOpenGL::Draw(bool cameraInside, Stream* context)
{
    if (!context || !vertexBuffer_ || !indexBuffer_) return false;
    // The box only marks where the decal may fall, so its faces must not enter the depth buffer
    // and hide later drawing.
    context->DepthMask(GL_FALSE);
    // From inside the box only the far faces are in view, turned away from the camera, and culling
    // could remove them.
    if (cameraInside)
        context->Disable(GL_CULL_FACE);
    else
        context->Enable(GL_CULL_FACE);
    context->Enable(GL_DEPTH_TEST);
    context->Enable(GL_BLEND);
    // With a source alpha of 0.25, additive blending keeps the background whole, while normal
    // blending keeps 0.75 of it; both add a quarter of the decal's colour.
    context->BlendFunc(GL_SRC_ALPHA, additiveBlend_ ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    context->DrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
    // Depth writes come back on, since the mask would also block later depth clears. The culling,
    // blending and depth test settings stay as set here.
    context->DepthMask(GL_TRUE);
    return true;
}

} // namespace Marova
