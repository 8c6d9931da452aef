/*
 * Keeps tables of Direct3D 9 state numbers, effect-file names, starting values and value words,
 * and answers lookups by scanning them. A render state's entry tells which kind of value word it
 * takes; a sampler state gets its kind from a switch. That kind and a word then go to the word
 * lookup, which yields the number to store. The render state table also fills the state of a fresh
 * device, so a row added there changes both the lookups and the starting state.
 */
#include "StateTables.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace D3D9Headless {

namespace {

// Render states are DWORDs even where Direct3D reads them as floats, so the table needs a float's
// bit pattern, not its converted value: 1.0f becomes 0x3F800000 and 64.0f becomes 0x42800000,
// while a cast would give 1 and 64. Copying with memcpy avoids the undefined behaviour of reading
// a float through an integer pointer.
DWORD FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

using W = ValueWords;

// Built on the first call and shared by all later ones. Being a local static, it is ready even
// when another file's static initialiser asks for a state. Since it is const and never resized,
// pointers to its entries stay valid until the program's statics are destroyed.
const std::vector<RenderStateInfo>& Table()
{
    // Starting values are raw DWORD bits, so float rows go through FloatBits; the two depth bias
    // rows can use plain 0 because 0.0f has all bits clear. The 0xF write masks enable red 1,
    // green 2, blue 4 and alpha 8. Row order is free, but numbers and names must be unique: the
    // lookups stop at the first match, while InitialState would keep the last value written.
    static const std::vector<RenderStateInfo> table = {
        {D3DRS_ZENABLE, "ZENABLE", D3DZB_TRUE, W::ZBuffer},
        {D3DRS_FILLMODE, "FILLMODE", D3DFILL_SOLID, W::Fill},
        {D3DRS_SHADEMODE, "SHADEMODE", D3DSHADE_GOURAUD, W::Shade},
        {D3DRS_ZWRITEENABLE, "ZWRITEENABLE", TRUE, W::Bool},
        {D3DRS_ALPHATESTENABLE, "ALPHATESTENABLE", FALSE, W::Bool},
        {D3DRS_LASTPIXEL, "LASTPIXEL", TRUE, W::Bool},
        {D3DRS_SRCBLEND, "SRCBLEND", D3DBLEND_ONE, W::Blend},
        {D3DRS_DESTBLEND, "DESTBLEND", D3DBLEND_ZERO, W::Blend},
        {D3DRS_CULLMODE, "CULLMODE", D3DCULL_CCW, W::Cull},
        {D3DRS_ZFUNC, "ZFUNC", D3DCMP_LESSEQUAL, W::Compare},
        {D3DRS_ALPHAREF, "ALPHAREF", 0, W::Number},
        {D3DRS_ALPHAFUNC, "ALPHAFUNC", D3DCMP_ALWAYS, W::Compare},
        {D3DRS_DITHERENABLE, "DITHERENABLE", FALSE, W::Bool},
        {D3DRS_ALPHABLENDENABLE, "ALPHABLENDENABLE", FALSE, W::Bool},
        {D3DRS_FOGENABLE, "FOGENABLE", FALSE, W::Bool},
        {D3DRS_SPECULARENABLE, "SPECULARENABLE", FALSE, W::Bool},
        {D3DRS_FOGCOLOR, "FOGCOLOR", 0, W::Number},
        {D3DRS_FOGTABLEMODE, "FOGTABLEMODE", D3DFOG_NONE, W::Fog},
        {D3DRS_FOGSTART, "FOGSTART", FloatBits(0.0f), W::Float},
        {D3DRS_FOGEND, "FOGEND", FloatBits(1.0f), W::Float},
        {D3DRS_FOGDENSITY, "FOGDENSITY", FloatBits(1.0f), W::Float},
        {D3DRS_RANGEFOGENABLE, "RANGEFOGENABLE", FALSE, W::Bool},
        {D3DRS_STENCILENABLE, "STENCILENABLE", FALSE, W::Bool},
        {D3DRS_STENCILFAIL, "STENCILFAIL", D3DSTENCILOP_KEEP, W::StencilOp},
        {D3DRS_STENCILZFAIL, "STENCILZFAIL", D3DSTENCILOP_KEEP, W::StencilOp},
        {D3DRS_STENCILPASS, "STENCILPASS", D3DSTENCILOP_KEEP, W::StencilOp},
        {D3DRS_STENCILFUNC, "STENCILFUNC", D3DCMP_ALWAYS, W::Compare},
        {D3DRS_STENCILREF, "STENCILREF", 0, W::Number},
        {D3DRS_STENCILMASK, "STENCILMASK", 0xFFFFFFFF, W::Number},
        {D3DRS_STENCILWRITEMASK, "STENCILWRITEMASK", 0xFFFFFFFF, W::Number},
        {D3DRS_TEXTUREFACTOR, "TEXTUREFACTOR", 0xFFFFFFFF, W::Number},
        {D3DRS_WRAP0, "WRAP0", 0, W::Number},
        {D3DRS_WRAP1, "WRAP1", 0, W::Number},
        {D3DRS_WRAP2, "WRAP2", 0, W::Number},
        {D3DRS_WRAP3, "WRAP3", 0, W::Number},
        {D3DRS_WRAP4, "WRAP4", 0, W::Number},
        {D3DRS_WRAP5, "WRAP5", 0, W::Number},
        {D3DRS_WRAP6, "WRAP6", 0, W::Number},
        {D3DRS_WRAP7, "WRAP7", 0, W::Number},
        {D3DRS_CLIPPING, "CLIPPING", TRUE, W::Bool},
        {D3DRS_LIGHTING, "LIGHTING", TRUE, W::Bool},
        {D3DRS_AMBIENT, "AMBIENT", 0, W::Number},
        {D3DRS_FOGVERTEXMODE, "FOGVERTEXMODE", D3DFOG_NONE, W::Fog},
        {D3DRS_COLORVERTEX, "COLORVERTEX", TRUE, W::Bool},
        {D3DRS_LOCALVIEWER, "LOCALVIEWER", TRUE, W::Bool},
        {D3DRS_NORMALIZENORMALS, "NORMALIZENORMALS", FALSE, W::Bool},
        {D3DRS_DIFFUSEMATERIALSOURCE, "DIFFUSEMATERIALSOURCE", D3DMCS_COLOR1, W::MaterialSource},
        {D3DRS_SPECULARMATERIALSOURCE, "SPECULARMATERIALSOURCE", D3DMCS_COLOR2, W::MaterialSource},
        {D3DRS_AMBIENTMATERIALSOURCE, "AMBIENTMATERIALSOURCE", D3DMCS_MATERIAL, W::MaterialSource},
        {D3DRS_EMISSIVEMATERIALSOURCE, "EMISSIVEMATERIALSOURCE", D3DMCS_MATERIAL, W::MaterialSource},
        {D3DRS_VERTEXBLEND, "VERTEXBLEND", D3DVBF_DISABLE, W::Number},
        {D3DRS_CLIPPLANEENABLE, "CLIPPLANEENABLE", 0, W::Number},
        {D3DRS_POINTSIZE, "POINTSIZE", FloatBits(1.0f), W::Float},
        {D3DRS_POINTSIZE_MIN, "POINTSIZE_MIN", FloatBits(1.0f), W::Float},
        {D3DRS_POINTSPRITEENABLE, "POINTSPRITEENABLE", FALSE, W::Bool},
        {D3DRS_POINTSCALEENABLE, "POINTSCALEENABLE", FALSE, W::Bool},
        {D3DRS_POINTSCALE_A, "POINTSCALE_A", FloatBits(1.0f), W::Float},
        {D3DRS_POINTSCALE_B, "POINTSCALE_B", FloatBits(0.0f), W::Float},
        {D3DRS_POINTSCALE_C, "POINTSCALE_C", FloatBits(0.0f), W::Float},
        {D3DRS_MULTISAMPLEANTIALIAS, "MULTISAMPLEANTIALIAS", TRUE, W::Bool},
        {D3DRS_MULTISAMPLEMASK, "MULTISAMPLEMASK", 0xFFFFFFFF, W::Number},
        {D3DRS_PATCHEDGESTYLE, "PATCHEDGESTYLE", D3DPATCHEDGE_DISCRETE, W::Number},
        {D3DRS_DEBUGMONITORTOKEN, "DEBUGMONITORTOKEN", 0, W::Number},
        {D3DRS_POINTSIZE_MAX, "POINTSIZE_MAX", FloatBits(64.0f), W::Float},
        {D3DRS_INDEXEDVERTEXBLENDENABLE, "INDEXEDVERTEXBLENDENABLE", FALSE, W::Bool},
        {D3DRS_COLORWRITEENABLE, "COLORWRITEENABLE", 0xF, W::Number},
        {D3DRS_TWEENFACTOR, "TWEENFACTOR", FloatBits(0.0f), W::Float},
        {D3DRS_BLENDOP, "BLENDOP", D3DBLENDOP_ADD, W::BlendOp},
        {D3DRS_POSITIONDEGREE, "POSITIONDEGREE", D3DDEGREE_CUBIC, W::Number},
        {D3DRS_NORMALDEGREE, "NORMALDEGREE", D3DDEGREE_LINEAR, W::Number},
        {D3DRS_SCISSORTESTENABLE, "SCISSORTESTENABLE", FALSE, W::Bool},
        {D3DRS_SLOPESCALEDEPTHBIAS, "SLOPESCALEDEPTHBIAS", 0, W::Float},
        {D3DRS_ANTIALIASEDLINEENABLE, "ANTIALIASEDLINEENABLE", FALSE, W::Bool},
        {D3DRS_MINTESSELLATIONLEVEL, "MINTESSELLATIONLEVEL", FloatBits(1.0f), W::Float},
        {D3DRS_MAXTESSELLATIONLEVEL, "MAXTESSELLATIONLEVEL", FloatBits(1.0f), W::Float},
        {D3DRS_ADAPTIVETESS_X, "ADAPTIVETESS_X", FloatBits(0.0f), W::Float},
        {D3DRS_ADAPTIVETESS_Y, "ADAPTIVETESS_Y", FloatBits(0.0f), W::Float},
        {D3DRS_ADAPTIVETESS_Z, "ADAPTIVETESS_Z", FloatBits(1.0f), W::Float},
        {D3DRS_ADAPTIVETESS_W, "ADAPTIVETESS_W", FloatBits(0.0f), W::Float},
        {D3DRS_ENABLEADAPTIVETESSELLATION, "ENABLEADAPTIVETESSELLATION", FALSE, W::Bool},
        {D3DRS_TWOSIDEDSTENCILMODE, "TWOSIDEDSTENCILMODE", FALSE, W::Bool},
        {D3DRS_CCW_STENCILFAIL, "CCW_STENCILFAIL", D3DSTENCILOP_KEEP, W::StencilOp},
        {D3DRS_CCW_STENCILZFAIL, "CCW_STENCILZFAIL", D3DSTENCILOP_KEEP, W::StencilOp},
        {D3DRS_CCW_STENCILPASS, "CCW_STENCILPASS", D3DSTENCILOP_KEEP, W::StencilOp},
        {D3DRS_CCW_STENCILFUNC, "CCW_STENCILFUNC", D3DCMP_ALWAYS, W::Compare},
        {D3DRS_COLORWRITEENABLE1, "COLORWRITEENABLE1", 0xF, W::Number},
        {D3DRS_COLORWRITEENABLE2, "COLORWRITEENABLE2", 0xF, W::Number},
        {D3DRS_COLORWRITEENABLE3, "COLORWRITEENABLE3", 0xF, W::Number},
        {D3DRS_BLENDFACTOR, "BLENDFACTOR", 0xFFFFFFFF, W::Number},
        {D3DRS_SRGBWRITEENABLE, "SRGBWRITEENABLE", 0, W::Bool},
        {D3DRS_DEPTHBIAS, "DEPTHBIAS", 0, W::Float},
        {D3DRS_WRAP8, "WRAP8", 0, W::Number},
        {D3DRS_WRAP9, "WRAP9", 0, W::Number},
        {D3DRS_WRAP10, "WRAP10", 0, W::Number},
        {D3DRS_WRAP11, "WRAP11", 0, W::Number},
        {D3DRS_WRAP12, "WRAP12", 0, W::Number},
        {D3DRS_WRAP13, "WRAP13", 0, W::Number},
        {D3DRS_WRAP14, "WRAP14", 0, W::Number},
        {D3DRS_WRAP15, "WRAP15", 0, W::Number},
        {D3DRS_SEPARATEALPHABLENDENABLE, "SEPARATEALPHABLENDENABLE", FALSE, W::Bool},
        {D3DRS_SRCBLENDALPHA, "SRCBLENDALPHA", D3DBLEND_ONE, W::Blend},
        {D3DRS_DESTBLENDALPHA, "DESTBLENDALPHA", D3DBLEND_ZERO, W::Blend},
        {D3DRS_BLENDOPALPHA, "BLENDOPALPHA", D3DBLENDOP_ADD, W::BlendOp},
    };
    return table;
}

// Folds case one character at a time, so "SrcAlpha" matches "SRCALPHA". Both strings must match to
// their ends: "INCR" against "INCRSAT" runs out of a after four characters while b still has an S,
// which gives false.
bool EqualNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    // The casts matter because toupper is undefined for negative values other than EOF, which a
    // plain char above 127 can become.
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return i == a.size() && !b[i];
}

