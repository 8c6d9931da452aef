/*
 * Holds the device access, pool choices, resource loading and conversions the Direct3D 9 classes
 * build on. The renderer type read from the environment decides both the device cast and the
 * pools. Effects are compiled from source with a macro table made from the device's capabilities
 * and the configuration, while textures are decoded straight from the loaded file. Both loaders
 * return the file's memory to the resource loader before they look at the result, so failures do
 * not leak it.
 */
#include "ResourcesDirectX9.h"

#include "ShaderMacrosDirectX9.h"

#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>

#include "base/LogMessage.h"

#include <vector>

namespace Marova {

IDirect3DDevice9* GetDeviceDX9(const Environment* environment)
{
    if (!environment) return nullptr;
    const RendererType type = environment->GetRendererType();
    // The device is an untyped pointer, so the type is checked before the cast; another renderer's
    // device must not pass as a Direct3D 9 one.
    if (type != DIRECTX9 && type != DIRECTX9_EX) return nullptr;
    return static_cast<IDirect3DDevice9*>(environment->GetDevice());
}

bool IsDirectX9Ex(const Environment* environment)
{
    return environment && environment->GetRendererType() == DIRECTX9_EX;
}

D3DPOOL BufferPoolDX9(const Environment* environment)
{
    // A Direct3D 9Ex device does not accept the managed pool. Default-pool buffers, unlike managed
    // ones, are not restored by the runtime after a device reset.
    return IsDirectX9Ex(environment) ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
}

D3DPOOL FileTexturePoolDX9(const Environment* environment) { return BufferPoolDX9(environment); }

DWORD FileTextureUsageDX9(const Environment* environment)
{
    // Goes with the pool: a default-pool texture can be locked only if it is dynamic, and the
    // managed pool does not allow dynamic usage.
    return IsDirectX9Ex(environment) ? D3DUSAGE_DYNAMIC : 0;
}

const D3DXMACRO* GetDX9ShaderMacros(IDirect3DDevice9* device, bool hdr, bool breakingWaves)
{
    // Each thread its own table, valid until that thread's next call.
    thread_local ShaderMacroList macros;
    // The entries point into the strings of macros, so both must outlive the call and the table is
    // rebuilt whenever macros is replaced.
    thread_local std::vector<D3DXMACRO> table;
    D3DCAPS9 caps{};
    if (!device || FAILED(device->GetDeviceCaps(&caps))) return nullptr;
    if (caps.VertexShaderVersion < D3DVS_VERSION(3, 0)) {
        LogMessage("Vertex Shader Model 3.0 is required and was not detected.");
        return nullptr;
    }
    macros = BuildDX9ShaderMacros(caps.PixelShaderVersion >= D3DPS_VERSION(3, 0), hdr, breakingWaves);
    table.clear();
    for (const ShaderMacro& macro : macros) table.push_back({macro.name.c_str(), macro.definition.c_str()});
    // D3DX finds the end of the table by this null pair.
    table.push_back({nullptr, nullptr});
    return table.data();
}

ID3DXEffect* CreateEffectDX9(Environment* environment, const MarovaString& fileName, bool breakingWaves,
                             DWORD flags, const char* failureMessage)
{
    IDirect3DDevice9* device = GetDeviceDX9(environment);
    ResourceLoader* loader = environment ? environment->GetResourceLoader() : nullptr;
    if (!device || !loader) return nullptr;
    char* source = nullptr;
    unsigned size = 0;
    // A file that cannot be loaded gives null without a message from here.
    if (!loader->LoadResource(fileName.c_str(), &source, &size, true)) return nullptr;
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    // Without a macro table the compile is skipped, and E_FAIL sends the call through the same
    // cleanup, so the source is still freed.
    const D3DXMACRO* macros = GetDX9ShaderMacros(device, environment->IsHDR(), breakingWaves);
    HRESULT result = macros ? D3DXCreateEffect(device, source, size, macros, nullptr, flags, nullptr, &effect, &errors)
                            : E_FAIL;
    loader->FreeResource(source);
    if (FAILED(result)) {
        // The messages depend on the compiler having left text; with no macro table there is none,
        // and GetDX9ShaderMacros has logged a missing shader model itself.
        if (errors) {
            LogMessage(failureMessage);
            LogMessage(static_cast<const char*>(errors->GetBufferPointer()));
        }
        ReleaseDX9(errors);
        ReleaseDX9(effect);
        return nullptr;
    }
    // A successful compile can leave warnings in the buffer, so it is released here too.
    ReleaseDX9(errors);
    return effect;
}

bool LoadTextureDX9(Environment* environment, const char* fileName, const char* loadMessage,
                    const char* createMessage, IDirect3DTexture9** texture)
{
    *texture = nullptr;
    IDirect3DDevice9* device = GetDeviceDX9(environment);
    ResourceLoader* loader = environment ? environment->GetResourceLoader() : nullptr;
    char* data = nullptr;
    unsigned size = 0;
    // A missing device, a missing loader and an unreadable file all give the same message.
    if (!device || !loader || !loader->LoadResource(fileName, &data, &size, false)) {
        LogMessage(loadMessage);
        return false;
    }
    // The size and format come from the file, and the default level count asks for a full mip
    // chain. Usage and pool must come from the same environment, as not every pair is valid.
    HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, FileTextureUsageDX9(environment), D3DFMT_UNKNOWN,
        FileTexturePoolDX9(environment), D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
    loader->FreeResource(data);
    if (FAILED(result)) {
        LogMessage(createMessage);
        *texture = nullptr;
        return false;
    }
    return true;
}

D3DXMATRIX ToD3DXMatrix(const Matrix4& matrix)
{
    D3DXMATRIX out;
    // Copied element by element without transposing, so row and column keep their meaning.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) out.m[row][column] = static_cast<float>(matrix.elem[row][column]);
    return out;
}

D3DXMATRIX ToD3DXMatrix(const Matrix3& matrix)
{
    D3DXMATRIX out;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) out.m[row][column] = static_cast<float>(matrix.elem[row][column]);
    out.m[3][3] = 1.0f;
    return out;
}

D3DXVECTOR4 ToD3DXVector(const Vector3& vector, double w)
{
    return D3DXVECTOR4(static_cast<float>(vector.x), static_cast<float>(vector.y), static_cast<float>(vector.z),
                       static_cast<float>(w));
}

} // namespace Marova
