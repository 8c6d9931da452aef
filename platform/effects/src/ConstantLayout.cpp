/*
 * Turns a parsed effect into a memory layout: byte offsets for constants inside their buffers, and
 * register slots for buffers and bound objects. The builder first fixes the constant buffers and
 * their slots, then walks the variables in declaration order with one write cursor per buffer, and
 * last hands out object registers. The result is a tree of nodes, with array elements and struct
 * members as children, which the lookup functions search by name, semantic or path. Top-level
 * nodes point back into the syntax, so it must outlive the layout.
 */
#include <HalvaneFX/ConstantLayout.h>

#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/TypeNames.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace HalvaneFX {

namespace {

constexpr unsigned kRegister = 16;
constexpr unsigned kMaxConstantBufferSlots = 14;

// Integer division drops the remainder: 20 with multiple 16 gives 35 / 16 = 2, then 32. A value
// that is already a multiple stays as it is.
unsigned RoundUp(unsigned value, unsigned multiple) { return (value + multiple - 1) / multiple * multiple; }

// Maps an object type to its register letter: t for read-only resources, u for writable ones, s
// for samplers. The result 0 means the object takes no register, as with blend states and shaders.
char SlotKindOf(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Texture:
    case ObjectKind::Texture1D:
    case ObjectKind::Texture1DArray:
    case ObjectKind::Texture2D:
    case ObjectKind::Texture2DArray:
    case ObjectKind::Texture2DMS:
    case ObjectKind::Texture2DMSArray:
    case ObjectKind::Texture3D:
    case ObjectKind::TextureCube:
    case ObjectKind::TextureCubeArray:
    case ObjectKind::Buffer:
    case ObjectKind::StructuredBuffer:
    case ObjectKind::ByteAddressBuffer:
        return 't';
    case ObjectKind::RWBuffer:
    case ObjectKind::RWStructuredBuffer:
    case ObjectKind::RWByteAddressBuffer:
    case ObjectKind::RWTexture1D:
    case ObjectKind::RWTexture2D:
    case ObjectKind::RWTexture3D:
    case ObjectKind::AppendStructuredBuffer:
    case ObjectKind::ConsumeStructuredBuffer:
        return 'u';
    case ObjectKind::Sampler:
    case ObjectKind::SamplerState:
    case ObjectKind::SamplerComparisonState:
        return 's';
    default:
        return 0;
    }
}

unsigned SlotLimit(char kind) { return kind == 't' ? 128 : kind == 's' ? 16 : 8; }

// Size of one value of the type (not an array), and whether it must start on a register.
unsigned ItemSize(const Type& type, bool rowMajor);

// Packs members by the rule that Place and MakeNode also use; the three must stay in step. For
// float2 a; float3 b; the cursor is 8 after a, 8 + 12 crosses 16, so b starts at 16 and the size
// is 28, with no padding at the end.
unsigned StructSize(const StructDecl& structure)
{
    unsigned cursor = 0;
    for (const StructMember& member : structure.members) {
        unsigned count = 1;
        for (unsigned d : member.dims) count *= d;
        unsigned item = ItemSize(member.type, member.rowMajor);
        bool array = !member.dims.empty();
        bool aligned = array || member.type.cls == TypeClass::Matrix || member.type.cls == TypeClass::Struct;
        // Elements start on registers but the last one is not padded: float x[3] takes 16 * 2 + 4
        // = 36 bytes, and a following float may sit at 36.
        unsigned size = array ? RoundUp(item, kRegister) * (count - 1) + item : item;
        // The size is capped at one register because a longer item cannot fit in one anyway; it
        // merely has to start on a boundary.
        if (aligned || cursor % kRegister + std::min(size, kRegister) > kRegister) cursor = RoundUp(cursor, kRegister);
        cursor += size;
    }
    return cursor;
}

unsigned ItemSize(const Type& type, bool rowMajor)
{
    unsigned component = ComponentBytes(type.base);
    switch (type.cls) {
    case TypeClass::Scalar: return component;
    case TypeClass::Vector: return type.cols * component;
    case TypeClass::Matrix:
        // A matrix is a run of registers, one per row or column, and the last counts just its used
        // bytes. With 4 rows and 3 columns of float, row-major gives 3 * 16 + 12 = 60 and
        // column-major 2 * 16 + 16 = 48.
        return rowMajor ? (type.rows - 1) * kRegister + type.cols * component
                        : (type.cols - 1) * kRegister + type.rows * component;
    case TypeClass::Struct: return StructSize(*type.structure);
    default: return 0;
    }
}

