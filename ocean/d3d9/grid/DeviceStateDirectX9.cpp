// The device state bracketing every ocean draw: a stack of state blocks, and
// the defaults each draw starts from.
#include "ProjectedGridDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"

#include "base/LogMessage.h"

#include <cstdint>
#include <cstring>

namespace Marova {

namespace {

// SetRenderState takes a DWORD, and float states expect the bits of the float in it: 1.0f must
// arrive as 0x3F800000, while a plain cast would pass 1. Copying the bytes avoids reading a float
// through an integer pointer, which the language leaves undefined.
DWORD FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One SetRenderState call of the table below. Float states go through FloatBits; the two depth
// bias entries can use a plain 0 because 0.0f has all bits clear.
struct RenderStateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// By ascending state number. STENCILPASS, CCW_STENCILPASS, AMBIENT,
// POINTSIZE, WRAP8 to WRAP15 and the sampler states are left as they are.
const RenderStateValue kDefaultRenderStates[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGSTART, FloatBits(0.0f)},
    {D3DRS_FOGEND, FloatBits(1.0f)},
    {D3DRS_FOGDENSITY, FloatBits(1.0f)},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0x00FFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_WRAP0, 0},
    {D3DRS_WRAP1, 0},
    {D3DRS_WRAP2, 0},
    {D3DRS_WRAP3, 0},
    {D3DRS_WRAP4, 0},
    {D3DRS_WRAP5, 0},
    {D3DRS_WRAP6, 0},
    {D3DRS_WRAP7, 0},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_POINTSIZE_MIN, FloatBits(1.0f)},
    {D3DRS_POINTSPRITEENABLE, FALSE},
    {D3DRS_POINTSCALEENABLE, FALSE},
    {D3DRS_POINTSCALE_A, FloatBits(1.0f)},
    {D3DRS_POINTSCALE_B, FloatBits(0.0f)},
    {D3DRS_POINTSCALE_C, FloatBits(0.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_DISCRETE},
    {D3DRS_POINTSIZE_MAX, FloatBits(64.0f)},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_TWEENFACTOR, FloatBits(0.0f)},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, D3DDEGREE_CUBIC},
    {D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR},
    {D3DRS_SCISSORTESTENABLE, FALSE},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0},
    {D3DRS_ANTIALIASEDLINEENABLE, FALSE},
    {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
    {D3DRS_TWOSIDEDSTENCILMODE, FALSE},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_COLORWRITEENABLE1, 0xF},
    {D3DRS_COLORWRITEENABLE2, 0xF},
    {D3DRS_COLORWRITEENABLE3, 0xF},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
    {D3DRS_SRGBWRITEENABLE, 0},
    {D3DRS_DEPTHBIAS, 0},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

// One SetTextureStageState call, repeated for each stage by SetDefaultState.
struct StageStateValue {
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

// Each of stages 0 to 7; TEXCOORDINDEX is left as it is.
const StageStateValue kDefaultStageStates[] = {
    {D3DTSS_COLOROP, D3DTOP_DISABLE},
    {D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, D3DTA_CURRENT},
    {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
    {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
    {D3DTSS_BUMPENVMAT00, 0},
    {D3DTSS_BUMPENVMAT01, 0},
    {D3DTSS_BUMPENVMAT10, 0},
    {D3DTSS_BUMPENVMAT11, 0},
    {D3DTSS_BUMPENVLSCALE, 0},
    {D3DTSS_BUMPENVLOFFSET, 0},
    {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {D3DTSS_COLORARG0, D3DTA_CURRENT},
    {D3DTSS_ALPHAARG0, D3DTA_CURRENT},
    {D3DTSS_RESULTARG, D3DTA_CURRENT},
};

} // namespace

// Saves the device's current state on top of savedStates_. Each successful push needs one
// PopState, which restores the latest block first, so brackets can nest. After a false return
// nothing was pushed, and a PopState would take the block of an enclosing bracket. A state block
// also has to be released before the device can be reset, so none should stay on the stack by
// then.
bool ProjectedGridDirectX9::PushState(Stream*)
{
    IDirect3DDevice9* device = Device();
    if (!device) return false;
    IDirect3DStateBlock9* block = nullptr;
    // D3DSBT_ALL covers the whole pipeline state, including the render states, texture stages,
    // transform and shaders that SetDefaultState overwrites.
    if (FAILED(device->CreateStateBlock(D3DSBT_ALL, &block))) {
        LogMessage("Failed to create DX9 state block.");
        return false;
    }
    block->Capture();
    savedStates_.push_back(block);
    return true;
}

bool ProjectedGridDirectX9::PopState(Stream*)
{
    // An empty stack means there is nothing to restore, which counts as success.
    if (savedStates_.empty()) return true;
    IDirect3DStateBlock9* block = savedStates_.back();
    // The block leaves the stack before it is applied and is released whatever the result, so a
    // failed Apply neither leaks it nor upsets the pairing of later pops.
    savedStates_.pop_back();
    const HRESULT result = block->Apply();
    block->Release();
    if (FAILED(result)) {
        LogMessage("Failed to apply state block.");
        return false;
    }
    return true;
}

// Writes over the device's state without saving it, so a caller that wants the old state back must
// call PushState first. The results of the single calls are not checked, and without a device it
// does nothing and returns true.
bool ProjectedGridDirectX9::SetDefaultState(Stream*)
{
    IDirect3DDevice9* device = Device();
    if (!device) return true;
    // The braces zero all sixteen elements, so setting the diagonal completes the identity matrix.
    // Only the world transform is reset; view and projection stay as they were.
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    device->SetTransform(D3DTS_WORLD, &identity);
    for (const RenderStateValue& entry : kDefaultRenderStates) device->SetRenderState(entry.state, entry.value);
    // Eight stages times sixteen entries make 128 calls. COLOROP disabled at stage 0 ends the
    // fixed-function texture cascade there, so no texture is blended until a draw sets its own
    // stages or a pixel shader.
    for (DWORD stage = 0; stage < 8; ++stage)
        for (const StageStateValue& entry : kDefaultStageStates) device->SetTextureStageState(stage, entry.type, entry.value);
    // Null selects the fixed-function pipeline, so no shader from an earlier draw stays active. An
    // effect pass begun afterwards sets the shaders it needs.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    return true;
}

} // namespace Marova
