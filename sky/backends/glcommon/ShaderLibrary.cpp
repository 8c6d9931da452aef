#include "ShaderLibrary.h"

#include "Backend.h"

#include <Welkara/ResourceLoader.h>

#include <cctype>
#include <cstdio>

namespace WelkaraGL {

namespace {

enum class Directive { kNone, kInclude, kMalformed };

// `#include "Name"` on a line of its own (blanks allowed around the parts).
Directive ParseInclude(const std::string& line, std::string* name)
{
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return Directive::kNone;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return Directive::kNone;
    i += 7;
    if (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
        return Directive::kNone;
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos || line[i] != '"') return Directive::kMalformed;
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string::npos || close == i + 1) return Directive::kMalformed;
    if (line.find_first_not_of(" \t\r", close + 1) != std::string::npos) return Directive::kMalformed;
    *name = line.substr(i + 1, close - i - 1);
    return Directive::kInclude;
}

// "Shaders/Sky.glsl" -> "Shaders/"; "" for a name without a folder.
std::string FolderOf(const std::string& file)
{
    const std::size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

} // namespace

ShaderLibrary& ShaderLibrary::Instance()
{
    static ShaderLibrary library;
    return library;
}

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
    text->assign(data);  // text mode ends the data with a zero byte
    loader->FreeResource(data);
    return true;
}

bool ShaderLibrary::ExpandIncludes(const std::string& file, const std::string& text, int source, int depth,
                                   int* sources, std::string* out) const
{
    int lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        std::string name;
        switch (ParseInclude(line, &name)) {
        case Directive::kNone:
            *out += line + "\n";
            break;
        case Directive::kMalformed:
            std::fprintf(stderr, "Welkara: %s line %d: expected #include \"Name.glsl\"\n", file.c_str(), lineNumber);
            return false;
        case Directive::kInclude: {
            if (depth >= kMaxIncludeDepth) {
                std::fprintf(stderr, "Welkara: %s line %d: includes nested deeper than %d files (an include cycle?)\n",
                             file.c_str(), lineNumber, kMaxIncludeDepth);
                return false;
            }
            const std::string path = FolderOf(file) + name;
            std::string included;
            if (!ReadResource(path, &included)) {
                std::fprintf(stderr, "Welkara: %s line %d: included file \"%s\" cannot be read\n", file.c_str(),
                             lineNumber, path.c_str());
                return false;
            }
            // Compile logs then give the included file's own line numbers
            // (and source string number), and the includer's stay its own.
            const int child = ++*sources;
            *out += "#line 0 " + std::to_string(child) + "\n";
            if (!ExpandIncludes(path, included, child, depth + 1, sources, out)) return false;
            *out += "#line " + std::to_string(lineNumber) + " " + std::to_string(source) + "\n";
            break;
        }
        }
    }
    return true;
}

ShaderProgram* ShaderLibrary::LoadFromFile(StreamContext& ctx, const char* shaderFile, const char* userVertexFile,
                                           const char* userFragmentFile, bool objectNames,
                                           const Welkara::ShaderDefineList* defines)
{
    if (!shaderFile) return nullptr;
    std::string file = SourceNameFor(shaderFile);
    std::string text;
    if (!ReadResource(file, &text)) {
        file = shaderFile;
        if (!ReadResource(file, &text)) return nullptr;
    }
    std::string body;
    int sources = 0;
    if (!ExpandIncludes(file, text, 0, 0, &sources, &body)) {
        std::fprintf(stderr, "Welkara: %s is not built\n", shaderFile);
        return nullptr;
    }
    std::string defineLines;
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
    for (int i = 0; i < 2; ++i) {
        std::string user;
        if (userFiles[i] && ReadResource(userFiles[i], &user))
            stages.push_back({i == 0 ? GLenum(GL_VERTEX_SHADER) : GLenum(GL_FRAGMENT_SHADER),
                              profile.ShaderPrelude(i == 1) + user});
    }
    return ShaderProgram::Build(shaderFile, stages, ctx.userShaders, objectNames);
}

ShaderProgram* ShaderLibrary::LoadFromSource(StreamContext& ctx, const char* vertexSource, const char* fragmentSource)
{
    if (!vertexSource || !fragmentSource) return nullptr;
    return ShaderProgram::Build("shader from source",
                                {{GL_VERTEX_SHADER, vertexSource}, {GL_FRAGMENT_SHADER, fragmentSource}},
                                ctx.userShaders, false);
}

} // namespace WelkaraGL
