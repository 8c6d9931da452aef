/*
 * Gives source written for Direct3D 11 the types, constants and pure virtual interfaces it
 * compiles against, with no behaviour here beyond one subresource calculation. A caller obtains a
 * device and its immediate context, fills descriptors to create resources, views and state
 * objects, and binds these to the context before it draws or dispatches. The interfaces derive
 * from IUnknown, so lifetimes run through reference counts, and an object handed out through a
 * double pointer must be released by its receiver. State bound to a context stays there until it
 * is replaced or cleared.
 */
#pragma once
// Direct3D 11 as the ocean's renderer and the compute-shader FFT module call
// it: a device that creates buffers, 2-D textures, views, state objects,
// shaders and input layouts, and device contexts that bind them, draw,
// dispatch, map and copy. Headless: resources live in memory (see
// HalvaneD3D11Test/ for what tests can inspect).
#include <HalvaneD3D/d3dcommon.h>
#include <HalvaneD3D11/dxgiformat.h>

// ---- limits ----
constexpr UINT D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT = 32;
// This and the next two limits hold for each shader stage separately, so slot 0 of the vertex
// stage and slot 0 of the pixel stage are different slots.
constexpr UINT D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT = 14;
constexpr UINT D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT = 16;
constexpr UINT D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT = 128;
constexpr UINT D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT = 8;
constexpr UINT D3D11_PS_CS_UAV_REGISTER_COUNT = 8;
constexpr UINT D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE = 16;
constexpr UINT D3D11_SO_BUFFER_SLOT_COUNT = 4;
constexpr UINT D3D11_SHADER_MAX_INTERFACES = 253;
// A texture of this side has a full chain of 15 levels, since 16384 halves 14 times before it
// reaches 1.
constexpr UINT D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION = 16384;
// An element is a four-component vector of 16 bytes, so a shader sees at most 4096 * 16 = 65536
// bytes of one constant buffer.
constexpr UINT D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT = 4096;
constexpr UINT D3D11_DEFAULT_STENCIL_READ_MASK = 0xff;
constexpr UINT D3D11_DEFAULT_STENCIL_WRITE_MASK = 0xff;
// Given as AlignedByteOffset, it places an element directly after the one before it in the same
// slot, which spares the caller adding up sizes.
constexpr UINT D3D11_APPEND_ALIGNED_ELEMENT = 0xffffffff;
// Passed in place of the render target count to OMSetRenderTargetsAndUnorderedAccessViews, it
// leaves the bound targets and depth view alone; the next constant does the same for the unordered
// access views.
constexpr UINT D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL = 0xffffffff;
constexpr UINT D3D11_KEEP_UNORDERED_ACCESS_VIEWS = 0xffffffff;
constexpr UINT D3D11_SDK_VERSION = 7;

// ---- resources ----
enum D3D11_USAGE {
    D3D11_USAGE_DEFAULT = 0,
    // The contents must come with the creation call, because neither the CPU nor the GPU can write
    // them afterwards.
    D3D11_USAGE_IMMUTABLE = 1,
    // For data the CPU rewrites often: it is written through Map with one of the two mapping modes
    // that never wait, discard or no-overwrite.
    D3D11_USAGE_DYNAMIC = 2,
    // The usage for reading results back: the GPU copies into it and the CPU maps it, but it
    // cannot be bound to the pipeline, so its BindFlags stay 0.
    D3D11_USAGE_STAGING = 3,
};

// Bits to be combined, since a resource needs a flag for every way it is bound: a texture that is
// rendered to and then sampled needs 0x20 | 0x8 = 0x28.
enum D3D11_BIND_FLAG {
    D3D11_BIND_VERTEX_BUFFER = 0x1,
    D3D11_BIND_INDEX_BUFFER = 0x2,
    // Stands alone: Direct3D 11 does not let it be combined with another bind flag.
    D3D11_BIND_CONSTANT_BUFFER = 0x4,
    D3D11_BIND_SHADER_RESOURCE = 0x8,
    D3D11_BIND_STREAM_OUTPUT = 0x10,
    D3D11_BIND_RENDER_TARGET = 0x20,
    D3D11_BIND_DEPTH_STENCIL = 0x40,
    D3D11_BIND_UNORDERED_ACCESS = 0x80,
};

enum D3D11_CPU_ACCESS_FLAG {
    D3D11_CPU_ACCESS_WRITE = 0x10000,
    D3D11_CPU_ACCESS_READ = 0x20000,
};

enum D3D11_RESOURCE_MISC_FLAG {
    // GenerateMips needs this flag, and the texture must also be bindable both as a render target
    // and as a shader resource.
    D3D11_RESOURCE_MISC_GENERATE_MIPS = 0x1,
    // The six faces are array slices, so one cube has an ArraySize of 6.
    D3D11_RESOURCE_MISC_TEXTURECUBE = 0x4,
    D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS = 0x20,
    // Makes StructureByteStride meaningful: views then count elements of that size instead of
    // texels of a format.
    D3D11_RESOURCE_MISC_BUFFER_STRUCTURED = 0x40,
};

enum D3D11_RESOURCE_DIMENSION {
    D3D11_RESOURCE_DIMENSION_UNKNOWN = 0,
    D3D11_RESOURCE_DIMENSION_BUFFER = 1,
    D3D11_RESOURCE_DIMENSION_TEXTURE1D = 2,
    D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3,
    D3D11_RESOURCE_DIMENSION_TEXTURE3D = 4,
};

enum D3D11_MAP {
    D3D11_MAP_READ = 1,
    D3D11_MAP_WRITE = 2,
    D3D11_MAP_READ_WRITE = 3,
    // The old contents are lost, so the caller must write everything that later draws will read,
    // not just the part that changed.
    D3D11_MAP_WRITE_DISCARD = 4,
    // Keeps the old contents, on the caller's promise not to overwrite any part that draws already
    // issued may still read; the usual partner of discard when a buffer is filled piece by piece.
    D3D11_MAP_WRITE_NO_OVERWRITE = 5,
};

