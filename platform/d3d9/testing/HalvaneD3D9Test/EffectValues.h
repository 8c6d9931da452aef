#pragma once
// The values of an effect's parameters at one moment: at BeginPass or
// CommitChanges (as a draw records them), or now. Parameters are named by
// path: "fogDensity", "wakes[3].amplitude". Unknown paths and wrong kinds
// throw std::out_of_range, so a test fails loudly.
#include <HalvaneD3D9/d3dx9effect.h>

#include <memory>
#include <string>
#include <vector>

namespace D3D9Test {

class EffectValues {
public:
    struct Data;
    explicit EffectValues(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

    ID3DXEffect* Effect() const;
    // The technique and pass begun ("" for current values).
    const std::string& Technique() const;
    const std::string& Pass() const;

    bool Has(const std::string& path) const;
    // Numeric parameters: their components, matrices row-major.
    std::vector<float> Values(const std::string& path) const;
    float Float(const std::string& path) const;  // a scalar
    int Int(const std::string& path) const;
    bool Bool(const std::string& path) const;
    // Texture parameters: the texture set (no reference is taken).
    IDirect3DBaseTexture9* Texture(const std::string& path) const;

private:
    std::shared_ptr<const Data> data_;
};

EffectValues CurrentValues(ID3DXEffect* effect);
// Whether OnLostDevice was called without OnResetDevice after it.
bool IsLost(ID3DXEffect* effect);
bool IsLost(ID3DXRenderToSurface* renderToSurface);

// Every D3DXCreateEffect call, in order.
struct EffectCreation {
    std::vector<std::pair<std::string, std::string>> macros;  // in the order given
    DWORD flags = 0;
    bool succeeded = false;
    std::string errors;
    ID3DXEffect* effect = nullptr;  // the effect made (no reference held)
};
std::vector<EffectCreation> EffectCreations();
void ClearEffectCreations();

} // namespace D3D9Test
