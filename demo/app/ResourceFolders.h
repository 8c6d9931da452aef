#pragma once
// Where the libraries' run-time files are: the sky's in ".\Resources", the
// ocean's in ".\MarovaResources\" when its "marova.config" is readable there,
// else in the folder the build staged them in. Names follow the platform path
// rules (either separator, case-insensitive fallback).
#include <string>

struct ResourceFolders {
    std::string sky;   // absolute, ending in '/'; empty when missing
    std::string ocean; // absolute, ending in '/'; empty when missing

    // Resolves both from the current folder; fallbackOceanFolder is the
    // staged copy.
    static ResourceFolders Find(const std::string& fallbackOceanFolder);

    // The message for the first missing folder, empty when both exist.
    std::string MissingFolderMessage() const;
};
