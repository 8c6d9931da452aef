/*
 * Looks a variable's path up in the layout of the effect's program, then reads its value from the
 * constant buffer bytes or the view array of the same Data record. Float builds on Values, and Int
 * and Bool build on Float, so a failed lookup surfaces as the same exception from each of them.
 * CurrentValues takes such a record from a live effect.
 */
#include <HalvaneD3D11Test/EffectValues.h>

#include "fx/Effect.h"
#include "fx/EffectValuesData.h"

#include <HalvaneFX/ConstantValues.h>

#include <stdexcept>

namespace D3D11Test {

namespace {

const HalvaneFX::VariableInfo& Find(const EffectValues::Data& data, const std::string& path)
{
    const HalvaneFX::VariableInfo* info = data.program->layout.FindByPath(path);
    if (!info) throw std::out_of_range("effect " + data.sourceName + " has no variable '" + path + "'");
    return *info;
}

} // namespace

const std::string& EffectValues::SourceName() const { return data_->sourceName; }
const std::string& EffectValues::Technique() const { return data_->technique; }
const std::string& EffectValues::Pass() const { return data_->pass; }

bool EffectValues::Has(const std::string& path) const { return data_->program->layout.FindByPath(path) != nullptr; }

std::vector<float> EffectValues::Values(const std::string& path) const
{
    const HalvaneFX::VariableInfo& info = Find(*data_, path);
    // The sign is tested first because cbuffer becomes an index into buffers below.
    if (info.cbuffer < 0 || (!info.type.IsNumeric()))
        throw std::out_of_range("'" + path + "' of effect " + data_->sourceName + " is not numeric");
    std::vector<double> values = HalvaneFX::LoadValues(info, data_->buffers[static_cast<std::size_t>(info.cbuffer)].data());
    return std::vector<float>(values.begin(), values.end());
}

float EffectValues::Float(const std::string& path) const
{
    std::vector<float> values = Values(path);
    // A float3 has three components and is refused here, so a caller does not get its first
    // component by mistake.
    if (values.size() != 1) throw std::out_of_range("'" + path + "' of effect " + data_->sourceName + " is not a scalar");
    return values[0];
}

// The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
int EffectValues::Int(const std::string& path) const { return static_cast<int>(Float(path)); }

bool EffectValues::Bool(const std::string& path) const { return Float(path) != 0; }

ID3D11ShaderResourceView* EffectValues::Resource(const std::string& path) const
{
    const HalvaneFX::VariableInfo& info = Find(*data_, path);
    // The slot indexes views only for register kind 't', so the kind is checked before the lookup.
    if (info.registerKind != 't')
        throw std::out_of_range("'" + path + "' of effect " + data_->sourceName + " is not a shader resource");
    return data_->views[static_cast<std::size_t>(info.slot)];
}

EffectValues CurrentValues(ID3DX11Effect* effect)
{
    D3D11Headless::Effect* impl = D3D11Headless::EffectImpl(effect);
    if (!impl) throw std::out_of_range("not an effect of this layer");
    return *impl->Snapshot("", "");
}

} // namespace D3D11Test
