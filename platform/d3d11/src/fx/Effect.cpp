/*
 * Runs an effect on a device. Creation decodes the effect code into an EffectProgram, sets up CPU
 * copies of the constant buffers with their initial values, and then has Build make the buffers,
 * states, samplers and shaders. Variable setters change just the CPU values or the view table;
 * nothing reaches a context until Apply copies the values into the buffers and binds what the pass
 * declares. Buffers, values and layout entries share one index, while views and samplers are
 * indexed by register. The effect owns a reference on each object in its tables, and OnDestroy
 * gives them back.
 */
#include "Effect.h"

#include "EffectValuesData.h"
#include "device/AppliedPass.h"
#include "device/Context.h"
#include "device/Device.h"
#include "device/Views.h"

#include <HalvaneFX/ConstantValues.h>

#include <cctype>

namespace D3D11Headless {

namespace {

// Null entries are expected: Build passes the address of a fresh map entry to the device, so a
// failed creation can leave a name with no object.
template <class Interface>
void ReleaseAll(std::map<std::string, Interface*>& objects)
{
    for (auto& entry : objects)
        if (entry.second) entry.second->Release();
    objects.clear();
}

// Ignores case, for semantics. Both strings must end together: "WORLD" and "world" match with i at
// 5, but "World" against "WorldView" stops at 5 with 'V' left over and fails. The casts to
// unsigned char are needed because tolower is undefined for negative char values.
bool EqualNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return i == a.size() && !b[i];
}

// The downcasts are unchecked, so the shader must have been made for this very stage. A null
// shader stays null through the cast and unbinds the stage.
void SetShaderOf(ID3D11DeviceContext* context, int stage, ID3D11DeviceChild* shader)
{
    switch (static_cast<D3D11Test::Stage>(stage)) {
    case D3D11Test::Stage::Vertex: context->VSSetShader(static_cast<ID3D11VertexShader*>(shader), nullptr, 0); break;
    case D3D11Test::Stage::Hull: context->HSSetShader(static_cast<ID3D11HullShader*>(shader), nullptr, 0); break;
    case D3D11Test::Stage::Domain: context->DSSetShader(static_cast<ID3D11DomainShader*>(shader), nullptr, 0); break;
    case D3D11Test::Stage::Geometry: context->GSSetShader(static_cast<ID3D11GeometryShader*>(shader), nullptr, 0); break;
    case D3D11Test::Stage::Pixel: context->PSSetShader(static_cast<ID3D11PixelShader*>(shader), nullptr, 0); break;
    case D3D11Test::Stage::Compute: context->CSSetShader(static_cast<ID3D11ComputeShader*>(shader), nullptr, 0); break;
    }
}

// Member pointers to one stage's binding calls, which let Apply use a single loop for all stages.
struct StageCalls {
    void (ID3D11DeviceContext::*constantBuffers)(UINT, UINT, ID3D11Buffer* const*);
    void (ID3D11DeviceContext::*samplers)(UINT, UINT, ID3D11SamplerState* const*);
    void (ID3D11DeviceContext::*shaderResources)(UINT, UINT, ID3D11ShaderResourceView* const*);
};

// Indexed by the stage number that SetShaderOf converts to D3D11Test::Stage, so the rows must stay
// in that order: vertex, hull, domain, geometry, pixel, compute. A swapped row would bind
// resources to a stage other than the shader's.
const StageCalls kStageCalls[HalvaneFX::kShaderStageCount] = {
    {&ID3D11DeviceContext::VSSetConstantBuffers, &ID3D11DeviceContext::VSSetSamplers, &ID3D11DeviceContext::VSSetShaderResources},
    {&ID3D11DeviceContext::HSSetConstantBuffers, &ID3D11DeviceContext::HSSetSamplers, &ID3D11DeviceContext::HSSetShaderResources},
    {&ID3D11DeviceContext::DSSetConstantBuffers, &ID3D11DeviceContext::DSSetSamplers, &ID3D11DeviceContext::DSSetShaderResources},
    {&ID3D11DeviceContext::GSSetConstantBuffers, &ID3D11DeviceContext::GSSetSamplers, &ID3D11DeviceContext::GSSetShaderResources},
    {&ID3D11DeviceContext::PSSetConstantBuffers, &ID3D11DeviceContext::PSSetSamplers, &ID3D11DeviceContext::PSSetShaderResources},
    {&ID3D11DeviceContext::CSSetConstantBuffers, &ID3D11DeviceContext::CSSetSamplers, &ID3D11DeviceContext::CSSetShaderResources},
};

} // namespace

