/*
 * Redraws the faces of one cube map into another at twice the side, with one triangle per face and
 * a shader program. Create builds the program, framebuffer and triangle once, and Magnify reuses
 * them for the faces its bit mask names. Both capture the host's OpenGL state before changing it
 * and restore it at the end.
 */
#include "CubeMagnifierGL.h"

#include "Backend.h"
#include "OwnPass.h"
#include "ShaderLibrary.h"
#include "ShaderProgram.h"
#include "StateSnapshot.h"
#include "VertexLayout.h"

namespace WelkaraGL {

namespace {

// Where OpenGL lays a cube face's texels: the direction through the face's
// point (s, t), both from -1 to 1 across it, is normal + s right + t up.
struct FaceFrame {
    float normal[4];
    float right[4];
    float up[4];
};

// The order must follow the cube face targets, +X, -X, +Y, -Y, +Z, -Z, because Magnify uses one
// index for both. On +X the point s = 1, t = 0 gives (1, 0, 0) + (0, 0, -1) = (1, 0, -1).
const FaceFrame kFaces[6] = {
    {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, -1, 0, 0}},  {{-1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}},
    {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}},    {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}},
    {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}},   {{0, 0, -1, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}},
};

bool IsCore()
{
    return Backend::Instance().GetProfile().IsCore();
}

void SetEnabled(GLenum cap, GLboolean on)
{
    if (on) glEnable(cap);
    else glDisable(cap);
}

} // namespace

CubeMagnifierGL* CubeMagnifierGL::Create(StreamContext& ctx)
{
    const Capabilities& caps = Backend::Instance().Caps();
    if (!caps.AtLeast(3, 0) || !(caps.AtLeast(3, 2) || caps.HasExtension("GL_ARB_seamless_cube_map")))
        return nullptr;
    ShaderProgram* program =
        ShaderLibrary::Instance().LoadFromFile(ctx, "Shaders/CubeMagnify.cg", nullptr, nullptr, false, nullptr);
    if (!program) return nullptr;
    auto* magnifier = new CubeMagnifierGL;
    // The magnifier owns the program from here and deletes it in its destructor.
    magnifier->program_ = program;

    StateSnapshot saved;
    saved.Capture(IsCore());
    glGenFramebuffers(1, &magnifier->framebuffer_);
    // One triangle covers the whole square from -1 to 1: its long edge from (3, -1) to (-1, 3)
    // just passes through the corner (1, 1).
    const GLfloat triangle[12] = {-1.0f, -1.0f, 0.0f, 1.0f, 3.0f, -1.0f, 0.0f, 1.0f, -1.0f, 3.0f, 0.0f, 1.0f};
    glGenVertexArrays(1, &magnifier->vertexArray_);
    glBindVertexArray(magnifier->vertexArray_);
    glGenBuffers(1, &magnifier->vertices_);
    glBindBuffer(GL_ARRAY_BUFFER, magnifier->vertices_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    saved.Restore();
    return magnifier;
}

// Framebuffers and vertex arrays are not shared between contexts, so the context that created them
// must be current here.
CubeMagnifierGL::~CubeMagnifierGL()
{
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (vertices_) glDeleteBuffers(1, &vertices_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    delete program_;
}

void CubeMagnifierGL::Magnify(GLuint drawn, int drawnSize, GLuint shown, unsigned faces)
{
    // The mask keeps the six face bits, so a value of 0x40 names no face and returns before any
    // state changes.
    if (!drawn || !shown || drawnSize <= 0 || (faces & 0x3Fu) == 0) return;
    StateSnapshot saved;
    saved.Capture(IsCore());
    {
        OwnPass own;
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        const GLboolean seamless = glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS);
        GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        // The host's scissor box, colour mask or blending could leave old texels showing, so these
        // are neutralised and the triangle replaces what the face held.
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);

        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, drawn);
        glUseProgram(program_->Program());
        // The program gets both sides: a cube drawn at 256 sends 256 and 512, and the viewport is
        // 512 square.
        const float sizes[4] = {static_cast<float>(drawnSize), static_cast<float>(2 * drawnSize), 0.0f, 0.0f};
        program_->SetVector4("wk_size", sizes);
        glBindVertexArray(vertexArray_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, 2 * drawnSize, 2 * drawnSize);
        for (int face = 0; face < 6; ++face) {
            // With faces = 0x05, faces 0 and 2 (+X and +Y) are drawn and the rest skipped.
            if (!(faces & (1u << face))) continue;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, shown,
                                   0);
            // Drawing to an incomplete framebuffer would leave an error in the host's context, so
            // such a face is passed over and the others still get their turn.
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) continue;
            program_->SetVector4("wk_normal", kFaces[face].normal);
            program_->SetVector4("wk_right", kFaces[face].right);
            program_->SetVector4("wk_up", kFaces[face].up);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        // A texture attached to a framebuffer keeps its storage even after it is deleted, so the
        // shown cube is detached.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, 0);

        SetEnabled(GL_SCISSOR_TEST, scissor);
        SetEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS, seamless);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
    }
    saved.Restore();
}

} // namespace WelkaraGL
