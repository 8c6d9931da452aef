/*
 * Runs an effect: keeps its parameter values and textures, and moves them to the device pass by
 * pass. Setters write only into the effect's own buffers and texture slots; BeginPass and
 * CommitChanges bind the samplers and hand the device a snapshot of the values. The order is
 * Begin, then BeginPass and EndPass for a pass, then End, enforced through begun_ and pass_; End
 * puts back the state Begin saved, as far as the flags allow. The shared program is not changed
 * here; handles are addresses of its techniques and of this effect's own parameter nodes.
 */
#include "Effect.h"

#include "EffectValuesData.h"
#include "device/Device.h"
#include "device/Resources.h"

#include <HalvaneFX/ConstantValues.h>

namespace D3D9Headless {

namespace {

// Builds the tree below node depth first. Nodes live in unique_ptrs because all grows during the
// recursion: the vector may move its storage, but the raw pointers kept in children, and later
// given out as handles, stay valid. info is kept by address, so it has to outlive the nodes;
// program_ sees to that.
void MakeNodes(const HalvaneFX::VariableInfo& info, std::vector<std::unique_ptr<EffectParameter>>& all,
               EffectParameter* node)
{
    node->info = &info;
    for (const HalvaneFX::VariableInfo& child : info.children) {
        all.push_back(std::make_unique<EffectParameter>());
        EffectParameter* made = all.back().get();
        node->children.push_back(made);
        MakeNodes(child, all, made);
    }
}

// A handle is an address dressed as a string pointer, not readable text. Resolve and TechniqueOf
// check handles_ before they treat one as a name.
D3DXHANDLE HandleOf(const void* pointer) { return static_cast<D3DXHANDLE>(pointer); }

bool Numeric(const HalvaneFX::VariableInfo& info) { return !info.IsArray() && info.type.IsNumeric(); }

} // namespace

Effect* EffectImpl(ID3DXEffect* effect) { return effect ? dynamic_cast<Effect*>(effect) : nullptr; }

Effect::Effect(Device* device, std::shared_ptr<const EffectProgram> program)
    : DeviceChild<ID3DXEffect>(device, &device->Tracker(), "ID3DXEffect"), program_(std::move(program))
{
    for (const HalvaneFX::VariableInfo& info : program_->layout.variables) {
        parameters_.push_back(std::make_unique<EffectParameter>());
        EffectParameter* top = parameters_.back().get();
        MakeNodes(info, parameters_, top);
    }
    for (const auto& parameter : parameters_) handles_.insert(parameter.get());
    for (const TechniqueProgram& technique : program_->techniques) handles_.insert(&technique);
    values_.resize(program_->layout.buffers.size());
    // Buffers start as zeros and declared initial values are laid over them next, so a parameter
    // with neither an initial value nor a setter call reads as zero.
    for (std::size_t i = 0; i < values_.size(); ++i) values_[i].assign(program_->layout.buffers[i].size, 0);
    for (const HalvaneFX::VariableInfo& info : program_->layout.variables)
        if (info.cbuffer >= 0 && !info.decl->initialValues.empty())
            HalvaneFX::StoreInitialValues(info, values_[static_cast<std::size_t>(info.cbuffer)].data(),
                                          info.decl->initialValues);
    textures_.assign(program_->textures.size(), nullptr);
}

// Fills shaders_ in the order of techniques and passes, so technique_ and a pass number index both
// the program and this table. An early return keeps the shaders made so far for OnDestroy to
// release.
HRESULT Effect::Build()
{
    Device* device = OwnerDevice();
    const D3DCAPS9 caps = [&] {
        D3DCAPS9 value{};
        device->GetDeviceCaps(&value);
        return value;
    }();
    auto supported = [&](const HalvaneFX::ShaderCode& code, DWORD version) {
        // Major and minor fold into one number: version 3.0 gives 30, so code of model 20 or 30
        // fits and 40 does not.
        const unsigned model = D3DSHADER_VERSION_MAJOR(version) * 10 + D3DSHADER_VERSION_MINOR(version);
        return code.profile.Model() <= model;
    };
    for (const TechniqueProgram& technique : program_->techniques) {
        // Only the first technique has to fit the device; a later technique above its versions
        // does not fail the call at this check.
        const bool first = &technique == &program_->techniques.front();
        shaders_.emplace_back();
        for (const PassProgram& pass : technique.passes) {
            shaders_.back().emplace_back();
            PassShaders& shaders = shaders_.back().back();
            for (const auto* code : {&pass.vertexShader, &pass.pixelShader}) {
                if (!*code) continue;
                const bool vertex = code == &pass.vertexShader;
                if (first && !supported(**code, vertex ? caps.VertexShaderVersion : caps.PixelShaderVersion)) {
                    ReportError("D3DXCreateEffect: " + (*code)->profileName + " is above the device's "
                                + (vertex ? "vertex" : "pixel") + " shader version");
                    return D3DERR_INVALIDCALL;
                }
                if (vertex) shaders.vertex = device->MakeShader<VertexShader>("IDirect3DVertexShader9", **code);
                else shaders.pixel = device->MakeShader<PixelShader>("IDirect3DPixelShader9", **code);
            }
        }
    }
    return D3D_OK;
}

void* Effect::Cast(REFIID iid)
{
    if (iid == IID_ID3DXEffect) return static_cast<ID3DXEffect*>(this);
    return DeviceChild<ID3DXEffect>::Cast(iid);
}

void Effect::OnDestroy()
{
    // The device is made to forget this effect before its textures and shaders go. An effect
    // destroyed between Begin and End still has the references taken by HoldReferences, so these
    // are dropped here without restoring the state.
    OwnerDevice()->ClearActivePass(this);
    if (saved_) DropReferences(savedState_);
    saved_ = false;
    for (IDirect3DBaseTexture9*& texture : textures_) {
        if (texture) texture->Release();
        texture = nullptr;
    }
    for (auto& technique : shaders_)
        for (PassShaders& pass : technique) {
            if (pass.vertex) pass.vertex->Release();
            if (pass.pixel) pass.pixel->Release();
        }
    shaders_.clear();
}

// Gives a reason only for a live effect on a normal device that has not been told of the loss. An
// Ex device keeps its resources across Reset, so there the effect never stands in the way.
std::string Effect::WhyBlocksReset() const
{
    if (Destroyed() || lost_ || OwnerDevice()->IsEx()) return "";
    return Describe() + " is not lost (OnLostDevice goes before Reset)";
}

// ---- handles ----

EffectParameter* Effect::Node(const HalvaneFX::VariableInfo* info) const
{
    // Matches by the address of the VariableInfo, not by name. A null info matches no node, since
    // MakeNodes sets info on each.
    for (const auto& parameter : parameters_)
        if (parameter->info == info) return parameter.get();
    return nullptr;
}

// Takes a handle given out earlier or a name. Known addresses are looked up first, because running
// FindByPath on one would read object bytes as text.
EffectParameter* Effect::Resolve(D3DXHANDLE handle) const
{
    if (!handle) return nullptr;
    if (handles_.count(handle)) {
        for (const auto& parameter : parameters_)
            if (parameter.get() == static_cast<const void*>(handle)) return parameter.get();
        return nullptr;  // a technique
    }
    return Node(program_->layout.FindByPath(handle));
}

D3DXHANDLE Effect::GetParameterByName(D3DXHANDLE parent, LPCSTR name)
{
    if (!name || !CheckAlive("ID3DXEffect::GetParameterByName")) return nullptr;
    if (!parent) return HandleOf(Node(program_->layout.FindByPath(name)));
    EffectParameter* node = Resolve(parent);
    if (!node || node->info->IsArray() || node->info->type.cls != HalvaneFX::TypeClass::Struct) return nullptr;
    // Members may carry a full name, so only the part after the last dot is compared: a child
    // named "wake.amplitude" is found as "amplitude". A longer path does not match here, and an
    // array of structs has to be narrowed to one element first.
    for (EffectParameter* child : node->children) {
        const std::string& full = child->info->name;  // "parent.member" or "member"
        const std::size_t dot = full.rfind('.');
        if ((dot == std::string::npos ? full : full.substr(dot + 1)) == name) return HandleOf(child);
    }
    return nullptr;
}

D3DXHANDLE Effect::GetParameterElement(D3DXHANDLE parameter, UINT index)
{
    if (!CheckAlive("ID3DXEffect::GetParameterElement")) return nullptr;
    EffectParameter* node = Resolve(parameter);
    if (!node || !node->info->IsArray() || index >= node->children.size()) return nullptr;
    return HandleOf(node->children[index]);
}

// Matches the address of a technique, or its name when the handle is not a known address. A
// parameter's handle is a known address, so it is not compared as text and finds nothing.
const TechniqueProgram* Effect::TechniqueOf(D3DXHANDLE handle) const
{
    for (const TechniqueProgram& technique : program_->techniques)
        if (static_cast<const void*>(&technique) == static_cast<const void*>(handle)
            || (handle && !handles_.count(handle) && technique.decl->name == handle))
            return &technique;
    return nullptr;
}

D3DXHANDLE Effect::GetTechniqueByName(LPCSTR name)
{
    if (!name || !CheckAlive("ID3DXEffect::GetTechniqueByName")) return nullptr;
    for (const TechniqueProgram& technique : program_->techniques)
        if (technique.decl->name == name) return HandleOf(&technique);
    return nullptr;
}

HRESULT Effect::SetTechnique(D3DXHANDLE handle)
{
    const char* method = "ID3DXEffect::SetTechnique";
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    const TechniqueProgram* technique = TechniqueOf(handle);
    if (!technique) return Invalid(method, "no such technique");
    // RestoreSavedState walks the current technique to learn what to undo, so a change between
    // Begin and End would leave render states of the old one behind.
    if (begun_) return Invalid(method, "the technique cannot change between Begin and End");
    technique_ = static_cast<std::size_t>(technique - program_->techniques.data());
    return D3D_OK;
}

D3DXHANDLE Effect::GetCurrentTechnique() { return HandleOf(&program_->techniques[technique_]); }

// ---- values ----

EffectParameter* Effect::Writable(D3DXHANDLE handle, const char* method, bool matrix)
{
    if (D3DCommon::InjectFailure(method)) return nullptr;
    if (!CheckAlive(method)) return nullptr;
    EffectParameter* node = Resolve(handle);
    if (!node) {
        Invalid(method, handle ? "the effect has no such parameter" : "the parameter handle is null");
        return nullptr;
    }
    const bool isMatrix = node->info->type.cls == HalvaneFX::TypeClass::Matrix;
    // Shared gate of the value setters: only a single numeric parameter of the asked shape passes,
    // a matrix for SetMatrix and a scalar or vector for the others. Whole arrays and structs are
    // refused; their elements and members are set through their own handles. The setters turn the
    // null result into D3DERR_INVALIDCALL.
    if (!Numeric(*node->info) || isMatrix != matrix) {
        Invalid(method, "parameter '" + node->info->name + "' is no " + (matrix ? "matrix" : "scalar or vector"));
        return nullptr;
    }
    return node;
}

HRESULT Effect::SetFloat(D3DXHANDLE parameter, FLOAT value)
{
    EffectParameter* node = Writable(parameter, "ID3DXEffect::SetFloat", false);
    if (!node) return D3DERR_INVALIDCALL;
    HalvaneFX::StoreFloats(*node->info, values_[static_cast<std::size_t>(node->info->cbuffer)].data(), &value, 1);
    return D3D_OK;
}

HRESULT Effect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector)
{
    EffectParameter* node = Writable(parameter, "ID3DXEffect::SetVector", false);
    if (!node) return D3DERR_INVALIDCALL;
    if (!vector) return Invalid("ID3DXEffect::SetVector", "pVector is null");
    const float values[4] = {vector->x, vector->y, vector->z, vector->w};
    HalvaneFX::StoreFloats(*node->info, values_[static_cast<std::size_t>(node->info->cbuffer)].data(), values, 4);
    return D3D_OK;
}

