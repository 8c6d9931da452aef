#pragma once
// `#include "Name.glsl"` for GLSL sources, which have no include directive of
// their own. The line is replaced by the named file, read from the including
// file's folder, so shaders that differ in a few lines share one text. Both
// libraries read the files through their own resource loader, given here as
// a callback.
#include <cctype>
#include <cstddef>
#include <functional>
#include <string>

namespace HalvaneCommon {

// Reads the text of the file at path; false when it cannot be read.
using ShaderFileReader = std::function<bool(const std::string& path, std::string* text)>;

// Includes nest at most this deep; deeper means an include cycle.
constexpr int kMaxShaderIncludeDepth = 8;
// The expanded text may grow to at most this many bytes (1 MiB, a hundred
// times the largest program here): a few small files that each include the
// next many times would otherwise expand to gigabytes within the depth.
constexpr std::size_t kMaxShaderSourceBytes = std::size_t(1) << 20;

namespace ShaderIncludeDetail {

enum class Directive { kNone, kInclude, kMalformed };

// `#include "Name"` on a line of its own (blanks allowed around the parts).
inline Directive ParseInclude(const std::string& line, std::string* name)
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
inline std::string FolderOf(const std::string& file)
{
    const std::size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Appends piece to *out unless the expansion, which began at out size
// outStart, would then exceed kMaxShaderSourceBytes.
inline bool Append(const std::string& piece, std::size_t outStart, const std::string& file, int lineNumber,
                   std::string* out, std::string* error)
{
    if (out->size() - outStart + piece.size() > kMaxShaderSourceBytes) {
        *error = file + " line " + std::to_string(lineNumber) + ": expanded source larger than " +
                 std::to_string(kMaxShaderSourceBytes) + " bytes";
        return false;
    }
    *out += piece;
    return true;
}

inline bool Expand(const std::string& file, const std::string& text, int source, int depth,
                   const ShaderFileReader& read, int* sources, std::size_t outStart, std::string* out,
                   std::string* error)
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
            if (!Append(line + "\n", outStart, file, lineNumber, out, error)) return false;
            break;
        case Directive::kMalformed:
            *error = file + " line " + std::to_string(lineNumber) + ": expected #include \"Name.glsl\"";
            return false;
        case Directive::kInclude: {
            if (depth >= kMaxShaderIncludeDepth) {
                *error = file + " line " + std::to_string(lineNumber) + ": includes nested deeper than " +
                         std::to_string(kMaxShaderIncludeDepth) + " files (an include cycle?)";
                return false;
            }
            const std::string path = FolderOf(file) + name;
            std::string included;
            if (!read || !read(path, &included)) {
                *error = file + " line " + std::to_string(lineNumber) + ": included file \"" + path +
                         "\" cannot be read";
                return false;
            }
            // Compile logs then give the included file's own line numbers
            // (and source string number), and the includer's stay its own.
            // Before GLSL 3.30 `#line N` numbers the next line N + 1.
            const int child = ++*sources;
            if (!Append("#line 0 " + std::to_string(child) + "\n", outStart, file, lineNumber, out, error) ||
                !Expand(path, included, child, depth + 1, read, sources, outStart, out, error) ||
                !Append("#line " + std::to_string(lineNumber) + " " + std::to_string(source) + "\n", outStart,
                        file, lineNumber, out, error))
                return false;
            break;
        }
        }
    }
    return true;
}

} // namespace ShaderIncludeDetail

// Appends text, the contents of file (a path as read gives it, whose folder
// the includes are relative to), to *out with its includes expanded, every
// line ending in '\n'. The text keeps source string number 0; included files
// get 1, 2, ... False, with *error saying where and why ("<file> line <n>:
// ..."), for a malformed or unreadable include, nesting deeper than
// kMaxShaderIncludeDepth or an expansion longer than kMaxShaderSourceBytes;
// *out is then incomplete.
inline bool ExpandShaderIncludes(const std::string& file, const std::string& text, const ShaderFileReader& read,
                                 std::string* out, std::string* error)
{
    int sources = 0;
    std::string ignored;
    return ShaderIncludeDetail::Expand(file, text, 0, 0, read, &sources, out->size(), out,
                                       error ? error : &ignored);
}

} // namespace HalvaneCommon
