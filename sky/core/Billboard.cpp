/*
 * Draws a textured quad whose four vertices occupy a slot in a shared vertex buffer. Initialize or
 * Attach takes the slot and retains its buffer, and the destructor releases it; changes to the
 * quad rewrite all four vertices. In the spin layout every vertex holds the centre, with the
 * corner packed into signs for the vertex program to spread; in the plain layout the vertices hold
 * the corner offsets and no position. Draw sets up the texture and constants itself, while
 * DrawOrQueue relies on its caller for them, as between BeginQuads and EndQuads of
 * BillboardRenderer.
 */
#include <Welkara/Extension/Billboard.h>

#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardQuad.h>
#include <Welkara/Extension/BillboardRenderer.h>
#include <Welkara/Extension/BillboardShader.h>
#include <Welkara/Extension/BillboardShadingUtilities.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ScopedConstantPrep.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cmath>

namespace Welkara {

namespace {

// Corner offsets (x, y) and texture coordinates in corner order 0 to 3.
const float kCornerX[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
// Read with the x offsets, the corners run round the quad: (-1, 1), (-1, -1), (1, -1), (1, 1). The
// triangles built by BillboardRenderer need corners 0 and 2 to be opposite.
const float kCornerY[4] = {1.0f, -1.0f, -1.0f, 1.0f};

} // namespace

Billboard::~Billboard()
{
    if (buffer_) buffer_->Release();
}

// Touches only x and y, so colours and texture coordinates already in the corners survive. With
// half = 2 and a quarter turn, corner 0 goes from (-2, 2) to (-2, -2).
void Billboard::WritePlainCorners(Vertex corners[4], float half, bool rotate) const
{
    const float c = rotate ? std::cos(angle_) : 1.0f;
    const float s = rotate ? std::sin(angle_) : 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float x = kCornerX[i] * half;
        const float y = kCornerY[i] * half;
        corners[i].x = x * c - y * s;
        corners[i].y = x * s + y * c;
    }
}

// The signs of v and angle tell the corner, and their sizes carry the spin rate and the starting
// angle. A zero rate or angle would lose the sign and collapse the quad, which is why
// RandomSpinAngleAndRate returns neither. The direction of spin is lost in the absolute value;
// UpdateVertices puts it in the sign of u.
void Billboard::WriteSpinCorners(Vertex corners[4], float u, float fadeRate) const
{
    const float rate = std::fabs(spinRate_);
    for (int i = 0; i < 4; ++i) {
        Vertex& v = corners[i];
        v.x = x_;
        v.y = y_;
        v.z = z_;
        // Packs two values in one: the flag is the odd part and the atlas cell is half the rest,
        // so cell 3 with the flag set gives 7.
        v.w = (wFlag_ ? 1.0f : 0.0f) + 2.0f * atlasCell_;
        v.SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        v.v = kCornerX[i] * rate;
        v.angle = kCornerY[i] * angle_;
        v.u = u;
        v.fadeRate = fadeRate;
    }
}

// Callers make sure of buffer_ first; it is used here unchecked.
bool Billboard::Write(const Vertex corners[4])
{
    return buffer_->GetVertexBuffer()->Update(start_, corners, 4, false);
}

void Billboard::WritePlainQuad(float half)
{
    Vertex corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i].SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        corners[i].SetUV(kCornerX[i] > 0.0f ? 1.0f : 0.0f, kCornerY[i] > 0.0f ? 1.0f : 0.0f);
    }
    WritePlainCorners(corners, half, true);
    Write(corners);
}

// A slot that could not be had has a start of unsigned -1, which becomes -1 here, and no vertices
// are written for it. A size of zero or less leaves halfSize_ alone and writes a plain quad one
// unit wide, even in the spin layout.
void Billboard::Initialize(float angle, float spinRate, float size, bool spinLayout, const BillboardBufferSlot& slot)
{
    buffer_ = slot.buffer;
    start_ = static_cast<int>(slot.start);
    if (buffer_) buffer_->Retain();
    spinLayout_ = spinLayout;
    angle_ = angle;
    spinRate_ = spinRate;
    if (size > 0.0f) halfSize_ = size * 0.5f;
    if (start_ < 0 || !buffer_) return;

    if (size > 0.0f && spinLayout_) {
        Vertex corners[4];
        WriteSpinCorners(corners, halfSize_ * spinRate_ > 1.0f ? 1.0f : -1.0f, 0.0f);
        Write(corners);
    } else {
        WritePlainQuad(size > 0.0f ? halfSize_ : 0.5f);
    }
}

