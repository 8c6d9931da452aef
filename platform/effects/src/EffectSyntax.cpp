/*
 * Looks up parsed declarations by exact name and turns shader stages into printable names. Each
 * lookup is a linear scan, so the earliest of any duplicates wins and a miss gives nullptr. A hit
 * is the address of the stored element itself, not a copy, so it must not be used after that
 * element is moved or destroyed.
 */
#include <HalvaneFX/EffectSyntax.h>

namespace HalvaneFX {

const Attribute* FunctionDecl::FindAttribute(const std::string& attributeName) const
{
    for (const Attribute& attribute : attributes)
        if (attribute.name == attributeName) return &attribute;
    return nullptr;
}

const StructDecl* EffectSyntax::FindStruct(const std::string& name) const
{
    for (const StructDecl& decl : structs)
        if (decl.name == name) return &decl;
    return nullptr;
}

const VariableDecl* EffectSyntax::FindVariable(const std::string& name) const
{
    for (const VariableDecl& decl : variables)
        if (decl.name == name) return &decl;
    return nullptr;
}

const FunctionDecl* EffectSyntax::FindFunction(const std::string& name) const
{
    for (const FunctionDecl& decl : functions)
        if (decl.name == name) return &decl;
    return nullptr;
}

const char* StageName(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Vertex: return "vertex";
    case ShaderStage::Hull: return "hull";
    case ShaderStage::Domain: return "domain";
    case ShaderStage::Geometry: return "geometry";
    case ShaderStage::Pixel: return "pixel";
    case ShaderStage::Compute: return "compute";
    }
    // Reached only by a value that matches no case, so callers get a printable literal and never
    // null.
    return "unknown";
}

} // namespace HalvaneFX