// One spelling of one value. The kind is part of the key because the same word stands for
// different numbers: NONE is 1 for Cull but 0 for Fog, and LINEAR is 3 for Fog but 2 for Filter.
struct Word {
    ValueWords words;
    const char* word;
    DWORD value;
};

// Number and Float have no rows, so LookupValueWord fails for those kinds whatever the word.
// ZBuffer repeats TRUE and FALSE from Bool because it also accepts USEW, whose value is 2. A new
// kind in ValueWords needs rows here before a word of it is recognised.
const Word kWords[] = {
    {W::Bool, "TRUE", TRUE}, {W::Bool, "FALSE", FALSE},
    {W::ZBuffer, "TRUE", D3DZB_TRUE}, {W::ZBuffer, "FALSE", D3DZB_FALSE}, {W::ZBuffer, "USEW", D3DZB_USEW},
    {W::Fill, "POINT", D3DFILL_POINT}, {W::Fill, "WIREFRAME", D3DFILL_WIREFRAME}, {W::Fill, "SOLID", D3DFILL_SOLID},
    {W::Shade, "FLAT", D3DSHADE_FLAT}, {W::Shade, "GOURAUD", D3DSHADE_GOURAUD}, {W::Shade, "PHONG", D3DSHADE_PHONG},
    {W::Blend, "ZERO", D3DBLEND_ZERO}, {W::Blend, "ONE", D3DBLEND_ONE}, {W::Blend, "SRCCOLOR", D3DBLEND_SRCCOLOR},
    {W::Blend, "INVSRCCOLOR", D3DBLEND_INVSRCCOLOR}, {W::Blend, "SRCALPHA", D3DBLEND_SRCALPHA},
    {W::Blend, "INVSRCALPHA", D3DBLEND_INVSRCALPHA}, {W::Blend, "DESTALPHA", D3DBLEND_DESTALPHA},
    {W::Blend, "INVDESTALPHA", D3DBLEND_INVDESTALPHA}, {W::Blend, "DESTCOLOR", D3DBLEND_DESTCOLOR},
    {W::Blend, "INVDESTCOLOR", D3DBLEND_INVDESTCOLOR}, {W::Blend, "SRCALPHASAT", D3DBLEND_SRCALPHASAT},
    {W::Blend, "BLENDFACTOR", D3DBLEND_BLENDFACTOR}, {W::Blend, "INVBLENDFACTOR", D3DBLEND_INVBLENDFACTOR},
    {W::BlendOp, "ADD", D3DBLENDOP_ADD}, {W::BlendOp, "SUBTRACT", D3DBLENDOP_SUBTRACT},
    {W::BlendOp, "REVSUBTRACT", D3DBLENDOP_REVSUBTRACT}, {W::BlendOp, "MIN", D3DBLENDOP_MIN},
    {W::BlendOp, "MAX", D3DBLENDOP_MAX},
    {W::Cull, "NONE", D3DCULL_NONE}, {W::Cull, "CW", D3DCULL_CW}, {W::Cull, "CCW", D3DCULL_CCW},
    {W::Compare, "NEVER", D3DCMP_NEVER}, {W::Compare, "LESS", D3DCMP_LESS}, {W::Compare, "EQUAL", D3DCMP_EQUAL},
    {W::Compare, "LESSEQUAL", D3DCMP_LESSEQUAL}, {W::Compare, "GREATER", D3DCMP_GREATER},
    {W::Compare, "NOTEQUAL", D3DCMP_NOTEQUAL}, {W::Compare, "GREATEREQUAL", D3DCMP_GREATEREQUAL},
    {W::Compare, "ALWAYS", D3DCMP_ALWAYS},
    {W::StencilOp, "KEEP", D3DSTENCILOP_KEEP}, {W::StencilOp, "ZERO", D3DSTENCILOP_ZERO},
    {W::StencilOp, "REPLACE", D3DSTENCILOP_REPLACE}, {W::StencilOp, "INCRSAT", D3DSTENCILOP_INCRSAT},
    {W::StencilOp, "DECRSAT", D3DSTENCILOP_DECRSAT}, {W::StencilOp, "INVERT", D3DSTENCILOP_INVERT},
    {W::StencilOp, "INCR", D3DSTENCILOP_INCR}, {W::StencilOp, "DECR", D3DSTENCILOP_DECR},
    {W::Fog, "NONE", D3DFOG_NONE}, {W::Fog, "EXP", D3DFOG_EXP}, {W::Fog, "EXP2", D3DFOG_EXP2},
    {W::Fog, "LINEAR", D3DFOG_LINEAR},
    {W::MaterialSource, "MATERIAL", D3DMCS_MATERIAL}, {W::MaterialSource, "COLOR1", D3DMCS_COLOR1},
    {W::MaterialSource, "COLOR2", D3DMCS_COLOR2},
    {W::Address, "WRAP", D3DTADDRESS_WRAP}, {W::Address, "MIRROR", D3DTADDRESS_MIRROR},
    {W::Address, "CLAMP", D3DTADDRESS_CLAMP}, {W::Address, "BORDER", D3DTADDRESS_BORDER},
    {W::Address, "MIRRORONCE", D3DTADDRESS_MIRRORONCE},
    {W::Filter, "NONE", D3DTEXF_NONE}, {W::Filter, "POINT", D3DTEXF_POINT}, {W::Filter, "LINEAR", D3DTEXF_LINEAR},
    {W::Filter, "ANISOTROPIC", D3DTEXF_ANISOTROPIC},
};

