// State the back-ends keep, hand back and restore for the host.
#include "support/AddressSpaceLimit.h"
#include "support/BackendFixture.h"
#include <TestSupport/ScratchFolder.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace BackendTest {
namespace {

// Exercises what the back-ends change or own in a live OpenGL context: saved state, matrices,
// render targets, textures, buffers and queries. The tests act through the function table fn_ and
// mostly check with direct gl calls, so a back-end that misreports its own state is still caught.
// To do that they need the OpenGL names behind the opaque handles, which come from
// GetNativeTexture or from the bindings current while a buffer is set. Textures put in textures_
// are left to the fixture, while render targets and extra environments are released in the test
// that made them.
class BackendState : public BackendFixture {};

// A copy by value of the state a host would notice changing, so that a reading taken earlier stays
// comparable after the context has moved on. Of the blend factors it holds the RGB pair; the alpha
// pair is not compared.
struct HostState {
    GLint drawFramebuffer, readFramebuffer, program, viewport[4], depthFunc, blendSrc, blendDst, cullMode;
    GLboolean blend, depthTest, depthMask, cull;
    GLfloat clearColor[4];

    static HostState Read()
    {
        // Zeroed first, because a glGet call that fails writes nothing and would otherwise leave
        // an indeterminate value to compare.
        HostState s{};
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
        glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrc);
        glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDst);
        glGetIntegerv(GL_CULL_FACE_MODE, &s.cullMode);
        s.blend = glIsEnabled(GL_BLEND);
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
        s.cull = glIsEnabled(GL_CULL_FACE);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
        return s;
    }
};

// Uses EXPECT throughout, so one run reports every field that differs instead of stopping at the
// first.
void ExpectSame(const HostState& a, const HostState& b)
{
    EXPECT_EQ(a.drawFramebuffer, b.drawFramebuffer);
    EXPECT_EQ(a.readFramebuffer, b.readFramebuffer);
    EXPECT_EQ(a.program, b.program);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.viewport[i], b.viewport[i]);
    EXPECT_EQ(a.depthFunc, b.depthFunc);
    EXPECT_EQ(a.blendSrc, b.blendSrc);
    EXPECT_EQ(a.blendDst, b.blendDst);
    EXPECT_EQ(a.cullMode, b.cullMode);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.depthTest, b.depthTest);
    EXPECT_EQ(a.depthMask, b.depthMask);
    EXPECT_EQ(a.cull, b.cull);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(a.clearColor[i], b.clearColor[i]);
}

TEST_P(BackendState, PopAllStateGivesTheHostItsStateBack)
{
    // The host's own choices, none of them the back-end's defaults.
    glViewport(2, 3, 40, 50);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    // The factors are set even though blending is then disabled: they are state of their own and
    // have to come back whether or not blending is on.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glDisable(GL_BLEND);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    // Taken before the render texture and shader are made, not just before PushAllState. If either
    // call left a binding changed, PushAllState would save the changed value, PopAllState would
    // restore it, and the comparison would fail.
    const HostState before = HostState::Read();
    // With a nonzero binding, a back-end that simply bound framebuffer 0 on the way out would be
    // caught.
    ASSERT_NE(before.drawFramebuffer, 0) << "the host draws into its own framebuffer object";

    void* renderTexture = nullptr;
    ASSERT_TRUE(fn_->InitRenderTexture(16, 16, &renderTexture, "state test", ctx_));
    void* shader = LoadBillboardShader();
    ASSERT_NE(shader, nullptr);

    fn_->PushAllState(ctx_);
    EXPECT_TRUE(fn_->SetDefaultState(ctx_));
    EXPECT_TRUE(fn_->EnableBlending(4, 5, ctx_));
    EXPECT_TRUE(fn_->EnableDepthReads(false, ctx_));
    EXPECT_TRUE(fn_->EnableDepthWrites(true, ctx_));
    EXPECT_TRUE(fn_->EnableBackfaceCulling(false, ctx_));
    fn_->SetViewport(0, 0, 8, 8, ctx_);
    fn_->ClearScreen(kRed, ctx_);
    fn_->MakeRenderTextureCurrent(renderTexture, true);  // left current on purpose
    // Left bound like the render texture, so PopAllState has to bring back the host's program as
    // well as its framebuffers.
    EXPECT_TRUE(fn_->BindShader(shader, ctx_));
    fn_->PopAllState(ctx_);

    // Compared before the render texture is released, so that nothing the release does to the
    // bindings can hide or cause a difference.
    ExpectSame(HostState::Read(), before);
    fn_->ReleaseRenderTexture(renderTexture);
}

