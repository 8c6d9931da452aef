// D3DXCreateEffect: preprocesses, parses and checks fx_2_0 source with the
// shared effect language and makes the effect; every call is kept for tests.
#include <HalvaneD3D9/d3dx9effect.h>
#include <HalvaneD3D9Test/EffectValues.h>

#include "Effect.h"
#include "device/Device.h"

#include <HalvaneD3DCommon/Blob.h>
#include <HalvaneFX/CompileError.h>

#include <mutex>

namespace {

// Guards g_log, so effects may be created on several threads while a test reads or clears the
// list.
std::mutex g_logMutex;
std::vector<D3D9Test::EffectCreation> g_log;

void Keep(const D3D9Test::EffectCreation& record)
{
    std::lock_guard<std::mutex> hold(g_logMutex);
    g_log.push_back(record);
}

} // namespace

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID source, UINT sourceLength, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** compilationErrors)
{
    // Both outputs are cleared before the first check, so *effect is null after a failure and
    // *compilationErrors is null after a success.
    if (effect) *effect = nullptr;
    if (compilationErrors) *compilationErrors = nullptr;
    D3D9Test::EffectCreation record;
    record.flags = flags;
    std::vector<HalvaneFX::MacroDefinition> macros;
    // The table ends at the first null Name, and a null table means no macros. A null Definition
    // is replaced, since building a string from null is undefined.
    for (const D3DXMACRO* macro = defines; macro && macro->Name; ++macro) {
        macros.push_back({macro->Name, macro->Definition ? macro->Definition : ""});
        record.macros.emplace_back(macro->Name, macro->Definition ? macro->Definition : "");
    }
    // Failures from here on leave through this lambda, so each one is logged with its text and,
    // when the caller gave a place for it, the text comes back as a blob.
    auto fail = [&](HRESULT result, const std::string& text) {
        record.errors = text;
        Keep(record);
        if (compilationErrors) *compilationErrors = D3DCommon::CreateTextBlob(text);
        return result;
    };
    if (D3DCommon::InjectFailure("D3DXCreateEffect"))
        return fail(E_FAIL, "memory(1): error: compilation failed (injected failure)\n");
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    if (!impl || !source || !effect) {
        D3D9Headless::ReportError("D3DXCreateEffect: a device of this layer, the source and ppEffect are required");
        return fail(D3DERR_INVALIDCALL, "memory(1): error: a device, the source and ppEffect are required\n");
    }
    if (include || pool) {
        D3D9Headless::ReportError("D3DXCreateEffect: include handlers and effect pools are not offered");
        return fail(D3DERR_INVALIDCALL, "memory(1): error: include handlers and effect pools are not offered\n");
    }
    std::shared_ptr<const D3D9Headless::EffectProgram> program;
    try {
        // sourceLength sets the end, so the source needs no terminating NUL.
        std::string text(static_cast<const char*>(source), sourceLength);
        program = D3D9Headless::BuildEffectProgram(HalvaneFX::Preprocess(text, "memory", macros));
    } catch (const HalvaneFX::CompileError& error) {
        return fail(E_FAIL, std::string(error.what()) + "\n");
    }
    auto* made = new D3D9Headless::Effect(impl, std::move(program));
    impl->Tracker().Adopt(made);
    HRESULT result = made->Build();
    if (FAILED(result)) {
        // Build may have made shaders for earlier passes before it refused; Effect::OnDestroy
        // releases those, so the effect is ended with Release.
        made->Release();
        return fail(result, "memory(1): error: the effect's shaders are above the device's shader versions\n");
    }
    record.succeeded = true;
    record.effect = made;
    Keep(record);
    *effect = made;
    return D3D_OK;
}

namespace D3D9Test {

// Returns a copy made under the lock, so the caller can walk it while further effects are being
// logged.
std::vector<EffectCreation> EffectCreations()
{
    std::lock_guard<std::mutex> hold(g_logMutex);
    return g_log;
}

void ClearEffectCreations()
{
    std::lock_guard<std::mutex> hold(g_logMutex);
    g_log.clear();
}

} // namespace D3D9Test
