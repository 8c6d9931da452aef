#pragma once
// What the capability probe asks of the OpenGL driver. The renderer uses
// SystemDriverGL (the current context); tests hand in drivers with chosen
// vendor and extension strings.
#include "GLEntryPoints.h"

namespace Marova {

class GLDriver {
public:
    virtual ~GLDriver() = default;

    virtual const char* GetString(GLenum name) = 0;
    // False when glGetStringi is not available.
    virtual bool HasGetStringi() = 0;
    virtual const char* GetStringi(GLenum name, GLuint index) = 0;
    virtual void GetIntegerv(GLenum name, GLint* value) = 0;
    virtual GLenum GetError() = 0;
    // The entry points loaded for this driver.
    virtual const GLEntryPoints& EntryPoints() = 0;
};

} // namespace Marova
