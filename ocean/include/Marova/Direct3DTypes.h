#pragma once
// Forward declarations of the Direct3D objects that the ocean library's
// graphics-neutral records carry as opaque pointers. They are declared as the
// Direct3D headers declare them (global structs), so either may come first.

struct IDirect3DDevice9;
struct IDirect3DTexture9;
struct ID3D11Device;
struct ID3D11Texture2D;
struct ID3D11ShaderResourceView;
struct ID3D11UnorderedAccessView;
