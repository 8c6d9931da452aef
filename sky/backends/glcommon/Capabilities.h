#pragma once
// What the current OpenGL context offers, read from its version and extension
// strings (looking up an unknown entry point on Mesa yields a stub, so names
// prove nothing).
#include <set>
#include <string>

namespace WelkaraGL {

class Capabilities {
public:
    // Reads the current context; false when no context is current.
    bool Read();

    int Major() const { return major_; }
    int Minor() const { return minor_; }
    bool AtLeast(int major, int minor) const { return major_ > major || (major_ == major && minor_ >= minor); }
    bool IsCoreProfile() const { return core_; }
    bool HasExtension(const char* name) const { return extensions_.count(name) != 0; }

    bool HasInstancing() const;
    bool HasUBOs() const;
    bool HasSSBOs() const;
    bool Has64BitSupport() const;
    bool HasFloatTextures() const;
    bool HasVertexArrays() const;

private:
    int major_ = 0;
    int minor_ = 0;
    bool core_ = false;
    std::set<std::string> extensions_;
};

} // namespace WelkaraGL
