/*
 * Attaches a debugging name to an OpenGL object, and does nothing for an empty label or older
 * contexts.
 */
#include "ObjectLabel.h"

#include "Backend.h"

namespace WelkaraGL {

void LabelObject(GLenum kind, GLuint name, const char* label)
{
    const Capabilities& caps = Backend::Instance().Caps();
    if (label && *label && (caps.AtLeast(4, 3) || caps.HasExtension("GL_KHR_debug")))
        glObjectLabel(kind, name, -1, label);
}

} // namespace WelkaraGL
