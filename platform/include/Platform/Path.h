#pragma once
// Path rules shared by both libraries' resource loaders and the demo.
// Names may use either separator; files are opened with the host's ('/').
// Stored folders end in the separator.
#include <cstdio>
#include <string>

namespace Platform {

constexpr char kSeparator = '/';

// Both separators become '/', runs of separators collapse to one.
std::string NormalizeSeparators(const std::string& path);

// Normalised, with exactly one trailing '/' (empty stays empty).
std::string AsFolder(const std::string& folder);

// folder + name, both normalised ("a/" + "\\b\\c.txt" gives "a/b/c.txt").
std::string JoinPath(const std::string& folder, const std::string& name);

// Absolute, normalised form of a path (it need not exist). Empty on failure.
std::string AbsolutePath(const std::string& path);

// The path that exists on disk for this name: the name itself when it exists,
// else the first match found by comparing each component case-insensitively.
// Empty when neither exists.
std::string ResolveExistingPath(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// fopen through ResolveExistingPath (mode as for fopen). Null on failure.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Whole file into memory; false on failure.
bool ReadWholeFile(const std::string& path, std::string& contents);

} // namespace Platform