enum D3D11_MAP_FLAG {
    // Makes Map return an error at once when the GPU still uses the resource, so a caller that
    // sets it must be ready to try again later.
    D3D11_MAP_FLAG_DO_NOT_WAIT = 0x100000,
};

struct D3D11_BUFFER_DESC {
    // In bytes, and a multiple of 16 for a constant buffer: a 20-byte struct needs a width of 32.
    UINT ByteWidth;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
    UINT StructureByteStride;
};

struct D3D11_TEXTURE2D_DESC {
    UINT Width;
    UINT Height;
    UINT MipLevels;  // 0: the full chain
    UINT ArraySize;
    DXGI_FORMAT Format;
    DXGI_SAMPLE_DESC SampleDesc;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

struct D3D11_SUBRESOURCE_DATA {
    const void* pSysMem;
    // Bytes from the start of one row to the next, which for block-compressed formats means a row
    // of blocks. A buffer has no rows and does not use it.
    UINT SysMemPitch;
    UINT SysMemSlicePitch;
};

struct D3D11_MAPPED_SUBRESOURCE {
    // Usable only until the matching Unmap.
    void* pData;
    // Can be larger than the width times the texel size, so rows have to be copied one at a time,
    // stepping the mapped side by this pitch.
    UINT RowPitch;
    UINT DepthPitch;
};

// The right, bottom and back edges lie outside the box: left 2 and right 5 select three texels.
// For a buffer, left and right count bytes, with top and front 0 and bottom and back 1.
struct D3D11_BOX {
    UINT left;
    UINT top;
    UINT front;
    UINT right;
    UINT bottom;
    UINT back;
};

// Subresources are numbered through all mips of a slice before the next slice begins: mip 2 of
// slice 3 with 5 levels is 2 + 3 * 5 = 17. MipLevels has to be the real number of levels; the 0
// that asks for a full chain would give every slice the same indices.
inline UINT D3D11CalcSubresource(UINT MipSlice, UINT ArraySlice, UINT MipLevels)
{
    return MipSlice + ArraySlice * MipLevels;
}

// ---- views ----
enum D3D11_SRV_DIMENSION {
    // The kinds that follow count up from here, TEXTURE2D being 2, so inserting one renumbers
    // those after it. The same holds for the three view enums below.
    D3D11_SRV_DIMENSION_UNKNOWN = 0,
    D3D11_SRV_DIMENSION_BUFFER,
    D3D11_SRV_DIMENSION_TEXTURE2D,
    D3D11_SRV_DIMENSION_TEXTURE2DARRAY,
    D3D11_SRV_DIMENSION_TEXTURECUBE,
    D3D11_SRV_DIMENSION_BUFFEREX,
};

enum D3D11_UAV_DIMENSION {
    D3D11_UAV_DIMENSION_UNKNOWN = 0,
    D3D11_UAV_DIMENSION_BUFFER,
    D3D11_UAV_DIMENSION_TEXTURE2D,
    D3D11_UAV_DIMENSION_TEXTURE2DARRAY,
};

enum D3D11_RTV_DIMENSION {
    D3D11_RTV_DIMENSION_UNKNOWN = 0,
    D3D11_RTV_DIMENSION_TEXTURE2D,
    D3D11_RTV_DIMENSION_TEXTURE2DARRAY,
};

enum D3D11_DSV_DIMENSION {
    D3D11_DSV_DIMENSION_UNKNOWN = 0,
    D3D11_DSV_DIMENSION_TEXTURE2D,
};

// A raw view addresses the buffer as untyped 32-bit words and needs a buffer created with the
// raw-views misc flag.
enum D3D11_BUFFEREX_SRV_FLAG { D3D11_BUFFEREX_SRV_FLAG_RAW = 0x1 };
// APPEND and COUNTER attach a hidden counter to a view of a structured buffer; the
// pUAVInitialCounts arguments of the binding calls set its start value.
enum D3D11_BUFFER_UAV_FLAG { D3D11_BUFFER_UAV_FLAG_RAW = 0x1, D3D11_BUFFER_UAV_FLAG_APPEND = 0x2, D3D11_BUFFER_UAV_FLAG_COUNTER = 0x4 };

// Each union gives one value two names, so setting FirstElement also sets ElementOffset; write
// just one of each pair.
struct D3D11_BUFFER_SRV {
    union {
        UINT FirstElement;
        UINT ElementOffset;
    };
    union {
        UINT NumElements;
        UINT ElementWidth;
    };
};

struct D3D11_BUFFEREX_SRV {
    UINT FirstElement;
    UINT NumElements;
    UINT Flags;
};

struct D3D11_TEX2D_SRV {
    UINT MostDetailedMip;
    // In this unsigned field, -1 is stored as 0xffffffff.
    UINT MipLevels;  // -1: every level from the most detailed one
};

struct D3D11_TEX2D_ARRAY_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
    // The view covers ArraySize slices from this one on: first 2 and size 3 means slices 2, 3 and
    // 4.
    UINT FirstArraySlice;
    UINT ArraySize;
};

struct D3D11_TEXCUBE_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};

struct D3D11_SHADER_RESOURCE_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_SRV_DIMENSION ViewDimension;
    // ViewDimension says which member is read. They share storage, so values written to another
    // member would be taken for fields of the chosen one.
    union {
        D3D11_BUFFER_SRV Buffer;
        D3D11_TEX2D_SRV Texture2D;
        D3D11_TEX2D_ARRAY_SRV Texture2DArray;
        D3D11_TEXCUBE_SRV TextureCube;
        D3D11_BUFFEREX_SRV BufferEx;
    };
};

struct D3D11_BUFFER_UAV {
    UINT FirstElement;
    UINT NumElements;
    UINT Flags;
};

