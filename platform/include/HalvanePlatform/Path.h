#pragma once
// Path rules shared by both libraries' resource loaders and the demo.
// Names may use either separator; files are opened with the host's ('/').
// Stored folders end in the separator.
#include <cstdio>
#include <string>

namespace Platform {

constexpr char kSeparator = '/';

// Both separators become '/', runs of separators collapse to one (so a
// leading "\\\\server" becomes "/server"). Nothing else changes.
std::string NormalizeSeparators(const std::string& path);

// Normalised, with exactly one trailing '/' (empty stays empty).
std::string AsFolder(const std::string& folder);

// folder + name, both normalised ("a/" + "\\b\\c.txt" gives "a/b/c.txt"): the
// name counts as relative to the folder even with a leading separator. An
// empty folder gives the normalised name alone.
std::string JoinPath(const std::string& folder, const std::string& name);

// Absolute, normalised form of a path (it need not exist): relative paths are
// taken from the current folder, "." and ".." are removed textually (".." at
// the root stays there), links are not followed, and a trailing '/' is kept.
// Empty for an empty path or when the current folder is unknown.
std::string AbsolutePath(const std::string& path);

// The path that exists on disk for this name, normalised: the name itself
// when it exists, else the one found by matching each missing component
// against its folder's entries ignoring ASCII case (the first such entry in
// byte order when several match). Empty when neither exists.
std::string ResolveExistingPath(const std::string& path);

// Through ResolveExistingPath; a file is anything that is not a folder.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// fopen through ResolveExistingPath (mode as for fopen). A missing file opened
// for writing is made in its folder as found by ResolveExistingPath, under the
// name given. Null on failure.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Whole file into memory; false on failure.
bool ReadWholeFile(const std::string& path, std::string& contents);

} // namespace Platform