struct NamedState {
    DWORD type;
    const char* name;
};

// Listed one by one because the numbers have gaps: TEXCOORDINDEX is 11 and the next state,
// BUMPENVLSCALE, is 22. A range check would accept the numbers between, which IsTextureStageState
// must refuse.
const NamedState kTextureStageStates[] = {
    {D3DTSS_COLOROP, "COLOROP"}, {D3DTSS_COLORARG1, "COLORARG1"}, {D3DTSS_COLORARG2, "COLORARG2"},
    {D3DTSS_ALPHAOP, "ALPHAOP"}, {D3DTSS_ALPHAARG1, "ALPHAARG1"}, {D3DTSS_ALPHAARG2, "ALPHAARG2"},
    {D3DTSS_BUMPENVMAT00, "BUMPENVMAT00"}, {D3DTSS_BUMPENVMAT01, "BUMPENVMAT01"},
    {D3DTSS_BUMPENVMAT10, "BUMPENVMAT10"}, {D3DTSS_BUMPENVMAT11, "BUMPENVMAT11"},
    {D3DTSS_TEXCOORDINDEX, "TEXCOORDINDEX"}, {D3DTSS_BUMPENVLSCALE, "BUMPENVLSCALE"},
    {D3DTSS_BUMPENVLOFFSET, "BUMPENVLOFFSET"}, {D3DTSS_TEXTURETRANSFORMFLAGS, "TEXTURETRANSFORMFLAGS"},
    {D3DTSS_COLORARG0, "COLORARG0"}, {D3DTSS_ALPHAARG0, "ALPHAARG0"}, {D3DTSS_RESULTARG, "RESULTARG"},
    {D3DTSS_CONSTANT, "CONSTANT"},
};

