#pragma once
// The module's process-wide state: its profile, what the host's context can
// do, the library's resource loader (textures and shaders are read through
// it) and the stream whose pass is running (for the exports that take no
// context).
#include "Capabilities.h"
#include "Profile.h"
#include "StreamContext.h"

#include <memory>
#include <vector>

namespace Welkara {
class ResourceLoader;
class Allocator;
}

namespace WelkaraGL {

class Backend {
public:
    explicit Backend(std::unique_ptr<Profile> profile);

    // The module's one instance; each module defines CreateProfile.
    static Backend& Instance();

    // A stream record for the context current on this thread, or null when
    // none is current or the profile cannot use it.
    StreamContext* SetEnvironment(bool rightHanded, Welkara::ResourceLoader* loader, Welkara::Allocator* allocator,
                                  bool avoidStalls, const char* userVertexShaderFile,
                                  const char* userFragmentShaderFile, bool useUBOs, bool streamFlag);
    void SetContext(StreamContext* ctx, void* streamContext);
    // The last calls for a stream: free its OpenGL objects. The record itself
    // stays with the module until it unloads, since the library may still pass
    // the context to release calls afterwards.
    void ShutdownShaderSystem(StreamContext* ctx);
    void ContextBeingDeleted(StreamContext* ctx);

    Profile& GetProfile() { return *profile_; }
    const Capabilities& Caps() const { return caps_; }
    Welkara::ResourceLoader* Loader() const { return loader_; }
    // The stream of the running pass (null before SetEnvironment).
    StreamContext* Current() const { return current_; }

    bool HasInstancing() const { return caps_.HasInstancing(); }
    bool HasUBOs() const { return caps_.HasUBOs(); }
    bool HasSSBOs() const { return caps_.HasSSBOs(); }
    bool Has64BitSupport() const { return caps_.Has64BitSupport(); }
    bool HasFloatTextures() const { return caps_.HasFloatTextures(); }
    bool HasQuads() const { return profile_->HasQuads(); }
    bool HasPointSprites() const { return caps_.AtLeast(2, 0); }
    // These modules drive no bindless path: NVIDIA's bindless buffer and
    // multi-draw entry points are not part of the OpenGL they link.
    bool HasBindlessTextures() const { return false; }
    bool HasBindlessIndirectRendering() const { return false; }

    void HeartBeat() {}

private:
    std::unique_ptr<Profile> profile_;
    Capabilities caps_;
    Welkara::ResourceLoader* loader_ = nullptr;
    Welkara::Allocator* allocator_ = nullptr;
    StreamContext* current_ = nullptr;
    std::vector<std::unique_ptr<StreamContext>> streams_;
};

// Defined by each module: its profile.
std::unique_ptr<Profile> CreateProfile();

// The stream record behind a context argument; the current one for null.
StreamContext& StreamOf(void* context);

} // namespace WelkaraGL
