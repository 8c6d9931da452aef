/*
 * Binds vertex and index buffers into a vertex array owned by the stream and draws from them
 * between the profile's BeginDraw and EndDraw. SetVertexBuffer comes first: it records the host's
 * bindings in the stream context, and SetIndexBuffer and the draws of triangles, quads and points
 * refuse to run without it. The line draws bind a buffer of their own and then put the caller's
 * back. DrawCommands holds no data itself; what lasts between calls lives in the StreamContext.
 */
#include "DrawCommands.h"

#include "Backend.h"
#include "VertexLayout.h"

#include <cstddef>
#include <cstring>

namespace WelkaraGL {

namespace {

// OpenGL takes a byte offset into the bound buffer through a pointer parameter, so the number is
// only cast and never dereferenced.
const void* Offset(std::size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

// Creates the stream's vertex array at first use. Without vertex array support nothing is bound,
// and the layout goes into the context's own attribute state.
void BindStreamVertexArray(StreamContext& ctx)
{
    if (!Backend::Instance().Caps().HasVertexArrays()) return;
    if (!ctx.vertexArray) glGenVertexArrays(1, &ctx.vertexArray);
    glBindVertexArray(ctx.vertexArray);
}

// The library's vertex layout over the bound array buffer.
void PointAttributes(bool shaderLayout)
{
    // glVertexAttribPointer records the buffer bound at the moment of the call, so the array
    // buffer must be bound before this runs; binding another one later does not redirect the
    // attributes.
    const GLsizei stride = sizeof(Welkara::Vertex);
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Welkara::Vertex, x)));
    glEnableVertexAttribArray(kColorAttribute);
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Welkara::Vertex, r)));
    glEnableVertexAttribArray(kTexCoordAttribute);
    glVertexAttribPointer(kTexCoordAttribute, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Welkara::Vertex, u)));
    Backend::Instance().GetProfile().EnableVertexLayout(shaderLayout);
}

// Whether the stream's vertex buffer, if any, can be drawn from now (a mapped
// one cannot: OpenGL would refuse the draw with an error left for the host).
bool VerticesDrawable(const StreamContext& ctx)
{
    return !ctx.vertexBuffer || ctx.vertexBuffer->Drawable();
}

} // namespace

DrawCommands& DrawCommands::Instance()
{
    static DrawCommands commands;
    return commands;
}

bool DrawCommands::SetVertexBuffer(StreamContext& ctx, VertexBufferGL* buffer, bool shaderLayout)
{
    if (!buffer) return false;
    // Saved only at the first set. On a repeated set the current bindings are the stream's own,
    // and saving those would lose the host's.
    if (!ctx.vertexBufferSet) {
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &ctx.hostVertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &ctx.hostArrayBuffer);
    }
    BindStreamVertexArray(ctx);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
    PointAttributes(shaderLayout);
    ctx.vertexBufferSet = true;
    ctx.shaderLayout = shaderLayout;
    ctx.vertexBuffer = buffer;
    return true;
}

void DrawCommands::UnsetVertexBuffer(StreamContext& ctx)
{
    // One call undoes any number of sets. With none in effect the saved bindings may be out of
    // date, so nothing is bound.
    if (!ctx.vertexBufferSet) return;
    if (Backend::Instance().Caps().HasVertexArrays()) glBindVertexArray(static_cast<GLuint>(ctx.hostVertexArray));
    // The array-buffer binding is not part of a vertex array, so it has to be put back separately.
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(ctx.hostArrayBuffer));
    ctx.vertexBufferSet = false;
    ctx.vertexBuffer = nullptr;
}

bool DrawCommands::SetIndexBuffer(StreamContext& ctx, IndexBufferGL* buffer)
{
    // Only into the stream's own vertex array, never the host's.
    if (!buffer || !ctx.vertexBufferSet) return false;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->Name());
    return true;
}

