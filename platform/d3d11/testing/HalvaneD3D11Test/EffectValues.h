#pragma once
// The values of an effect's variables at one moment: at a pass's Apply (as
// a draw records them) or now. Variables are named by path: "fogDensity",
// "circularWaves[3].amplitude". Unknown paths and wrong kinds throw
// std::out_of_range, so a test fails loudly.
#include <HalvaneD3D11/d3dx11effect.h>

#include <memory>
#include <string>
#include <vector>

namespace D3D11Test {

class EffectValues {
public:
    struct Data;
    explicit EffectValues(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

    // The effect's source name, and the technique and pass applied ("" for current values).
    const std::string& SourceName() const;
    const std::string& Technique() const;
    const std::string& Pass() const;

    bool Has(const std::string& path) const;
    // Numeric variables: their components, matrices row-major.
    std::vector<float> Values(const std::string& path) const;
    float Float(const std::string& path) const;  // a scalar
    int Int(const std::string& path) const;
    bool Bool(const std::string& path) const;
    // Shader-resource variables: the view set (no reference is taken).
    ID3D11ShaderResourceView* Resource(const std::string& path) const;

private:
    std::shared_ptr<const Data> data_;
};

EffectValues CurrentValues(ID3DX11Effect* effect);

} // namespace D3D11Test