// Gives a slot to a billboard that has none yet, and writes the angle, size and fade rate stored
// meanwhile. A billboard that already holds a buffer is left as it is, so no reference is lost.
void Billboard::Attach(const BillboardBufferSlot& slot)
{
    if (buffer_ || !slot.buffer || static_cast<int>(slot.start) < 0) return;
    buffer_ = slot.buffer;
    start_ = static_cast<int>(slot.start);
    buffer_->Retain();
    if (spinLayout_ && halfSize_ > 0.0f) UpdateVertices(false, 0.0, true, fadeRate_);
    else WritePlainQuad(halfSize_ > 0.0f ? halfSize_ : 0.5f);
}

// The spin layout is rebuilt entirely from the members. The plain layout is read back first,
// because its colours and texture coordinates are kept nowhere else, and only a resize moves its
// corners; the fade rate does not apply to it.
void Billboard::UpdateVertices(bool resize, double size, bool rotate, float fadeRate)
{
    if (!buffer_) return;
    Vertex corners[4];
    if (spinLayout_) {
        if (resize) halfSize_ = static_cast<float>(size * 0.5);
        WriteSpinCorners(corners, spinRate_ < 0.0f ? -halfSize_ : halfSize_, fadeRate);
    } else {
        if (!buffer_->GetVertexBuffer()->Read(start_, corners, 4)) return;
        if (resize) WritePlainCorners(corners, static_cast<float>(size * 0.5), rotate);
    }
    Write(corners);
}

// Plain vertices contain no position, so only the spin layout has to be rewritten after a move.
void Billboard::SetPosition(const float xyz[3])
{
    x_ = xyz[0];
    y_ = xyz[1];
    z_ = xyz[2];
    if (buffer_ && spinLayout_) UpdateVertices(false, 0.0, true, 0.0f);
}

Color* Billboard::GetColor(Color* out) const
{
    *out = colour_;
    return out;
}

// An unchanged rate costs no buffer update, and plain vertices have no place for one.
void Billboard::SetFadeRate(float perSecond)
{
    if (perSecond == fadeRate_ || !spinLayout_) return;
    // Without a slot the rate waits for one (Attach).
    if (buffer_) UpdateVertices(false, 0.0, true, perSecond);
    fadeRate_ = perSecond;
}

// The distance is the length of the position, so the angle is as seen from the origin of the
// billboard's coordinates. At distance 100, 90 degrees gives 2 * 100 * tan(45) = 200 for the full
// width.
void Billboard::SetAngularSize(double degrees)
{
    const double distance = std::sqrt(static_cast<double>(x_) * x_ + static_cast<double>(y_) * y_ +
                                      static_cast<double>(z_) * z_);
    UpdateVertices(true, 2.0 * distance * std::tan(DegreesToRadians(degrees * 0.5)), false, 0.0f);
}

// Applied from right to left: the quad is turned about its own centre, then moved to its position,
// then taken into view space. Turning after the move would swing it around the origin.
Matrix4 Billboard::PlacedModelview(Camera* camera, BillboardMatrixSource* matrixSource) const
{
    const Matrix4 translation(1.0, 0.0, 0.0, x_,
                              0.0, 1.0, 0.0, y_,
                              0.0, 0.0, 1.0, z_,
                              0.0, 0.0, 0.0, 1.0);
    const Matrix4 modelview = camera ? camera->GetModelview() : Matrix4();
    const Matrix4 turn = matrixSource ? matrixSource->Get() : Matrix4();
    return modelview * translation * turn;
}

bool Billboard::DrawFourVertices(Renderer* renderer, bool vertexFlag)
{
    VertexBuffer* vertices = buffer_->GetVertexBuffer();
    if (IndexBuffer* indices = buffer_->GetIndexBuffer())
        return renderer->DrawStrip(vertices->GetHandle(), indices->GetHandle(), start_, 4, vertices->GetCount(),
                                   vertexFlag, true);
    return renderer->DrawQuads(vertices->GetHandle(), 4, start_, vertexFlag);
}

