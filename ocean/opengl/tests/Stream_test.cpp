// The command stream: the immediate stream issues at once, a host stream may
// record and replay, and the per-context composite operations.
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLImmediateStream.h"
#include "opengl/base/StreamScope.h"
#include "opengl/base/VAOManagerOpenGL.h"

#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>
#include <HalvanePlatform/GLContextEGL.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/LogMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Marova;

namespace {

// A host stream that keeps the commands it is given and issues them later.
class RecordingStream : public OpenGLImmediateStream {
public:
    using OpenGLImmediateStream::OpenGLImmediateStream;

    // Reports the flag a test sets, so a recording stream can pose as one in trouble;
    // ReservedOperationsAndErrorCheck clears it and expects CheckError to answer true.
    bool Reserved3() override { return healthy; }
    void ColorMask(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override
    {
        // The base class is named in the call so that a replay issues the real command. A plain
        // virtual call would land in this override again and append to the list that Replay is
        // walking. The arguments are captured by value because the caller's are gone by the time
        // the command runs.
        commands_.push_back([=](OpenGLImmediateStream& s) { s.OpenGLImmediateStream::ColorMask(r, g, b, a); });
    }
    void Clear(unsigned mask) override
    {
        commands_.push_back([=](OpenGLImmediateStream& s) { s.OpenGLImmediateStream::Clear(mask); });
    }

    void Replay()
    {
        // Commands run in the order they were recorded, on this stream itself. The list is emptied
        // afterwards, so a second Replay without new recording issues nothing.
        for (auto& command : commands_) command(*this);
        commands_.clear();
    }

    bool healthy = true;

private:
    std::vector<std::function<void(OpenGLImmediateStream&)>> commands_;
};

class StreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The context and its 4 x 4 framebuffer come first because the environment is initialized
        // against them. Without a context the test is skipped rather than failed.
        if (!context_.Create(Platform::GLContextEGL::Profile::Compatibility) || !context_.CreateFramebuffer(4, 4))
            GTEST_SKIP() << context_.Error();
        ASSERT_EQ(environment_.Initialize(FLAT_YUP, OPENGL_LEGACY, &loader_, nullptr, false), SUCCEEDED);
        environmentGL_ = EnvironmentGL::Get(&environment_);
        ASSERT_NE(environmentGL_, nullptr);
        stream_ = environmentGL_->GetStream();
    }

    // Members are destroyed in reverse order, so the environment goes before the loader it was
    // given a pointer to, and before the context.
    Platform::GLContextEGL context_;
    ResourceLoader loader_{HALVANE_RESOURCE_DIR "/ocean/"};
    Environment environment_;
    EnvironmentGL* environmentGL_ = nullptr;
    Stream* stream_ = nullptr;
};

TEST_F(StreamTest, ImmediateStreamIssuesAtOnce)
{
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    stream_->Clear(GL_COLOR_BUFFER_BIT);
    // PixelAt packs red into the top byte and alpha into the lowest: opaque green reads
    // 0x00ff00ff.
    EXPECT_EQ(context_.PixelAt(1, 1), 0x00ff00ffu);

    stream_->ColorMask(GL_FALSE, GL_FALSE, GL_TRUE, GL_TRUE);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_FALSE);
    EXPECT_EQ(mask[2], GL_TRUE);
    stream_->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    stream_->Enable(GL_BLEND);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    stream_->Disable(GL_BLEND);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(StreamTest, RecordingStreamReplaysInOrder)
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour is not recorded; it is GL state that the replayed clear picks up. White
    // over a zeroed framebuffer shows exactly which channels the mask let through.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);

    RecordingStream recording(environmentGL_);
    StreamScope scope(&environment_, &recording);
    ASSERT_EQ(scope.GetStream(), &recording);
    EXPECT_EQ(scope.GetEnvironmentGL(), nullptr);
    scope.GetStream()->ColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
    scope.GetStream()->Clear(GL_COLOR_BUFFER_BIT);
    scope.GetStream()->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    EXPECT_EQ(context_.PixelAt(2, 2), 0x00000000u) << "nothing runs while recording";

    // Replayed in order, the mask admits red and alpha, so the white clear turns 0x00000000 into
    // 0xff0000ff. Had the clear run first, the pixel would be 0xffffffff. The last recorded
    // command opens the mask again.
    recording.Replay();
    // The mask came before the clear: only red and alpha were written.
    EXPECT_EQ(context_.PixelAt(2, 2), 0xff0000ffu);
}

TEST_F(StreamTest, ScopeWithoutHostStreamUsesImmediateStream)
{
    StreamScope scope(&environment_, nullptr);
    EXPECT_EQ(scope.GetStream(), stream_);
    EXPECT_EQ(scope.GetEnvironmentGL(), environmentGL_);
}

TEST_F(StreamTest, ReservedOperationsAndErrorCheck)
{
    stream_->Reserved1();
    stream_->Reserved2();
    EXPECT_TRUE(stream_->Reserved3());
    EXPECT_EQ(stream_->Reserved4(), 0);
    // CheckError answers true for trouble: false for the healthy immediate stream, true for no
    // stream at all.
    EXPECT_FALSE(CheckError(__FILE__, __LINE__, stream_));
    EXPECT_TRUE(CheckError(__FILE__, __LINE__, nullptr));

    RecordingStream recording(environmentGL_);
    recording.healthy = false;
    EXPECT_TRUE(CheckError(__FILE__, __LINE__, &recording));
}

TEST_F(StreamTest, VertexArrayPerBufferAndContext)
{
    const GLEntryPoints& gl = GLFunctions();
    GLuint buffers[2] = {};
    gl.glGenBuffers(2, buffers);
    VAOManagerOpenGL& manager = *environmentGL_->GetVAOManager();

    stream_->BindVertexArrayForBuffer(buffers[0]);
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_NE(bound, 0);
    EXPECT_EQ(static_cast<GLuint>(bound), manager.GetVAO(buffers[0]));
    stream_->BindVertexArrayForBuffer(buffers[1]);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), manager.GetVAO(buffers[1]));
    EXPECT_NE(manager.GetVAO(buffers[0]), manager.GetVAO(buffers[1]));
    EXPECT_EQ(manager.CountForCurrentContext(), 2u);

    // A second context keeps its own vertex array object for the same buffer.
    Platform::GLContextEGL second;
    ASSERT_TRUE(second.Create(Platform::GLContextEGL::Profile::Compatibility)) << second.Error();
    // Creating the second context also made it current, so the count starts again from zero
    // although the manager still holds two records for the first.
    EXPECT_EQ(manager.CountForCurrentContext(), 0u);
    stream_->BindVertexArrayForBuffer(buffers[0]);
    EXPECT_EQ(manager.CountForCurrentContext(), 1u);
    manager.ReleaseBuffer(buffers[0]);
    EXPECT_EQ(manager.CountForCurrentContext(), 0u);

    // The release reached the first context's record too; the next use there
    // makes a new one.
    ASSERT_TRUE(context_.MakeCurrent());
    // Two records less the one released leaves the array for buffers[1]. Binding buffers[0] again
    // brings the count back to two.
    EXPECT_EQ(manager.CountForCurrentContext(), 1u);
    stream_->BindVertexArrayForBuffer(buffers[0]);
    EXPECT_EQ(manager.CountForCurrentContext(), 2u);
    gl.glBindVertexArray(0);
    gl.glDeleteBuffers(2, buffers);
}

} // namespace
