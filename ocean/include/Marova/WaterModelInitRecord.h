#pragma once
// What the ocean hands a water model's Initialize.

namespace Marova {

class ProjectedGrid;

struct WaterModelInitRecord {
    bool enableHeightReads = false; // keep CPU copies of GPU results for height queries
    bool noGPGPU = false;           // rebuilding after a failed GPU update: skip GPU back-ends
    ProjectedGrid* grid = nullptr;
};

} // namespace Marova
