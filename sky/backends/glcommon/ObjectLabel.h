#pragma once
#include "GL.h"

namespace WelkaraGL {

// Labels an OpenGL object for debuggers when the context offers labels.
void LabelObject(GLenum kind, GLuint name, const char* label);

} // namespace WelkaraGL