HRESULT Effect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix)
{
    EffectParameter* node = Writable(parameter, "ID3DXEffect::SetMatrix", true);
    if (!node) return D3DERR_INVALIDCALL;
    if (!matrix) return Invalid("ID3DXEffect::SetMatrix", "pMatrix is null");
    HalvaneFX::StoreMatrix(*node->info, values_[static_cast<std::size_t>(node->info->cbuffer)].data(), &matrix->m[0][0]);
    return D3D_OK;
}

HRESULT Effect::SetBool(D3DXHANDLE parameter, BOOL value)
{
    EffectParameter* node = Writable(parameter, "ID3DXEffect::SetBool", false);
    if (!node) return D3DERR_INVALIDCALL;
    // Any nonzero BOOL is stored as 1, so 5 and 1 give the same constant.
    const int flag = value ? 1 : 0;
    HalvaneFX::StoreInts(*node->info, values_[static_cast<std::size_t>(node->info->cbuffer)].data(), &flag, 1);
    return D3D_OK;
}

HRESULT Effect::SetInt(D3DXHANDLE parameter, INT value)
{
    EffectParameter* node = Writable(parameter, "ID3DXEffect::SetInt", false);
    if (!node) return D3DERR_INVALIDCALL;
    HalvaneFX::StoreInts(*node->info, values_[static_cast<std::size_t>(node->info->cbuffer)].data(), &value, 1);
    return D3D_OK;
}

