#pragma once
// Makes chosen calls of the Direct3D layers fail, to reach failure paths.
// Entry points are named "Interface::Method", e.g. "ID3D11Device::CreateBuffer",
// "ID3D11DeviceContext::Map", "ID3DX11EffectPass::Apply", or by function name,
// e.g. "D3DCompile". Calls a layer makes on its own behalf (an effect creating
// its constant buffers) are not counted.
#include <string>

namespace D3DTest {

// From now on the nth call (1 = the next one) of entryPoint fails, and so do
// the following times - 1 calls; times 0 makes every call from the nth fail.
void FailCall(const std::string& entryPoint, unsigned nth = 1, unsigned times = 1);
// Calls of entryPoint seen since the last ResetFailures (armed or not).
unsigned CallCount(const std::string& entryPoint);
// Calls of entryPoint that were made to fail since the last ResetFailures.
unsigned InjectedFailures(const std::string& entryPoint);
// Disarms every entry point and clears all counts.
void ResetFailures();

// Arms for a scope; ResetFailures when it ends.
class ScopedFailure {
public:
    ScopedFailure(const std::string& entryPoint, unsigned nth = 1, unsigned times = 1)
    {
        FailCall(entryPoint, nth, times);
    }
    ~ScopedFailure() { ResetFailures(); }
    ScopedFailure(const ScopedFailure&) = delete;
    ScopedFailure& operator=(const ScopedFailure&) = delete;
};

} // namespace D3DTest
