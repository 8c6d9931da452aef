#pragma once
// The Direct3D 11 renderer's helper object of an environment. The device is
// the host's: the helper only checks that there is one.
#include "base/EnvironmentRendererHelper.h"

namespace Marova {

class Environment;

class EnvironmentDX11 : public EnvironmentRendererHelper {
public:
    explicit EnvironmentDX11(Environment* environment) : environment_(environment) {}

    bool Initialize() override;

private:
    Environment* environment_;
};

} // namespace Marova
