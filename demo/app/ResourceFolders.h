#pragma once
// Where the libraries' run-time files are: the sky's in ".\Resources", the
// ocean's in ".\MarovaResources\" when its "marova.config" is readable there,
// else in the folder the build staged them in. Names follow the platform path
// rules (either separator, case-insensitive fallback). The program cannot run
// without the sky's; without the ocean's it runs without water.
#include <string>

struct ResourceFolders {
    std::string sky;     // absolute, ending in '/'; empty when missing
    std::string ocean;   // absolute, ending in '/'; empty when missing
    std::string program; // the running program's own folder, ending in '/'
    bool oceanFromBuild = false; // the ocean's are the build's staged copy

    // Resolves both from the current folder; fallbackOceanFolder is the
    // staged copy.
    static ResourceFolders Find(const std::string& fallbackOceanFolder);

    // Why the program cannot start: the sky's folder is missing, or its
    // settings file cannot be read there; the folder it looked in, and the
    // program's own folder when that one holds them. Empty when it can.
    std::string MissingSkyMessage() const;
    // The line saying where the ocean's files come from when they are not
    // the run folder's: the build's copy, or none, and the scene runs without
    // water. Empty when the run folder holds them.
    std::string OceanNotice() const;
};
