#pragma once
// The star list of a sky: the built-in table, or records read from a
// catalogue text file through the process resource loader.
//
// File format: one star a line, comma-separated: magnitude, right ascension,
// declination (radians), red, green, blue (0-255), proper motion in right
// ascension and in declination (radians per year); fields after the eighth
// are ignored. Lines are taken line-feed separated with a trailing carriage
// return and surrounding blanks dropped. Blank lines, lines with fewer than
// the three position fields and lines whose fields are not numbers are
// skipped, so that neither Windows line ends nor headers become stars at
// (0, 0). Missing colour fields give white, missing proper motions zero, and
// colours are held within 0-255.
#include "StarRecord.h"

#include <Welkara/MemObject.h>
#include <Welkara/WelkaraAllocator.h>

#include <string>

namespace Welkara {

class StarCatalogue : public MemObject {
public:
    // Starts with the built-in table.
    StarCatalogue() = default;
    StarCatalogue(const StarCatalogue&) = delete;
    StarCatalogue& operator=(const StarCatalogue&) = delete;
    virtual ~StarCatalogue() = default;

    // False, keeping the current records, for a null name, without a process
    // resource loader or when the file cannot be read.
    bool LoadFile(const char* file);
    // Records from catalogue text; always true.
    bool LoadText(const char* text);
    void UseBuiltIn();

    // False when the line is no star (see the file format above).
    static bool ParseCatalogLine(const std::string& line, StarRecord* out);

    const StarRecord* GetRecords() const;
    // Records before the first end record (all of them in a file without one).
    int GetRecordCount() const { return recordCount_; }
    // Records before the end with magnitude below the limit.
    int CountBrighterThan(double magnitude) const;
    bool IsBuiltIn() const { return !ownsRecords_; }

private:
    void CountRecords();

    WkVector<StarRecord> loaded_;
    bool ownsRecords_ = false;
    int recordCount_ = CountBuiltIn();

    static int CountBuiltIn();
};

} // namespace Welkara