// One-shot worker: Run moves the finished layout out, so a second layout needs a new instance.
class Builder {
public:
    explicit Builder(const EffectSyntax& syntax) : syntax_(syntax) {}

    EffectLayout Run()
    {
        // Must come first: the loop below reads the buffer indices and cursors that this sets up.
        PlanBuffers();
        for (const VariableDecl& decl : syntax_.variables) {
            if (decl.isStatic || decl.isGroupShared) continue;
            VariableInfo info;
            if (decl.type.IsNumeric() || decl.type.cls == TypeClass::Struct) {
                int buffer = decl.cbuffer >= 0 ? bufferOfDecl_[static_cast<std::size_t>(decl.cbuffer)] : globals_;
                unsigned offset = Place(decl, buffer);
                info = MakeNode(decl.name, decl.semantic, decl.type, decl.dims, RowMajor(decl), buffer, offset);
            } else {
                info = MakeNode(decl.name, decl.semantic, decl.type, decl.dims, false, -1, 0);
            }
            info.decl = &decl;
            layout_.variables.push_back(std::move(info));
        }
        // Registers given in the source are taken first; the others fill the gaps.
        for (VariableInfo& info : layout_.variables)
            if (info.decl->reg.kind != 0) AssignSlot(*info.decl, info);
        for (VariableInfo& info : layout_.variables)
            if (info.decl->reg.kind == 0) AssignSlot(*info.decl, info);
        // The final cursor is the end of the used bytes. Sizes are rounded up to whole registers,
        // and an empty buffer still gets 16 bytes.
        for (std::size_t i = 0; i < layout_.buffers.size(); ++i)
            layout_.buffers[i].size = std::max(RoundUp(cursors_[i], kRegister), kRegister);
        return std::move(layout_);
    }

private:
    [[noreturn]] void Fail(const SourceLocation& where, const std::string& message) const
    {
        throw CompileError(syntax_.FileName(where), where.line, message);
    }

    // column_major wins when both words are given.
    static bool RowMajor(const VariableDecl& decl) { return decl.rowMajor && !decl.columnMajor; }

    // Lists the buffers and gives each a b slot. $Globals is added, at index 0, if a loose numeric
    // or struct variable needs it. Slots written in the source are reserved first: if a buffer
    // asks for b0, $Globals gets b1 or higher.
    void PlanBuffers()
    {
        bool needGlobals = false;
        for (const VariableDecl& decl : syntax_.variables)
            if (decl.cbuffer < 0 && !decl.isStatic && !decl.isGroupShared
                && (decl.type.IsNumeric() || decl.type.cls == TypeClass::Struct))
                needGlobals = true;
        std::vector<const Register*> registers;
        std::vector<SourceLocation> places;
        if (needGlobals) {
            globals_ = 0;
            layout_.buffers.push_back({"$Globals", 0, 0});
            registers.push_back(nullptr);
            places.push_back({});
        }
        for (const CBufferDecl& decl : syntax_.cbuffers) {
            // Maps the declaration index to the buffer index, which is one higher when $Globals
            // exists.
            bufferOfDecl_.push_back(static_cast<int>(layout_.buffers.size()));
            layout_.buffers.push_back({decl.name, 0, 0});
            registers.push_back(&decl.reg);
            places.push_back(decl.where);
        }
        cursors_.assign(layout_.buffers.size(), 0);
        std::vector<bool> taken(kMaxConstantBufferSlots, false);
        for (std::size_t i = 0; i < registers.size(); ++i) {
            if (!registers[i] || registers[i]->kind == 0) continue;
            const Register& reg = *registers[i];
            if (reg.kind != 'b') Fail(places[i], "constant buffer '" + layout_.buffers[i].name + "' needs a b register");
            if (reg.index >= kMaxConstantBufferSlots || taken[reg.index])
                Fail(places[i], "register b" + std::to_string(reg.index) + " of '" + layout_.buffers[i].name
                                    + "' is taken or out of range");
            taken[reg.index] = true;
            layout_.buffers[i].slot = reg.index;
        }
        for (std::size_t i = 0; i < registers.size(); ++i) {
            if (registers[i] && registers[i]->kind != 0) continue;
            auto free = std::find(taken.begin(), taken.end(), false);
            if (free == taken.end()) Fail(places[i], "too many constant buffers");
            *free = true;
            layout_.buffers[i].slot = static_cast<unsigned>(free - taken.begin());
        }
    }

