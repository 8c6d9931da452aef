// Resource work of a context: mapping, copies, mip generation and clears,
// done on the memory the resources keep.
#include "Context.h"

#include "Device.h"
#include "Formats.h"
#include "Resources.h"
#include "Views.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace D3D11Headless {

namespace {

// Returns void, so the void methods below can report a problem and leave in one statement, return
// Error(...).
void Error(const char* method, const std::string& text) { ReportError(std::string(method) + ": " + text); }

// Gives the reason why this kind of map is refused, or an empty string when it is allowed. Map
// puts the method name and the resource's description in front. The context rule is tested before
// the usage rules, so a deferred context asking for READ hears about the context even if the
// resource is STAGING with read access.
std::string MapProblem(const ResourceData& resource, D3D11_MAP type, D3D11_DEVICE_CONTEXT_TYPE context)
{
    bool read = type == D3D11_MAP_READ || type == D3D11_MAP_READ_WRITE;
    // Whatever is not READ counts as a write, so READ_WRITE sets both flags and a STAGING resource
    // then needs both CPU access bits.
    bool write = type != D3D11_MAP_READ;
    if (context == D3D11_DEVICE_CONTEXT_DEFERRED && type != D3D11_MAP_WRITE_DISCARD && type != D3D11_MAP_WRITE_NO_OVERWRITE)
        return "a deferred context maps only with D3D11_MAP_WRITE_DISCARD or D3D11_MAP_WRITE_NO_OVERWRITE";
    switch (resource.usage) {
    case D3D11_USAGE_DEFAULT:
    case D3D11_USAGE_IMMUTABLE:
        return "resources of DEFAULT or IMMUTABLE usage cannot be mapped";
    case D3D11_USAGE_DYNAMIC:
        if (type == D3D11_MAP_WRITE_DISCARD) return "";
        // No-overwrite is a promise by the caller to leave alone the data that earlier draws may
        // still use. It is accepted for a buffer with a vertex or index binding; a dynamic
        // constant buffer or texture has to use WRITE_DISCARD.
        if (type == D3D11_MAP_WRITE_NO_OVERWRITE) {
            if (resource.dimension == D3D11_RESOURCE_DIMENSION_BUFFER
                && (resource.bindFlags & (D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER)))
                return "";
            return "D3D11_MAP_WRITE_NO_OVERWRITE is for dynamic vertex and index buffers";
        }
        return "DYNAMIC resources map only with D3D11_MAP_WRITE_DISCARD or D3D11_MAP_WRITE_NO_OVERWRITE";
    case D3D11_USAGE_STAGING:
        if (type == D3D11_MAP_WRITE_DISCARD || type == D3D11_MAP_WRITE_NO_OVERWRITE)
            return "STAGING resources map with READ, WRITE or READ_WRITE";
        if (read && !(resource.cpuAccessFlags & D3D11_CPU_ACCESS_READ)) return "the resource has no CPU read access";
        if (write && !(resource.cpuAccessFlags & D3D11_CPU_ACCESS_WRITE)) return "the resource has no CPU write access";
        return "";
    }
    // Each case above returns, so only a usage value outside the four enumerators gets here.
    return "the usage is invalid";
}

// Copies the rows and bytes that both sides have, stepping through each side with its own pitch,
// because two textures of equal size may be padded differently. With 60 bytes of texels per row
// and pitches of 64 and 80, row 2 is read at byte 128 and written at byte 160, and the padding is
// left alone.
void CopyRows(const Subresource& from, Subresource& to)
{
    UINT rows = std::min(from.height, to.height);
    UINT bytes = std::min(from.rowBytes, to.rowBytes);
    for (UINT row = 0; row < rows; ++row)
        std::memcpy(to.bytes.data() + static_cast<std::size_t>(row) * to.rowPitch,
                    from.bytes.data() + static_cast<std::size_t>(row) * from.rowPitch, bytes);
}

// Asked in both directions because the two arguments have roles: the view creators pass the
// resource's format first and the view's second. A copy has no such roles, so either order will
// do.
bool CopyableFormats(DXGI_FORMAT a, DXGI_FORMAT b) { return FormatsCompatible(a, b) || FormatsCompatible(b, a); }

// Texel components as floats, and back, for the formats mips and clears handle.
bool ReadTexel(const FormatInfo& info, const unsigned char* at, float out[4])
{
    // Components the format lacks come out as 0, and a missing alpha as 1, so callers can work on
    // four floats whatever the format. A two-component texel reads as (r, g, 0, 1).
    out[0] = out[1] = out[2] = 0;
    out[3] = 1;
    if (info.kind == FormatKind::Float) {
        std::memcpy(out, at, info.components * 4);
        return true;
    }
    // Equal byte and component counts are how one byte per component is recognised. Four 16-bit
    // components take 8 bytes, fail this test and end at the false below.
    if (info.kind == FormatKind::UNorm && info.bytes == info.components) {
        for (unsigned c = 0; c < info.components; ++c) out[c] = at[c] / 255.0f;
        return true;
    }
    return false;
}

// Stores only as many floats as the format has components, which drops the filler ReadTexel adds.
// It cannot refuse a format: whatever is not Float is written as one byte per component, so
// callers must ask Handled first.
void WriteTexel(const FormatInfo& info, unsigned char* at, const float in[4])
{
    if (info.kind == FormatKind::Float) {
        std::memcpy(at, in, info.components * 4);
        return;
    }
    // The clamp keeps the result within a byte, since the cast would otherwise wrap a value above
    // 255. An input of 0.5 gives 127.5, which lround takes away from zero to 128; an input of 1.5
    // is clamped and gives 255.
    for (unsigned c = 0; c < info.components; ++c)
        at[c] = static_cast<unsigned char>(std::lround(std::clamp(in[c], 0.0f, 1.0f) * 255.0f));
}

// Accepts the same two cases as ReadTexel, and the two must change together: GenerateMips relies
// on this test and ignores ReadTexel's result.
bool Handled(const FormatInfo& info)
{
    return info.kind == FormatKind::Float || (info.kind == FormatKind::UNorm && info.bytes == info.components);
}

} // namespace