TEST_P(BackendState, PopAllStateRestoresTheFixedFunctionValues)
{
    // Both matrices are row-major: the first scales by 2, the second moves by (3, 4, 5) through
    // elements 3, 7 and 11. Their values are exact in single precision, so the comparisons for
    // equality hold even where the context stores floats.
    const double first[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    const double second[16] = {1, 0, 0, 3, 0, 1, 0, 4, 0, 0, 1, 5, 0, 0, 0, 1};
    ASSERT_TRUE(fn_->SetModelviewMatrix(first, ctx_));
    fn_->PushAllState(ctx_);
    ASSERT_TRUE(fn_->SetModelviewMatrix(second, ctx_));
    double read[16];
    fn_->GetModelviewMatrix(read, ctx_);
    // Shows that the second matrix really took effect, without which the check after PopAllState
    // would prove nothing. A transposed read would also fail here, as the translation would turn
    // up in elements 12 to 14.
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(read[i], second[i]) << i;
    fn_->PopAllState(ctx_);
    fn_->GetModelviewMatrix(read, ctx_);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(read[i], first[i]) << i;
}

TEST_P(BackendState, FieldOfViewComesFromTheProjectionInRadians)
{
    const double fov = 60.0 * 3.14159265 / 180.0, aspect = 1.5, n = 1, f = 100;
    // The cotangent of half the vertical angle, stored in element 5. For 60 degrees t is about
    // 1.732, and 2 * atan(1 / 1.732) gives back 1.047 radians. Element 0 holds t / 1.5, from which
    // the same formula would give about 1.43, so the aspect of 1.5 tells a vertical reading from a
    // horizontal one.
    const double t = 1.0 / std::tan(fov / 2);
    const double projection[16] = {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, -(f + n) / (f - n), -2 * f * n / (f - n),
                                   0, 0, -1, 0};
    fn_->SetProjectionMatrix(projection, ctx_);
    double read = 0;
    fn_->GetFOV(&read, ctx_);
    EXPECT_NEAR(read, fov, 1e-6);  // a compatibility context keeps matrices in single precision
}

TEST_P(BackendState, RenderTextureEndsOnTheHostsFramebuffer)
{
    GLint host = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &host);
    void* renderTexture = nullptr;
    ASSERT_TRUE(fn_->InitRenderTexture(16, 16, &renderTexture, nullptr, ctx_));
    // Blue goes to the host's framebuffer before the switch and green to the render texture after
    // it, so a blue pixel at the end shows that the second clear did not reach the host.
    fn_->ClearScreen(kBlue, ctx_);
    fn_->MakeRenderTextureCurrent(renderTexture, true);
    GLint inside = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &inside);
    EXPECT_NE(inside, host);
    int viewport[4] = {};
    fn_->GetViewport(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    EXPECT_EQ(viewport[2], 16);
    fn_->ClearScreen(kGreen, ctx_);
    // This call ends drawing into the render texture: the host's framebuffer and its full-size
    // viewport are expected back straight after it.
    fn_->BindRenderTexture(renderTexture, nullptr);
    GLint after = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, host);
    fn_->GetViewport(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    EXPECT_EQ(viewport[2], kSize);
    EXPECT_EQ(Pixel(5, 5), kBluePixel) << "the render texture's clear stayed in it";

    void* texture = nullptr;
    fn_->GetRenderTextureTextureHandle(renderTexture, &texture);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(fn_->GetNativeTexture(texture), nullptr);
    // A refused release leaves the texture to ReleaseRenderTexture below, so the handle must not
    // be used after that call.
    EXPECT_FALSE(fn_->ReleaseTexture(texture)) << "the render texture owns its colour texture";
    fn_->ReleaseRenderTexture(renderTexture);
}

