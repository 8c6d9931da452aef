#pragma once
// An immediate stream that also writes down the commands the renderer gives
// it, one text line per command, so tests can check exact sequences while
// the state changes still happen.
#include "opengl/base/OpenGLImmediateStream.h"

#include <string>
#include <vector>

namespace MarovaTest {

class RecordingStream : public Marova::OpenGLImmediateStream {
public:
    using Marova::OpenGLImmediateStream::OpenGLImmediateStream;

    std::vector<std::string> commands;

    void Clear() { commands.clear(); }
    // Lines starting with the prefix, in order.
    std::vector<std::string> With(const std::string& prefix) const;
    std::size_t Count(const std::string& line) const;

    void Enable(unsigned cap) override;
    void Disable(unsigned cap) override;
    void UseProgram(unsigned program) override;
    void ActiveTexture(unsigned texture) override;
    void BindTexture(unsigned target, unsigned texture) override;
    void DrawElements(unsigned mode, int count, unsigned type, const void* indices) override;
    void FrontFace(unsigned mode) override;
    void DepthMask(unsigned char flag) override;
    void BlendFunc(unsigned source, unsigned destination) override;
    void VertexPointer(int size, unsigned type, int stride, const void* pointer) override;
    void TexSubImage2D(unsigned target, int level, int x, int y, int width, int height, unsigned format,
                       unsigned type, const void* pixels) override;
    void GenerateMipmap(unsigned target) override;
    void TexEnvf(unsigned target, unsigned pname, float param) override;
    void Uniform1i(int location, int v0) override;
    void PushAttrib(unsigned mask) override;
    void PushClientAttrib(unsigned mask) override;
    void PopAttrib() override;
    void PopClientAttrib() override;
};

} // namespace MarovaTest
