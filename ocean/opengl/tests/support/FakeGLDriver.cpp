/*
 * Answers capability queries from plain fields that a test fills in, so vendor, extensions, limits
 * and errors can be combined without a context. GetIntegerv and GetError share the error queue.
 */
#include "support/FakeGLDriver.h"

namespace MarovaTest {

namespace {

void Stub() {}

} // namespace

FakeGLDriver::FakeGLDriver()
{
// Gives each slot a non-null address for presence checks; the cast changes the signature, so the
// pointers must not be called.
#define MAROVA_FAKE_ENTRY_POINT(type, name) entryPoints_.name = reinterpret_cast<type>(&Stub);
    MAROVA_GL_ENTRY_POINTS(MAROVA_FAKE_ENTRY_POINT)
#undef MAROVA_FAKE_ENTRY_POINT
}

const char* FakeGLDriver::GetString(GLenum name)
{
    if (name == GL_VENDOR) return vendor.c_str();
    if (name == GL_RENDERER) return renderer.c_str();
    if (name == GL_EXTENSIONS) return extensionString;
    return nullptr;
}

const char* FakeGLDriver::GetStringi(GLenum name, GLuint index)
{
    return name == GL_EXTENSIONS && index < indexed.size() ? indexed[index].c_str() : nullptr;
}

void FakeGLDriver::GetIntegerv(GLenum name, GLint* value)
{
    if (name == GL_NUM_EXTENSIONS && hasIndexedList) {
        *value = static_cast<GLint>(indexed.size());
        return;
    }
    auto found = limits.find(name);
    if (found != limits.end()) {
        *value = found->second;
        return;
    }
    // An unknown name leaves the value untouched.
    pendingErrors.push_back(GL_INVALID_ENUM);
}

GLenum FakeGLDriver::GetError()
{
    // Oldest error first, one per call, so a drain loop ends.
    if (pendingErrors.empty()) return GL_NO_ERROR;
    const GLenum error = pendingErrors.front();
    pendingErrors.erase(pendingErrors.begin());
    return error;
}

} // namespace MarovaTest