TEST_P(BackendState, CubeFacesAreDrawnOneAtATimeAndTheHostFramebufferReturns)
{
    GLint host = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &host);
    void* cube = nullptr;
    ASSERT_TRUE(fn_->InitRenderTextureCube(8, 8, &cube, false, false, "cube", ctx_));
    fn_->MakeRenderTextureCubeCurrent(cube, true, 6);  // no such face: nothing changes
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, host);
    for (int face = 0; face < 6; ++face) {
        // The faces follow one another with no BindRenderTextureCube between them. The back-end
        // must therefore keep the host's framebuffer from before the first face, not take the
        // previous face's binding for the host's.
        fn_->MakeRenderTextureCubeCurrent(cube, false, face);
        fn_->ClearScreen(face == 3 ? kGreen : kRed, ctx_);
    }
    fn_->BindRenderTextureCube(cube);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, host);

    void* texture = nullptr;
    fn_->GetRenderTextureCubeTextureHandle(cube, &texture);
    ASSERT_NE(texture, nullptr);
    // The native handle is the OpenGL texture name carried in a pointer, so it goes through an
    // integer of pointer size before it is narrowed.
    const GLuint name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(fn_->GetNativeTexture(texture)));
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    GLint side = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &side);
    ASSERT_GT(side, 0);
    // The middle of each face (its edges blend into its neighbours).
    std::vector<unsigned char> texels(static_cast<std::size_t>(side) * side * 4);
    // Byte offset of the central texel in tightly packed RGBA. With a side of 8 that is (4 * 8 +
    // 4) * 4 = 144.
    const std::size_t middle = (static_cast<std::size_t>(side / 2) * side + side / 2) * 4;
    // The six face targets are consecutive values, so adding the face index selects the face. Face
    // 3 is the one cleared to green; face 2, read next, must still be red, which shows that the
    // clears did not spill over.
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[middle], 0);
    EXPECT_EQ(texels[middle + 1], 255);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[middle], 255);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    fn_->ReleaseRenderTextureCube(cube);
}

TEST_P(BackendState, LuminanceAlphaVolumesTakeSlicesAtTheirPitch)
{
    // 2 x 2 x 2 texels of (luminance, alpha); then the second slice again
    // from rows of 3 texels (the third is padding).
    const unsigned char volume[2 * 2 * 2 * 2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    void* texture = nullptr;
    ASSERT_TRUE(fn_->Load3DTextureLA(volume, 2, 2, 2, &texture, true, true, false, "volume"));
    textures_.push_back(texture);
    const unsigned char slice[2 * 3 * 2] = {90, 91, 92, 93, 0, 0, 94, 95, 96, 97, 0, 0};
    // Writes at z = 1 with a row pitch of 6 bytes and a slice pitch of 12. A loader that ignored
    // the pitch would step 4 bytes and take 0, 0, 94, 95 as the second row instead of 94, 95, 96,
    // 97.
    EXPECT_TRUE(fn_->SubLoad3DTextureLA(slice, 2, 2, 1, 0, 0, 1, 6, 12, texture, ctx_));
    EXPECT_FALSE(fn_->SubLoad3DTextureLA(slice, 2, 2, 1, 0, 0, 2, 6, 12, texture, ctx_)) << "past the last slice";

    const GLuint name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(fn_->GetNativeTexture(texture)));
    // Sized for four channels, though two are read back: 8 texels of 2 bytes fill the first 16
    // bytes. A row is 4 bytes, so the default pack alignment of 4 adds no padding.
    unsigned char texels[2 * 2 * 2 * 4] = {};
    glBindTexture(GL_TEXTURE_3D, name);
    // Read back as the two channels they were given in.
    glGetTexImage(GL_TEXTURE_3D, 0, GetParam().rendererType == 0 ? GL_LUMINANCE_ALPHA : GL_RG, GL_UNSIGNED_BYTE,
                  texels);
    glBindTexture(GL_TEXTURE_3D, 0);
    const unsigned char expected[16] = {1, 2, 3, 4, 5, 6, 7, 8, 90, 91, 92, 93, 94, 95, 96, 97};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(texels[i], expected[i]) << i;
}

