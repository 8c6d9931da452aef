/*
 * Runs ImGui's SDL2 and OpenGL 2 back-ends in a context that the scene draws with too. Events feed
 * both the SDL back-end and m_pointer; BeginFrame merges the two and opens a frame, and EndFrame
 * draws it. Both do their OpenGL work inside a SceneStateGuard. They don't check m_started, so
 * Start must have succeeded first, whereas ProcessEvent and Stop do nothing without it.
 */
#include "ImGuiLayer.h"

// Makes glext.h declare functions such as glUseProgram, so it must stand before the includes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace {

// The fixed-function state the ImGui back-end does not set itself but
// depends on, saved and cleared around its drawing: the libraries may leave a
// program, buffers, other texture targets or a texture matrix in place.
class SceneStateGuard {
public:
    SceneStateGuard()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &m_elementBuffer);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &m_unpackBuffer);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_vertexArray);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &m_clientActiveTexture);
        // A sampler binding belongs to a texture unit and the query reads the active one, so unit
        // 0 is selected first, after the scene's own unit has been saved.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_SAMPLER_BINDING, &m_sampler);
        // Pushed before anything below is changed, so that the pops bring back the enables and the
        // colour mask. The bindings read above are restored by hand.
        glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);

        glUseProgram(0);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        glBindSampler(0, 0);
        // In the fixed pipeline an enabled 3D or cube map target takes precedence over the 2D one,
        // and would replace the font texture.
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_3D);
        glDisable(GL_TEXTURE_CUBE_MAP);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_FOG);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_CLIP_PLANE0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }

    ~SceneStateGuard()
    {
        // Each texture unit has its own matrix stack, so this pop needs unit 0 still active, as
        // the constructor left it. The matrix mode isn't saved: it is modelview after the guard,
        // whatever it was before.
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopClientAttrib();
        glPopAttrib();
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, static_cast<GLuint>(m_sampler));
        glClientActiveTexture(static_cast<GLenum>(m_clientActiveTexture));
        glActiveTexture(static_cast<GLenum>(m_activeTexture));
        // The element buffer binding is part of the vertex array object, so the array is bound
        // before that buffer; the reverse order would put the buffer into array 0.
        glBindVertexArray(static_cast<GLuint>(m_vertexArray));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(m_unpackBuffer));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(m_elementBuffer));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_arrayBuffer));
        glUseProgram(static_cast<GLuint>(m_program));
    }

    SceneStateGuard(const SceneStateGuard&) = delete;
    SceneStateGuard& operator=(const SceneStateGuard&) = delete;

private:
    GLint m_program = 0;
    GLint m_arrayBuffer = 0;
    GLint m_elementBuffer = 0;
    GLint m_unpackBuffer = 0;
    GLint m_vertexArray = 0;
    GLint m_activeTexture = GL_TEXTURE0;
    GLint m_clientActiveTexture = GL_TEXTURE0;
    GLint m_sampler = 0;
};

} // namespace

ImGuiLayer::~ImGuiLayer()
{
    Stop();
}

bool ImGuiLayer::Start(SDL_Window* window, SDL_GLContext context)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No layout file in the working folder; no keyboard navigation, so the
    // arrow keys stay the camera's.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    // The menu bar's height is the frame height: 13-pixel font plus padding.
    style.FramePadding.y = 3.0f;
    style.DisplaySafeAreaPadding = ImVec2(0.0f, 0.0f);
    // A modal box leaves the frame behind it as it was, undimmed.
    style.Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
    // Each failure undoes just what was set up before it, in reverse. m_started stays false, so a
    // later Stop won't shut down anything twice.
    if (!ImGui_ImplSDL2_InitForOpenGL(window, context)) {
        ImGui::DestroyContext();
        return false;
    }
    if (!ImGui_ImplOpenGL2_Init()) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    m_started = true;
    return true;
}

void ImGuiLayer::Stop()
{
    if (!m_started)
        return;
    // The OpenGL back-end deletes its font texture here, so the context must still be current. The
    // ImGui context goes last because both back-ends use it.
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    m_started = false;
}

void ImGuiLayer::ProcessEvent(const SDL_Event& event)
{
    if (!m_started)
        return;
    ImGui_ImplSDL2_ProcessEvent(&event);
    m_pointer.Take(event);
}

void ImGuiLayer::BeginFrame()
{
    SceneStateGuard guard; // the first frame uploads the font texture
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // Must come after the SDL back-end has filled in its own mouse state, which this overrides,
    // and before ImGui::NewFrame, which reads it.
    m_pointer.Apply(ImGui::GetIO());
    ImGui::NewFrame();
}

void ImGuiLayer::EndFrame()
{
    // Render only builds the draw lists, so the guard is needed just for the call that draws them.
    ImGui::Render();
    SceneStateGuard guard;
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
}