Effect* EffectImpl(ID3DX11Effect* effect) { return effect ? dynamic_cast<Effect*>(effect) : nullptr; }

// Sets up the CPU side and makes no device objects; Build does that and can report failure. The
// variables and techniques keep pointers into the program's layout and syntax, which stay valid
// because program_ shares ownership of it.
Effect::Effect(Device* device, std::shared_ptr<const EffectProgram> program)
    : D3DCommon::ComObject<ID3DX11Effect>(&device->Tracker(), "ID3DX11Effect"), DeviceChildBase(device),
      program_(std::move(program))
{
    SetDebugName(program_->sourceName);
    for (const HalvaneFX::VariableInfo& info : program_->layout.variables)
        variables_.push_back(std::make_unique<EffectVariable>(this, &info));
    // The syntax and the compiled passes of a technique are paired by index, so both lists must
    // have the same order.
    for (std::size_t t = 0; t < program_->syntax.techniques.size(); ++t)
        techniques_.push_back(std::make_unique<EffectTechnique>(this, &program_->syntax.techniques[t], &program_->techniques[t]));
    // The buffers are sized and zeroed before any initial value is stored, so variables without an
    // initializer read as 0. Variables outside a constant buffer have a negative cbuffer and are
    // passed over.
    values_.resize(program_->layout.buffers.size());
    for (std::size_t i = 0; i < values_.size(); ++i) values_[i].assign(program_->layout.buffers[i].size, 0);
    for (const HalvaneFX::VariableInfo& info : program_->layout.variables)
        if (info.cbuffer >= 0 && !info.decl->initialValues.empty())
            HalvaneFX::StoreInitialValues(info, values_[static_cast<std::size_t>(info.cbuffer)].data(), info.decl->initialValues);
    // The tables span the full register range of a stage, so a register number is an index and the
    // entries' addresses stay put while Build and Apply pass them to the device and context.
    views_.assign(D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT, nullptr);
    samplers_.assign(D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT, nullptr);
}

// Returns one shader per profile and function, so passes that name the same pair share it. The map
// owns the reference and the passes borrow the pointer. On a hit, result is left untouched, so the
// caller must set it to S_OK first.
ID3D11DeviceChild* Effect::ShaderFor(const HalvaneFX::ShaderCode& code, HRESULT& result)
{
    std::string key = code.profileName + ":" + code.entryPoint;
    auto found = shaders_.find(key);
    if (found != shaders_.end()) return found->second;
    ID3D11DeviceChild* shader = nullptr;
    result = OwnerDevice()->MakeShader(code, "D3DX11CreateEffectFromMemory", &shader);
    if (FAILED(result)) return nullptr;
    TrackedOf(shader)->SetDebugName(program_->sourceName + " " + code.entryPoint);
    shaders_[key] = shader;
    return shader;
}