TEST_P(BackendState, AVolumeLongerThanTheContextTakesIsRefusedWithoutAnError)
{
    // A side past GL_MAX_3D_TEXTURE_SIZE was handed to the driver, which left
    // GL_INVALID_VALUE in the host's context, and the loader said it made it.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    EXPECT_EQ(fn_->GetMax3DTextureSize(), largest);
    const int longer = largest + 1;
    // Each shape has exactly this many texels, whichever side is the long one, so a single array
    // of four floats a texel serves all the loaders.
    const std::vector<float> texels(static_cast<std::size_t>(longer) * 4, 0.5f);
    const struct {
        int w, h, d;
    } shapes[] = {{longer, 1, 1}, {1, longer, 1}, {1, 1, longer}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.w) + " x " + std::to_string(shape.h) + " x " + std::to_string(shape.d));
        void* texture = nullptr;
        const void* bytes = texels.data();
        EXPECT_FALSE(fn_->Load3DTexture(bytes, shape.w, shape.h, shape.d, &texture, false, false, false, "v"));
        EXPECT_FALSE(fn_->Load3DTextureRGB(bytes, shape.w, shape.h, shape.d, &texture, false, false, false, "v"));
        EXPECT_FALSE(fn_->Load3DTextureLA(bytes, shape.w, shape.h, shape.d, &texture, false, false, false, "v"));
        EXPECT_FALSE(
            fn_->Load3DTextureFloat(texels.data(), shape.w, shape.h, shape.d, &texture, false, false, false, "v"));
        EXPECT_EQ(texture, nullptr);
        // Reading the error also clears it, so checking inside the loop ties an error to the shape
        // that raised it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The largest side itself is made.
    void* texture = nullptr;
    // Guards the limit from the other side: a check that refused sizes equal to the maximum would
    // pass the loop above and fail here.
    ASSERT_TRUE(fn_->Load3DTextureLA(texels.data(), largest, 1, 1, &texture, false, false, false, "v"));
    textures_.push_back(texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(BackendState, GetPixelsReadsRgbaBytes)
{
    fn_->ClearScreen(kYellow, ctx_);
    unsigned char pixels[2 * 2 * 4] = {};
    ASSERT_TRUE(fn_->GetPixels(10, 10, 2, 2, pixels, false, ctx_));
    for (int p = 0; p < 4; ++p) {
        // Yellow has full red and no blue, so bytes returned in blue-green-red order would show 0
        // here and 255 in the third channel.
        EXPECT_EQ(pixels[p * 4], 255);
        EXPECT_EQ(pixels[p * 4 + 1], 255);
        EXPECT_EQ(pixels[p * 4 + 2], 0);
        EXPECT_EQ(pixels[p * 4 + 3], 255);
    }
}

TEST_P(BackendState, VertexBuffersReadAndWriteOnlyTheirOwnRange)
{
    std::vector<Welkara::Vertex> vertices = PlainQuad(0, 0, 1, kRed);
    void* buffer = MakeVertexBuffer(vertices);
    Welkara::Vertex out[4];
    // Arguments are the first vertex, the destination and the count. Of 4 vertices, 1 + 3 ends
    // exactly at the end and is accepted; 2 + 3 below would need a fifth and is refused whole.
    EXPECT_TRUE(fn_->GetVertexBuffer(buffer, 1, out, 3, ctx_));
    EXPECT_FLOAT_EQ(out[0].y, vertices[1].y);
    EXPECT_FALSE(fn_->GetVertexBuffer(buffer, 2, out, 3, ctx_));
    EXPECT_FALSE(fn_->UpdateVertexBuffer(buffer, -1, vertices.data(), 1, false, ctx_));
    EXPECT_EQ(fn_->GetVertices(buffer, ctx_), nullptr) << "only while locked";
    ASSERT_TRUE(fn_->LockVertexBuffer(buffer));
    Welkara::Vertex* locked = fn_->GetVertices(buffer, ctx_);
    ASSERT_NE(locked, nullptr);
    locked[3].x = 42;
    fn_->UnlockVertexBuffer(buffer, ctx_);
    // Reads vertex 3 again through the back-end after the unlock, which is when a write made
    // through the locked pointer has to be visible.
    EXPECT_TRUE(fn_->GetVertexBuffer(buffer, 3, out, 1, ctx_));
    EXPECT_FLOAT_EQ(out[0].x, 42);
    EXPECT_EQ(fn_->AllocateVertexBuffer(0, nullptr, false, ctx_), nullptr);
}

// The buffer object's own storage, mapped while locked, when it is what it is.
void* MappedPointer(GLuint name)
{
    // The current binding is saved here and put back before returning, so the helper can be called
    // between back-end calls without disturbing them.
    GLint previous = 0, mapped = GL_FALSE;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    // Buffer names are not tied to a target, so index buffers can be inspected here too. Binding
    // one to GL_ELEMENT_ARRAY_BUFFER instead would alter the current vertex array object.
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_MAPPED, &mapped);
    void* pointer = nullptr;
    if (mapped) glGetBufferPointerv(GL_ARRAY_BUFFER, GL_BUFFER_MAP_POINTER, &pointer);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
    return pointer;
}

