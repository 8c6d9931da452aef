#pragma once
// Shader objects (each keeps the description its code carried), input
// layouts, class linkages and class instances.
#include "DeviceChild.h"
#include "InterfaceTraits.h"

#include <HalvaneFX/ShaderCode.h>

#include <string>
#include <vector>

namespace D3D11Headless {

class ShaderData {
public:
    virtual ~ShaderData() = default;
    HalvaneFX::ShaderCode code;
};

template <class Interface>
class ShaderObject final : public DeviceChild<Interface>, public ShaderData {
public:
    ShaderObject(Device* device, D3DCommon::ObjectTracker* tracker, HalvaneFX::ShaderCode shaderCode)
        : DeviceChild<Interface>(device, tracker, InterfaceTraits<Interface>::kName)
    {
        code = std::move(shaderCode);
    }

protected:
    void* Cast(REFIID iid) override
    {
        if (iid == InterfaceTraits<Interface>::Iid()) return static_cast<Interface*>(this);
        return DeviceChild<Interface>::Cast(iid);
    }
};

template <class Interface>
const ShaderData* ShaderDataOf(Interface* shader)
{
    return shader ? dynamic_cast<const ShaderData*>(shader) : nullptr;
}

struct LayoutElement {
    std::string semanticName;  // upper case
    UINT semanticIndex = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT inputSlot = 0;
    UINT offset = 0;  // resolved from D3D11_APPEND_ALIGNED_ELEMENT
    D3D11_INPUT_CLASSIFICATION classification = D3D11_INPUT_PER_VERTEX_DATA;
};

class InputLayout final : public DeviceChild<ID3D11InputLayout> {
public:
    InputLayout(Device* device, std::vector<LayoutElement> elements);
    const std::vector<LayoutElement>& Elements() const { return elements_; }

protected:
    void* Cast(REFIID iid) override;

private:
    std::vector<LayoutElement> elements_;
};

// Empty when every input of the signature is fed by an element of the layout
// with a suitable format, else what is missing.
std::string MatchSignature(const std::vector<LayoutElement>& elements,
                           const std::vector<HalvaneFX::SignatureElement>& signature);

class ClassLinkage final : public DeviceChild<ID3D11ClassLinkage> {
public:
    explicit ClassLinkage(Device* device);
    HRESULT CreateClassInstance(LPCSTR typeName, UINT constantBufferOffset, UINT constantVectorOffset,
                                UINT textureOffset, UINT samplerOffset, ID3D11ClassInstance** instance) override;

protected:
    void* Cast(REFIID iid) override;
};

class ClassInstance final : public DeviceChild<ID3D11ClassInstance> {
public:
    ClassInstance(Device* device, ClassLinkage* linkage, std::string typeName);
    void GetClassLinkage(ID3D11ClassLinkage** linkage) override;

protected:
    void* Cast(REFIID iid) override;
    void OnDestroy() override { linkage_.Reset(); }

private:
    D3DCommon::InternalRef<D3DCommon::TrackedObject> linkage_;
    ClassLinkage* linkageObject_;
    std::string typeName_;
};

} // namespace D3D11Headless
