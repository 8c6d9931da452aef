// Vertex and index buffers with a copy in host memory (the parameter) and
// without one: every operation gives the same results either way, the buffer
// object holds what the host wrote, and the host's bindings stay as they were.
#include "Backend.h"
#include "DrawCommands.h"
#include "IndexBufferGL.h"
#include "VertexBufferGL.h"

#include <HalvanePlatform/GLContextEGL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace WelkaraGL {
namespace {

using Welkara::Vertex;

// The target is 32 pixels square, so the pixels the tests look at, a quarter and three quarters
// across, are columns 8 and 24 of row 16.
constexpr int kSize = 32;
// Pixels compare as RGBA with red in the top byte and alpha in the lowest, so opaque black is
// 0x000000FF and not zero.
constexpr std::uint32_t kBlackPixel = 0x000000FF;
constexpr std::uint32_t kRedPixel = 0xFF0000FF;
constexpr std::uint32_t kGreenPixel = 0x00FF00FF;

// A vertex told apart from others by one number.
Vertex Marked(float mark)
{
    // Several fields get different multiples of the mark, so a field lost or swapped on the way
    // shows up: a mark of 2 gives x 2, y -2, u 4 and fadeRate 6.
    Vertex v;
    v.x = mark;
    v.y = -mark;
    v.w = 1;
    v.u = mark * 2;
    v.fadeRate = mark * 3;
    return v;
}

bool Same(const Vertex& a, const Vertex& b)
{
    // Exact comparison of floats is right here, since the values are only stored and copied
    // between the two sides, with no arithmetic that could round them.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w && a.r == b.r && a.g == b.g && a.b == b.b &&
           a.a == b.a && a.u == b.u && a.v == b.v && a.angle == b.angle && a.fadeRate == b.fadeRate;
}

// A quad around (cx, 0) in clip space, corners as the library writes them.
std::vector<Vertex> Quad(float cx, float r, float g, float b)
{
    // The corners run round the quad from the upper left: upper left, lower left, lower right,
    // upper right. Around a cx of -0.5 the quad spans x from -0.9 to -0.1, which is pixels 1.6 to
    // 14.4 of 32, so column 8 lies inside and column 24 outside.
    const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    std::vector<Vertex> quad(4);
    for (int i = 0; i < 4; ++i) {
        quad[i].x = cx + corners[i][0] * 0.4f;
        quad[i].y = corners[i][1] * 0.4f;
        quad[i].SetColor(Welkara::Color(r, g, b, 1));
    }
    return quad;
}

// What a buffer object holds, read around the buffers' own code.
template <class Element>
std::vector<Element> Stored(GLuint name, int count)
{
    // Call this only while the buffer is unlocked: OpenGL refuses glGetBufferSubData on a mapped
    // buffer object and would leave an error that the tests' glGetError checks pick up. The array
    // binding is put back, so looking does not disturb what is being tested.
    std::vector<Element> out(static_cast<std::size_t>(count));
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(Element)), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
    return out;
}

