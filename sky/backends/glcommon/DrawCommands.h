#pragma once
// Vertex and index buffers bound for drawing, and the draws themselves. The
// stream's own vertex array carries the layout, so the host's vertex array
// and buffer bindings come back unchanged at UnsetVertexBuffer.
#include "IndexBufferGL.h"
#include "StreamContext.h"
#include "VertexBufferGL.h"

#include <Welkara/RendererLists.h>
#include <Welkara/Vector3.h>

#include <vector>

namespace WelkaraGL {

class DrawCommands {
public:
    static DrawCommands& Instance();

    // shaderLayout: a program of ours draws (its attributes carry colour and
    // parameters); otherwise fixed-function drawing uses the current colour.
    bool SetVertexBuffer(StreamContext& ctx, VertexBufferGL* buffer, bool shaderLayout);
    void UnsetVertexBuffer(StreamContext& ctx);
    bool SetIndexBuffer(StreamContext& ctx, IndexBufferGL* buffer);
    void UnsetIndexBuffer(StreamContext& ctx);

    // Triangle strips from the bound buffers.
    bool DrawStrip(StreamContext& ctx, IndexBufferGL* buffer, int startIndex, int indexCount, int vertexCount);
    // Separate triangles, three indices each, from the bound buffers.
    bool DrawTriangles(StreamContext& ctx, IndexBufferGL* buffer, int startIndex, int indexCount, int vertexCount);
    bool DrawStripInstanced(StreamContext& ctx, IndexBufferGL* buffer, int startIndex, int indexCount,
                            int vertexCount, int instanceCount);
    bool DrawQuads(StreamContext& ctx, int vertexCount, int startVertex);
    bool DrawPoints(StreamContext& ctx, double pointSize, int count, int start);

    // False when the width cannot be drawn (the caller then uses DrawAALines).
    bool DrawLineStrip(StreamContext& ctx, VertexBufferGL* buffer, const float* rgba, unsigned count, float width);
    bool DrawAALine(StreamContext& ctx, const float* rgba, double width, const double* p1, const double* p2);
    void DrawAALines(StreamContext& ctx, const float* rgba, double width, const Welkara::LinePointList* points);

private:
    bool DrawIndexed(StreamContext& ctx, GLenum mode, IndexBufferGL* buffer, int startIndex, int indexCount,
                     int vertexCount);

    bool DrawLines(StreamContext& ctx, const float* rgba, double width, const std::vector<float>& xyz, GLenum mode);
};

} // namespace WelkaraGL
