#pragma once
// What an environment keeps of a Direct3D 9 device: nothing but the check,
// at Initialize, that the device the host passed is one.
#include "base/EnvironmentRendererHelper.h"

namespace Marova {

class Environment;

class EnvironmentDirectX9 : public EnvironmentRendererHelper {
public:
    explicit EnvironmentDirectX9(Environment* environment) : environment_(environment) {}

    // False (with a message) when the device does not answer as an
    // IDirect3DDevice9 (DIRECTX9) or IDirect3DDevice9Ex (DIRECTX9_EX).
    bool Initialize() override;

private:
    Environment* environment_;
};

} // namespace Marova
