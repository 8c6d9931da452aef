/*
 * Turns the driver's extension strings, entry points and limits, together with the configuration,
 * into the fixed set of switches the renderer reads. Each helper joins an extension test, a test
 * of the pointers that path calls and a configuration key, and the constructor combines their
 * answers with the renderer type. The entry points must be loaded before construction, since a
 * null pointer turns its path off even where the extension is offered. The context must be current
 * too, because SystemDriverGL asks it.
 */
#include "GLCapabilities.h"

#include "GLExtensions.h"
#include "SystemDriverOpenGL.h"
#include "TextureBindingOpenGL.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <HalvaneCommon/HostRasterizer.h>

#include "base/LogMessage.h"

#include <cstring>

namespace Marova {

namespace {

// The default is in place before the lookup and the result of GetBool is ignored, so a key that
// leaves the value unwritten yields the default.
bool ConfigSwitch(const char* key, bool defaultValue)
{
    bool value = defaultValue;
    Configuration::GetBool(key, &value);
    return value;
}

// Uniform blocks are on by default. The configuration can only turn them off: it is asked after
// the driver test has passed and cannot stand in for a missing extension.
bool UniformBuffersUsable(GLDriver& driver)
{
    const GLEntryPoints& gl = driver.EntryPoints();
    bool usable = HasExtension(driver, "GL_ARB_uniform_buffer_object") && gl.glBindBufferBase &&
                  gl.glGetUniformBlockIndex && gl.glUniformBlockBinding && gl.glGetActiveUniformBlockiv &&
                  gl.glGetActiveUniformsiv && gl.glGetUniformIndices;
    usable = usable && ConfigSwitch("use-uniform-buffer-objects", true);
    // Uniform blocks are kept off on Intel drivers whatever the extension says.
    const char* vendor = driver.GetString(GL_VENDOR);
    // This comes after the configuration switch, so setting the key to true does not bring uniform
    // blocks back. A null vendor string leaves the earlier answer as it was.
    if (vendor && std::strstr(vendor, "Intel")) usable = false;
    return usable;
}

// Unlike uniform blocks, this path is opt-in: with full driver support it stays off until its key
// is set to true.
bool BindlessTexturesUsable(GLDriver& driver)
{
    const GLEntryPoints& gl = driver.EntryPoints();
    const bool usable = HasExtension(driver, "GL_ARB_bindless_texture") && gl.glGetTextureHandleARB &&
                        gl.glGetTextureSamplerHandleARB && gl.glMakeTextureHandleResidentARB &&
                        gl.glMakeTextureHandleNonResidentARB && gl.glIsTextureHandleResidentARB &&
                        gl.glUniformHandleui64ARB && gl.glUniformHandleui64vARB &&
                        gl.glProgramUniformHandleui64ARB && gl.glProgramUniformHandleui64vARB &&
                        gl.glGenerateTextureMipmap;
    return usable && ConfigSwitch("use-gl-bindless-textures", false);
}

// Shared by the vertex and uniform paths, which both bind buffers by GPU address. Pointers alone
// prove little, as a loader may return stubs, so both callers test their extensions first.
bool UnifiedMemoryEntryPointsLoaded(const GLEntryPoints& gl)
{
    return gl.glGetBufferParameterui64vNV && gl.glGetNamedBufferParameterui64vNV && gl.glIsBufferResidentNV &&
           gl.glMakeBufferResidentNV && gl.glMakeBufferNonResidentNV && gl.glIsNamedBufferResidentNV &&
           gl.glMakeNamedBufferResidentNV && gl.glMakeNamedBufferNonResidentNV && gl.glVertexAttribFormatNV &&
           gl.glBufferAddressRangeNV && gl.glCreateBuffers;
}

bool BindlessVertexBuffersUsable(GLDriver& driver)
{
    const bool usable = HasExtension(driver, "GL_NV_vertex_buffer_unified_memory") &&
                        HasExtension(driver, "GL_NV_shader_buffer_load") &&
                        UnifiedMemoryEntryPointsLoaded(driver.EntryPoints());
    return usable && ConfigSwitch("use-gl-bindless-vertex-buffers", false);
}

// Starting from UniformBuffersUsable means that whatever turns ordinary uniform blocks off, the
// Intel rule and the configuration included, turns this path off as well.
bool BindlessUniformBuffersUsable(GLDriver& driver)
{
    const bool usable = UniformBuffersUsable(driver) &&
                        HasExtension(driver, "GL_NV_uniform_buffer_unified_memory") &&
                        HasExtension(driver, "GL_NV_shader_buffer_load") &&
                        UnifiedMemoryEntryPointsLoaded(driver.EntryPoints());
    return usable && ConfigSwitch("use-gl-bindless-uniform-buffer-objects", false);
}

bool ProgramUniformsUsable(GLDriver& driver)
{
    const GLEntryPoints& gl = driver.EntryPoints();
    const bool usable = HasExtension(driver, "GL_ARB_separate_shader_objects") && gl.glProgramUniform1i &&
                        gl.glProgramUniform2f && gl.glProgramUniform1f && gl.glProgramUniform3f &&
                        gl.glProgramUniform4f && gl.glProgramUniformMatrix4fv && gl.glProgramUniformMatrix3fv;
    return usable && ConfigSwitch("use-program-uniforms", true);
}

// The driver of the current context; it keeps no state of its own.
GLDriver& CurrentDriver()
{
    static SystemDriverGL driver;
    return driver;
}

// A name the driver rejects leaves value unwritten, so the limit reads as 0 and an error stays
// pending.
std::int32_t QueryLimit(GLDriver& driver, GLenum name)
{
    GLint value = 0;
    driver.GetIntegerv(name, &value);
    return value;
}

} // namespace

GLCapabilities::GLCapabilities(const Environment& environment)
    : GLCapabilities(environment.GetRendererType(), CurrentDriver())
{
}

GLCapabilities::GLCapabilities(RendererType rendererType, GLDriver& driver)
{
    // The comparison relies on the order of the RendererType values: OPENGL_BINDLESS and every
    // type after it may use bindless paths. For a lower type the three bindless switches are 0 and
    // their probes are not run.
    const bool bindlessType = rendererType >= OPENGL_BINDLESS;
    hasUBOs = UniformBuffersUsable(driver);
    bindlessTextures = bindlessType && BindlessTexturesUsable(driver);
    bindlessVertexBuffers = bindlessType && BindlessVertexBuffersUsable(driver);
    bindlessUBOs = bindlessType && BindlessUniformBuffersUsable(driver) && hasUBOs;
    // Uniform blocks and program uniforms are never both on.
    programUniforms = !hasUBOs && ProgramUniformsUsable(driver);

    nvUnifiedMemory = 0;
    multisample = 0;
    maxTextureImageUnits = QueryLimit(driver, GL_MAX_TEXTURE_IMAGE_UNITS);
    maxCombinedTextureImageUnits = QueryLimit(driver, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    maxTextureUnits = QueryLimit(driver, GL_MAX_TEXTURE_UNITS);
    maxClipPlanes = QueryLimit(driver, GL_MAX_CLIP_PLANES);
    maxPointSize = QueryLimit(driver, GL_POINT_SIZE_MAX);

    // Neither the renderer type nor the entry points count here, so this can be 1 while
    // bindlessVertexBuffers is 0. HasExtension also drains any error the limit queries above left
    // behind.
    nvUnifiedMemory = HasExtension(driver, "GL_NV_vertex_buffer_unified_memory") &&
                      HasExtension(driver, "GL_NV_shader_buffer_load");
    multisample = HasExtension(driver, "GL_ARB_multisample");
    hostRasterizer = HalvaneCommon::IsHostRasterizer(driver.GetString(GL_RENDERER));

    if (hasUBOs) LogMessage("(INFO) UBOs Available, and Using Them.");
    if (bindlessTextures) LogMessage("(INFO) Bindless Textures Available, and Using Them.");
    if (bindlessVertexBuffers) LogMessage("(INFO) Bindless Vertex/Index Buffers Available, and Using Them.");
    if (bindlessUBOs) LogMessage("(INFO) Bindless UBOs Available, and Using Them.");
}

// The host test comes first, so other drivers get false without a path being chosen. ChoosePath
// reads this same object, so the answer means something only once the constructor has filled it.
bool GLCapabilities::StandsInForUnusedTextures() const
{
    return hostRasterizer != 0 && TextureBindingGL::ChoosePath(*this) == TextureBindingGL::kTextureUnit;
}

} // namespace Marova
