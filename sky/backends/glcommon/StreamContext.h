#pragma once
// The per-camera-stream record that SetEnvironment returns as the context:
// the settings handed over, the fixed-function values, the state stack and
// the stream's own OpenGL objects (made in the host's context on first use).
#include "DrawPacing.h"
#include "FixedFunctionState.h"
#include "GL.h"
#include "StateSnapshot.h"

#include <string>
#include <vector>

namespace WelkaraGL {

class FixedFunctionProgram;
class RenderTargetGL;
class VertexBufferGL;

struct StreamContext {
    bool rightHanded = true;
    bool avoidStalls = false;
    bool useUBOs = false;
    bool streamFlag = false;
    std::string userVertexShaderFile;
    std::string userFragmentShaderFile;
    std::vector<unsigned> userShaders;
    void* streamContext = nullptr;  // the host's, from SetContext
    bool forceImmediate = false;
    bool reverseZ = false;
    // The render target being drawn into, which blending goes through.
    RenderTargetGL* renderTarget = nullptr;

    FixedFunctionState fixed;

    struct SavedState {
        StateSnapshot gl;
        FixedFunctionState fixed;
    };
    std::vector<SavedState> stack;

    // Vertex layout in use between SetVertexBuffer and UnsetVertexBuffer.
    GLuint vertexArray = 0;
    GLint hostVertexArray = 0;
    GLint hostArrayBuffer = 0;
    bool vertexBufferSet = false;
    bool shaderLayout = false;
    VertexBufferGL* vertexBuffer = nullptr;

    // The core profile's stand-in for fixed-function drawing (its own type,
    // released by the profile), and whether a draw is running with it.
    FixedFunctionProgram* fixedFunctionProgram = nullptr;
    bool fixedFunctionBound = false;
    // Streamed vertices of the line calls that come without a vertex buffer.
    GLuint scratchBuffer = 0;
    // The strips queued on a rasterizer on the host, held to two runs.
    DrawPacing pacing;
};

} // namespace WelkaraGL
