#pragma once
// A texture handle of the back-end: the OpenGL name and its target.
#include "GL.h"

namespace WelkaraGL {

struct TextureGL {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    int width = 0;
    int height = 0;
    int depth = 1;
    bool owned = true;  // false for the colour texture of a render texture

    ~TextureGL()
    {
        if (owned && name) glDeleteTextures(1, &name);
    }
};

} // namespace WelkaraGL
