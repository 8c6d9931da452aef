#pragma once
// A driver with chosen vendor, extensions and limits, for deciding
// capabilities without a context. Every entry point is "loaded" (as the
// loaders' stubs are), so only the strings decide.
#include "opengl/base/GLDriver.h"

#include <map>
#include <string>
#include <vector>

namespace MarovaTest {

class FakeGLDriver : public Marova::GLDriver {
public:
    FakeGLDriver();

    std::string vendor = "Mesa";
    std::string renderer = "AMD Radeon";
    // The indexed list, used when hasIndexedList is true.
    bool hasIndexedList = true;
    std::vector<std::string> indexed;
    // The old space-separated string; null when absent.
    const char* extensionString = nullptr;
    // Errors reported before anything else (a stale error left by the host).
    std::vector<GLenum> pendingErrors;
    // Limits by name; a name absent here is rejected with GL_INVALID_ENUM.
    std::map<GLenum, GLint> limits;

    const char* GetString(GLenum name) override;
    bool HasGetStringi() override { return hasIndexedList; }
    const char* GetStringi(GLenum name, GLuint index) override;
    void GetIntegerv(GLenum name, GLint* value) override;
    GLenum GetError() override;
    const Marova::GLEntryPoints& EntryPoints() override { return entryPoints_; }

private:
    Marova::GLEntryPoints entryPoints_;
};

} // namespace MarovaTest