void DrawCommands::UnsetIndexBuffer(StreamContext& ctx)
{
    // The element binding belongs to the bound vertex array, so this must come before
    // UnsetVertexBuffer; afterwards it does nothing.
    if (ctx.vertexBufferSet) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool DrawCommands::DrawStrip(StreamContext& ctx, IndexBufferGL* buffer, int startIndex, int indexCount,
                             int vertexCount)
{
    return DrawIndexed(ctx, GL_TRIANGLE_STRIP, buffer, startIndex, indexCount, vertexCount);
}

bool DrawCommands::DrawTriangles(StreamContext& ctx, IndexBufferGL* buffer, int startIndex, int indexCount,
                                 int vertexCount)
{
    return DrawIndexed(ctx, GL_TRIANGLES, buffer, startIndex, indexCount, vertexCount);
}

// The buffer argument serves only the checks. The indices are read from whatever SetIndexBuffer
// bound, so it must be the same buffer.
bool DrawCommands::DrawIndexed(StreamContext& ctx, GLenum mode, IndexBufferGL* buffer, int startIndex,
                               int indexCount, int vertexCount)
{
    // The sum is taken in long long so that a large start cannot overflow an int and slip past the
    // check. With 36 indices, start 30 and count 6 pass, while count 7 is refused.
    if (!buffer || !ctx.vertexBufferSet || startIndex < 0 || indexCount <= 0 ||
        static_cast<long long>(startIndex) + indexCount > buffer->Count() || !buffer->Drawable() ||
        !VerticesDrawable(ctx))
        return false;
    Profile& profile = Backend::Instance().GetProfile();
    profile.BeginDraw(ctx, ctx.shaderLayout);
    // Indices are unsigned ints, so with four-byte ones a start of 30 becomes byte offset 120.
    const void* first = Offset(static_cast<std::size_t>(startIndex) * sizeof(unsigned));
    // A positive vertexCount promises OpenGL that the indices stay below it: 100 vertices give the
    // range 0 to 99. With zero or less there is no promise to make, and the plain call is used.
    if (vertexCount > 0)
        glDrawRangeElements(mode, 0, static_cast<GLuint>(vertexCount - 1), indexCount, GL_UNSIGNED_INT, first);
    else
        glDrawElements(mode, indexCount, GL_UNSIGNED_INT, first);
    profile.EndDraw(ctx);
    ctx.pacing.Queued(indexCount, Backend::Instance().Caps().PacesDraws());
    return true;
}

bool DrawCommands::DrawStripInstanced(StreamContext& ctx, IndexBufferGL* buffer, int startIndex, int indexCount,
                                      int vertexCount, int instanceCount)
{
    if (!buffer || !ctx.vertexBufferSet || !Backend::Instance().HasInstancing() || startIndex < 0 ||
        indexCount <= 0 || instanceCount <= 0 || static_cast<long long>(startIndex) + indexCount > buffer->Count() ||
        !buffer->Drawable() || !VerticesDrawable(ctx))
        return false;
    Profile& profile = Backend::Instance().GetProfile();
    profile.BeginDraw(ctx, ctx.shaderLayout);
    glDrawElementsInstanced(GL_TRIANGLE_STRIP, indexCount, GL_UNSIGNED_INT,
                            Offset(static_cast<std::size_t>(startIndex) * sizeof(unsigned)), instanceCount);
    profile.EndDraw(ctx);
    // Multiplied in long long, since 100000 indices times 50000 instances is 5000000000, more than
    // a 32-bit int holds.
    ctx.pacing.Queued(static_cast<long long>(indexCount) * instanceCount, Backend::Instance().Caps().PacesDraws());
    return true;
}

bool DrawCommands::DrawQuads(StreamContext& ctx, int vertexCount, int startVertex)
{
    if (!ctx.vertexBufferSet || !VerticesDrawable(ctx) || vertexCount < 4 || startVertex < 0) return false;
    Profile& profile = Backend::Instance().GetProfile();
    profile.BeginDraw(ctx, ctx.shaderLayout);
    // The profile draws the quads, as core OpenGL has no GL_QUADS. Its result is held until
    // EndDraw has run, so the pair closes on failure too.
    const bool drawn = profile.DrawQuads(vertexCount, startVertex);
    profile.EndDraw(ctx);
    return drawn;
}

bool DrawCommands::DrawPoints(StreamContext& ctx, double pointSize, int count, int start)
{
    if (!ctx.vertexBufferSet || !VerticesDrawable(ctx) || count <= 0 || start < 0) return false;
    Profile& profile = Backend::Instance().GetProfile();
    GLfloat previous = 1;
    // Point size is the host's state, so it is read here and put back after the draw. A requested
    // size of zero or less becomes 1, because OpenGL refuses it with an error.
    glGetFloatv(GL_POINT_SIZE, &previous);
    glPointSize(static_cast<GLfloat>(pointSize > 0 ? pointSize : 1.0));
    profile.BeginDraw(ctx, ctx.shaderLayout);
    glDrawArrays(GL_POINTS, start, count);
    profile.EndDraw(ctx);
    glPointSize(previous);
    return true;
}

// Draws the first count vertices as one connected line in a single colour. The refusals all come
// before any state changes, so a false result leaves nothing to undo.
bool DrawCommands::DrawLineStrip(StreamContext& ctx, VertexBufferGL* buffer, const float* rgba, unsigned count,
                                 float width)
{
    Profile& profile = Backend::Instance().GetProfile();
    if (!buffer || !buffer->Drawable() || !rgba || count < 2 || count > static_cast<unsigned>(buffer->Count()))
        return false;
    if (width > 1.0f && !profile.HasWideLines()) return false;
    // Taken before SetVertexBuffer below overwrites both fields in the context.
    VertexBufferGL* const callerBuffer = ctx.vertexBufferSet ? ctx.vertexBuffer : nullptr;
    const bool callerLayout = ctx.shaderLayout;
    float color[4];
    // The layout without a shader draws in the stream's current colour, so the line's colour takes
    // its place for this draw and the old one is kept for afterwards.
    std::memcpy(color, ctx.fixed.color, sizeof color);
    std::memcpy(ctx.fixed.color, rgba, sizeof color);
    profile.ApplyColor(ctx);
    SetVertexBuffer(ctx, buffer, false);
    GLfloat previousWidth = 1;
    glGetFloatv(GL_LINE_WIDTH, &previousWidth);
    glLineWidth(width > 0 ? width : 1.0f);
    profile.BeginDraw(ctx, false);
    glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(count));
    profile.EndDraw(ctx);
    glLineWidth(previousWidth);
    // With a caller's buffer the stream stays set and its attributes are pointed at that buffer
    // again. Otherwise the set made above is undone and the host's bindings return.
    if (callerBuffer) SetVertexBuffer(ctx, callerBuffer, callerLayout);
    else UnsetVertexBuffer(ctx);
    std::memcpy(ctx.fixed.color, color, sizeof color);
    // Copying the old colour back changes only the record, so the profile has to apply it again.
    profile.ApplyColor(ctx);
    return true;
}

