#pragma once
// What an environment keeps of its graphics interface: one helper object per
// environment (the OpenGL entry points and capabilities, or a Direct3D
// device's services), made by the factory its renderer module registered for
// the renderer type (see RendererHelperRegistry). Helpers come from the
// global heap, not the library allocator.

namespace Marova {

class EnvironmentRendererHelper {
public:
    virtual ~EnvironmentRendererHelper() = default;

    // Prepares the helper for its environment. A helper that fails reports
    // its own message; the environment then deletes it.
    virtual bool Initialize() = 0;
};

} // namespace Marova
