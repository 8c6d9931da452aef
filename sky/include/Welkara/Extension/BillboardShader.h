#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The billboard program of a camera stream, plain or instanced (the variant
// that reads per-draw parameter records and bindless texture addresses).
#include <Welkara/MemObject.h>

namespace Welkara {

class BillboardShaderConstantLocations;
class ThreadCameraStreamData;

class BillboardShader : public MemObject {
public:
    // Loads "Shaders/Billboard.cg" through the stream's Renderer (with the
    // define "BILLBOARD_SHADER_INSTANCED" for the instanced variant), looks
    // the constants up once on OpenGL renderers, and stores
    // "billboard-fog-color-boost" in the stream's billboard parameters.
    BillboardShader(ThreadCameraStreamData* stream, bool instanced);
    BillboardShader(const BillboardShader&) = delete;
    BillboardShader& operator=(const BillboardShader&) = delete;
    virtual ~BillboardShader();

    // Null when the program did not load or shaders are disabled.
    void* GetShader() const { return program_; }
    // Null on renderers whose constants are set by name.
    BillboardShaderConstantLocations* GetLocations() const { return locations_; }
    bool IsInstanced() const { return instanced_; }

private:
    void* program_ = nullptr;
    BillboardShaderConstantLocations* locations_ = nullptr;
    ThreadCameraStreamData* stream_;
    bool instanced_;
};

} // namespace Welkara