bool DrawCommands::DrawLines(StreamContext& ctx, const float* rgba, double width, const std::vector<float>& xyz,
                             GLenum mode)
{
    // Six floats are two points, the fewest that make a line. Floats beyond the last whole point
    // are dropped: 8 floats give 8 / 3 = 2 vertices.
    if (!rgba || xyz.size() < 6) return false;
    std::vector<Welkara::Vertex> vertices(xyz.size() / 3);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].x = xyz[i * 3];
        vertices[i].y = xyz[i * 3 + 1];
        vertices[i].z = xyz[i * 3 + 2];
        vertices[i].w = 1.0f;
        vertices[i].SetColor(Welkara::Color(rgba[0], rgba[1], rgba[2], rgba[3]));
    }
    Profile& profile = Backend::Instance().GetProfile();
    // Lines come from a scratch buffer; a vertex buffer the caller has set is
    // set again afterwards.
    VertexBufferGL* const callerBuffer = ctx.vertexBufferSet ? ctx.vertexBuffer : nullptr;
    const bool callerLayout = ctx.shaderLayout;
    // The scratch buffer is a bare OpenGL name, not a VertexBufferGL, so SetVertexBuffer cannot
    // take it and the host's bindings are saved here under the same condition.
    if (!ctx.vertexBufferSet) {
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &ctx.hostVertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &ctx.hostArrayBuffer);
    }
    if (!ctx.scratchBuffer) glGenBuffers(1, &ctx.scratchBuffer);
    BindStreamVertexArray(ctx);
    glBindBuffer(GL_ARRAY_BUFFER, ctx.scratchBuffer);
    // glBufferData replaces the whole store, so draws already queued from the scratch buffer still
    // see their own vertices.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Welkara::Vertex)),
                 vertices.data(), GL_STREAM_DRAW);
    PointAttributes(true);
    // Without this mark, UnsetVertexBuffer below would return early and leave the stream's
    // bindings in the host's context.
    ctx.vertexBufferSet = true;
    GLfloat previousWidth = 1;
    glGetFloatv(GL_LINE_WIDTH, &previousWidth);
    // Without wide lines the line is drawn one pixel wide rather than not at all.
    const double drawable = profile.HasWideLines() ? width : 1.0;
    glLineWidth(static_cast<GLfloat>(drawable > 0 ? drawable : 1.0));
    profile.BeginDraw(ctx, true);
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    profile.EndDraw(ctx);
    glLineWidth(previousWidth);
    if (callerBuffer) SetVertexBuffer(ctx, callerBuffer, callerLayout);
    else UnsetVertexBuffer(ctx);
    return true;
}

bool DrawCommands::DrawAALine(StreamContext& ctx, const float* rgba, double width, const double* p1, const double* p2)
{
    if (!p1 || !p2) return false;
    const std::vector<float> xyz = {float(p1[0]), float(p1[1]), float(p1[2]),
                                    float(p2[0]), float(p2[1]), float(p2[2])};
    return DrawLines(ctx, rgba, width, xyz, GL_LINES);
}

void DrawCommands::DrawAALines(StreamContext& ctx, const float* rgba, double width,
                               const Welkara::LinePointList* points)
{
    if (!points) return;
    std::vector<float> xyz;
    xyz.reserve(points->size() * 3);
    for (const Welkara::Vector3& p : *points) {
        xyz.push_back(float(p.x));
        xyz.push_back(float(p.y));
        xyz.push_back(float(p.z));
    }
    // A strip joins neighbours, so 4 points give 3 segments; an empty list or a single point is
    // refused by the size check in DrawLines.
    DrawLines(ctx, rgba, width, xyz, GL_LINE_STRIP);
}

} // namespace WelkaraGL
