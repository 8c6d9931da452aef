#pragma once
// The uniform blocks of an effect's program, made the one way every OpenGL
// effect of the ocean makes them: each with a zero-filled system copy that
// the uniform setters write into, large enough for the block of the program
// and of its patch program (which share the buffer) and bound at its binding
// in both.
#include "OpenGLHeaders.h"

namespace Marova {

class EnvironmentGL;
struct GLCapabilities;
class UniformBufferGL;

// One named block; bindless addressing as the capabilities say.
UniformBufferGL* CreateProgramUniformBlock(const char* blockName, GLenum usage, GLuint binding,
                                           const GLCapabilities& caps, EnvironmentGL* environment, GLuint program,
                                           GLuint patchProgram = 0);

// With uniform blocks: the parameter block ("marv_ShaderParameters_UBO",
// dynamic, binding 0) and, with bindless textures, the texture-handle block
// ("marv_TextureHandles_UBO", static, binding 1). Blocks held before are
// deleted first; without uniform blocks they are left as they are.
void CreateProgramUniformBlocks(const GLCapabilities& caps, EnvironmentGL* environment, GLuint program,
                                GLuint patchProgram, UniformBufferGL*& parameterBlock,
                                UniformBufferGL*& textureHandleBlock);

} // namespace Marova
