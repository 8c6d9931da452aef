#pragma once
// How every effect of the Direct3D 11 renderer is made: its source loaded as
// text from the ocean resource folder, compiled for fx_5_0 with a macro table
// whose first entries name the device's feature level, and created on the
// device. Each kind of effect words its own failure messages.
#include <HalvaneD3D11/d3dcompiler.h>
#include <HalvaneD3D11/d3dx11effect.h>

#include <Marova/MarovaAllocator.h>

#include <deque>
#include <vector>

namespace Marova {

class ResourceLoader;

// The macro table handed to the compiler: (name, definition) pairs ending in
// a pair of nulls. The table keeps the text of every entry it is given.
class ShaderMacroTableDX11 {
public:
    // "DX11" at feature level 11_0 or higher, "DX10" at 10_x, "DX10LEVEL9"
    // below; then "PS30". Each defined as "1".
    explicit ShaderMacroTableDX11(ID3D11Device* device);

    ShaderMacroTableDX11(const ShaderMacroTableDX11&) = delete;
    ShaderMacroTableDX11& operator=(const ShaderMacroTableDX11&) = delete;

    void Add(const char* name, const char* definition = "1");
    void AddInt(const char* name, int value);                         // "%d"
    void AddFloat(const char* name, double value, const char* format); // "%f", "%.2f"

    // The entries and the terminating pair; valid until the next Add.
    const D3D_SHADER_MACRO* Get() const;

private:
    const char* Keep(const char* text);

    std::deque<MarovaString, MarovaAllocator<MarovaString>> text_;
    std::vector<D3D_SHADER_MACRO, MarovaAllocator<D3D_SHADER_MACRO>> entries_;
};

// The feature-level macro name of a device.
const char* FeatureLevelMacro(ID3D11Device* device);

struct EffectMessagesDX11 {
    const char* loadFailed;    // after the loader's own message
    const char* compileFailed; // followed by the compiler's text
    const char* createFailed;  // creation failed or the effect is not valid
};

// Loads fileName, compiles it (flags as given, no include handler, no entry
// point) and creates the effect; null after logging the kind's message.
ID3DX11Effect* BuildEffectDX11(ResourceLoader* loader, ID3D11Device* device, const char* fileName,
                               const ShaderMacroTableDX11& macros, UINT flags, const EffectMessagesDX11& messages);

// The layout of pass 0 of a technique for the given elements; null when the
// technique, the pass or its description is missing or creation fails
// (*creationFailed tells the last apart).
ID3D11InputLayout* CreatePassInputLayout(ID3D11Device* device, ID3DX11EffectTechnique* technique,
                                         const D3D11_INPUT_ELEMENT_DESC* elements, UINT count,
                                         bool* creationFailed = nullptr);

} // namespace Marova
