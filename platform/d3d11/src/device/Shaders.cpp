#include "Shaders.h"

#include "Device.h"
#include "Formats.h"

namespace D3D11Headless {

InputLayout::InputLayout(Device* device, std::vector<LayoutElement> elements)
    : DeviceChild<ID3D11InputLayout>(device, &device->Tracker(), "ID3D11InputLayout"), elements_(std::move(elements))
{
}

void* InputLayout::Cast(REFIID iid)
{
    if (iid == IID_ID3D11InputLayout) return static_cast<ID3D11InputLayout*>(this);
    return DeviceChild<ID3D11InputLayout>::Cast(iid);
}

std::string MatchSignature(const std::vector<LayoutElement>& elements,
                           const std::vector<HalvaneFX::SignatureElement>& signature)
{
    for (const HalvaneFX::SignatureElement& input : signature) {
        const LayoutElement* found = nullptr;
        for (const LayoutElement& element : elements)
            if (element.semanticName == input.semanticName && element.semanticIndex == input.semanticIndex)
                found = &element;
        std::string name = input.semanticName + std::to_string(input.semanticIndex);
        if (!found) return "the shader input " + name + " is not fed by any element";
        FormatKind kind = InfoOf(found->format).kind;
        bool integerInput = input.componentType == HalvaneFX::BaseType::Int || input.componentType == HalvaneFX::BaseType::UInt;
        bool integerFormat = kind == FormatKind::UInt;
        if (integerInput != integerFormat)
            return "the shader input " + name + " (" + (integerInput ? "integer" : "float") + ") is fed by "
                   + InfoOf(found->format).name;
    }
    return "";
}

ClassLinkage::ClassLinkage(Device* device)
    : DeviceChild<ID3D11ClassLinkage>(device, &device->Tracker(), "ID3D11ClassLinkage")
{
}

HRESULT ClassLinkage::CreateClassInstance(LPCSTR typeName, UINT, UINT, UINT, UINT, ID3D11ClassInstance** instance)
{
    if (D3DCommon::InjectFailure("ID3D11ClassLinkage::CreateClassInstance")) return E_OUTOFMEMORY;
    if (!CheckAlive("CreateClassInstance")) return E_FAIL;
    if (!typeName || !instance) {
        ReportError("ID3D11ClassLinkage::CreateClassInstance: a type name and an output pointer are required");
        return E_INVALIDARG;
    }
    auto* created = new ClassInstance(OwnerDevice(), this, typeName);
    OwnerDevice()->Tracker().Adopt(created);
    *instance = created;
    return S_OK;
}

void* ClassLinkage::Cast(REFIID iid)
{
    if (iid == IID_ID3D11ClassLinkage) return static_cast<ID3D11ClassLinkage*>(this);
    return DeviceChild<ID3D11ClassLinkage>::Cast(iid);
}

ClassInstance::ClassInstance(Device* device, ClassLinkage* linkage, std::string typeName)
    : DeviceChild<ID3D11ClassInstance>(device, &device->Tracker(), "ID3D11ClassInstance"),
      linkage_(linkage), linkageObject_(linkage), typeName_(std::move(typeName))
{
}

void ClassInstance::GetClassLinkage(ID3D11ClassLinkage** linkage)
{
    if (!linkage) return;
    *linkage = nullptr;
    if (!CheckAlive("GetClassLinkage")) return;
    linkageObject_->AddRef();
    *linkage = linkageObject_;
}

void* ClassInstance::Cast(REFIID iid)
{
    if (iid == IID_ID3D11ClassInstance) return static_cast<ID3D11ClassInstance*>(this);
    return DeviceChild<ID3D11ClassInstance>::Cast(iid);
}

} // namespace D3D11Headless