// Holds a single level and no count, so writing a whole mip chain takes one view per level.
struct D3D11_TEX2D_UAV {
    UINT MipSlice;
};

struct D3D11_TEX2D_ARRAY_UAV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};

struct D3D11_UNORDERED_ACCESS_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_UAV_DIMENSION ViewDimension;
    // Only the member that ViewDimension names counts, as in the shader resource description.
    union {
        D3D11_BUFFER_UAV Buffer;
        D3D11_TEX2D_UAV Texture2D;
        D3D11_TEX2D_ARRAY_UAV Texture2DArray;
    };
};

struct D3D11_TEX2D_RTV {
    UINT MipSlice;
};

struct D3D11_TEX2D_ARRAY_RTV {
    // One level, but possibly several slices: a geometry shader can then choose the slice for each
    // primitive.
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};

struct D3D11_RENDER_TARGET_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_RTV_DIMENSION ViewDimension;
    union {
        D3D11_TEX2D_RTV Texture2D;
        D3D11_TEX2D_ARRAY_RTV Texture2DArray;
    };
};

struct D3D11_TEX2D_DSV {
    UINT MipSlice;
};

struct D3D11_DEPTH_STENCIL_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_DSV_DIMENSION ViewDimension;
    // Zero leaves both depth and stencil writable through the view.
    UINT Flags;
    union {
        D3D11_TEX2D_DSV Texture2D;
    };
};

// ---- fixed-function state ----
enum D3D11_COMPARISON_FUNC {
    // The incoming value stands on the left: LESS passes when the new depth is smaller than the
    // stored one. With reversed depth, where near is 1, the nearer surface wins with GREATER
    // instead.
    D3D11_COMPARISON_NEVER = 1,
    D3D11_COMPARISON_LESS = 2,
    D3D11_COMPARISON_EQUAL = 3,
    D3D11_COMPARISON_LESS_EQUAL = 4,
    D3D11_COMPARISON_GREATER = 5,
    D3D11_COMPARISON_NOT_EQUAL = 6,
    D3D11_COMPARISON_GREATER_EQUAL = 7,
    D3D11_COMPARISON_ALWAYS = 8,
};

enum D3D11_DEPTH_WRITE_MASK {
    // Depth is still tested, just not stored, as is usual for transparent surfaces drawn after the
    // opaque ones.
    D3D11_DEPTH_WRITE_MASK_ZERO = 0,
    D3D11_DEPTH_WRITE_MASK_ALL = 1,
};

// The _SAT forms stop at the ends of the range while INCR and DECR wrap: from 255, INCR_SAT stays
// at 255 and INCR gives 0.
enum D3D11_STENCIL_OP {
    D3D11_STENCIL_OP_KEEP = 1,
    D3D11_STENCIL_OP_ZERO = 2,
    D3D11_STENCIL_OP_REPLACE = 3,
    D3D11_STENCIL_OP_INCR_SAT = 4,
    D3D11_STENCIL_OP_DECR_SAT = 5,
    D3D11_STENCIL_OP_INVERT = 6,
    D3D11_STENCIL_OP_INCR = 7,
    D3D11_STENCIL_OP_DECR = 8,
};

// Exactly one of the three operations applies to a sample: the first when the stencil test fails,
// the second when it passes but depth fails, and the third when both pass.
struct D3D11_DEPTH_STENCILOP_DESC {
    D3D11_STENCIL_OP StencilFailOp;
    D3D11_STENCIL_OP StencilDepthFailOp;
    D3D11_STENCIL_OP StencilPassOp;
    D3D11_COMPARISON_FUNC StencilFunc;
};

struct D3D11_DEPTH_STENCIL_DESC {
    BOOL DepthEnable;
    D3D11_DEPTH_WRITE_MASK DepthWriteMask;
    D3D11_COMPARISON_FUNC DepthFunc;
    BOOL StencilEnable;
    // Applied to the reference and the stored value before they are compared: with mask 0x0f, 0x13
    // and 0x23 count as equal, both being 3.
    UINT8 StencilReadMask;
    UINT8 StencilWriteMask;
    D3D11_DEPTH_STENCILOP_DESC FrontFace;
    D3D11_DEPTH_STENCILOP_DESC BackFace;
};

enum D3D11_FILL_MODE {
    D3D11_FILL_WIREFRAME = 2,
    D3D11_FILL_SOLID = 3,
};

enum D3D11_CULL_MODE {
    D3D11_CULL_NONE = 1,
    D3D11_CULL_FRONT = 2,
    D3D11_CULL_BACK = 3,
};

// A zeroed description is not a default one: 0 is no valid fill or cull mode, and it turns depth
// clipping off, so fields have to be set explicitly.
struct D3D11_RASTERIZER_DESC {
    D3D11_FILL_MODE FillMode;
    D3D11_CULL_MODE CullMode;
    // Decides which triangles the cull mode removes. FALSE makes clockwise triangles, as seen on
    // screen, the front faces, so flipping it swaps the effect of CULL_FRONT and CULL_BACK.
    BOOL FrontCounterClockwise;
    INT DepthBias;
    FLOAT DepthBiasClamp;
    FLOAT SlopeScaledDepthBias;
    BOOL DepthClipEnable;
    BOOL ScissorEnable;
    BOOL MultisampleEnable;
    BOOL AntialiasedLineEnable;
};

