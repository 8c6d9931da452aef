#pragma once
// A D3DX effect on a device: parameter values kept on the CPU (packed by the
// shared layout), textures set on parameters (each holding a reference), the
// shader objects of its passes, and the Begin / BeginPass / CommitChanges /
// EndPass / End bracket that sets shaders, render states, textures and
// sampler states on the device and tells the device which values its draws
// use. Parameter handles stay valid memory until the device goes.
#include <HalvaneD3D9/d3dx9effect.h>

#include "EffectProgram.h"
#include "device/DeviceChild.h"

#include <HalvaneD3D9Test/EffectValues.h>
#include <HalvaneD3D9Test/State.h>

#include <memory>
#include <set>
#include <vector>

namespace D3D9Headless {

struct EffectParameter {
    const HalvaneFX::VariableInfo* info = nullptr;
    std::vector<EffectParameter*> children;  // elements of an array, members of a struct
};

class Effect final : public DeviceChild<ID3DXEffect>, public ResetBlocker {
public:
    Effect(Device* device, std::shared_ptr<const EffectProgram> program);

    // Makes the pass shaders; a failure is reported and returned.
    HRESULT Build();

    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override;
    D3DXHANDLE GetParameterElement(D3DXHANDLE parameter, UINT index) override;
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override;
    HRESULT SetTechnique(D3DXHANDLE technique) override;
    D3DXHANDLE GetCurrentTechnique() override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) override;
    HRESULT SetBool(D3DXHANDLE parameter, BOOL value) override;
    HRESULT SetInt(D3DXHANDLE parameter, INT value) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;

    std::string WhyBlocksReset() const override;
    bool IsLost() const { return lost_; }
    // The current values, for inspection (technique and pass left empty).
    std::shared_ptr<const D3D9Test::EffectValues> Snapshot(bool withPass) const;

protected:
    void* Cast(REFIID iid) override;
    void OnDestroy() override;

private:
    EffectParameter* Resolve(D3DXHANDLE handle) const;
    EffectParameter* Node(const HalvaneFX::VariableInfo* info) const;
    // The parameter a setter writes, after failure injection; null (reported) when it cannot be written so.
    EffectParameter* Writable(D3DXHANDLE handle, const char* method, bool matrix);
    const TechniqueProgram* TechniqueOf(D3DXHANDLE handle) const;
    void Commit();
    void RestoreSavedState();

    std::shared_ptr<const EffectProgram> program_;
    std::vector<std::unique_ptr<EffectParameter>> parameters_;
    std::set<const void*> handles_;
    std::vector<std::vector<unsigned char>> values_;  // per constant buffer of the layout
    std::vector<IDirect3DBaseTexture9*> textures_;    // per texture parameter; a reference each
    struct PassShaders {
        IDirect3DVertexShader9* vertex = nullptr;
        IDirect3DPixelShader9* pixel = nullptr;
    };
    std::vector<std::vector<PassShaders>> shaders_;  // per technique and pass; a reference each
    std::size_t technique_ = 0;
    bool begun_ = false;
    int pass_ = -1;
    DWORD beginFlags_ = 0;
    bool saved_ = false;
    D3D9Test::DeviceState savedState_;  // internal references while saved
    bool lost_ = false;
};

Effect* EffectImpl(ID3DXEffect* effect);

} // namespace D3D9Headless