// Fixture for tests that run once with the copy in host memory and once without. SetUp creates the
// context, the framebuffer and the stream in that order, and the buffers a test makes are locals,
// so they are gone before TearDown shuts the stream down and gl_ is destroyed last.
class MirroredBuffer : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A machine without a usable context skips the test instead of failing it, and leaves ctx_
        // null.
        if (!gl_.Create(Platform::GLContextEGL::Profile::Compatibility) || !gl_.CreateFramebuffer(kSize, kSize))
            GTEST_SKIP() << "no headless OpenGL context: " << gl_.Error();
        ctx_ = Backend::Instance().SetEnvironment(true, nullptr, nullptr, false, nullptr, nullptr, false, false);
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp skipped or failed, when there may be no
        // stream to shut down.
        if (ctx_) Backend::Instance().ShutdownShaderSystem(ctx_);
    }

    template <class Buffer>
    std::unique_ptr<Buffer> Make(int count)
    {
        // The test parameter goes in as the last argument and decides whether the buffer keeps a
        // copy. A refused creation comes back as an empty pointer, which callers test before use.
        return std::unique_ptr<Buffer>(Buffer::Create(count, "test", true, GetParam()));
    }

    // A quad index buffer (3, 0, 2, 1), written while locked.
    std::unique_ptr<IndexBufferGL> QuadIndices()
    {
        auto indices = Make<IndexBufferGL>(4);
        if (!indices || !indices->Lock()) return nullptr;
        // As a strip this gives the triangles (3, 0, 2) and (0, 2, 1), which share the diagonal
        // from corner 0 to corner 2 and together cover the quad.
        const unsigned strip[4] = {3, 0, 2, 1};
        for (int i = 0; i < 4; ++i) indices->Indices()[i] = strip[i];
        indices->Unlock();
        return indices;
    }

    void Clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // One strip over the quad's indices, or the quad itself, with the vertex
    // colours (no program is bound: fixed function reads the colour array).
    bool Draw(VertexBufferGL& vertices, IndexBufferGL* indices)
    {
        // Once the vertex buffer is set, each path goes on to unset it, also when the index buffer
        // or the draw is refused, so a refused draw does not leak bindings into the next one. The
        // result is true only if the draw call itself reported success.
        DrawCommands& draw = DrawCommands::Instance();
        if (!draw.SetVertexBuffer(*ctx_, &vertices, true)) return false;
        bool drawn = false;
        if (!indices) {
            drawn = draw.DrawQuads(*ctx_, 4, 0);
        } else if (draw.SetIndexBuffer(*ctx_, indices)) {
            drawn = draw.DrawStrip(*ctx_, indices, 0, 4, 4);
            draw.UnsetIndexBuffer(*ctx_);
        }
        draw.UnsetVertexBuffer(*ctx_);
        return drawn;
    }

    // Column 8 of row 16, the middle of a quad centred on x = -0.5; Right reads column 24, the
    // middle of one centred on 0.5.
    std::uint32_t Left() const { return gl_.PixelAt(kSize / 4, kSize / 2); }
    std::uint32_t Right() const { return gl_.PixelAt(kSize * 3 / 4, kSize / 2); }

    Platform::GLContextEGL gl_;
    StreamContext* ctx_ = nullptr;
};

