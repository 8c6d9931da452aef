#include "CurrentGLContext.h"

#include <HalvanePlatform/ModuleLoader.h>

#include <atomic>

namespace Marova {

namespace {

// The window-system bindings are looked up in the process, not linked: a
// context can be current only through a binding the host has loaded, so a
// headless host on EGL never loads GLX, nor a GLX host EGL.
struct Binding {
    GLBinding kind;
    const char* const* libraries; // sonames, the usual first
    const char* getContext;
    const char* getDisplay;
    const char* getProcAddress;
    std::atomic<void*> module{nullptr};

    // Whether the host has loaded the binding. Looking for a library that is
    // not loaded costs some ten system calls, so only a search asks again.
    bool Loaded(bool search)
    {
        if (module.load()) return true;
        if (!search) return false;
        for (const char* const* library = libraries; *library; ++library) {
            if (void* loaded = Platform::FindLoadedModule(*library)) {
                module.store(loaded);
                return true;
            }
        }
        return false;
    }
    void* Function(const char* name) { return Platform::FindSymbol(module.load(), name); }
    void* Call(const char* name)
    {
        auto function = reinterpret_cast<void* (*)()>(Function(name));
        return function ? function() : nullptr;
    }
};

const char* const kEGLLibraries[] = {"libEGL.so.1", nullptr};
// GLVND's GLX, or a driver's own libGL that holds GLX itself.
const char* const kGLXLibraries[] = {"libGLX.so.0", "libGL.so.1", nullptr};

Binding g_egl{GLBinding::EGL, kEGLLibraries, "eglGetCurrentContext", "eglGetCurrentDisplay", "eglGetProcAddress"};
Binding g_glx{GLBinding::GLX, kGLXLibraries, "glXGetCurrentContext", "glXGetCurrentDisplay", "glXGetProcAddressARB"};

// The binding whose context is current on this thread (EGL first), and that
// context; null without one. The bindings found before are asked first; the
// others are looked for only when none of those has a current context.
Binding* CurrentBinding(void** context)
{
    for (bool search : {false, true}) {
        for (Binding* binding : {&g_egl, &g_glx}) {
            if (!binding->Loaded(search)) continue;
            if (void* current = binding->Call(binding->getContext)) {
                *context = current;
                return binding;
            }
        }
    }
    *context = nullptr;
    return nullptr;
}

} // namespace

void* CurrentGLContext()
{
    void* context = nullptr;
    CurrentBinding(&context);
    return context;
}

void (*GetGLProcAddress(const char* name))()
{
    void* context = nullptr;
    Binding* binding = CurrentBinding(&context);
    if (!binding) return nullptr;
    using GetProcAddressFunction = void (*(*)(const char*))();
    auto getProcAddress = reinterpret_cast<GetProcAddressFunction>(binding->Function(binding->getProcAddress));
    return getProcAddress ? getProcAddress(name) : nullptr;
}

GLBinding CurrentGLBinding(void** display)
{
    void* context = nullptr;
    Binding* binding = CurrentBinding(&context);
    *display = binding ? binding->Call(binding->getDisplay) : nullptr;
    return binding ? binding->kind : GLBinding::NONE;
}

} // namespace Marova
