#pragma once
// A fixture with a fresh headless Direct3D 9 device (640 x 480 back buffer
// with a depth-stencil surface). At the end of each test the device is
// released; it must go (no references left) and no error may be left
// reported: a test that provokes errors takes them with TakeErrors.
#include <HalvaneD3D9/d3dx9.h>
#include <HalvaneD3D9Test/Inspection.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class HeadlessDevice9 : public ::testing::Test {
protected:
    void SetUp() override
    {
        D3DTest::ClearDebugMessages();
        D3DTest::ResetFailures();
        D3D9Test::ClearEffectCreations();
        Recreate(D3D9Test::DeviceOptions());
    }

    void TearDown() override
    {
        Release();
        EXPECT_THAT(D3DTest::DebugErrors(), ::testing::IsEmpty());
        D3DTest::ResetFailures();
    }

    void Recreate(const D3D9Test::DeviceOptions& options)
    {
        Release();
        ASSERT_EQ(D3D9Test::CreateDevice(options, &device), D3D_OK);
    }

    void Release()
    {
        if (device) {
            EXPECT_EQ(device->Release(), 0u) << "the device keeps references";
        }
        device = nullptr;
    }

    // Errors reported since the last call, which are then forgotten.
    std::vector<std::string> TakeErrors() { return D3DTest::TakeDebugErrors(); }

    IDirect3DVertexBuffer9* MakeVertexBuffer(UINT bytes, DWORD usage = 0, D3DPOOL pool = D3DPOOL_MANAGED)
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(bytes, usage, 0, pool, &buffer, nullptr), D3D_OK);
        return buffer;
    }

    IDirect3DIndexBuffer9* MakeIndexBuffer(const std::vector<std::uint16_t>& indices, D3DPOOL pool = D3DPOOL_MANAGED)
    {
        IDirect3DIndexBuffer9* buffer = nullptr;
        EXPECT_EQ(device->CreateIndexBuffer(static_cast<UINT>(indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                            pool, &buffer, nullptr),
                  D3D_OK);
        void* data = nullptr;
        if (buffer && buffer->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(data, indices.data(), indices.size() * 2);
            buffer->Unlock();
        }
        return buffer;
    }

    IDirect3DTexture9* MakeTexture(UINT width, UINT height, D3DFORMAT format, DWORD usage = 0,
                                   D3DPOOL pool = D3DPOOL_MANAGED, UINT levels = 1)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, height, levels, usage, format, pool, &texture, nullptr), D3D_OK);
        return texture;
    }

    IDirect3DVertexDeclaration9* MakeDeclaration(std::vector<D3DVERTEXELEMENT9> elements)
    {
        elements.push_back(D3DDECL_END());
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(device->CreateVertexDeclaration(elements.data(), &declaration), D3D_OK);
        return declaration;
    }

    // An effect from fx_2_0 source; null with the compiler's text in errors.
    ID3DXEffect* MakeEffect(const std::string& source, std::vector<D3DXMACRO> macros = {}, std::string* errors = nullptr,
                            DWORD flags = 0)
    {
        macros.push_back({nullptr, nullptr});
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* messages = nullptr;
        D3DXCreateEffect(device, source.c_str(), static_cast<UINT>(source.size() + 1), macros.data(), nullptr, flags,
                         nullptr, &effect, &messages);
        if (messages) {
            if (errors) *errors = static_cast<const char*>(messages->GetBufferPointer());
            messages->Release();
        }
        return effect;
    }

    IDirect3DDevice9* device = nullptr;
};
