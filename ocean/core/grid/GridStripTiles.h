#pragma once
// The tiles of the strip a renderer lays the projected grid's rows in each
// frame (GridTiles.h), told apart for the frame's grid as the grid programs
// place, damp and shade the sea (GridTileClassifier): the rows where it lies
// flat, those fine enough for every second vertex, the tiles no wake stirs,
// and, where the vertices sample the environment's height map, the tiles
// that lie flat over water deep enough for its depth to change no pixel.
// The sea floor's heights are built anew only for a new copy of the height
// map.
#include "GridTiles.h"
#include "GridTileClassifier.h"
#include "LandHeights.h"

#include <cstdint>

namespace Marova {

class Camera;
class GridWakeBounds;
class ProjectedGrid;
struct GridFrame;

// What the renderer's grid program does beyond the grid's own code.
struct GridStripProgram {
    // The vertices run no hooks of the host's.
    bool ownCodeOnly = true;
    // How far from the camera the wakes the program was last given reach
    // (0: none), and the sea they stir (null: no wake is told apart).
    double wakesReach = 0.0;
    const GridWakeBounds* wakes = nullptr;
};

class GridStripTiles {
public:
    // The tiles for the grid as the frame places it; false where none is
    // worth a strip of its own (GridTileClassifier::Classify).
    bool Classify(const ProjectedGrid& grid, const GridFrame& frame, Camera* camera, const GridStripProgram& program);
    // The tiles the last Classify told apart.
    const GridTiles& GetTiles() const { return tiles_; }

private:
    // Where the vertices sample the environment's height map and run the
    // grid's own code alone: the floor from the water model's copy of it,
    // how deep the water must lie for its depth, and the breakers it raises,
    // to change no pixel by more than a level, and where the waves leave the
    // sea flat: beyond damping, where the water model damps them out. The
    // floor's heights are null without a copy.
    GridTileInputs::SeaFloor SeaFloorFor(const ProjectedGrid& grid, Camera* camera, double damping);

    GridTiles tiles_;
    // The floor's heights from the water model's copy of the height map,
    // and the copy and scale they were built from.
    LandHeights seaFloor_;
    std::uint64_t seaFloorRevision_ = 0;
    float seaFloorScale_ = 0.0f;
    float seaFloorOffset_ = 0.0f;
};

} // namespace Marova
