#pragma once
// One arc of the atmosphere's shell seen from space: rows of vertices from the
// horizon circle out to the top of the atmosphere, crowded near the surface
// where the air is dense, drawn as one triangle strip. Its owner
// (AtmosphereShell) places and draws it; the objects pass never does.
//
// A vertex at angle theta and row altitude a holds the unit-circle position
// (cos theta, sin theta, 0, 1), u = theta, v = a, and in its angle slot the
// density exp(-a / H) times the brightness. Without the shell program the
// colours and ring positions are written on the CPU every frame.
#include <Welkara/Extension/Renderable.h>
#include <Welkara/Matrix4.h>
#include <Welkara/MemObject.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class IndexBuffer;
class Renderer;
class VertexBuffer;

class AtmosphereSegment : public MemObject, public Renderable {
public:
    struct Shape {
        double startAngle = 0.0;
        double endAngle = 0.0;
        double scaleHeight = 8435.0;
        double atmosphereHeight = 1000000.0;
        double brightness = 3.0;
        // Vertices along the arc and rows from the surface to the top; both at least 2.
        int lateralResolution = 10;
        int verticalResolution = 10;
    };

    // What the CPU colouring needs of the frame.
    struct Frame {
        // The ring's rotation onto the horizon circle's plane (no translation).
        Matrix4 rotation;
        Vector3 sun;          // normalised, geocentric
        double fade = 1.0;    // K
        double nightWidth = 1.0;  // fade distance over the Earth's radius
        double horizonRadius = 0.0;
    };

    // Builds the buffers through the renderer; a buffer that cannot be made
    // or locked leaves the segment empty.
    AtmosphereSegment(const Shape& shape, bool shadowFromEarth, Renderer* renderer);
    ~AtmosphereSegment() override;

    void SetWorldPosition(const Vector3& position) override { position_ = position; }
    Vector3* GetWorldPosition(Vector3* out, ThreadCameraStreamData* stream) override;
    // Segments are drawn by their owner.
    void Draw(const FrameContext*, Camera*, Camera*, BillboardMatrixSource*, ViewPositionSource*, bool,
              ThreadCameraStreamData*) override
    {
    }

    // The colour and ring position of every vertex for the frame (the path
    // without the shell program).
    void UpdateVertices(const Frame& frame);
    // The vertex buffer as one indexed strip; false when the segment is empty.
    bool DrawSegment();

    // The altitude of row j of V rows: -H ln(1 - j / (V - 1)), the last row
    // exactly the atmosphere's height.
    static double RowAltitude(int row, const Shape& shape);
    // 2 (V - 1)(L + 1) - 2.
    static int IndexCount(const Shape& shape);

    VertexBuffer* GetVertexBuffer() const { return vertices_; }
    IndexBuffer* GetIndexBuffer() const { return indices_; }

private:
    void FillVertices(const Shape& shape);
    void FillIndices(const Shape& shape);
    void Release();

    Vector3 position_;
    VertexBuffer* vertices_ = nullptr;
    IndexBuffer* indices_ = nullptr;
    bool shadowFromEarth_;
};

} // namespace Welkara
