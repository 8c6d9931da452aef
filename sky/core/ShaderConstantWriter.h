#pragma once
// Writes the constants of one program as every sky draw does: through the
// cached locations on OpenGL renderers (a constant whose location is -1 is
// absent and skipped), by name on the others. A null program writes nothing.
namespace Welkara {

class Matrix4;
class Renderer;
class Vector4;

class ShaderConstantWriter {
public:
    // locations and names are indexed alike; both arrays must outlive the writer.
    ShaderConstantWriter(Renderer* renderer, void* program, const int* locations, const char* const* names);

    void Set(int constant, const Vector4& value) const;
    void Set(int constant, const Matrix4& value) const;

private:
    Renderer* renderer_;
    void* program_;
    const int* locations_;
    const char* const* names_;
    bool byLocation_;
};

} // namespace Welkara