// Factors for source and destination before the blend operation joins them. With SRC_ALPHA and
// INV_SRC_ALPHA, a source of 1.0 at alpha 0.25 over 0.2 gives 0.25 + 0.15 = 0.4.
enum D3D11_BLEND {
    D3D11_BLEND_ZERO = 1,
    D3D11_BLEND_ONE = 2,
    D3D11_BLEND_SRC_COLOR = 3,
    D3D11_BLEND_INV_SRC_COLOR = 4,
    D3D11_BLEND_SRC_ALPHA = 5,
    D3D11_BLEND_INV_SRC_ALPHA = 6,
    D3D11_BLEND_DEST_ALPHA = 7,
    D3D11_BLEND_INV_DEST_ALPHA = 8,
    D3D11_BLEND_DEST_COLOR = 9,
    D3D11_BLEND_INV_DEST_COLOR = 10,
    D3D11_BLEND_SRC_ALPHA_SAT = 11,
    D3D11_BLEND_BLEND_FACTOR = 14,
    D3D11_BLEND_INV_BLEND_FACTOR = 15,
};

enum D3D11_BLEND_OP {
    D3D11_BLEND_OP_ADD = 1,
    // Source minus destination; REV_SUBTRACT swaps the two.
    D3D11_BLEND_OP_SUBTRACT = 2,
    D3D11_BLEND_OP_REV_SUBTRACT = 3,
    // MIN and MAX compare the plain source and destination values and ignore the blend factors.
    D3D11_BLEND_OP_MIN = 4,
    D3D11_BLEND_OP_MAX = 5,
};

// One bit per channel: RED | ALPHA = 9 writes those two and leaves green and blue as they were.
enum D3D11_COLOR_WRITE_ENABLE {
    D3D11_COLOR_WRITE_ENABLE_RED = 1,
    D3D11_COLOR_WRITE_ENABLE_GREEN = 2,
    D3D11_COLOR_WRITE_ENABLE_BLUE = 4,
    D3D11_COLOR_WRITE_ENABLE_ALPHA = 8,
    D3D11_COLOR_WRITE_ENABLE_ALL = 15,
};

struct D3D11_RENDER_TARGET_BLEND_DESC {
    BOOL BlendEnable;
    D3D11_BLEND SrcBlend;
    D3D11_BLEND DestBlend;
    D3D11_BLEND_OP BlendOp;
    // The alpha factors cannot be any of the _COLOR ones; use the matching _ALPHA factor.
    D3D11_BLEND SrcBlendAlpha;
    D3D11_BLEND DestBlendAlpha;
    D3D11_BLEND_OP BlendOpAlpha;
    // Takes effect even with blending off, so a mask left at 0 makes draws write no colour at all.
    UINT8 RenderTargetWriteMask;
};

struct D3D11_BLEND_DESC {
    BOOL AlphaToCoverageEnable;
    // When FALSE, entry 0 of RenderTarget applies to all eight targets and the other entries are
    // ignored.
    BOOL IndependentBlendEnable;
    D3D11_RENDER_TARGET_BLEND_DESC RenderTarget[8];
};

// The values are built from bits: 0x1 for linear between mips, 0x4 for magnification, 0x10 for
// minification, 0x40 for anisotropic and 0x80 for comparison. So 0x14 is linear within a level but
// not between levels, and 0x95 is 0x80 + 0x15.
enum D3D11_FILTER {
    D3D11_FILTER_MIN_MAG_MIP_POINT = 0,
    D3D11_FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x1,
    D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
    D3D11_FILTER_MIN_MAG_MIP_LINEAR = 0x15,
    D3D11_FILTER_ANISOTROPIC = 0x55,
    D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR = 0x95,
};

// What a coordinate outside 0 to 1 reads: 1.25 becomes 0.25 with WRAP, 0.75 with MIRROR and 1 with
// CLAMP, while BORDER returns the sampler's BorderColor.
enum D3D11_TEXTURE_ADDRESS_MODE {
    D3D11_TEXTURE_ADDRESS_WRAP = 1,
    D3D11_TEXTURE_ADDRESS_MIRROR = 2,
    D3D11_TEXTURE_ADDRESS_CLAMP = 3,
    D3D11_TEXTURE_ADDRESS_BORDER = 4,
    D3D11_TEXTURE_ADDRESS_MIRROR_ONCE = 5,
};

struct D3D11_SAMPLER_DESC {
    D3D11_FILTER Filter;
    D3D11_TEXTURE_ADDRESS_MODE AddressU;
    D3D11_TEXTURE_ADDRESS_MODE AddressV;
    D3D11_TEXTURE_ADDRESS_MODE AddressW;
    FLOAT MipLODBias;
    // Matters to anisotropic filters alone, as ComparisonFunc matters to comparison filters alone.
    UINT MaxAnisotropy;
    D3D11_COMPARISON_FUNC ComparisonFunc;
    FLOAT BorderColor[4];
    FLOAT MinLOD;
    // An upper limit on the mip level, counted from the view's most detailed one: left at 0, it
    // keeps sampling on that level however small the surface gets.
    FLOAT MaxLOD;
};

// A part whose bit is not given keeps its contents, so depth can be cleared while the stencil
// stays.
enum D3D11_CLEAR_FLAG {
    D3D11_CLEAR_DEPTH = 0x1,
    D3D11_CLEAR_STENCIL = 0x2,
};

// ---- input assembler and pipeline ----
enum D3D11_INPUT_CLASSIFICATION {
    D3D11_INPUT_PER_VERTEX_DATA = 0,
    D3D11_INPUT_PER_INSTANCE_DATA = 1,
};

struct D3D11_INPUT_ELEMENT_DESC {
    // Together with SemanticIndex it ties the element to a vertex shader input: "TEXCOORD" with
    // index 1 feeds TEXCOORD1.
    LPCSTR SemanticName;
    UINT SemanticIndex;
    DXGI_FORMAT Format;
    UINT InputSlot;
    UINT AlignedByteOffset;
    D3D11_INPUT_CLASSIFICATION InputSlotClass;
    // The number of instances drawn before the element moves on to its next value; it must be 0
    // for per-vertex data.
    UINT InstanceDataStepRate;
};