// Contents are checked twice, through Read and directly in the buffer object, so a zeroed copy
// over an unfilled object would still fail.
TEST_P(MirroredBuffer, NewBuffersHoldZerosAndEmptyOnesAreRefused)
{
    for (int count : {0, -1}) {
        EXPECT_FALSE(Make<VertexBufferGL>(count)) << count;
        EXPECT_FALSE(Make<IndexBufferGL>(count)) << count;
    }
    auto vertices = Make<VertexBufferGL>(3);
    auto indices = Make<IndexBufferGL>(5);
    ASSERT_TRUE(vertices && indices);
    EXPECT_EQ(vertices->Count(), 3);
    EXPECT_EQ(indices->Count(), 5);
    // There is no pointer to write through until the buffer is locked.
    EXPECT_EQ(vertices->Vertices(), nullptr);
    EXPECT_EQ(indices->Indices(), nullptr);

    Vertex read[3];
    // Filled with something other than zeros first, so a Read that reports success without writing
    // anything is caught.
    for (Vertex& v : read) v = Marked(9);
    ASSERT_TRUE(vertices->Read(0, read, 3));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(read[i], Vertex{})) << i;
    for (const Vertex& v : Stored<Vertex>(vertices->Name(), 3)) EXPECT_TRUE(Same(v, Vertex{}));
    for (unsigned i : Stored<unsigned>(indices->Name(), 5)) EXPECT_EQ(i, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The steps of the table below, on an 8-vertex buffer.
enum class Op { Update, UpdateNull, Read, ReadNull, Lock, WriteLocked, UpdateFromLocked, Unlock };
// One row of the table: the operation, its range, and the result it should return. Lock and Unlock
// ignore the range, and operations without a result of their own count as accepted.
struct Step {
    Op op;
    int start;
    int count;
    bool accepted;
};

// Runs each step on the buffer and on a plain vector, then compares the whole of both. Because the
// comparison follows refused steps too, it also shows that a refusal changed nothing.
TEST_P(MirroredBuffer, OperationsGiveTheResultsOfAPlainArray)
{
    constexpr int kCount = 8;
    // Ranges are valid up to the end of the 8 vertices: start 8 with count 0 is an empty range and
    // accepted, while start 7 with count 2 would end at 9 and is refused.
    const Step steps[] = {
        {Op::Update, 0, 8, true},
        {Op::Update, 2, 3, true},
        {Op::Read, 1, 4, true},
        {Op::Read, 8, 0, true},
        // Out of range, or nothing to take from or give to: refused, nothing changes.
        {Op::Update, -1, 1, false},
        {Op::Update, 7, 2, false},
        {Op::Update, 0, -1, false},
        {Op::UpdateNull, 0, 1, false},
        {Op::Read, 6, 3, false},
        {Op::Read, -1, 2, false},
        {Op::ReadNull, 0, 1, false},
        // Locked: writes through the pointer and updates land in what is
        // handed out and read back at once, and reach the buffer object on
        // unlocking; a second lock is the same lock.
        {Op::Lock, 0, 0, true},
        {Op::WriteLocked, 1, 2, true},
        {Op::Update, 4, 2, true},
        {Op::UpdateFromLocked, 1, 5, true},
        {Op::Read, 0, 8, true},
        {Op::Update, 7, 2, false},
        {Op::Read, 6, 3, false},
        {Op::Lock, 0, 0, true},
        {Op::WriteLocked, 7, 1, true},
        {Op::Unlock, 0, 0, true},
        {Op::Update, 6, 2, true},
        // Locking again hands out what the buffer holds.
        {Op::Lock, 0, 0, true},
        {Op::Read, 0, 8, true},
        {Op::WriteLocked, 0, 8, true},
        {Op::Unlock, 0, 0, true},
    };

    auto buffer = Make<VertexBufferGL>(kCount);
    ASSERT_NE(buffer, nullptr);
    // Default vertices match the zeros a new buffer holds, so the two agree before the first step.
    std::vector<Vertex> model(kCount);
    bool locked = false;
    float mark = 1;
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << number++);
        std::vector<Vertex> in(8), out(8, Marked(-1));
        // Marks keep rising over the steps, 1 to 8 for the first, 9 to 16 for the second and so
        // on, so data left from an earlier step cannot pass for new data.
        for (Vertex& v : in) v = Marked(mark++);
        bool result = true;
        switch (step.op) {
        case Op::Update:
            result = buffer->Update(step.start, in.data(), step.count);
            break;
        case Op::UpdateNull:
            result = buffer->Update(step.start, nullptr, step.count);
            break;
        case Op::Read:
            result = buffer->Read(step.start, out.data(), step.count);
            // Compared only after an accepted read, since the refused ranges reach outside the
            // model.
            for (int i = 0; result && i < step.count; ++i) EXPECT_TRUE(Same(out[i], model[step.start + i])) << i;
            break;
        case Op::ReadNull:
            result = buffer->Read(step.start, nullptr, step.count);
            break;
        case Op::Lock:
            result = buffer->Lock();
            locked = true;
            break;
        case Op::WriteLocked:
            ASSERT_NE(buffer->Vertices(), nullptr);
            for (int i = 0; i < step.count; ++i) buffer->Vertices()[step.start + i] = in[i];
            break;
        case Op::UpdateFromLocked:
            // The caller hands back the elements it was given.
            ASSERT_NE(buffer->Vertices(), nullptr);
            result = buffer->Update(step.start, buffer->Vertices() + step.start, step.count);
            break;
        case Op::Unlock:
            buffer->Unlock();
            locked = false;
            break;
        }
        EXPECT_EQ(result, step.accepted);
        // UpdateFromLocked is left out on purpose: it writes elements over themselves, so the
        // model has to stay as it is.
        const bool writes = step.op == Op::Update || step.op == Op::WriteLocked;
        if (result && writes)
            for (int i = 0; i < step.count; ++i) model[step.start + i] = in[i];

        // The pointer exists exactly while the buffer is locked. The table locks twice before its
        // first Unlock, so this also shows that locks do not nest and one Unlock ends them.
        EXPECT_EQ(buffer->Vertices() != nullptr, locked);
        std::vector<Vertex> all(kCount);
        ASSERT_TRUE(buffer->Read(0, all.data(), kCount));
        for (int i = 0; i < kCount; ++i) {
            EXPECT_TRUE(Same(all[i], model[i])) << "read back " << i;
            if (locked) {
                EXPECT_TRUE(Same(buffer->Vertices()[i], model[i])) << "handed out " << i;
            }
        }
        // While locked, the buffer object may be mapped and cannot be read; what was written is
        // due there only after unlocking.
        if (!locked) {
            const std::vector<Vertex> stored = Stored<Vertex>(buffer->Name(), kCount);
            for (int i = 0; i < kCount; ++i) EXPECT_TRUE(Same(stored[i], model[i])) << "stored " << i;
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The second lock changes a single index, so the other five survive only if locking hands out the
// present contents and not fresh memory.
TEST_P(MirroredBuffer, IndicesWrittenWhileLockedReachTheBufferObjectAndComeBackOnTheNextLock)
{
    auto indices = Make<IndexBufferGL>(6);
    ASSERT_NE(indices, nullptr);
    ASSERT_TRUE(indices->Lock());
    ASSERT_NE(indices->Indices(), nullptr);
    for (unsigned i = 0; i < 6; ++i) indices->Indices()[i] = 10 + i;
    indices->Unlock();
    EXPECT_EQ(indices->Indices(), nullptr);
    EXPECT_EQ(Stored<unsigned>(indices->Name(), 6), (std::vector<unsigned>{10, 11, 12, 13, 14, 15}));

    ASSERT_TRUE(indices->Lock());
    ASSERT_NE(indices->Indices(), nullptr);
    EXPECT_EQ(std::vector<unsigned>(indices->Indices(), indices->Indices() + 6),
              (std::vector<unsigned>{10, 11, 12, 13, 14, 15}));
    indices->Indices()[5] = 7;
    indices->Unlock();
    EXPECT_EQ(Stored<unsigned>(indices->Name(), 6), (std::vector<unsigned>{10, 11, 12, 13, 14, 7}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The host's three bindings are checked after each kind of operation, locked and unlocked, since
// each may have to bind the buffer for a moment.
TEST_P(MirroredBuffer, TheHostsBindingsStayAsTheyWere)
{
    // The host's vertex array with its own element buffer, and its own array buffer.
    GLuint array = 0, host[2] = {};
    glGenVertexArrays(1, &array);
    glGenBuffers(2, host);
    // The element buffer binding belongs to the vertex array bound at the time, so the array must
    // be bound before host[0]; the array buffer binding is separate from it.
    glBindVertexArray(array);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, host[0]);
    glBindBuffer(GL_ARRAY_BUFFER, host[1]);
    // Takes the name of the operation just done, so a failure says which one disturbed a binding.
    const auto expectHostBindings = [&](const char* after) {
        GLint bound = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), host[1]) << after;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), host[0]) << after;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), array) << after;
    };

    auto vertices = Make<VertexBufferGL>(4);
    auto indices = Make<IndexBufferGL>(4);
    ASSERT_TRUE(vertices && indices);
    expectHostBindings("creating");
    Vertex v[2] = {Marked(1), Marked(2)};
    ASSERT_TRUE(vertices->Update(1, v, 2));
    expectHostBindings("updating");
    ASSERT_TRUE(vertices->Read(0, v, 2));
    expectHostBindings("reading");
    ASSERT_TRUE(vertices->Lock() && indices->Lock());
    expectHostBindings("locking");
    ASSERT_TRUE(vertices->Update(0, v, 2));
    ASSERT_TRUE(vertices->Read(2, v, 2));
    expectHostBindings("updating and reading while locked");
    vertices->Unlock();
    indices->Unlock();
    expectHostBindings("unlocking");

    // Unbound first, so that the following deletions leave no host object bound for the fixture's
    // shutdown.
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &array);
    glDeleteBuffers(2, host);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Follows data from the locked pointer to the pixels: a red quad on the left is moved and