// Hands out a pointer straight into the bytes the subresource keeps, so what the caller writes is
// in the resource at once and Unmap has nothing to copy back. The resource is not changed until
// all the checks have passed.
HRESULT Context::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT flags,
                     D3D11_MAPPED_SUBRESOURCE* mapped)
{
    const char* method = "ID3D11DeviceContext::Map";
    // Cleared before anything can fail, so a caller that overlooks the result finds a null pData
    // and not a stale pointer.
    if (mapped) *mapped = D3D11_MAPPED_SUBRESOURCE{};
    if (D3DCommon::InjectFailure(method)) return E_OUTOFMEMORY;
    ResourceData* data = ResourceDataOf(resource);
    if (!data || DeviceOf(resource) != OwnerDevice()) {
        Error(method, "pResource is null or not a resource of this device");
        return E_INVALIDARG;
    }
    if (!data->Tracked().CheckAlive("Map")) return E_INVALIDARG;
    if (subresource >= data->subresources.size()) {
        Error(method, "subresource " + std::to_string(subresource) + " does not exist");
        return E_INVALIDARG;
    }
    // DO_NOT_WAIT is accepted but has no effect here, because the data lies in CPU memory and the
    // call does not wait.
    if (flags & ~UINT(D3D11_MAP_FLAG_DO_NOT_WAIT)) {
        Error(method, "MapFlags has unknown bits");
        return E_INVALIDARG;
    }
    if (!mapped) {
        Error(method, "pMappedResource is null");
        return E_INVALIDARG;
    }
    std::string problem = MapProblem(*data, type, type_);
    if (!problem.empty()) {
        Error(method, data->Tracked().Describe() + ": " + problem);
        return E_INVALIDARG;
    }
    Subresource& target = data->subresources[subresource];
    // The mapped flag belongs to the subresource, so one mip can be mapped while another already
    // is, but the same one cannot be mapped twice without an Unmap between.
    if (target.mapped) {
        Error(method, data->Tracked().Describe() + " subresource " + std::to_string(subresource) + " is already mapped");
        return E_INVALIDARG;
    }
    // After a discard the old contents are undefined by the D3D11 rules. Overwriting them with a
    // fill byte makes a caller that writes only part of the data see the gap, where the old values
    // would have hidden it.
    if (type == D3D11_MAP_WRITE_DISCARD) std::fill(target.bytes.begin(), target.bytes.end(), kUnwrittenByte);
    target.mapped = true;
    target.mapType = type;
    mapped->pData = target.bytes.data();
    mapped->RowPitch = target.rowPitch;
    // The size of the whole two-dimensional slice with its row padding: a pitch of 80 and 16 rows
    // give 1280.
    mapped->DepthPitch = target.rowPitch * target.height;
    AddCommand("Map", resource);
    return S_OK;
}

