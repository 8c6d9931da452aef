#pragma once
// What every class of the Direct3D 9 renderer shares: the device the host
// gave the environment, the pools and usages of the two renderer types,
// effect creation with the shader macro list, texture loading from the
// resource folder, and the conversions of the library's vectors and
// matrices for effect parameters.
#include <HalvaneD3D9/d3dx9.h>

#include <Marova/MarovaAllocator.h>
#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>

namespace Marova {

class Environment;

// The environment's IDirect3DDevice9; null without environment, or when its
// renderer type is no Direct3D 9 type. No reference is added.
IDirect3DDevice9* GetDeviceDX9(const Environment* environment);
// DIRECTX9_EX, read from the environment at every call.
bool IsDirectX9Ex(const Environment* environment);

// Buffers of the grid, patch mesh, particles, decal boxes and god-ray
// lattice: managed for DIRECTX9, default pool for DIRECTX9_EX.
D3DPOOL BufferPoolDX9(const Environment* environment);
// Textures loaded from files: managed with usage 0, or default pool with
// D3DUSAGE_DYNAMIC.
D3DPOOL FileTexturePoolDX9(const Environment* environment);
DWORD FileTextureUsageDX9(const Environment* environment);

// The effects' macro table for the device: null (after "Vertex Shader Model
// 3.0 is required and was not detected.") without vertex shader 3.0, or
// when the capabilities cannot be read. Valid on the calling thread until
// its next call.
const D3DXMACRO* GetDX9ShaderMacros(IDirect3DDevice9* device, bool hdr, bool breakingWaves);

// Loads the effect file and compiles it with the macro table; null when the
// environment, loader or device is missing, the file cannot be loaded, or the
// compile fails (then failureMessage and the compiler's text are logged).
ID3DXEffect* CreateEffectDX9(Environment* environment, const MarovaString& fileName, bool breakingWaves,
                             DWORD flags, const char* failureMessage);

// Loads a texture file with its full mip chain in the file-texture pool; on
// failure logs loadMessage (the file) or createMessage (the texture) and
// gives false.
bool LoadTextureDX9(Environment* environment, const char* fileName, const char* loadMessage,
                    const char* createMessage, IDirect3DTexture9** texture);

template <class T>
void ReleaseDX9(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// Row-major as they are, in float; a Matrix3 fills the upper-left corner of
// an identity.
D3DXMATRIX ToD3DXMatrix(const Matrix4& matrix);
D3DXMATRIX ToD3DXMatrix(const Matrix3& matrix);
// (x, y, z, w) in float.
D3DXVECTOR4 ToD3DXVector(const Vector3& vector, double w = 1.0);

} // namespace Marova
