/*
 * Creates the uniform buffers that back a program's blocks and hands ownership to the caller. One
 * function sizes a single block for the program pair and fixes its binding in both; the other uses
 * it to replace the caller's parameter and texture-handle blocks as the capabilities dictate.
 */
#include "ProgramUniformBlocksOpenGL.h"

#include "GLCapabilities.h"
#include "OpenGLUtils.h"
#include "UniformBufferOpenGL.h"

namespace Marova {

UniformBufferGL* CreateProgramUniformBlock(const char* blockName, GLenum usage, GLuint binding,
                                           const GLCapabilities& caps, EnvironmentGL* environment, GLuint program,
                                           GLuint patchProgram)
{
    auto* block = new UniformBufferGL(blockName, OpenGLUtils::GetUniformBlockSizeOfPair(blockName, program, patchProgram),
                                      usage, true, caps.bindlessUBOs != 0, environment);
    block->SetBinding(program, patchProgram, binding);
    return block;
}

void CreateProgramUniformBlocks(const GLCapabilities& caps, EnvironmentGL* environment, GLuint program,
                                GLuint patchProgram, UniformBufferGL*& parameterBlock,
                                UniformBufferGL*& textureHandleBlock)
{
    if (!caps.hasUBOs) return;
    delete parameterBlock;
    delete textureHandleBlock;
    // The block is made again only with bindless textures, so without this reset the caller would
    // be left holding a pointer to the deleted object. parameterBlock needs none, being reassigned
    // right below.
    textureHandleBlock = nullptr;
    parameterBlock = CreateProgramUniformBlock(GetShaderParametersBlockName(), GL_DYNAMIC_DRAW, 0, caps, environment,
                                               program, patchProgram);
    if (caps.bindlessTextures)
        textureHandleBlock = CreateProgramUniformBlock(GetTextureHandlesBlockName(), GL_STATIC_DRAW, 1, caps,
                                                       environment, program, patchProgram);
}

} // namespace Marova