const NamedState kSamplerStates[] = {
    {D3DSAMP_ADDRESSU, "ADDRESSU"}, {D3DSAMP_ADDRESSV, "ADDRESSV"}, {D3DSAMP_ADDRESSW, "ADDRESSW"},
    {D3DSAMP_BORDERCOLOR, "BORDERCOLOR"}, {D3DSAMP_MAGFILTER, "MAGFILTER"}, {D3DSAMP_MINFILTER, "MINFILTER"},
    {D3DSAMP_MIPFILTER, "MIPFILTER"}, {D3DSAMP_MIPMAPLODBIAS, "MIPMAPLODBIAS"}, {D3DSAMP_MAXMIPLEVEL, "MAXMIPLEVEL"},
    {D3DSAMP_MAXANISOTROPY, "MAXANISOTROPY"}, {D3DSAMP_SRGBTEXTURE, "SRGBTEXTURE"},
    {D3DSAMP_ELEMENTINDEX, "ELEMENTINDEX"}, {D3DSAMP_DMAPOFFSET, "DMAPOFFSET"},
};

// Takes the array by reference so that N is deduced and the loop covers the whole table, whichever
// of the two it is given. Null marks an unknown number, which lets the yes-or-no functions and the
// name functions share one search.
template <std::size_t N>
const char* NameIn(const NamedState (&table)[N], DWORD type)
{
    for (const NamedState& entry : table)
        if (entry.type == type) return entry.name;
    return nullptr;
}

} // namespace