// Ends the mapping by clearing the flag; the bytes were written in place. Until then CopyResource,
// CopySubresourceRegion and GenerateMips refuse the subresource, and draws that have it bound
// report an error.
void Context::Unmap(ID3D11Resource* resource, UINT subresource)
{
    const char* method = "ID3D11DeviceContext::Unmap";
    ResourceData* data = ResourceDataOf(resource);
    if (!data || DeviceOf(resource) != OwnerDevice()) {
        Error(method, "pResource is null or not a resource of this device");
        return;
    }
    if (!data->Tracked().CheckAlive("Unmap")) return;
    if (subresource >= data->subresources.size() || !data->subresources[subresource].mapped) {
        Error(method, data->Tracked().Describe() + " subresource " + std::to_string(subresource) + " is not mapped");
        return;
    }
    data->subresources[subresource].mapped = false;
    AddCommand("Unmap", resource);
}

// Copies every subresource onto the one with the same index. All checks come before the first
// write, so a refused copy leaves the destination as it was and records no command.
void Context::CopyResource(ID3D11Resource* destination, ID3D11Resource* source)
{
    const char* method = "ID3D11DeviceContext::CopyResource";
    ResourceData* to = ResourceDataOf(destination);
    ResourceData* from = ResourceDataOf(source);
    if (!to || !from || DeviceOf(destination) != OwnerDevice() || DeviceOf(source) != OwnerDevice()) {
        Error(method, "both resources must be resources of this device");
        return;
    }
    if (!to->Tracked().CheckAlive("CopyResource") || !from->Tracked().CheckAlive("CopyResource")) return;
    if (to == from) return Error(method, "a resource cannot be copied onto itself");
    if (to->usage == D3D11_USAGE_IMMUTABLE) return Error(method, "the destination is IMMUTABLE");
    if (to->AnyMapped() || from->AnyMapped()) return Error(method, "a resource is mapped");
    // Kind and count are compared first, so that the loop can index both arrays with one counter;
    // it stops at the first difference. A buffer's width is its size in bytes, so for buffers this
    // compares byte sizes.
    bool same = to->dimension == from->dimension && to->subresources.size() == from->subresources.size();
    for (std::size_t i = 0; same && i < to->subresources.size(); ++i)
        same = to->subresources[i].width == from->subresources[i].width && to->subresources[i].height == from->subresources[i].height;
    if (!same) return Error(method, "the resources differ in kind, size or subresources");
    // Only textures have their formats compared; buffers are copied as plain bytes.
    if (to->dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D && !CopyableFormats(to->format, from->format))
        return Error(method, std::string("formats ") + InfoOf(from->format).name + " and " + InfoOf(to->format).name + " are not compatible");
    for (std::size_t i = 0; i < to->subresources.size(); ++i) CopyRows(from->subresources[i], to->subresources[i]);
    AddCommand("CopyResource", destination, source);
}