    // Gives a variable its byte offset and moves the buffer's cursor past it. Variables without a
    // fixed place follow the furthest end reached so far, so gaps left before a packoffset are not
    // filled later.
    unsigned Place(const VariableDecl& decl, int buffer)
    {
        unsigned& cursor = cursors_[static_cast<std::size_t>(buffer)];
        unsigned count = decl.ElementCount();
        unsigned item = ItemSize(decl.type, RowMajor(decl));
        bool array = !decl.dims.empty();
        unsigned size = array ? RoundUp(item, kRegister) * (count - 1) + item : item;
        PackOffset pack = decl.pack;
        if (!pack.given && decl.reg.kind == 'c') {  // older effects place constants by register
            pack.given = true;
            pack.reg = decl.reg.index;
        }
        if (pack.given) {
            // packoffset(c2.y) gives 2 * 16 + 1 * 4 = 36.
            unsigned offset = pack.reg * kRegister + pack.component * 4;
            // A float3 at component z would end at 8 + 12 = 20 and is refused; an item of 16 bytes
            // or more must start at x.
            if (offset % kRegister + std::min(size, kRegister) > kRegister)
                Fail(decl.where, "packoffset of '" + decl.name + "' makes it straddle a register");
            cursor = std::max(cursor, offset + size);
            return offset;
        }
        bool aligned = array || decl.type.cls == TypeClass::Matrix || decl.type.cls == TypeClass::Struct;
        if (aligned || cursor % kRegister + std::min(size, kRegister) > kRegister) cursor = RoundUp(cursor, kRegister);
        unsigned offset = cursor;
        cursor += size;
        return offset;
    }

    // Builds a node and its children, with offsets counted from the start of the buffer.
    // Dimensions are flattened: float v[2][3] gets six children, v[0] to v[5], 16 bytes apart. For
    // objects buffer is -1, so size and stride are 0, but an array still gets its children.
    VariableInfo MakeNode(const std::string& name, const std::string& semantic, const Type& type,
                          const std::vector<unsigned>& dims, bool rowMajor, int buffer, unsigned offset)
    {
        VariableInfo info;
        info.name = name;
        info.semantic = semantic;
        info.type = type;
        info.rowMajor = rowMajor;
        info.cbuffer = buffer;
        info.offset = offset;
        unsigned item = buffer >= 0 ? ItemSize(type, rowMajor) : 0;
        if (!dims.empty()) {
            info.elements = 1;
            for (unsigned d : dims) info.elements *= d;
            info.stride = RoundUp(item, kRegister);
            info.size = info.stride * (info.elements - 1) + item;
            for (unsigned i = 0; i < info.elements; ++i)
                info.children.push_back(MakeNode(name + "[" + std::to_string(i) + "]", semantic, type, {}, rowMajor,
                                                 buffer, offset + i * info.stride));
            return info;
        }
        info.size = item;
        if (type.cls == TypeClass::Struct) {
            // Same walk as StructSize, but it keeps the member offsets. The cursor counts from the
            // start of the struct, so the struct's own offset is added.
            unsigned cursor = 0;
            for (const StructMember& member : type.structure->members) {
                unsigned count = 1;
                for (unsigned d : member.dims) count *= d;
                unsigned memberItem = ItemSize(member.type, member.rowMajor);
                bool array = !member.dims.empty();
                bool aligned = array || member.type.cls == TypeClass::Matrix || member.type.cls == TypeClass::Struct;
                unsigned size = array ? RoundUp(memberItem, kRegister) * (count - 1) + memberItem : memberItem;
                if (aligned || cursor % kRegister + std::min(size, kRegister) > kRegister) cursor = RoundUp(cursor, kRegister);
                info.children.push_back(MakeNode(member.name, member.semantic, member.type, member.dims,
                                                 member.rowMajor && !member.columnMajor, buffer, offset + cursor));
                cursor += size;
            }
        }
        return info;
    }