const std::vector<RenderStateInfo>& RenderStateTable() { return Table(); }

const RenderStateInfo* FindRenderState(DWORD state)
{
    for (const RenderStateInfo& info : Table())
        if (info.state == state) return &info;
    return nullptr;
}

const RenderStateInfo* FindRenderState(const std::string& name)
{
    for (const RenderStateInfo& info : Table())
        if (EqualNoCase(name, info.name)) return &info;
    return nullptr;
}

bool IsTextureStageState(DWORD type) { return NameIn(kTextureStageStates, type) != nullptr; }

// An unknown number gives an empty string instead of null, so the result can be printed without a
// check; IsTextureStageState tells whether the number exists.
const char* TextureStageStateName(DWORD type)
{
    const char* name = NameIn(kTextureStageStates, type);
    return name ? name : "";
}

bool IsSamplerState(DWORD type) { return NameIn(kSamplerStates, type) != nullptr; }

const char* SamplerStateName(DWORD type)
{
    const char* name = NameIn(kSamplerStates, type);
    return name ? name : "";
}

// Zero can mean unknown because the sampler states start at 1 with ADDRESSU.
DWORD FindSamplerState(const std::string& name)
{
    for (const NamedState& entry : kSamplerStates)
        if (EqualNoCase(name, entry.name)) return entry.type;
    return 0;
}