TEST_P(BackendState, OnACPURasterizerLockedBuffersHandOutTheBufferObjectsOwnStorage)
{
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The expectation below is specific to this software renderer, so other renderers skip.
    if (renderer.rfind("llvmpipe", 0) != 0) GTEST_SKIP() << "not llvmpipe: " << renderer;
    void* vertices = MakeVertexBuffer(PlainQuad(0, 0, 1, kRed));
    void* indices = MakeQuadIndexBuffer(1);
    // Their names, from the bindings they are drawn through.
    GLint vertexName = 0, indexName = 0;
    ASSERT_TRUE(fn_->SetVertexBuffer(vertices, true, ctx_));
    ASSERT_TRUE(fn_->SetIndexBuffer(indices, ctx_));
    // The names have to be read while both buffers are set, since the Unset calls below may clear
    // these bindings.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &vertexName);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &indexName);
    fn_->UnsetIndexBuffer(ctx_);
    fn_->UnsetVertexBuffer(ctx_);

    ASSERT_TRUE(fn_->LockVertexBuffer(vertices) && fn_->LockIndexBuffer(indices));
    Welkara::Vertex* lockedVertices = fn_->GetVertices(vertices, ctx_);
    unsigned* lockedIndices = fn_->GetIndices(indices);
    ASSERT_TRUE(lockedVertices && lockedIndices);
    EXPECT_EQ(MappedPointer(static_cast<GLuint>(vertexName)), lockedVertices) << "no copy of the vertices";
    EXPECT_EQ(MappedPointer(static_cast<GLuint>(indexName)), lockedIndices) << "no copy of the indices";
    // The old contents must be readable through the mapping, not just writable: vertex 2 of a quad
    // of half size 1 about the origin has x = 1, and the first index is 3.
    EXPECT_FLOAT_EQ(lockedVertices[2].x, 1);
    EXPECT_EQ(lockedIndices[0], 3u);
    fn_->UnlockVertexBuffer(vertices, ctx_);
    fn_->UnlockIndexBuffer(indices, ctx_);
    // Once unlocked the buffer is no longer mapped, so lockedVertices and lockedIndices must not
    // be dereferenced from here on.
    EXPECT_EQ(MappedPointer(static_cast<GLuint>(vertexName)), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(BackendState, TgaTexturesLoadThroughTheResourceLoader)
{
    // A 2 x 1 true-colour image, blue-green-red in the file, in a resource
    // folder (its programs' folder there, so that only the images are named).
    const TestSupport::ScratchFolder resources;
    resources.MakeFolder("Shaders");
    const std::string folder = resources.Path();
    // Byte 2 is the image type (2, uncompressed true colour), bytes 12 and 14 the low bytes of
    // width and height, byte 16 the bits per pixel. The pixels 10, 20, 30 and 40, 50, 60 are
    // therefore expected back as 30, 20, 10 and 60, 50, 40, with alpha filled in as 255.
    const unsigned char tga[18 + 6] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0,
                                       10, 20, 30, 40, 50, 60};
    std::ofstream(folder + "/two.tga", std::ios::binary).write(reinterpret_cast<const char*>(tga), sizeof tga);
    // 8193 x 8192 grey texels held whole by run-length packets, beyond the decode budget.
    std::string large(18, '\0');
    large[2] = 10;
    // Sizes are little-endian: 1 + 32 * 256 = 8193 wide and 32 * 256 = 8192 high.
    large[12] = 1;
    large[13] = large[15] = 32;
    large[16] = 8;
    // A packet byte of 0xFF is a run of 128 pixels, followed here by one grey byte. The 524352
    // packets come to about 1 MiB and cover the whole image, so the file cannot be refused for
    // being too short.
    for (int packet = 0; packet < 8193 * 8192 / 128; ++packet) large += "\xFF\x07";
    std::ofstream(folder + "/large.tga", std::ios::binary) << large;
    Welkara::ResourceLoader scratch;
    scratch.SetResourceDirPath(folder.c_str());
    void* ctx = fn_->SetEnvironment(true, nullptr, &scratch, Welkara::GetDefaultAllocator(), nullptr, nullptr, false,
                                    nullptr, nullptr, false, false);
    ASSERT_NE(ctx, nullptr);

    void* texture = nullptr;
    EXPECT_FALSE(fn_->LoadTextureFromFile("missing.tga", &texture, true, true, nullptr));
    EXPECT_FALSE(fn_->LoadTextureFromFile("large.tga", &texture, true, true, nullptr));
    EXPECT_EQ(texture, nullptr);
    // Both failures are listed in the order they were asked for. LoadTextureFromFile takes no
    // context argument, so this also shows that it uses the loader given to the latest
    // SetEnvironment call.
    EXPECT_EQ(scratch.GetUnusableResources(), (std::vector<std::string>{"missing.tga", "large.tga"}));
    ASSERT_TRUE(fn_->LoadTextureFromFile("two.tga", &texture, true, false, "two"));
    textures_.push_back(texture);
    const GLuint name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(fn_->GetNativeTexture(texture)));
    ASSERT_NE(name, 0u);
    unsigned char texels[2 * 4] = {};
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    const unsigned char expected[8] = {30, 20, 10, 255, 60, 50, 40, 255};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(texels[i], expected[i]) << i;
    fn_->ShutdownShaderSystem(ctx);
}

