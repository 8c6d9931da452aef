#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// A camera-facing quad: four vertices in a SharedVertexBuffer. In the plain
// layout the corners are offsets turned by the angle; in the spin layout each
// corner carries the position, spin rate, angle, half size and fade rate for
// the shader to turn and spin it.
#include <Welkara/Color.h>
#include <Welkara/Extension/SharedVertexBuffer.h>
#include <Welkara/Extension/Vertex.h>
#include <Welkara/Matrix4.h>
#include <Welkara/MemObject.h>

namespace Welkara {

class BillboardMatrixSource;
class Camera;
class RandomNumberGenerator;
class Renderer;
class ThreadCameraStreamData;

class Billboard : public MemObject {
public:
    Billboard() = default;
    Billboard(const Billboard&) = delete;
    Billboard& operator=(const Billboard&) = delete;
    virtual ~Billboard();

    // Draws the quad with the stream's plain billboard program (fade,
    // outputScale, useCameraBasis and nowMilliseconds go to its constants),
    // or with fixed-function state without one; texture unit 0 is disabled
    // afterwards. False without a buffer, a texture or a stream.
    virtual bool Draw(void* texture, bool unused, double fade, float outputScale, bool useCameraBasis,
                      unsigned nowMilliseconds, Camera* camera, BillboardMatrixSource* matrixSource,
                      ThreadCameraStreamData* stream);
    virtual bool IsCulled() { return false; }

    // With the plain billboard program bound by the caller: draws now when
    // immediate, else queues the quad in the stream's BillboardRenderer.
    // Without the program: draws with fixed-function state. False without a
    // buffer or a stream.
    bool DrawOrQueue(bool immediate, Camera* camera, BillboardMatrixSource* matrixSource,
                     ThreadCameraStreamData* stream);

    // Keeps (and retains) the slot's buffer and writes the four corners; a
    // size of 0 or less gives the unit quad in the plain layout. With an
    // empty slot the billboard keeps its settings until Attach gives it one.
    void Initialize(float angle, float spinRate, float size, bool spinLayout, const BillboardBufferSlot& slot);
    // A billboard initialised without a slot takes this one and writes its
    // corners as it stands (place, size, spin, fade rate); nothing for a
    // billboard that has a slot, or for an empty one.
    void Attach(const BillboardBufferSlot& slot);

    void SetPosition(const float xyz[3]);
    void GetPosition(float xyz[3]) const
    {
        xyz[0] = x_;
        xyz[1] = y_;
        xyz[2] = z_;
    }
    void SetColor(const Color& colour) { colour_ = colour; }
    Color* GetColor(Color* out) const;
    void SetFadeRate(float perSecond);
    void SetAngularSize(double degrees);
    void UpdateVertices(bool resize, double size, bool rotate, float fadeRate);

    SharedVertexBuffer* GetSharedBuffer() const { return buffer_; }
    int GetStartIndex() const { return start_; }
    float GetHalfSize() const { return halfSize_; }
    void SetWFlag(bool flag) { wFlag_ = flag ? 1 : 0; }
    // The cell of a 4 x 4 texture atlas the spin layout draws (1 to 16, 0
    // for the whole texture), carried in the vertices' w as w flag + 2 x cell.
    // Set before Initialize.
    void SetAtlasCell(unsigned char cell) { atlasCell_ = cell; }

protected:
    // Draws the quad's four vertices from the shared buffer, as a strip when
    // it has indices, else as a quad; the caller has set up the program or
    // fixed-function state.
    bool DrawFourVertices(Renderer* renderer, bool vertexFlag);

private:
    void WriteSpinCorners(Vertex corners[4], float u, float fadeRate) const;
    void WritePlainCorners(Vertex corners[4], float half, bool rotate) const;
    // The plain layout's whole quad: white corners, texture coordinates and
    // the half size turned by the angle.
    void WritePlainQuad(float half);
    bool Write(const Vertex corners[4]);
    // The camera's modelview moved to the billboard and turned by the matrix source.
    Matrix4 PlacedModelview(Camera* camera, BillboardMatrixSource* matrixSource) const;
    // Without the billboard program: the quad in its colour, the modelview
    // moved to it for the draw and put back to the camera's after.
    void DrawFixedFunction(Renderer* renderer, Camera* camera, BillboardMatrixSource* matrixSource);

    SharedVertexBuffer* buffer_ = nullptr;
    int start_ = -1;
    float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;
    Color colour_{1.0f, 1.0f, 1.0f, 1.0f};
    float angle_ = 0.0f;
    float spinRate_ = 0.0f;
    float halfSize_ = 0.0f;
    float fadeRate_ = 0.0f;
    unsigned char wFlag_ = 0;
    unsigned char atlasCell_ = 0;
    bool spinLayout_ = false;
};

// A random start angle in [0, 2 pi] and spin rate in [-maxRate, maxRate];
// an exact 0 becomes 1e-6 so that the corner signs survive in the vertices.
void RandomSpinAngleAndRate(RandomNumberGenerator* rng, float maxRate, float* angle, float* rate);

} // namespace Welkara
