#pragma once
// The driver of the calling thread's current context, reached through the
// system OpenGL library and the process-wide entry-point table.
#include "GLDriver.h"

namespace Marova {

class SystemDriverGL : public GLDriver {
public:
    const char* GetString(GLenum name) override;
    bool HasGetStringi() override;
    const char* GetStringi(GLenum name, GLuint index) override;
    void GetIntegerv(GLenum name, GLint* value) override;
    GLenum GetError() override;
    const GLEntryPoints& EntryPoints() override;
};

} // namespace Marova