// Copies a rectangle between two subresources of the same kind. They may belong to one resource,
// say two mips of a texture, as long as they are not the same subresource. For a buffer the
// horizontal coordinates are bytes: a box from 16 to 48 with x at 64 moves 32 bytes from offset 16
// to offset 64.
void Context::CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                                    ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* box)
{
    const char* method = "ID3D11DeviceContext::CopySubresourceRegion";
    ResourceData* to = ResourceDataOf(destination);
    ResourceData* from = ResourceDataOf(source);
    if (!to || !from || DeviceOf(destination) != OwnerDevice() || DeviceOf(source) != OwnerDevice()) {
        Error(method, "both resources must be resources of this device");
        return;
    }
    if (!to->Tracked().CheckAlive("CopySubresourceRegion") || !from->Tracked().CheckAlive("CopySubresourceRegion")) return;
    if (to->usage == D3D11_USAGE_IMMUTABLE) return Error(method, "the destination is IMMUTABLE");
    if (to->dimension != from->dimension) return Error(method, "a buffer and a texture cannot be copied into each other");
    if (destinationSubresource >= to->subresources.size() || sourceSubresource >= from->subresources.size())
        return Error(method, "a subresource does not exist");
    Subresource& target = to->subresources[destinationSubresource];
    Subresource& origin = from->subresources[sourceSubresource];
    if (target.mapped || origin.mapped) return Error(method, "a subresource is mapped");
    if (to == from && destinationSubresource == sourceSubresource) return Error(method, "source and destination are the same subresource");
    // Without a box the whole source subresource is taken. Its depth runs from 0 to 1, the only
    // depth range the next check lets through.
    D3D11_BOX region = box ? *box : D3D11_BOX{0, 0, 0, origin.width, origin.height, 1};
    if (region.left >= region.right || region.top >= region.bottom || region.right > origin.width || region.bottom > origin.height
        || region.front != 0 || region.back != 1 || z != 0)
        return Error(method, "the source box lies outside the source or is empty");
    UINT width = region.right - region.left;
    UINT height = region.bottom - region.top;
    // Added in 64 bits because a 32-bit sum could wrap: x = 4294967295 and a width of 2 would give
    // 1 and seem to fit.
    if (UINT64(x) + width > target.width || UINT64(y) + height > target.height)
        return Error(method, "the region lies outside the destination");
    // One byte per unit serves buffers; for textures the texel size replaces it, which turns x,
    // left and width into byte counts.
    UINT texel = 1;
    if (to->dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
        if (!CopyableFormats(to->format, from->format)) return Error(method, "the formats are not compatible");
        texel = InfoOf(to->format).bytes;
    }
    // Each row is found with the pitch of its own side. With y = 3, x = 2, 4-byte texels and a
    // target pitch of 256, the first row lands at 3 * 256 + 2 * 4 = 776.
    for (UINT row = 0; row < height; ++row)
        std::memmove(target.bytes.data() + static_cast<std::size_t>(y + row) * target.rowPitch + static_cast<std::size_t>(x) * texel,
                     origin.bytes.data() + static_cast<std::size_t>(region.top + row) * origin.rowPitch
                         + static_cast<std::size_t>(region.left) * texel,
                     static_cast<std::size_t>(width) * texel);
    AddCommand("CopySubresourceRegion", destination, source);
}

// Fills the levels below the view's first one by averaging 2x2 texels of the level above. Only the
// slices and mips in the view's range are touched, so a view of a single mip changes no texels and
// still records the command.
void Context::GenerateMips(ID3D11ShaderResourceView* view)
{
    const char* method = "ID3D11DeviceContext::GenerateMips";
    ViewData* data = ViewDataOf(view);
    if (!data || DeviceOf(view) != OwnerDevice()) return Error(method, "the view is null or not of this device");
    if (!TrackedOf(view)->CheckAlive("GenerateMips")) return;
    ResourceData* resource = data->resource;
    if (!(resource->miscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS))
        return Error(method, resource->Tracked().Describe() + " was not created with D3D11_RESOURCE_MISC_GENERATE_MIPS");
    if (resource->AnyMapped()) return Error(method, "the texture is mapped");
    const FormatInfo& info = InfoOf(data->range.format);
    if (!Handled(info)) return Error(method, std::string(info.name) + " mips are not generated by this layer");
    const ViewRange& range = data->range;
    for (UINT slice = range.firstSlice; slice < range.firstSlice + range.sliceCount; ++slice) {
        // The order must be ascending, since each level is computed from the one written just
        // before it. The first mip of the view is the source and stays as it is.
        for (UINT mip = range.firstMip + 1; mip < range.firstMip + range.mipCount; ++mip) {
            // Subresources lie slice by slice with the mips of a slice together. With 4 levels,
            // slice 2 and mip 1 give index 9, and its source is index 8.
            const Subresource& upper = resource->subresources[slice * resource->mipLevels + mip - 1];
            Subresource& lower = resource->subresources[slice * resource->mipLevels + mip];
            for (UINT y = 0; y < lower.height; ++y) {
                for (UINT x = 0; x < lower.width; ++x) {
                    // The 2x2 box above, clamped at an odd edge.
                    float sum[4] = {0, 0, 0, 0};
                    for (UINT dy = 0; dy < 2; ++dy) {
                        for (UINT dx = 0; dx < 2; ++dx) {
                            // The clamp matters when a side has shrunk to one texel. Going from
                            // 4x1 to 2x1, dy = 1 would ask for row 1 and gets row 0 again, so the
                            // sum still has four terms and the factor of 0.25 stays right.
                            UINT sx = std::min(2 * x + dx, upper.width - 1);
                            UINT sy = std::min(2 * y + dy, upper.height - 1);
                            float texel[4];
                            ReadTexel(info, upper.bytes.data() + static_cast<std::size_t>(sy) * upper.rowPitch + sx * info.bytes, texel);
                            for (int c = 0; c < 4; ++c) sum[c] += texel[c];
                        }
                    }
                    for (float& c : sum) c *= 0.25f;
                    // The average is taken on the stored values: UNorm bytes 0, 0, 255 and 255
                    // average to 0.5 and are written as 128.
                    WriteTexel(info, lower.bytes.data() + static_cast<std::size_t>(y) * lower.rowPitch + x * info.bytes, sum);
                }
            }
        }
    }
    AddCommand("GenerateMips", view, resource->AsResource());
}

