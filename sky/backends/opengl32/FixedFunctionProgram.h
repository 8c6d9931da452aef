#pragma once
// The core profile's stand-in for fixed-function drawing: a small program
// that draws with the values the library keeps in the stream record. Its
// constant locations are looked up once, when it is built, since it binds
// on every draw that comes without a program of its own.
#include "../glcommon/FixedFunctionState.h"
#include "../glcommon/GL.h"

#include <memory>

namespace WelkaraGL {

class ShaderProgram;

class FixedFunctionProgram {
public:
    // Null when the program does not build (the compiler's log is on
    // standard error).
    static std::unique_ptr<FixedFunctionProgram> Build();
    ~FixedFunctionProgram();

    // Binds the program and sets its constants from the record.
    // vertexColour: colour from the vertices, else the current colour;
    // textured: unit 0 holds a 2D texture to modulate with.
    void Use(const FixedFunctionState& f, bool vertexColour, bool textured) const;

private:
    explicit FixedFunctionProgram(std::unique_ptr<ShaderProgram> program);

    std::unique_ptr<ShaderProgram> program_;
    GLint modelView_ = -1;
    GLint projection_ = -1;
    GLint textureMatrix_ = -1;
    GLint currentColor_ = -1;
    GLint useVertexColor_ = -1;
    GLint textured_ = -1;
    GLint fog_ = -1;
    GLint fogColor_ = -1;
};

} // namespace WelkaraGL