HRESULT Effect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture)
{
    const char* method = "ID3DXEffect::SetTexture";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    EffectParameter* node = Resolve(parameter);
    if (!node) return Invalid(method, parameter ? "the effect has no such parameter" : "the parameter handle is null");
    const int index = program_->TextureIndex(node->info);
    if (index < 0) return Invalid(method, "parameter '" + node->info->name + "' is no texture");
    if (texture) {
        D3DCommon::TrackedObject* tracked = TrackedOf(texture);
        if (!tracked || DeviceOf(texture) != OwnerDevice() || !tracked->CheckAlive(method))
            return Invalid(method, "the texture is not an object of the effect's device");
        // The new reference is taken before the old one is dropped: setting the texture already in
        // the slot could otherwise destroy it in between. A null texture empties the slot.
        texture->AddRef();
    }
    IDirect3DBaseTexture9*& slot = textures_[static_cast<std::size_t>(index)];
    if (slot) slot->Release();
    slot = texture;
    return D3D_OK;
}

// ---- passes ----

std::shared_ptr<const D3D9Test::EffectValues> Effect::Snapshot(bool withPass) const
{
    auto data = std::make_shared<D3D9Test::EffectValues::Data>();
    data->effect = const_cast<Effect*>(this);
    if (withPass) {
        const TechniqueProgram& technique = program_->techniques[technique_];
        data->technique = technique.decl->name;
        // Needs an open pass, since pass_ is negative outside one and serves as an index here.
        data->pass = technique.passes[static_cast<std::size_t>(pass_)].decl->name;
    }
    data->program = program_;
    // The values are copied, so setters called later leave the snapshot as it was; the program is
    // const and only shared.
    data->buffers = values_;
    data->textures = textures_;
    return std::make_shared<D3D9Test::EffectValues>(std::move(data));
}

