#pragma once
// What an environment keeps of its graphics interface: one helper object per
// environment (the OpenGL entry points and capabilities, or a Direct3D
// device's services), made by the factory its renderer module registered for
// the renderer type (see RendererHelperRegistry). Helpers come from the
// global heap, not the library allocator.
#include <memory>

namespace Marova {

class EnvironmentRendererHelper {
public:
    // The host's bindings, kept from its making: deleting it gives them back.
    class HostBindings {
    public:
        virtual ~HostBindings() = default;
    };

    virtual ~EnvironmentRendererHelper() = default;

    // Prepares the helper for its environment. A helper that fails reports
    // its own message; the environment then deletes it.
    virtual bool Initialize() = 0;

    // The draws put back the bindings they find; making an ocean's parts
    // binds the objects it makes too, and whatever it binds is the host's
    // again once the returned object is deleted. Null where the graphics
    // interface keeps nothing for the host.
    virtual std::unique_ptr<HostBindings> KeepHostBindings() { return nullptr; }
};

} // namespace Marova