// The camera's own modelview matrix is put back afterwards, so that the billboard's placement does
// not carry over to the next draw.
void Billboard::DrawFixedFunction(Renderer* renderer, Camera* camera, BillboardMatrixSource* matrixSource)
{
    const float rgba[4] = {colour_.r, colour_.g, colour_.b, colour_.a};
    renderer->SetCurrentColor(rgba);
    renderer->SetModelviewMatrix(PlacedModelview(camera, matrixSource));
    DrawFourVertices(renderer, false);
    renderer->SetModelviewMatrix(camera ? camera->GetModelview() : Matrix4());
}

bool Billboard::Draw(void* texture, bool, double fade, float outputScale, bool useCameraBasis,
                     unsigned nowMilliseconds, Camera* camera, BillboardMatrixSource* matrixSource,
                     ThreadCameraStreamData* stream)
{
    // A slot that was never handed out has no vertices to draw.
    if (!buffer_ || start_ < 0 || !texture || !stream) return false;
    Renderer* renderer = stream->GetRenderer();
    renderer->EnableBackfaceCulling(false);
    renderer->EnableTexture(texture, 0);

    BillboardShader* shader = stream->GetBillboardShader(false);
    void* program = shader ? shader->GetShader() : nullptr;
    if (program) {
        BillboardShadingUtilities shading(program, shader->GetLocations(), stream);
        bool fogWasEnabled = false;
        {
            // The constant run ends before the draw.
            ScopedConstantPrep prep(renderer, program, false);
            // Fills fogWasEnabled, which UnbindAndEnableFog takes after the draw to bring the fog
            // back.
            shading.SetBillboardConstants(fade, outputScale, useCameraBasis, nowMilliseconds, camera, matrixSource,
                                          &fogWasEnabled);
            shading.SetBillboardColor(colour_);
        }
        DrawFourVertices(renderer, true);
        // The program is shared by the stream's billboards, so this colour must not stay behind
        // for the next one.
        shading.SetDefaultBillboardColor();
        shading.UnbindAndEnableFog(fogWasEnabled);
    } else {
        DrawFixedFunction(renderer, camera, matrixSource);
    }
    renderer->DisableTexture(0);
    return true;
}

// With a program, an immediate call sets only the colour and draws, and otherwise the quad is
// queued by start, colour and buffer pointer. The vertices must then stay in place until EndQuads
// builds its batches. Without a program it draws at once, whatever immediate says.
bool Billboard::DrawOrQueue(bool immediate, Camera* camera, BillboardMatrixSource* matrixSource,
                            ThreadCameraStreamData* stream)
{
    if (!buffer_ || start_ < 0 || !stream) return false;
    Renderer* renderer = stream->GetRenderer();
    BillboardShader* shader = stream->GetBillboardShader(false);
    void* program = shader ? shader->GetShader() : nullptr;
    if (program) {
        if (immediate) {
            BillboardShadingUtilities shading(program, shader->GetLocations(), stream);
            shading.SetBillboardColor(colour_);
            DrawFourVertices(renderer, true);
            shading.SetDefaultBillboardColor();
        } else if (BillboardRenderer* billboards = stream->GetBillboardRenderer()) {
            BillboardQuad quad;
            quad.start = start_;
            quad.colour = colour_;
            quad.buffer = buffer_->GetVertexBuffer();
            billboards->AddQuad(quad);
        }
        return true;
    }
    DrawFixedFunction(renderer, camera, matrixSource);
    return true;
}

// The rate is spread evenly on both sides of zero: with maxRate 0.5, a random 0.75 gives 0.75 *
// 0.5 * 2 - 0.5 = 0.25. Exact zeros become tiny positive values because WriteSpinCorners stores
// the corner in the signs of these numbers.
void RandomSpinAngleAndRate(RandomNumberGenerator* rng, float maxRate, float* angle, float* rate)
{
    *angle = static_cast<float>(rng->UniformRandomFloat() * 2.0 * Pi());
    *rate = rng->UniformRandomFloat() * maxRate * 2.0f - maxRate;
    if (*angle == 0.0f) *angle = 1e-6f;
    if (*rate == 0.0f) *rate = 1e-6f;
}

} // namespace Welkara
