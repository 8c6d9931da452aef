/*
 * Looks up effect parameters by path in a snapshot of an effect's values and converts them to
 * plain types. CurrentValues takes the snapshot, and the accessors read its constant buffers and
 * textures. Asking for an unknown path or the wrong kind of value throws std::out_of_range, so Has
 * is the way to ask without an exception.
 */
#include <HalvaneD3D9Test/EffectValues.h>

#include "d3dx/Effect.h"
#include "d3dx/EffectValuesData.h"

#include <HalvaneFX/ConstantValues.h>

#include <stdexcept>

namespace D3D9Test {

namespace {

const HalvaneFX::VariableInfo& Find(const EffectValues::Data& data, const std::string& path)
{
    const HalvaneFX::VariableInfo* info = data.program->layout.FindByPath(path);
    if (!info) throw std::out_of_range("the effect has no parameter '" + path + "'");
    return *info;
}

} // namespace

ID3DXEffect* EffectValues::Effect() const { return data_->effect; }
const std::string& EffectValues::Technique() const { return data_->technique; }
const std::string& EffectValues::Pass() const { return data_->pass; }

bool EffectValues::Has(const std::string& path) const { return data_->program->layout.FindByPath(path) != nullptr; }

std::vector<float> EffectValues::Values(const std::string& path) const
{
    const HalvaneFX::VariableInfo& info = Find(*data_, path);
    // A negative cbuffer has no buffer to read from; the test must come before the cast to size_t
    // below, which would turn -1 into a huge index.
    if (info.cbuffer < 0 || !info.type.IsNumeric()) throw std::out_of_range("'" + path + "' is not numeric");
    std::vector<double> values = HalvaneFX::LoadValues(info, data_->buffers[static_cast<std::size_t>(info.cbuffer)].data());
    return std::vector<float>(values.begin(), values.end());
}

float EffectValues::Float(const std::string& path) const
{
    std::vector<float> values = Values(path);
    // A float4 yields four values and is refused here, a rule that Int and Bool inherit.
    if (values.size() != 1) throw std::out_of_range("'" + path + "' is not a scalar");
    return values[0];
}

// The cast cuts towards zero: 2.7 gives 2, and 0.5 gives 0 although Bool calls it true.
int EffectValues::Int(const std::string& path) const { return static_cast<int>(Float(path)); }

bool EffectValues::Bool(const std::string& path) const { return Float(path) != 0; }

IDirect3DBaseTexture9* EffectValues::Texture(const std::string& path) const
{
    const int index = data_->program->TextureIndex(&Find(*data_, path));
    if (index < 0) throw std::out_of_range("'" + path + "' is not a texture");
    return data_->textures[static_cast<std::size_t>(index)];
}

EffectValues CurrentValues(ID3DXEffect* effect)
{
    D3D9Headless::Effect* impl = D3D9Headless::EffectImpl(effect);
    if (!impl) throw std::out_of_range("not an effect of this layer");
    return *impl->Snapshot(false);
}

bool IsLost(ID3DXEffect* effect)
{
    D3D9Headless::Effect* impl = D3D9Headless::EffectImpl(effect);
    return impl && impl->IsLost();
}

} // namespace D3D9Test
