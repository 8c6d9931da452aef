// D3DCompile: preprocesses, parses and checks, and hands back effect code or
// a shader description (see EffectProgram.h and ShaderCode.h).
#include <HalvaneD3D11/d3dcompiler.h>
#include <HalvaneD3D11Test/CompileLog.h>

#include "EffectProgram.h"
#include "device/DeviceChild.h"

#include <HalvaneD3DCommon/Blob.h>
#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/EffectParser.h>

#include <mutex>

namespace {

// Guards g_log: Keep, CompileLog and ClearCompileLog take it before they touch the list, so
// compiles on several threads can log at once.
std::mutex g_logMutex;
std::vector<D3D11Test::CompileRecord> g_log;

void Keep(const D3D11Test::CompileRecord& record)
{
    std::lock_guard<std::mutex> hold(g_logMutex);
    g_log.push_back(record);
}

std::vector<unsigned char> Compile(const std::string& text, const std::string& sourceName,
                                   const std::vector<HalvaneFX::MacroDefinition>& macros, const std::string& entryPoint,
                                   const std::string& target)
{
    HalvaneFX::ShaderProfile profile;
    if (!HalvaneFX::ParseShaderProfile(target, profile))
        throw HalvaneFX::CompileError(sourceName, 1, "unknown compile target '" + target + "'");
    HalvaneFX::PreprocessedSource source = HalvaneFX::Preprocess(text, sourceName, macros);
    if (profile.isEffect) {
        if (profile.major < 4) throw HalvaneFX::CompileError(sourceName, 1, "fx_2_0 effects are Direct3D 9's");
        if (!entryPoint.empty()) throw HalvaneFX::CompileError(sourceName, 1, "effect targets take no entry point");
        // The program built here is dropped: the call is made so that a bad effect throws now. The
        // code itself carries the preprocessed text, from which LoadEffectCode builds the program
        // again.
        D3D11Headless::BuildEffectProgram(source, target, sourceName);
        return D3D11Headless::EffectCode(source, target, sourceName);
    }
    // A shader file may give several entry points' resources one register:
    // each entry point uses its own, so registers are not laid out here.
    HalvaneFX::EffectSyntax syntax = HalvaneFX::ParseEffect(source);
    const HalvaneFX::FunctionDecl* function = syntax.FindFunction(entryPoint);
    if (!function) throw HalvaneFX::CompileError(sourceName, 1, "entry point '" + entryPoint + "' not found");
    return HalvaneFX::SerializeShaderCode(HalvaneFX::DescribeShader(syntax, *function, target));
}

} // namespace

HRESULT D3DCompile(LPCVOID source, SIZE_T size, LPCSTR sourceName, const D3D_SHADER_MACRO* defines, ID3DInclude* include,
                   LPCSTR entryPoint, LPCSTR target, UINT flags1, UINT flags2, ID3DBlob** code, ID3DBlob** errors)
{
    // Both outputs are cleared before the first check, so a caller that ignores the result finds
    // null and not a stale pointer.
    if (code) *code = nullptr;
    if (errors) *errors = nullptr;
    D3D11Test::CompileRecord record;
    record.sourceName = sourceName ? sourceName : "";
    record.target = target ? target : "";
    record.entryPoint = entryPoint ? entryPoint : "";
    record.flags1 = flags1;
    record.flags2 = flags2;
    std::vector<HalvaneFX::MacroDefinition> macros;
    // The macro array ends at the entry whose Name is null; a null Definition counts as an empty
    // one. The pairs go both to the preprocessor and into the log record.
    for (const D3D_SHADER_MACRO* macro = defines; macro && macro->Name; ++macro) {
        macros.push_back({macro->Name, macro->Definition ? macro->Definition : ""});
        record.macros.emplace_back(macro->Name, macro->Definition ? macro->Definition : "");
    }
    // Shared exit for failures: it logs the record with its error text, then hands out the same
    // text if the caller asked for it. The record's other fields must be filled in before it is
    // called.
    auto fail = [&](HRESULT result, const std::string& text) {
        record.errors = text;
        Keep(record);
        if (errors) *errors = D3DCommon::CreateTextBlob(text);
        return result;
    };
    // Messages need some name before the line number, so an unnamed source reports as "memory(1):
    // error: ...", while the log record keeps the empty name.
    std::string name = record.sourceName.empty() ? "memory" : record.sourceName;
    // Tested ahead of the arguments, so an injected failure gives E_FAIL even for a call that
    // would otherwise get E_INVALIDARG.
    if (D3DCommon::InjectFailure("D3DCompile")) return fail(E_FAIL, name + "(1): error: compilation failed (injected failure)\n");
    if (!source || !target || !code) return fail(E_INVALIDARG, name + "(1): error: source, target and ppCode are required\n");
    if (include) return fail(E_INVALIDARG, name + "(1): error: include handlers are not supported\n");
    try {
        std::vector<unsigned char> bytes =
            Compile(std::string(static_cast<const char*>(source), size), name, macros, record.entryPoint, record.target);
        record.succeeded = true;
        Keep(record);
        *code = D3DCommon::CreateBlob(bytes.data(), bytes.size());
        return S_OK;
    } catch (const HalvaneFX::CompileError& error) {
        return fail(E_FAIL, std::string(error.what()) + "\n");
    }
}

namespace D3D11Test {

// Returns a copy made under the lock, so the caller can walk it while further compiles are logged.
std::vector<CompileRecord> CompileLog()
{
    std::lock_guard<std::mutex> hold(g_logMutex);
    return g_log;
}

void ClearCompileLog()
{
    std::lock_guard<std::mutex> hold(g_logMutex);
    g_log.clear();
}

} // namespace D3D11Test