    // Reserves consecutive registers for an object variable, and one per child for an array. Run
    // calls it first for variables with a register in the source, so the search for gaps cannot
    // take a number that another declaration asks for.
    void AssignSlot(const VariableDecl& decl, VariableInfo& info)
    {
        char kind = decl.type.cls == TypeClass::Object ? SlotKindOf(decl.type.object) : 0;
        if (kind == 0) return;
        unsigned count = decl.ElementCount();
        std::vector<bool>& taken = slots_[kind];
        taken.resize(SlotLimit(kind), false);
        unsigned first;
        if (decl.reg.kind != 0) {
            if (decl.reg.kind != kind)
                Fail(decl.where, "register " + std::string(1, decl.reg.kind) + std::to_string(decl.reg.index)
                                     + " does not suit '" + decl.name + "', which needs a " + std::string(1, kind) + " register");
            first = decl.reg.index;
            if (first + count > taken.size()) Fail(decl.where, "register of '" + decl.name + "' is out of range");
            for (unsigned i = first; i < first + count; ++i)
                if (taken[i]) Fail(decl.where, "register " + std::string(1, kind) + std::to_string(i) + " of '" + decl.name + "' is already taken");
        } else {
            // First fit: with t0 and t2 taken, an array of 2 fails at starts 0, 1 and 2 and lands
            // on t3 and t4.
            first = 0;
            while (true) {
                if (first + count > taken.size()) Fail(decl.where, "no free " + std::string(1, kind) + " registers for '" + decl.name + "'");
                bool free = true;
                for (unsigned i = first; i < first + count; ++i) free = free && !taken[i];
                if (free) break;
                ++first;
            }
        }
        for (unsigned i = first; i < first + count; ++i) taken[i] = true;
        info.registerKind = kind;
        info.slot = static_cast<int>(first);
        for (std::size_t i = 0; i < info.children.size(); ++i) {
            info.children[i].registerKind = kind;
            info.children[i].slot = static_cast<int>(first + i);
        }
    }

    const EffectSyntax& syntax_;
    EffectLayout layout_;
    int globals_ = -1;
    std::vector<int> bufferOfDecl_;
    std::vector<unsigned> cursors_;
    std::map<char, std::vector<bool>> slots_;
};

// Sizes are compared first because std::equal reads as many characters from b as a has. The
// unsigned char casts matter because tolower is undefined for negative values other than EOF.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Case-sensitive, and sees top-level variables, not members or elements. The pointer refers into
// variables, so it is valid while that vector is unchanged.
const VariableInfo* EffectLayout::FindByName(const std::string& name) const
{
    for (const VariableInfo& variable : variables)
        if (variable.name == name) return &variable;
    return nullptr;
}

// Ignores case, and the first match in declaration order wins. Variables without a semantic are
// passed over.
const VariableInfo* EffectLayout::FindBySemantic(const std::string& semantic) const
{
    for (const VariableInfo& variable : variables)
        if (!variable.semantic.empty() && EqualNoCase(variable.semantic, semantic)) return &variable;
    return nullptr;
}

// Follows a path such as lights[1].color down the tree. An unknown name, a bad index, or a member
// asked of an array gives null. Flattened arrays take one index, so element [1][2] of a [2][3]
// array is reached as [5].
const VariableInfo* EffectLayout::FindByPath(const std::string& path) const
{
    std::size_t pos = 0;
    auto readName = [&]() {
        std::size_t start = pos;
        while (pos < path.size() && path[pos] != '[' && path[pos] != '.') ++pos;
        return path.substr(start, pos - start);
    };
    const VariableInfo* node = FindByName(readName());
    while (node && pos < path.size()) {
        if (path[pos] == '[') {
            std::size_t close = path.find(']', pos);
            if (close == std::string::npos || !node->IsArray()) return nullptr;
            std::string digits = path.substr(pos + 1, close - pos - 1);
            // Checked up front because std::stoul would accept signs and leading spaces.
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return nullptr;
            unsigned index = static_cast<unsigned>(std::stoul(digits));
            if (index >= node->children.size()) return nullptr;
            node = &node->children[index];
            pos = close + 1;
        } else {
            ++pos;  // '.'
            std::string member = readName();
            if (node->IsArray() || node->type.cls != TypeClass::Struct) return nullptr;
            const VariableInfo* found = nullptr;
            for (const VariableInfo& child : node->children)
                if (child.name == member) found = &child;
            node = found;
        }
    }
    return node;
}

EffectLayout BuildLayout(const EffectSyntax& syntax) { return Builder(syntax).Run(); }

} // namespace HalvaneFX
