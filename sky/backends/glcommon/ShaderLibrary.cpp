/*
 * Turns a shader file name, or two finished sources, into a linked program. LoadFromFile reads the
 * text through the host's resource loader, expands its includes, and puts the prelude and defines
 * before one shared body that is compiled once per stage. Failures on that path are reported to
 * the loader by file name and come back as null. The object holds no state of its own; the loader
 * and profile come from Backend on each call.
 */
#include "ShaderLibrary.h"

#include "Backend.h"

#include <HalvaneCommon/ShaderIncludes.h>
#include <Welkara/ResourceLoader.h>

#include <cctype>
#include <cstdio>

namespace WelkaraGL {

ShaderLibrary& ShaderLibrary::Instance()
{
    static ShaderLibrary library;
    return library;
}

// The extension is compared without regard to case, so "Sky.CG" also becomes "Sky.glsl". The casts
// keep tolower defined for bytes above 127.
std::string ShaderLibrary::SourceNameFor(const std::string& name)
{
    if (name.size() >= 3) {
        const std::string tail = name.substr(name.size() - 3);
        if (tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'c' &&
            std::tolower(static_cast<unsigned char>(tail[2])) == 'g')
            return name.substr(0, name.size() - 3) + ".glsl";
    }
    return name;
}

std::string ShaderLibrary::DefineLine(const std::string& entry)
{
    // Only the first equals sign splits: "A=B=C" gives "#define A B=C". A bare name is defined as
    // empty, not as 1.
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) return "#define " + entry + "\n";
    return "#define " + entry.substr(0, equals) + " " + entry.substr(equals + 1) + "\n";
}

bool ShaderLibrary::ReadResource(const std::string& name, std::string* text) const
{
    Welkara::ResourceLoader* loader = Backend::Instance().Loader();
    if (!loader) return false;
    char* data = nullptr;
    unsigned size = 0;
    if (!loader->LoadResource(name.c_str(), &data, &size, true) || !data) return false;
    // Copied before FreeResource releases the data; the length comes from the zero byte, not from
    // size.
    text->assign(data);  // text mode ends the data with a zero byte
    loader->FreeResource(data);
    return true;
}

ShaderProgram* ShaderLibrary::LoadFromFile(StreamContext& ctx, const char* shaderFile, const char* userVertexFile,
                                           const char* userFragmentFile, bool objectNames,
                                           const Welkara::ShaderDefineList* defines)
{
    if (!shaderFile) return nullptr;
    // The host hears of a program that cannot be built by its file's name.
    Welkara::ResourceLoader* loader = Backend::Instance().Loader();
    const std::string source = SourceNameFor(shaderFile);
    // Returns a null pointer so that a caller can report and return in one statement.
    const auto unusable = [loader](const std::string& name) {
        if (loader) loader->NoteUnusableResource(name.c_str());
        return nullptr;
    };
    // file holds the name that was really read, which the include expansion receives as the
    // including file. When both names fail, the .glsl name is the one reported.
    std::string file = source;
    std::string text;
    if (!ReadResource(file, &text)) {
        file = shaderFile;
        if (!ReadResource(file, &text)) return unusable(source);
    }
    std::string body, error;
    const HalvaneCommon::ShaderFileReader read = [this, &unusable](const std::string& path, std::string* included) {
        const bool found = ReadResource(path, included);
        if (!found) unusable(path);
        return found;
    };
    if (!HalvaneCommon::ExpandShaderIncludes(file, text, read, &body, &error)) {
        std::fprintf(stderr, "Welkara: %s\nWelkara: %s is not built\n", error.c_str(), shaderFile);
        return unusable(file);
    }
    std::string defineLines;
    // Defines follow the prelude and precede the body, so the body's conditionals see them in both
    // stages.
    if (defines)
        for (const std::string& entry : *defines) defineLines += DefineLine(entry);
    const Profile& profile = Backend::Instance().GetProfile();
    std::vector<ShaderProgram::Stage> stages;
    for (bool fragment : {false, true}) {
        // Before GLSL 3.30 (both profiles' versions) `#line N` numbers the
        // next line N + 1.
        std::string source = profile.ShaderPrelude(fragment) + defineLines + "#line 0\n" + body;
        stages.push_back({fragment ? GLenum(GL_FRAGMENT_SHADER) : GLenum(GL_VERTEX_SHADER), source});
    }
    // The application's own shader files, compiled as extra stages of the same kind.
    const char* userFiles[2] = {userVertexFile && *userVertexFile ? userVertexFile : nullptr,
                                userFragmentFile && *userFragmentFile ? userFragmentFile : nullptr};
    // User files get the prelude but neither the defines nor include expansion. One that cannot be
    // read is skipped, and the program is built from the other stages.
    for (int i = 0; i < 2; ++i) {
        std::string user;
        if (userFiles[i] && ReadResource(userFiles[i], &user))
            stages.push_back({i == 0 ? GLenum(GL_VERTEX_SHADER) : GLenum(GL_FRAGMENT_SHADER),
                              profile.ShaderPrelude(i == 1) + user});
    }
    ShaderProgram* program = ShaderProgram::Build(shaderFile, stages, ctx.userShaders, objectNames);
    if (!program) unusable(file);
    return program;
}

// No prelude is added, so each source must bring its own version line and declarations.
ShaderProgram* ShaderLibrary::LoadFromSource(StreamContext& ctx, const char* vertexSource, const char* fragmentSource)
{
    if (!vertexSource || !fragmentSource) return nullptr;
    return ShaderProgram::Build("shader from source",
                                {{GL_VERTEX_SHADER, vertexSource}, {GL_FRAGMENT_SHADER, fragmentSource}},
                                ctx.userShaders, false);
}

} // namespace WelkaraGL