HRESULT Effect::Begin(UINT* passes, DWORD flags)
{
    const char* method = "ID3DXEffect::Begin";
    if (passes) *passes = 0;
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (lost_) return Invalid(method, Describe() + " is lost (OnLostDevice without OnResetDevice)");
    if (begun_) return Invalid(method, Describe() + " is already begun (Begin does not nest)");
    begun_ = true;
    beginFlags_ = flags;
    if (!(flags & D3DXFX_DONOTSAVESTATE)) {
        // HoldReferences keeps the saved objects alive until End, even if the application releases
        // its own references meanwhile. With D3DXFX_DONOTSAVESTATE nothing is kept, and End
        // restores nothing.
        savedState_ = OwnerDevice()->State();
        HoldReferences(savedState_);
        saved_ = true;
    }
    if (passes) *passes = static_cast<UINT>(program_->techniques[technique_].passes.size());
    OwnerDevice()->Log("Effect::Begin", static_cast<ID3DXEffect*>(this));
    return D3D_OK;
}

HRESULT Effect::BeginPass(UINT pass)
{
    const char* method = "ID3DXEffect::BeginPass";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (!begun_) return Invalid(method, "BeginPass without Begin");
    if (pass_ >= 0) return Invalid(method, "pass " + std::to_string(pass_) + " is still open (EndPass first)");
    const TechniqueProgram& technique = program_->techniques[technique_];
    if (pass >= technique.passes.size()) return Invalid(method, "the technique has no pass " + std::to_string(pass));
    // Set before Commit, whose snapshot finds the pass through pass_.
    pass_ = static_cast<int>(pass);
    const PassProgram& program = technique.passes[pass];
    const PassShaders& shaders = shaders_[technique_][pass];
    Device* device = OwnerDevice();
    // The flags, not the pointers, decide: setting a null shader differs from leaving the bound
    // one alone.
    if (program.setsVertexShader) device->DoSetVertexShader(shaders.vertex);
    if (program.setsPixelShader) device->DoSetPixelShader(shaders.pixel);
    for (const auto& [state, value] : program.renderStates) device->DoSetRenderState(state, value, method);
    device->Log("Effect::BeginPass", static_cast<ID3DXEffect*>(this));
    Commit();
    return D3D_OK;
}