// An alias, not a new type, so the D3D_ and D3D11_ topology names can be used for one another.
typedef D3D_PRIMITIVE_TOPOLOGY D3D11_PRIMITIVE_TOPOLOGY;
constexpr D3D11_PRIMITIVE_TOPOLOGY D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED = D3D_PRIMITIVE_TOPOLOGY_UNDEFINED;
constexpr D3D11_PRIMITIVE_TOPOLOGY D3D11_PRIMITIVE_TOPOLOGY_POINTLIST = D3D_PRIMITIVE_TOPOLOGY_POINTLIST;
constexpr D3D11_PRIMITIVE_TOPOLOGY D3D11_PRIMITIVE_TOPOLOGY_LINELIST = D3D_PRIMITIVE_TOPOLOGY_LINELIST;
constexpr D3D11_PRIMITIVE_TOPOLOGY D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP = D3D_PRIMITIVE_TOPOLOGY_LINESTRIP;
constexpr D3D11_PRIMITIVE_TOPOLOGY D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST = D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
constexpr D3D11_PRIMITIVE_TOPOLOGY D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;

// In pixels from the top left, with y downwards: at TopLeftX 0 and Width 800, a clip-space x of 0
// lands on 400. Depth 0 to 1 is mapped to MinDepth to MaxDepth, so leaving MaxDepth at 0 flattens
// everything to one depth.
struct D3D11_VIEWPORT {
    FLOAT TopLeftX;
    FLOAT TopLeftY;
    FLOAT Width;
    FLOAT Height;
    FLOAT MinDepth;
    FLOAT MaxDepth;
};

// Right and bottom lie just outside the rectangle.
typedef RECT D3D11_RECT;

enum D3D11_DEVICE_CONTEXT_TYPE {
    D3D11_DEVICE_CONTEXT_IMMEDIATE = 0,
    D3D11_DEVICE_CONTEXT_DEFERRED = 1,
};

enum D3D11_CREATE_DEVICE_FLAG {
    D3D11_CREATE_DEVICE_SINGLETHREADED = 0x1,
    D3D11_CREATE_DEVICE_DEBUG = 0x2,
};

// ---- interfaces ----
struct ID3D11Device;
struct ID3D11ClassLinkage;


struct ID3D11DeviceChild : IUnknown {
    // The device comes back with a reference added, which the caller must release.
    virtual void GetDevice(ID3D11Device** ppDevice) = 0;
    // Holds a reference to pData under guid, released when the object is
    // destroyed or another call replaces it (null pData removes it).
    virtual HRESULT SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) = 0;

protected:
    // Protected and not virtual, here and in the interfaces below, so that deleting through an
    // interface pointer does not compile; Release is the way to let go of an object.
    ~ID3D11DeviceChild() = default;
};

struct ID3D11Resource : ID3D11DeviceChild {
    // Tells what a plain resource pointer refers to, for instance one from
    // ID3D11View::GetResource, before it is cast to a buffer or texture.
    virtual void GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) = 0;

protected:
    ~ID3D11Resource() = default;
};

struct ID3D11Buffer : ID3D11Resource {
    virtual void GetDesc(D3D11_BUFFER_DESC* pDesc) = 0;

protected:
    ~ID3D11Buffer() = default;
};

struct ID3D11Texture2D : ID3D11Resource {
    virtual void GetDesc(D3D11_TEXTURE2D_DESC* pDesc) = 0;

protected:
    ~ID3D11Texture2D() = default;
};

struct ID3D11View : ID3D11DeviceChild {
    // Adds a reference to the resource for the caller, so a forgotten Release keeps the whole
    // texture or buffer alive.
    virtual void GetResource(ID3D11Resource** ppResource) = 0;

protected:
    ~ID3D11View() = default;
};

struct ID3D11ShaderResourceView : ID3D11View {
    virtual void GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc) = 0;

protected:
    ~ID3D11ShaderResourceView() = default;
};

struct ID3D11UnorderedAccessView : ID3D11View {
    virtual void GetDesc(D3D11_UNORDERED_ACCESS_VIEW_DESC* pDesc) = 0;

protected:
    ~ID3D11UnorderedAccessView() = default;
};

struct ID3D11RenderTargetView : ID3D11View {
    virtual void GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* pDesc) = 0;

protected:
    ~ID3D11RenderTargetView() = default;
};

struct ID3D11DepthStencilView : ID3D11View {
    virtual void GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* pDesc) = 0;

protected:
    ~ID3D11DepthStencilView() = default;
};

struct ID3D11DepthStencilState : ID3D11DeviceChild {
    virtual void GetDesc(D3D11_DEPTH_STENCIL_DESC* pDesc) = 0;

protected:
    ~ID3D11DepthStencilState() = default;
};

struct ID3D11RasterizerState : ID3D11DeviceChild {
    virtual void GetDesc(D3D11_RASTERIZER_DESC* pDesc) = 0;

protected:
    ~ID3D11RasterizerState() = default;
};

struct ID3D11BlendState : ID3D11DeviceChild {
    virtual void GetDesc(D3D11_BLEND_DESC* pDesc) = 0;

protected:
    ~ID3D11BlendState() = default;
};

struct ID3D11SamplerState : ID3D11DeviceChild {
    virtual void GetDesc(D3D11_SAMPLER_DESC* pDesc) = 0;

protected:
    ~ID3D11SamplerState() = default;
};

// Has no description to read back, as is the case for the shader interfaces below; a caller that
// needs the elements or bytecode later must keep its own copy.
struct ID3D11InputLayout : ID3D11DeviceChild {
protected:
    ~ID3D11InputLayout() = default;
};

struct ID3D11VertexShader : ID3D11DeviceChild {
protected:
    ~ID3D11VertexShader() = default;
};

struct ID3D11HullShader : ID3D11DeviceChild {
protected:
    ~ID3D11HullShader() = default;
};

struct ID3D11DomainShader : ID3D11DeviceChild {
protected:
    ~ID3D11DomainShader() = default;
};