// Stops at the first failure. What was made by then is already stored in the members, so OnDestroy
// can release it and no cleanup is needed here.
HRESULT Effect::Build()
{
    Device* device = OwnerDevice();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        D3D11_BUFFER_DESC desc{program_->layout.buffers[i].size, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
        D3D11_SUBRESOURCE_DATA initial{values_[i].data(), 0, 0};
        ID3D11Buffer* buffer = nullptr;
        HRESULT result = device->MakeBuffer(&desc, &initial, &buffer);
        if (FAILED(result)) return result;
        TrackedOf(buffer)->SetDebugName(program_->sourceName + " " + program_->layout.buffers[i].name);
        // Pushed in layout order, which keeps constantBuffers_[i], values_[i] and
        // layout.buffers[i] the same buffer; Apply relies on this.
        constantBuffers_.push_back(buffer);
    }
    for (const auto& [name, desc] : program_->blendStates) {
        HRESULT result = device->MakeBlendState(&desc, &blendStates_[name]);
        if (FAILED(result)) return result;
    }
    for (const auto& [name, desc] : program_->depthStencilStates) {
        HRESULT result = device->MakeDepthStencilState(&desc, &depthStencilStates_[name]);
        if (FAILED(result)) return result;
    }
    for (const auto& [name, desc] : program_->rasterizerStates) {
        HRESULT result = device->MakeRasterizerState(&desc, &rasterizerStates_[name]);
        if (FAILED(result)) return result;
    }
    for (const auto& [name, desc] : program_->samplers) {
        const HalvaneFX::VariableInfo* info = program_->layout.FindByName(name);
        // A sampler without a register has nowhere to go in the table, so no object is made for
        // it.
        if (!info || info->slot < 0) continue;
        // An array takes consecutive registers with one description: slot 2 with 3 elements fills
        // entries 2, 3 and 4. The device may return the same object for each, but with a reference
        // added every time, so each entry is released on its own.
        unsigned count = info->IsArray() ? info->elements : 1;
        for (unsigned i = 0; i < count; ++i) {
            HRESULT result = device->MakeSamplerState(&desc, &samplers_[static_cast<std::size_t>(info->slot) + i]);
            if (FAILED(result)) return result;
        }
    }
    for (auto& technique : techniques_) {
        for (auto& pass : technique->Passes()) {
            for (int stage = 0; stage < HalvaneFX::kShaderStageCount; ++stage) {
                const auto& code = pass->Program().shaders[static_cast<std::size_t>(stage)];
                if (!code) continue;
                HRESULT result = S_OK;
                pass->shaders[static_cast<std::size_t>(stage)] = ShaderFor(*code, result);
                if (FAILED(result)) return result;
            }
            const HalvaneFX::PassDecl& decl = *pass->Program().decl;
            // Checks that the state objects a pass names exist. Apply looks them up with
            // operator[], which would insert null for an unknown name and quietly bind the default
            // state.
            if ((decl.blend.given && !decl.blend.object.empty() && !blendStates_.count(decl.blend.object))
                || (decl.depthStencil.given && !decl.depthStencil.object.empty() && !depthStencilStates_.count(decl.depthStencil.object))
                || (decl.rasterizer.given && !decl.rasterizer.object.empty() && !rasterizerStates_.count(decl.rasterizer.object)))
                return E_FAIL;
        }
    }
    return S_OK;
}

void* Effect::Cast(REFIID iid)
{
    if (iid == IID_ID3DX11Effect) return static_cast<ID3DX11Effect*>(this);
    return D3DCommon::ComObject<ID3DX11Effect>::Cast(iid);
}

// Gives back the references and leaves the tables in a state that can still be indexed: views_ and
// samplers_ keep their length and hold null, since variable objects outlive the effect's release.
void Effect::OnDestroy()
{
    for (ID3D11Buffer*& buffer : constantBuffers_)
        if (buffer) buffer->Release();
    constantBuffers_.clear();
    for (ID3D11ShaderResourceView*& view : views_) {
        if (view) view->Release();
        view = nullptr;
    }
    for (ID3D11SamplerState*& sampler : samplers_) {
        if (sampler) sampler->Release();
        sampler = nullptr;
    }
    ReleaseAll(blendStates_);
    ReleaseAll(depthStencilStates_);
    ReleaseAll(rasterizerStates_);
    ReleaseAll(shaders_);
}

bool Effect::Usable(const char* method) const { return CheckAlive(method); }

// Asks Destroyed and not Usable, because testing a released effect for validity is a proper
// question and should not be reported as misuse.
BOOL Effect::IsValid()
{
    if (D3DCommon::InjectFailure("ID3DX11Effect::IsValid")) return FALSE;
    return Destroyed() ? FALSE : TRUE;
}

HRESULT Effect::GetDevice(ID3D11Device** device)
{
    if (!device) return E_INVALIDARG;
    *device = nullptr;
    if (!Usable("GetDevice")) return E_FAIL;
    AddDeviceReference(OwnerDevice(), device);
    return S_OK;
}

// Yields the shared invalid variable and not null when nothing matches, so calls chained on the
// result have an object to act on. Names match by exact case. A null name skips the Usable check.
ID3DX11EffectVariable* Effect::GetVariableByName(LPCSTR name)
{
    if (name && Usable("GetVariableByName"))
        for (auto& variable : variables_)
            if (variable->Info().name == name) return variable->AsVariable();
    return EffectVariable::Invalid().AsVariable();
}

// Semantics compare without regard to case, unlike names. The first variable in layout order wins
// when several carry the same semantic.
ID3DX11EffectVariable* Effect::GetVariableBySemantic(LPCSTR semantic)
{
    if (semantic && Usable("GetVariableBySemantic"))
        for (auto& variable : variables_)
            if (!variable->Info().semantic.empty() && EqualNoCase(variable->Info().semantic, semantic)) return variable->AsVariable();
    return EffectVariable::Invalid().AsVariable();
}