// Binds the samplers of the whole program, not just those of the open pass, with null where a
// sampler has no texture. The shaders given to SetActivePass are read back from the device state,
// so a pass that sets only one of them is paired with whatever else is bound.
void Effect::Commit()
{
    Device* device = OwnerDevice();
    for (const SamplerProgram& sampler : program_->samplers) {
        IDirect3DBaseTexture9* texture = sampler.texture >= 0 ? textures_[static_cast<std::size_t>(sampler.texture)] : nullptr;
        device->DoSetTexture(sampler.stage, texture, "ID3DXEffect::CommitChanges");
        for (const auto& [type, value] : sampler.states)
            device->DoSetSamplerState(sampler.stage, type, value, "ID3DXEffect::CommitChanges");
    }
    device->SetActivePass(this, device->State().vertexShader, device->State().pixelShader, Snapshot(true));
}

HRESULT Effect::CommitChanges()
{
    const char* method = "ID3DXEffect::CommitChanges";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (pass_ < 0) return Invalid(method, "CommitChanges outside BeginPass and EndPass");
    Commit();
    OwnerDevice()->Log("Effect::CommitChanges", static_cast<ID3DXEffect*>(this));
    return D3D_OK;
}

HRESULT Effect::EndPass()
{
    const char* method = "ID3DXEffect::EndPass";
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (pass_ < 0) return Invalid(method, "EndPass without BeginPass");
    pass_ = -1;
    OwnerDevice()->ClearActivePass(this);
    OwnerDevice()->Log("Effect::EndPass", static_cast<ID3DXEffect*>(this));
    return D3D_OK;
}

// Undoes what the technique could have touched: the render states of all its passes, whether or
// not they were run, and the program's samplers. The shaders go back unless
// D3DXFX_DONOTSAVESHADERSTATE was given, the textures and sampler states unless
// D3DXFX_DONOTSAVESAMPLERSTATE was.
void Effect::RestoreSavedState()
{
    Device* device = OwnerDevice();
    const TechniqueProgram& technique = program_->techniques[technique_];
    const char* method = "ID3DXEffect::End";
    if (!(beginFlags_ & D3DXFX_DONOTSAVESHADERSTATE)) {
        device->DoSetVertexShader(savedState_.vertexShader);
        device->DoSetPixelShader(savedState_.pixelShader);
    }
    for (const PassProgram& pass : technique.passes)
        for (const auto& entry : pass.renderStates)
            device->DoSetRenderState(entry.first, savedState_.renderStates[entry.first], method);
    if (!(beginFlags_ & D3DXFX_DONOTSAVESAMPLERSTATE))
        for (const SamplerProgram& sampler : program_->samplers) {
            const int index = D3D9Test::SamplerIndex(sampler.stage);
            device->DoSetTexture(sampler.stage, savedState_.textures[index], method);
            for (const auto& entry : sampler.states)
                device->DoSetSamplerState(sampler.stage, entry.first, savedState_.samplerStates[index][entry.first], method);
        }
    // Dropped last, after the saved objects are bound again, so none of them can die before the
    // device has it back.
    DropReferences(savedState_);
    saved_ = false;
}

HRESULT Effect::End()
{
    const char* method = "ID3DXEffect::End";
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (!begun_) return Invalid(method, "End without Begin");
    if (pass_ >= 0) return Invalid(method, "pass " + std::to_string(pass_) + " is still open (EndPass first)");
    begun_ = false;
    if (saved_) RestoreSavedState();
    OwnerDevice()->Log("Effect::End", static_cast<ID3DXEffect*>(this));
    return D3D_OK;
}

HRESULT Effect::OnLostDevice()
{
    const char* method = "ID3DXEffect::OnLostDevice";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (begun_) return Invalid(method, Describe() + " is between Begin and End");
    lost_ = true;
    // The default-pool textures go with the device's loss; they are set again after the reset.
    for (IDirect3DBaseTexture9*& texture : textures_) {
        // The cast of an empty slot gives null, so it is skipped. Textures of other pools keep
        // their slots and need not be set again.
        auto* resource = dynamic_cast<PoolResource*>(texture);
        if (resource && resource->Pool() == D3DPOOL_DEFAULT) {
            texture->Release();
            texture = nullptr;
        }
    }
    return D3D_OK;
}

HRESULT Effect::OnResetDevice()
{
    const char* method = "ID3DXEffect::OnResetDevice";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    // The order after a loss is OnLostDevice, the device's Reset, then this call. Slots emptied by
    // OnLostDevice stay empty until the caller sets them.
    if (OwnerDevice()->IsLost()) return Invalid(method, "the device is still lost (Reset goes first)");
    lost_ = false;
    return D3D_OK;
}

} // namespace D3D9Headless