// recoloured under one lock and must appear green on the right, with nothing left behind.
TEST_P(MirroredBuffer, WhatIsWrittenWhileLockedIsDrawnAfterUnlocking)
{
    auto vertices = Make<VertexBufferGL>(4);
    auto indices = QuadIndices();
    ASSERT_TRUE(vertices && indices);
    const std::vector<Vertex> red = Quad(-0.5f, 1, 0, 0);
    ASSERT_TRUE(vertices->Update(0, red.data(), 4));
    Clear();
    ASSERT_TRUE(Draw(*vertices, indices.get()));
    EXPECT_EQ(Left(), kRedPixel);
    EXPECT_EQ(Right(), kBlackPixel);

    // Moved through the pointer, recoloured by reading and updating while locked.
    ASSERT_TRUE(vertices->Lock());
    // Adding 1 moves the centre from -0.5 to 0.5, so the quad spans x from 0.1 to 0.9, pixels 17.6
    // to 30.4, and covers column 24 instead of 8.
    for (int i = 0; i < 4; ++i) vertices->Vertices()[i].x += 1;
    Vertex moved[4];
    // This read has to see the move just made through the pointer; with the old positions, the
    // update below would put the quad back on the left.
    ASSERT_TRUE(vertices->Read(0, moved, 4));
    for (Vertex& v : moved) v.SetColor(Welkara::Color(0, 1, 0, 1));
    ASSERT_TRUE(vertices->Update(0, moved, 4));
    vertices->Unlock();
    // Drawn once through the indices and once without them, as the two take different calls in
    // Draw.
    for (IndexBufferGL* strip : {indices.get(), static_cast<IndexBufferGL*>(nullptr)}) {
        Clear();
        ASSERT_TRUE(Draw(*vertices, strip));
        EXPECT_EQ(Left(), kBlackPixel) << (strip ? "strip" : "quads");
        EXPECT_EQ(Right(), kGreenPixel) << (strip ? "strip" : "quads");
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The one difference: OpenGL cannot draw from a mapped buffer object, so
// without a copy a locked buffer is not drawn at all (and no error is left for
// the host), where with one it is drawn as it was before the lock.
TEST_P(MirroredBuffer, ALockedBufferIsDrawnAsBeforeTheLockOrNotAtAll)
{
    // With a copy, drawing succeeds and shows the old contents; without one, Draw returns false
    // and the target stays black. Each expectation below follows from this flag.
    const bool mirrored = GetParam();
    auto vertices = Make<VertexBufferGL>(4);
    auto indices = QuadIndices();
    ASSERT_TRUE(vertices && indices);
    const std::vector<Vertex> red = Quad(-0.5f, 1, 0, 0);
    ASSERT_TRUE(vertices->Update(0, red.data(), 4));

    ASSERT_TRUE(vertices->Lock());
    // Written but not yet unlocked, so even with a copy the quad must still be drawn on the left.
    for (int i = 0; i < 4; ++i) vertices->Vertices()[i].x += 1;
    for (IndexBufferGL* strip : {indices.get(), static_cast<IndexBufferGL*>(nullptr)}) {
        Clear();
        EXPECT_EQ(Draw(*vertices, strip), mirrored);
        EXPECT_EQ(Left(), mirrored ? kRedPixel : kBlackPixel);
        EXPECT_EQ(Right(), kBlackPixel);
    }
    vertices->Unlock();

    // Now only the indices are locked. The vertices were unlocked with their move, so a draw that
    // goes through lands on the right, and one locked buffer is enough to refuse it.
    ASSERT_TRUE(indices->Lock());
    Clear();
    EXPECT_EQ(Draw(*vertices, indices.get()), mirrored);
    EXPECT_EQ(Right(), mirrored ? kRedPixel : kBlackPixel);
    indices->Unlock();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // With both unlocked the two variants agree again, which shows that an earlier refusal does
    // not stick.
    Clear();
    ASSERT_TRUE(Draw(*vertices, indices.get()));
    EXPECT_EQ(Left(), kBlackPixel);
    EXPECT_EQ(Right(), kRedPixel);
}

// Names the variants in the test output. GoogleTest accepts only letters, digits and underscores
// here, and each name must be unique.
std::string CopyName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "WithCopy" : "WithoutCopy";
}

// Bool() yields false and true, so each TEST_P above runs once without and once with the copy.
INSTANTIATE_TEST_SUITE_P(Buffers, MirroredBuffer, ::testing::Bool(), CopyName);

} // namespace
} // namespace WelkaraGL