struct ID3D11GeometryShader : ID3D11DeviceChild {
protected:
    ~ID3D11GeometryShader() = default;
};

struct ID3D11PixelShader : ID3D11DeviceChild {
protected:
    ~ID3D11PixelShader() = default;
};

struct ID3D11ComputeShader : ID3D11DeviceChild {
protected:
    ~ID3D11ComputeShader() = default;
};

struct ID3D11ClassInstance : ID3D11DeviceChild {
    virtual void GetClassLinkage(ID3D11ClassLinkage** ppLinkage) = 0;

protected:
    ~ID3D11ClassInstance() = default;
};

// Links the class instances passed to the SetShader calls with the shaders created against the
// same linkage; shaders that use no interfaces need none.
struct ID3D11ClassLinkage : ID3D11DeviceChild {
    virtual HRESULT CreateClassInstance(LPCSTR pClassTypeName, UINT ConstantBufferOffset, UINT ConstantVectorOffset,
                                        UINT TextureOffset, UINT SamplerOffset, ID3D11ClassInstance** ppInstance) = 0;

protected:
    ~ID3D11ClassLinkage() = default;
};

// The four binding calls of one shader stage, Set and Get.
#define HALVANE_D3D11_STAGE_METHODS(P, ShaderType)                                                                 \
    virtual void P##SetShader(ShaderType* pShader, ID3D11ClassInstance* const* ppClassInstances,                  \
                              UINT NumClassInstances) = 0;                                                        \
    virtual void P##GetShader(ShaderType** ppShader, ID3D11ClassInstance** ppClassInstances,                      \
                              UINT* pNumClassInstances) = 0;                                                      \
    virtual void P##SetConstantBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppConstantBuffers) = 0; \
    virtual void P##GetConstantBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppConstantBuffers) = 0;      \
    virtual void P##SetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState* const* ppSamplers) = 0;       \
    virtual void P##GetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) = 0;             \
    virtual void P##SetShaderResources(UINT StartSlot, UINT NumViews,                                             \
                                       ID3D11ShaderResourceView* const* ppShaderResourceViews) = 0;               \
    virtual void P##GetShaderResources(UINT StartSlot, UINT NumViews, ID3D11ShaderResourceView** ppShaderResourceViews) = 0;

