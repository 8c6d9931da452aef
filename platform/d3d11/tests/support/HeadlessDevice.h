#pragma once
// A fixture with a fresh headless device and its immediate context. At the
// end of each test both are released; the device must go (no references
// left) and no error may be left reported: a test that provokes errors
// takes them with TakeErrors.
#include <HalvaneD3D11/d3dcompiler.h>
#include <HalvaneD3D11/d3dx11effect.h>
#include <HalvaneD3D11Test/Inspection.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

class HeadlessDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        D3DTest::ClearDebugMessages();
        D3DTest::ResetFailures();
        D3D11Test::ClearCompileLog();
        Recreate(D3D11Test::DeviceOptions());
    }

    void TearDown() override
    {
        Release();
        EXPECT_THAT(D3DTest::DebugErrors(), ::testing::IsEmpty());
        D3DTest::ResetFailures();
    }

    void Recreate(const D3D11Test::DeviceOptions& options)
    {
        Release();
        ASSERT_EQ(D3D11Test::CreateDevice(options, &device, &context), S_OK);
    }

    void Release()
    {
        if (context) context->Release();
        context = nullptr;
        if (device) {
            EXPECT_EQ(device->Release(), 0u) << "the device keeps references";
        }
        device = nullptr;
    }

    // Errors reported since the last call, which are then forgotten.
    std::vector<std::string> TakeErrors() { return D3DTest::TakeDebugErrors(); }

    ID3D11Buffer* MakeBuffer(UINT bytes, UINT bind, D3D11_USAGE usage = D3D11_USAGE_DEFAULT, UINT cpu = 0,
                             const void* data = nullptr, UINT misc = 0, UINT stride = 0)
    {
        D3D11_BUFFER_DESC desc{bytes, usage, bind, cpu, misc, stride};
        D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
        ID3D11Buffer* buffer = nullptr;
        EXPECT_EQ(device->CreateBuffer(&desc, data ? &initial : nullptr, &buffer), S_OK);
        return buffer;
    }

    ID3D11Texture2D* MakeTexture(UINT width, UINT height, DXGI_FORMAT format, UINT bind,
                                 D3D11_USAGE usage = D3D11_USAGE_DEFAULT, UINT cpu = 0, UINT mips = 1, UINT misc = 0)
    {
        D3D11_TEXTURE2D_DESC desc{width, height, mips, 1, format, {1, 0}, usage, bind, cpu, misc};
        ID3D11Texture2D* texture = nullptr;
        EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), S_OK);
        return texture;
    }

    // Compiles for target; the code blob, or null with the error text in errors.
    ID3DBlob* Compile(const std::string& source, const char* target, const char* entry = "",
                      std::vector<D3D_SHADER_MACRO> macros = {}, std::string* errors = nullptr)
    {
        macros.push_back({nullptr, nullptr});
        ID3DBlob* code = nullptr;
        ID3DBlob* messages = nullptr;
        D3DCompile(source.c_str(), source.size(), "test.fx", macros.data(), nullptr, entry, target, 0, 0, &code, &messages);
        if (messages) {
            if (errors) *errors = static_cast<const char*>(messages->GetBufferPointer());
            messages->Release();
        }
        return code;
    }

    ID3DX11Effect* MakeEffect(const std::string& source, std::vector<D3D_SHADER_MACRO> macros = {})
    {
        std::string errors;
        ID3DBlob* code = Compile(source, "fx_5_0", "", std::move(macros), &errors);
        EXPECT_NE(code, nullptr) << errors;
        if (!code) return nullptr;
        ID3DX11Effect* effect = nullptr;
        EXPECT_EQ(D3DX11CreateEffectFromMemory(code->GetBufferPointer(), code->GetBufferSize(), 0, device, &effect), S_OK);
        code->Release();
        return effect;
    }

    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
};