// The range test comes first, so an index past the end gives the invalid technique without the
// released-effect check.
ID3DX11EffectTechnique* Effect::GetTechniqueByIndex(UINT index)
{
    if (index < techniques_.size() && Usable("GetTechniqueByIndex")) return techniques_[index].get();
    return &EffectTechnique::Invalid();
}

ID3DX11EffectTechnique* Effect::GetTechniqueByName(LPCSTR name)
{
    if (name && Usable("GetTechniqueByName"))
        for (auto& technique : techniques_)
            if (technique->Decl()->name == name) return technique.get();
    return &EffectTechnique::Invalid();
}

// Writes to the CPU copy alone; the device buffer follows at the next Apply. The variable must lie
// in a constant buffer, as info.cbuffer is used as an index unchecked. The same holds for
// StoreInts, StoreMatrix and Load.
void Effect::StoreFloats(const HalvaneFX::VariableInfo& info, const float* values, unsigned count)
{
    HalvaneFX::StoreFloats(info, values_[static_cast<std::size_t>(info.cbuffer)].data(), values, count);
}

void Effect::StoreInts(const HalvaneFX::VariableInfo& info, const int* values, unsigned count)
{
    HalvaneFX::StoreInts(info, values_[static_cast<std::size_t>(info.cbuffer)].data(), values, count);
}

void Effect::StoreMatrix(const HalvaneFX::VariableInfo& info, const float* rowMajor)
{
    HalvaneFX::StoreMatrix(info, values_[static_cast<std::size_t>(info.cbuffer)].data(), rowMajor);
}

// Reads the CPU copy, so it sees values set since the last Apply.
std::vector<double> Effect::Load(const HalvaneFX::VariableInfo& info) const
{
    return HalvaneFX::LoadValues(info, values_[static_cast<std::size_t>(info.cbuffer)].data());
}

// A null view is accepted and empties the register. Any other view must belong to this layer and
// to the effect's device and still be alive; a refused one leaves the old binding in place.
HRESULT Effect::StoreView(const HalvaneFX::VariableInfo& info, ID3D11ShaderResourceView* view)
{
    if (view && (!ViewDataOf(view) || DeviceOf(view) != OwnerDevice() || !TrackedOf(view)->CheckAlive("SetResource"))) {
        ReportError("ID3DX11EffectShaderResourceVariable::SetResource: '" + info.name + "' was given a view that is not of the effect's device");
        return E_INVALIDARG;
    }
    ID3D11ShaderResourceView*& slot = views_[static_cast<std::size_t>(info.slot)];
    // The new reference is taken before the old one is dropped. If the same view is set again and
    // the table holds its last reference, the reverse order would destroy it before it is stored.
    if (view) view->AddRef();
    if (slot) slot->Release();
    slot = view;
    return S_OK;
}

// Lends the pointer without adding a reference; a caller that hands it out must add one.
ID3D11ShaderResourceView* Effect::View(const HalvaneFX::VariableInfo& info) const
{
    return views_[static_cast<std::size_t>(info.slot)];
}

// Copies the buffer bytes and the view table, so later setter calls do not change a snapshot
// already taken. The program is shared, since it is const.
std::shared_ptr<const D3D11Test::EffectValues> Effect::Snapshot(const std::string& technique, const std::string& pass) const
{
    auto data = std::make_shared<D3D11Test::EffectValues::Data>();
    data->sourceName = program_->sourceName;
    data->technique = technique;
    data->pass = pass;
    data->program = program_;
    data->buffers = values_;
    data->views = views_;
    return std::make_shared<D3D11Test::EffectValues>(std::move(data));
}