void Context::ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4])
{
    const char* method = "ID3D11DeviceContext::ClearRenderTargetView";
    ViewData* data = ViewDataOf(view);
    if (!data || DeviceOf(view) != OwnerDevice() || !color) return Error(method, "the view is null or not of this device, or the colour is null");
    if (!TrackedOf(view)->CheckAlive("ClearRenderTargetView")) return;
    const FormatInfo& info = InfoOf(data->range.format);
    if (!Handled(info)) return Error(method, std::string(info.name) + " is not cleared by this layer");
    ResourceData* resource = data->resource;
    // A render-target view made by this device covers one mip of one slice, so this single
    // subresource is all there is to clear.
    Subresource& target = resource->subresources[data->range.firstSlice * resource->mipLevels + data->range.firstMip];
    if (target.mapped) return Error(method, "the render target is mapped");
    for (UINT y = 0; y < target.height; ++y)
        for (UINT x = 0; x < target.width; ++x)
            WriteTexel(info, target.bytes.data() + static_cast<std::size_t>(y) * target.rowPitch + x * info.bytes, color);
    AddCommand("ClearRenderTargetView", view);
}

// Rewrites the selected parts of each texel and leaves the rest. With neither flag set the texels
// keep their values, and the command is recorded all the same.
void Context::ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, FLOAT depth, UINT8 stencil)
{
    const char* method = "ID3D11DeviceContext::ClearDepthStencilView";
    ViewData* data = ViewDataOf(view);
    if (!data || DeviceOf(view) != OwnerDevice()) return Error(method, "the view is null or not of this device");
    if (!TrackedOf(view)->CheckAlive("ClearDepthStencilView")) return;
    ResourceData* resource = data->resource;
    Subresource& target = resource->subresources[data->range.firstSlice * resource->mipLevels + data->range.firstMip];
    for (UINT y = 0; y < target.height; ++y) {
        for (UINT x = 0; x < target.width; ++x) {
            unsigned char* at = target.bytes.data() + static_cast<std::size_t>(y) * target.rowPitch + x * 4;
            // D32_FLOAT holds depth alone, so the value is stored as given, without a clamp, and
            // the stencil flag has no effect.
            if (data->range.format == DXGI_FORMAT_D32_FLOAT) {
                if (flags & D3D11_CLEAR_DEPTH) std::memcpy(at, &depth, 4);
                continue;
            }
            std::uint32_t packed;
            std::memcpy(&packed, at, 4);
            // Other formats are treated as 24 bits of depth below 8 bits of stencil. The mask
            // keeps the stencil byte while the depth is replaced: 1.0 becomes 0xffffff, and 0.5
            // becomes 8388607.5, rounded to 0x800000.
            if (flags & D3D11_CLEAR_DEPTH)
                packed = (packed & 0xff000000u) | static_cast<std::uint32_t>(std::lround(std::clamp(depth, 0.0f, 1.0f) * 16777215.0f));
            // The reverse mask keeps the depth just written or read, so both flags together set
            // the whole word. A stencil of 1 puts 0x01 in the top byte.
            if (flags & D3D11_CLEAR_STENCIL) packed = (packed & 0x00ffffffu) | (std::uint32_t(stencil) << 24);
            std::memcpy(at, &packed, 4);
        }
    }
    AddCommand("ClearDepthStencilView", view);
}

} // namespace D3D11Headless
