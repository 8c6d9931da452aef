#pragma once
// Where an effect's variables live: numeric data in constant buffers, packed
// by the HLSL rules (16-byte registers; a value does not straddle a register;
// arrays, structs and matrices start on a register; array elements start on
// a register each; matrices are column-major unless declared row_major), and
// objects in register slots (textures and buffers t, samplers s, read-write
// views u). Loose numeric globals go to the constant buffer "$Globals".
#include <HalvaneFX/EffectSyntax.h>

#include <string>
#include <vector>

namespace HalvaneFX {

struct VariableInfo {
    std::string name;  // elements are named "name[i]"
    std::string semantic;
    Type type;
    unsigned elements = 0;  // array element count; 0 when not an array
    bool rowMajor = false;
    int cbuffer = -1;     // numeric data: index into EffectLayout::buffers
    unsigned offset = 0;  // bytes into that buffer
    unsigned size = 0;    // bytes spanned
    unsigned stride = 0;  // arrays: bytes from one element to the next
    char registerKind = 0;  // objects with slots: 't', 's' or 'u'
    int slot = -1;          // first slot; array elements take the following ones
    const VariableDecl* decl = nullptr;  // top-level variables only
    std::vector<VariableInfo> children;  // array elements, or struct members

    bool IsArray() const { return elements > 0; }
    bool IsNumeric() const { return type.IsNumeric() || type.cls == TypeClass::Struct; }
};

struct ConstantBufferLayout {
    std::string name;
    unsigned slot = 0;  // b register
    unsigned size = 0;  // bytes, a multiple of 16
};

struct EffectLayout {
    std::vector<ConstantBufferLayout> buffers;
    std::vector<VariableInfo> variables;  // the effect variables (not static, not groupshared), in order

    const VariableInfo* FindByName(const std::string& name) const;
    const VariableInfo* FindBySemantic(const std::string& semantic) const;  // case-insensitive
    // "name", "name[3]", "name[3].member", "s.member[1]"; null when it does not resolve.
    const VariableInfo* FindByPath(const std::string& path) const;
};

// Throws CompileError (register clashes, slots out of range).
EffectLayout BuildLayout(const EffectSyntax& syntax);

} // namespace HalvaneFX