TEST_P(BackendState, TgaSizesAreCheckedAgainstTheFileAndMemoryBeforeDecoding)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own mappings fail under an address-space limit";
#endif
    // Headers of 65535 x 65535 pixels of 32 bits (16 GiB) on files of a few
    // bytes; and a run-length image of 4096 x 4096 (64 MiB) its file can
    // hold, in 128-pixel packets, that will not fit in the memory left.
    std::string huge(18, '\0');
    huge[2] = 2;
    huge[12] = huge[13] = huge[14] = huge[15] = static_cast<char>(0xFF);
    huge[16] = 32;
    std::string hugeRunLength = huge;
    hugeRunLength[2] = 10;
    hugeRunLength += std::string("\xFF\x01\x02\x03\x04", 5);
    // Keeps the 18 header bytes alone, with the run-length type and 32 bits per pixel, and drops
    // the single packet before the size is changed.
    std::string tall = hugeRunLength.substr(0, 18);
    tall[12] = tall[14] = 0;
    // High bytes of 16 over low bytes of 0 give 16 * 256 = 4096 on each side.
    tall[13] = tall[15] = 16;
    // These 131072 packets of 5 bytes take 640 KiB and really do cover the image, so a check of
    // size against file length accepts it. The refusal has to come from the 64 MiB allocation
    // failing.
    for (int packet = 0; packet < 4096 * 4096 / 128; ++packet) tall += std::string("\xFF\x01\x02\x03\x04", 5);

    TestSupport::ScratchFolder scratchFolder;
    const std::string folder = scratchFolder.Path();
    std::ofstream(folder + "/huge.tga", std::ios::binary) << huge;
    std::ofstream(folder + "/huge-rle.tga", std::ios::binary) << hugeRunLength;
    std::ofstream(folder + "/tall.tga", std::ios::binary) << tall;
    Welkara::ResourceLoader scratch;
    scratch.SetResourceDirPath(folder.c_str());
    void* ctx = fn_->SetEnvironment(true, nullptr, &scratch, Welkara::GetDefaultAllocator(), nullptr, nullptr, false,
                                    nullptr, nullptr, false, false);
    ASSERT_NE(ctx, nullptr);
    {
        // 32 MiB, half of what tall.tga decodes to. The files and the environment are made
        // beforehand so that just the loads run under the limit, and the block ends the object's
        // life before the shutdown.
        const AddressSpaceLimit limit(32u << 20);
        ASSERT_TRUE(limit.Active());
        for (const char* file : {"huge.tga", "huge-rle.tga", "tall.tga"}) {
            void* texture = nullptr;
            EXPECT_FALSE(fn_->LoadTextureFromFile(file, &texture, true, true, nullptr)) << file;
            EXPECT_EQ(texture, nullptr) << file;
        }
    }
    fn_->ShutdownShaderSystem(ctx);
}

TEST_P(BackendState, OcclusionQueryCountsPassedSamples)
{
    void* vertices = MakeVertexBuffer(PlainQuad(0, 0, 0.5f, kRed));
    fn_->SetProjectionMatrix(kIdentity, ctx_);
    fn_->SetModelviewMatrix(kIdentity, ctx_);
    fn_->SetCurrentColor(kRed, ctx_);
    void* query = nullptr;
    fn_->StartOcclusionQuery(&query);
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(DrawQuadsLikeBillboards(vertices, 1, false));
    fn_->EndOcclusionQuery(query);
    // Half size 0.5 spans clip coordinates -0.5 to 0.5, half of the framebuffer along each axis.
    // With a kSize of 64, for example, that would be 32 * 32 = 1024 samples. The exact count
    // relies on one sample per pixel and on the quad's two triangles not counting their shared
    // edge twice.
    EXPECT_EQ(fn_->GetOcclusionQueryResult(query), (kSize / 2) * (kSize / 2));
}

INSTANTIATE_TEST_SUITE_P(Modules, BackendState, ::testing::Values(kCompatibilityModule, kCoreModule), ModuleName);

} // namespace
} // namespace BackendTest