// Puts a pass on the context: buffer contents first, then shaders with their resources, then the
// fixed-function states, and last the record of what was applied. An unsuitable context is refused
// before anything has been changed.
HRESULT Effect::Apply(EffectPass& pass, ID3D11DeviceContext* contextInterface)
{
    Context* context = ContextImpl(contextInterface);
    if (!context || DeviceOf(contextInterface) != OwnerDevice()) {
        ReportError("ID3DX11EffectPass::Apply: the context is null or not of the effect's device");
        return E_INVALIDARG;
    }
    // Constant buffers take the current values, as an update of their contents would.
    for (std::size_t i = 0; i < constantBuffers_.size(); ++i) {
        Subresource& storage = dynamic_cast<ResourceData*>(constantBuffers_[i])->subresources[0];
        storage.bytes = values_[i];
    }
    auto applied = std::make_shared<AppliedPass>();
    for (int stage = 0; stage < HalvaneFX::kShaderStageCount; ++stage) {
        // A stage the pass does not mention keeps whatever shader the context has. One that is
        // mentioned but has no shader is set to null below, which switches the stage off, and gets
        // no resources.
        if (!pass.Program().decl->shaders[static_cast<std::size_t>(stage)]) continue;
        ID3D11DeviceChild* shader = pass.shaders[static_cast<std::size_t>(stage)];
        applied->setsStage[static_cast<std::size_t>(stage)] = true;
        applied->shaders[static_cast<std::size_t>(stage)] = shader;
        SetShaderOf(context, stage, shader);
        if (!shader) continue;
        const StageCalls& calls = kStageCalls[stage];
        // All constant buffers of the effect are bound to each stage that has a shader, whether or
        // not that shader reads them.
        for (std::size_t i = 0; i < constantBuffers_.size(); ++i)
            (context->*calls.constantBuffers)(program_->layout.buffers[i].slot, 1, &constantBuffers_[i]);
        for (const HalvaneFX::VariableInfo& info : program_->layout.variables) {
            if (info.slot < 0) continue;
            // An array is bound in one call from neighbouring table entries: a texture at slot 3
            // with 2 elements passes the address of views_[3] and a count of 2, which covers t3
            // and t4.
            UINT count = info.IsArray() ? info.elements : 1;
            if (info.registerKind == 't')
                (context->*calls.shaderResources)(static_cast<UINT>(info.slot), count, &views_[static_cast<std::size_t>(info.slot)]);
            else if (info.registerKind == 's')
                (context->*calls.samplers)(static_cast<UINT>(info.slot), count, &samplers_[static_cast<std::size_t>(info.slot)]);
        }
    }
    const HalvaneFX::PassDecl& decl = *pass.Program().decl;
    // A state the pass does not give is left as the context has it. A given state with an empty
    // object name binds null, which is Direct3D's default state. The value serves as sample mask
    // for blending and as stencil reference for depth-stencil.
    if (decl.blend.given)
        context->OMSetBlendState(decl.blend.object.empty() ? nullptr : blendStates_[decl.blend.object], decl.blend.blendFactor.data(),
                                 decl.blend.value);
    if (decl.depthStencil.given)
        context->OMSetDepthStencilState(decl.depthStencil.object.empty() ? nullptr : depthStencilStates_[decl.depthStencil.object],
                                        decl.depthStencil.value);
    if (decl.rasterizer.given)
        context->RSSetState(decl.rasterizer.object.empty() ? nullptr : rasterizerStates_[decl.rasterizer.object]);
    // The snapshot is taken at apply time, so the record keeps the values this pass ran with even
    // if the variables change before the next one.
    applied->values = Snapshot(pass.Technique().name, decl.name);
    context->SetAppliedPass(std::move(applied));
    context->AddCommand("Apply", static_cast<ID3DX11Effect*>(this), &pass);
    return S_OK;
}

} // namespace D3D11Headless

// Arguments and data are checked before an effect exists, and the output pointer is filled in
// after Build succeeds, so a caller never receives a half-built effect.
HRESULT D3DX11CreateEffectFromMemory(LPCVOID data, SIZE_T size, UINT flags, ID3D11Device* device, ID3DX11Effect** effect)
{
    const char* method = "D3DX11CreateEffectFromMemory";
    if (effect) *effect = nullptr;
    if (D3DCommon::InjectFailure(method)) return E_FAIL;
    D3D11Headless::Device* impl = D3D11Headless::DeviceImpl(device);
    if (!impl || !effect || flags != 0) {
        D3D11Headless::ReportError(std::string(method) + ": a device of this layer, ppEffect and FXFlags 0 are required");
        return E_INVALIDARG;
    }
    std::shared_ptr<const D3D11Headless::EffectProgram> program = D3D11Headless::LoadEffectCode(data, size);
    if (!program) {
        D3D11Headless::ReportError(std::string(method) + ": the data is not effect code of this layer's compiler");
        return E_INVALIDARG;
    }
    auto* created = new D3D11Headless::Effect(impl, std::move(program));
    // The tracker takes the effect on before Build runs, so it is already known to the device
    // while its objects are being made.
    impl->Tracker().Adopt(created);
    HRESULT result = created->Build();
    if (FAILED(result)) {
        D3D11Headless::ReportError(std::string(method) + ": the effect's device objects could not be made");
        created->Release();
        return result;
    }
    *effect = created;
    return S_OK;
}
