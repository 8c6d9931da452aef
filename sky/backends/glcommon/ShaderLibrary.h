#pragma once
// Finds and builds the library's programs. "Shaders/X.cg" is read as
// "Shaders/X.glsl" from the resource folder (the literal name when that is
// missing): one source per program with WK_VERTEX and WK_FRAGMENT sections,
// headed by the profile's prelude and one #define per entry of the list.
// A line `#include "Name.glsl"` is replaced by that file, read from the
// including file's folder (HalvaneCommon/ShaderIncludes.h), so programs that
// differ only in their defines share one body.
#include "ShaderProgram.h"
#include "StreamContext.h"

#include <Welkara/RendererLists.h>

#include <string>

namespace WelkaraGL {

class ShaderLibrary {
public:
    static ShaderLibrary& Instance();

    ShaderProgram* LoadFromFile(StreamContext& ctx, const char* shaderFile, const char* userVertexFile,
                                const char* userFragmentFile, bool objectNames,
                                const Welkara::ShaderDefineList* defines);
    // Complete sources, compiled as given.
    ShaderProgram* LoadFromSource(StreamContext& ctx, const char* vertexSource, const char* fragmentSource);

    // "Shaders/Sky.cg" -> "Shaders/Sky.glsl"; other names unchanged.
    static std::string SourceNameFor(const std::string& name);
    // "NAME" -> "#define NAME", "NAME=VALUE" -> "#define NAME VALUE".
    static std::string DefineLine(const std::string& entry);

private:
    bool ReadResource(const std::string& name, std::string* text) const;
};

} // namespace WelkaraGL