ValueWords SamplerStateWords(DWORD type)
{
    switch (type) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
    case D3DSAMP_ADDRESSW: return W::Address;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
    case D3DSAMP_MIPFILTER: return W::Filter;
    case D3DSAMP_MIPMAPLODBIAS: return W::Float;
    case D3DSAMP_SRGBTEXTURE: return W::Bool;
    // Covers BORDERCOLOR, MAXMIPLEVEL, MAXANISOTROPY, ELEMENTINDEX and DMAPOFFSET, and also
    // numbers that are no sampler state, so a caller that must tell them apart has to ask
    // IsSamplerState.
    default: return W::Number;
    }
}

// Matches kind and word together, so CLAMP is found under Address but not under Filter. On failure
// value is left untouched, so the caller must test the result before using it.
bool LookupValueWord(ValueWords words, const std::string& word, DWORD& value)
{
    for (const Word& entry : kWords)
        if (entry.words == words && EqualNoCase(word, entry.word)) {
            value = entry.value;
            return true;
        }
    return false;
}

// Works in layers: table values, the depth exception, stages and samplers, then viewport and
// surfaces. What is not assigned here, such as the bump matrices, the border colours and the
// transforms, keeps what a new DeviceState holds. HoldReferences is not called on the result here.
D3D9Test::DeviceState InitialState(IDirect3DSurface9* renderTarget, IDirect3DSurface9* depthStencil, UINT width,
                                   UINT height)
{
    D3D9Test::DeviceState state;
    for (const RenderStateInfo& info : Table()) state.renderStates[info.state] = info.initial;
    // Direct3D starts with depth testing off when there is no depth-stencil surface. This must
    // follow the loop, which writes the table's D3DZB_TRUE and would otherwise overwrite it.
    if (!depthStencil) state.renderStates[D3DRS_ZENABLE] = D3DZB_FALSE;
    for (int stage = 0; stage < D3D9Test::kTextureStageCount; ++stage) {
        DWORD* tss = state.textureStageStates[stage];
        // Only stage 0 starts active: it multiplies the texture colour by the current colour,
        // which at stage 0 is the diffuse colour. The first disabled colour stage ends the chain,
        // so by default it stops at stage 1.
        tss[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        tss[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        tss[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        // Unlike colour, alpha at stage 0 comes from the texture alone: SELECTARG1 passes
        // ALPHAARG1 through and ignores ALPHAARG2 until the operation is changed.
        tss[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        tss[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        tss[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        tss[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(stage);
        tss[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        tss[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        tss[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        tss[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    for (int sampler = 0; sampler < D3D9Test::kSamplerCount; ++sampler) {
        DWORD* ss = state.samplerStates[sampler];
        // Zero is no valid address mode, as WRAP is 1, so these have to be written for each
        // sampler.
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }
    // In order: x, y, width, height, nearest and farthest depth. The size comes from the arguments
    // and is not read from renderTarget, so the caller must pass the target's own size; 640 and
    // 480 give a viewport covering a 640 by 480 target.
    state.viewport = {0, 0, width, height, 0.0f, 1.0f};
    state.renderTargets[0] = renderTarget;
    state.depthStencil = depthStencil;
    return state;
}

} // namespace D3D9Headless