// The Set calls replace pipeline state slot by slot and the Get calls read it back. Getters add a
// reference to each object they return, so code that saves state, draws and restores it has to
// release what it saved. A null entry in a Set array empties that slot.
struct ID3D11DeviceContext : ID3D11DeviceChild {
    // Input assembler.
    virtual void IASetInputLayout(ID3D11InputLayout* pInputLayout) = 0;
    virtual void IAGetInputLayout(ID3D11InputLayout** ppInputLayout) = 0;
    // The strides and offsets are parallel arrays in bytes, one entry for each buffer.
    virtual void IASetVertexBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppVertexBuffers,
                                    const UINT* pStrides, const UINT* pOffsets) = 0;
    virtual void IAGetVertexBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppVertexBuffers, UINT* pStrides,
                                    UINT* pOffsets) = 0;
    // Format gives the index size, R16_UINT or R32_UINT; Offset is in bytes, whereas the start
    // location of DrawIndexed counts indices.
    virtual void IASetIndexBuffer(ID3D11Buffer* pIndexBuffer, DXGI_FORMAT Format, UINT Offset) = 0;
    virtual void IAGetIndexBuffer(ID3D11Buffer** pIndexBuffer, DXGI_FORMAT* Format, UINT* Offset) = 0;
    virtual void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY Topology) = 0;
    virtual void IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* pTopology) = 0;

    // Rasterizer.
    virtual void RSSetState(ID3D11RasterizerState* pRasterizerState) = 0;
    virtual void RSGetState(ID3D11RasterizerState** ppRasterizerState) = 0;
    // Replaces the whole set: viewports bound earlier beyond NumViewports are dropped.
    virtual void RSSetViewports(UINT NumViewports, const D3D11_VIEWPORT* pViewports) = 0;
    // *pNumViewports: in, the room in pViewports; out, the number copied (the
    // number bound when pViewports is null). Likewise scissors and class instances.
    virtual void RSGetViewports(UINT* pNumViewports, D3D11_VIEWPORT* pViewports) = 0;
    // The rectangles clip only while the bound rasterizer state has ScissorEnable set.
    virtual void RSSetScissorRects(UINT NumRects, const D3D11_RECT* pRects) = 0;
    virtual void RSGetScissorRects(UINT* pNumRects, D3D11_RECT* pRects) = 0;

    // Output merger.
    virtual void OMSetRenderTargets(UINT NumViews, ID3D11RenderTargetView* const* ppRenderTargetViews,
                                    ID3D11DepthStencilView* pDepthStencilView) = 0;
    // Pixel-stage unordered access views share their slots with the render targets, so with two
    // targets the views start at slot 2 or later. An initial count of -1 keeps a view's hidden
    // counter as it is.
    virtual void OMSetRenderTargetsAndUnorderedAccessViews(UINT NumRTVs, ID3D11RenderTargetView* const* ppRenderTargetViews,
                                                           ID3D11DepthStencilView* pDepthStencilView, UINT UAVStartSlot,
                                                           UINT NumUAVs, ID3D11UnorderedAccessView* const* ppUnorderedAccessViews,
                                                           const UINT* pUAVInitialCounts) = 0;
    // Both kinds of result carry a reference to release; a target that stays referenced keeps its
    // texture alive, which matters when targets are recreated at a new size.
    virtual void OMGetRenderTargets(UINT NumViews, ID3D11RenderTargetView** ppRenderTargetViews,
                                    ID3D11DepthStencilView** ppDepthStencilView) = 0;
    virtual void OMGetRenderTargetsAndUnorderedAccessViews(UINT NumRTVs, ID3D11RenderTargetView** ppRenderTargetViews,
                                                           ID3D11DepthStencilView** ppDepthStencilView, UINT UAVStartSlot,
                                                           UINT NumUAVs, ID3D11UnorderedAccessView** ppUnorderedAccessViews) = 0;
    // The reference value is given here and not in the state object, so one object can serve draws
    // with different values.
    virtual void OMSetDepthStencilState(ID3D11DepthStencilState* pDepthStencilState, UINT StencilRef) = 0;
    virtual void OMGetDepthStencilState(ID3D11DepthStencilState** ppDepthStencilState, UINT* pStencilRef) = 0;
    // A null BlendFactor means (1, 1, 1, 1).
    virtual void OMSetBlendState(ID3D11BlendState* pBlendState, const FLOAT BlendFactor[4], UINT SampleMask) = 0;
    virtual void OMGetBlendState(ID3D11BlendState** ppBlendState, FLOAT BlendFactor[4], UINT* pSampleMask) = 0;

    // Stream output.
    virtual void SOSetTargets(UINT NumBuffers, ID3D11Buffer* const* ppSOTargets, const UINT* pOffsets) = 0;
    // Returns the buffers without their offsets. When they are bound again, an offset of -1
    // continues after the data already written.
    virtual void SOGetTargets(UINT NumBuffers, ID3D11Buffer** ppSOTargets) = 0;

    // Shader stages.
    HALVANE_D3D11_STAGE_METHODS(VS, ID3D11VertexShader)
    HALVANE_D3D11_STAGE_METHODS(HS, ID3D11HullShader)
    HALVANE_D3D11_STAGE_METHODS(DS, ID3D11DomainShader)
    HALVANE_D3D11_STAGE_METHODS(GS, ID3D11GeometryShader)
    HALVANE_D3D11_STAGE_METHODS(PS, ID3D11PixelShader)
    HALVANE_D3D11_STAGE_METHODS(CS, ID3D11ComputeShader)
    virtual void CSSetUnorderedAccessViews(UINT StartSlot, UINT NumUAVs, ID3D11UnorderedAccessView* const* ppUnorderedAccessViews,
                                           const UINT* pUAVInitialCounts) = 0;
    // A resource should not stay bound for writing while a later pass reads it, so views saved
    // here belong back in their slots only once that reading is over.
    virtual void CSGetUnorderedAccessViews(UINT StartSlot, UINT NumUAVs, ID3D11UnorderedAccessView** ppUnorderedAccessViews) = 0;

    // Work.
    virtual void Draw(UINT VertexCount, UINT StartVertexLocation) = 0;
    // BaseVertexLocation is added to each index read, so index 3 with a base of 100 fetches vertex
    // 103. This lets several meshes share one vertex buffer without rewriting their indices.
    virtual void DrawIndexed(UINT IndexCount, UINT StartIndexLocation, INT BaseVertexLocation) = 0;
    // Counts thread groups, not threads: (4, 4, 1) with a shader of 8 x 8 x 1 threads covers 32 x
    // 32 items.
    virtual void Dispatch(UINT ThreadGroupCountX, UINT ThreadGroupCountY, UINT ThreadGroupCountZ) = 0;

    // Resources.
    virtual HRESULT Map(ID3D11Resource* pResource, UINT Subresource, D3D11_MAP MapType, UINT MapFlags,
                        D3D11_MAPPED_SUBRESOURCE* pMappedResource) = 0;
    // Has to follow every successful Map with the same subresource, before the GPU uses the
    // resource again.
    virtual void Unmap(ID3D11Resource* pResource, UINT Subresource) = 0;
    // Copies all subresources, so the two must be different resources of the same type and
    // dimensions with compatible formats.
    virtual void CopyResource(ID3D11Resource* pDstResource, ID3D11Resource* pSrcResource) = 0;
    // A null box takes the entire source subresource. The box sets the size and the Dst values set
    // just the position, as the copy never scales.
    virtual void CopySubresourceRegion(ID3D11Resource* pDstResource, UINT DstSubresource, UINT DstX, UINT DstY, UINT DstZ,
                                       ID3D11Resource* pSrcResource, UINT SrcSubresource, const D3D11_BOX* pSrcBox) = 0;
    // Fills the levels below the view's most detailed one from that level, so it has to run again
    // after the level is redrawn.
    virtual void GenerateMips(ID3D11ShaderResourceView* pShaderResourceView) = 0;
    // Clears the whole view; viewports and scissor rectangles do not limit it.
    virtual void ClearRenderTargetView(ID3D11RenderTargetView* pRenderTargetView, const FLOAT ColorRGBA[4]) = 0;
    // Depth should be the farthest value for the comparison in use: 1 for ordinary depth, 0 for
    // reversed depth.
    virtual void ClearDepthStencilView(ID3D11DepthStencilView* pDepthStencilView, UINT ClearFlags, FLOAT Depth,
                                       UINT8 Stencil) = 0;

    // Unbinds everything and restores the defaults.
    virtual void ClearState() = 0;
    virtual D3D11_DEVICE_CONTEXT_TYPE GetType() = 0;

protected:
    ~ID3D11DeviceContext() = default;
};

// The factory for everything a context binds. Creation calls report through their HRESULT, so
// check it before using the returned pointer; on success the caller owns one reference.
struct ID3D11Device : IUnknown {
    // Initial data may be null except for an immutable buffer, which could never be filled later.
    virtual HRESULT CreateBuffer(const D3D11_BUFFER_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                                 ID3D11Buffer** ppBuffer) = 0;
    // pInitialData: one entry per subresource (mip after mip, then slice after slice).
    virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                                    ID3D11Texture2D** ppTexture2D) = 0;
    // A null description asks for a view of the whole resource in its own format. A typeless
    // resource needs a description, because the view has to name a concrete format; this applies
    // to the other view calls too.
    virtual HRESULT CreateShaderResourceView(ID3D11Resource* pResource, const D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc,
                                             ID3D11ShaderResourceView** ppSRView) = 0;
    virtual HRESULT CreateUnorderedAccessView(ID3D11Resource* pResource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* pDesc,
                                              ID3D11UnorderedAccessView** ppUAView) = 0;
    virtual HRESULT CreateRenderTargetView(ID3D11Resource* pResource, const D3D11_RENDER_TARGET_VIEW_DESC* pDesc,
                                           ID3D11RenderTargetView** ppRTView) = 0;
    virtual HRESULT CreateDepthStencilView(ID3D11Resource* pResource, const D3D11_DEPTH_STENCIL_VIEW_DESC* pDesc,
                                           ID3D11DepthStencilView** ppDepthStencilView) = 0;
    // pShaderBytecodeWithInputSignature: a vertex shader's code or an effect pass's input signature.
    virtual HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* pInputElementDescs, UINT NumElements,
                                      const void* pShaderBytecodeWithInputSignature, SIZE_T BytecodeLength,
                                      ID3D11InputLayout** ppInputLayout) = 0;
    // The length is in bytes. The linkage may be null for a shader without interfaces, as in the
    // other shader calls.
    virtual HRESULT CreateVertexShader(const void* pShaderBytecode, SIZE_T BytecodeLength, ID3D11ClassLinkage* pClassLinkage,
                                       ID3D11VertexShader** ppVertexShader) = 0;
    virtual HRESULT CreateHullShader(const void* pShaderBytecode, SIZE_T BytecodeLength, ID3D11ClassLinkage* pClassLinkage,
                                     ID3D11HullShader** ppHullShader) = 0;
    virtual HRESULT CreateDomainShader(const void* pShaderBytecode, SIZE_T BytecodeLength, ID3D11ClassLinkage* pClassLinkage,
                                       ID3D11DomainShader** ppDomainShader) = 0;
    virtual HRESULT CreateGeometryShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                         ID3D11ClassLinkage* pClassLinkage, ID3D11GeometryShader** ppGeometryShader) = 0;
    virtual HRESULT CreatePixelShader(const void* pShaderBytecode, SIZE_T BytecodeLength, ID3D11ClassLinkage* pClassLinkage,
                                      ID3D11PixelShader** ppPixelShader) = 0;
    // Fails with E_NOTIMPL: this device runs no compute shaders (see HalvaneD3D11Test/DeviceOptions.h).
    virtual HRESULT CreateComputeShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                        ID3D11ClassLinkage* pClassLinkage, ID3D11ComputeShader** ppComputeShader) = 0;
    virtual HRESULT CreateClassLinkage(ID3D11ClassLinkage** ppLinkage) = 0;
    // State objects cannot be changed once created, so each combination of settings needs its own;
    // create them up front and switch between them while drawing.
    virtual HRESULT CreateBlendState(const D3D11_BLEND_DESC* pBlendStateDesc, ID3D11BlendState** ppBlendState) = 0;
    virtual HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* pDepthStencilDesc,
                                            ID3D11DepthStencilState** ppDepthStencilState) = 0;
    virtual HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* pRasterizerDesc,
                                          ID3D11RasterizerState** ppRasterizerState) = 0;
    virtual HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* pSamplerDesc, ID3D11SamplerState** ppSamplerState) = 0;
    // ContextFlags is reserved in Direct3D 11 and has to be 0.
    virtual HRESULT CreateDeferredContext(UINT ContextFlags, ID3D11DeviceContext** ppDeferredContext) = 0;
    virtual D3D_FEATURE_LEVEL GetFeatureLevel() = 0;
    // Returns no HRESULT, yet adds a reference like the creation calls, so each call needs its own
    // Release.
    virtual void GetImmediateContext(ID3D11DeviceContext** ppImmediateContext) = 0;

protected:
    ~ID3D11Device() = default;
};


#undef HALVANE_D3D11_STAGE_METHODS

// Creates a headless device at the first of pFeatureLevels (11_0 when none
// are given). pAdapter must be null; the driver type is not used.
HRESULT D3D11CreateDevice(IDXGIAdapter* pAdapter, D3D_DRIVER_TYPE DriverType, HMODULE Software, UINT Flags,
                          const D3D_FEATURE_LEVEL* pFeatureLevels, UINT FeatureLevels, UINT SDKVersion,
                          ID3D11Device** ppDevice, D3D_FEATURE_LEVEL* pFeatureLevel,
                          ID3D11DeviceContext** ppImmediateContext);

// The identifiers QueryInterface takes to ask for an interface. Without extern, a const at
// namespace scope would be private to each source file; this way all of them share one definition.
extern const IID IID_ID3D11DeviceChild;
extern const IID IID_ID3D11Resource;
extern const IID IID_ID3D11Buffer;
extern const IID IID_ID3D11Texture2D;
extern const IID IID_ID3D11View;
extern const IID IID_ID3D11ShaderResourceView;
extern const IID IID_ID3D11UnorderedAccessView;
extern const IID IID_ID3D11RenderTargetView;
extern const IID IID_ID3D11DepthStencilView;
extern const IID IID_ID3D11DepthStencilState;
extern const IID IID_ID3D11RasterizerState;
extern const IID IID_ID3D11BlendState;
extern const IID IID_ID3D11SamplerState;
extern const IID IID_ID3D11InputLayout;
extern const IID IID_ID3D11VertexShader;
extern const IID IID_ID3D11HullShader;
extern const IID IID_ID3D11DomainShader;
extern const IID IID_ID3D11GeometryShader;
extern const IID IID_ID3D11PixelShader;
extern const IID IID_ID3D11ComputeShader;
extern const IID IID_ID3D11ClassInstance;
extern const IID IID_ID3D11ClassLinkage;
extern const IID IID_ID3D11DeviceContext;
extern const IID IID_ID3D11Device;
