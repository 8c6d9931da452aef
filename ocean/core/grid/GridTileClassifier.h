#pragma once
// The projected grid's tiles told apart (GridTiles.h) on a flat world: from
// where each tile's corners meet the sea, as the flat grid program casts
// them, which tiles lie under land, which rows lie flat, which rows and tiles
// are fine enough for every second vertex or column, which tiles lie flat on
// their own over deep water, and which no wake stirs. Each rule is a step of
// its own, which reads from the tiles what the steps before it marked.
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>

#include "GridRowWarp.h"
#include "GridTiles.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Marova {

class Camera;
class GridWakeBounds;
class LandHeights;

// What the tiles are told from. ProjectedGrid::GetTileInputs fills in the
// grid's own part (its world, its sea and its host's terrain); the caller
// says what to tell.
struct GridTileInputs {
    // The frame's grid: the projector and its rows' warp it draws with, the
    // camera, the grid's vertices along each side, and the cells a tile
    // spans along each side.
    Matrix4 projector;
    GridRowWarp warp;
    const Camera* camera = nullptr;
    int gridResolution = 0;
    int tileCells = 0;

    // The grid lies on a flat world (false for a round one, and for a grid
    // without environment: nothing is told there), Z up or Y up.
    bool flat = false;
    bool zUp = false;
    double seaLevel = 0.0;
    // The depths of the near and far planes (normalised device
    // coordinates) and the grid program's depth offset.
    double nearClip = -1.0;
    double farClip = 1.0;
    double depthOffset = 0.0;
    // How far the waves may move the surface (world units), and the
    // distance over which the grid program damps them out (0: not at all).
    double waveReach = 0.0;
    double dampingDistance = 0.0;
    // The host's terrain, drawn before the sea (null: none), and how far
    // from the camera it is drawn whole (0: nowhere).
    const LandHeights* terrain = nullptr;
    double terrainHidesSeaWithin = 0.0;

    // The rows of tiles from which every tile lies further than this from
    // the camera across the sea lie flat (HUGE_VAL: none).
    double flatBeyond = HUGE_VAL;
    // A row of tiles whose every cell spans less than halfCellBelow across
    // the sea, where the waves rise less than halfRiseBelow of the grid's
    // columns on screen, takes every second vertex (0: none); or one whose
    // every tile lies no nearer than wakesReach, where the waves damped as
    // at the tile's nearest edge rise less than dampedRiseBelow columns
    // (0: none).
    double halfCellBelow = 0.0;
    double halfRiseBelow = 0.0;
    double dampedRiseBelow = 0.0;
    double wakesReach = 0.0;
    // The sea the wakes stir (null: no wake is told apart).
    const GridWakeBounds* wakes = nullptr;

    // A sea floor whose depths the vertices sample: no row lies flat as a
    // whole, but a tile of a row drawn vertex by vertex lies flat on its own
    // where it lies wholly on the sea beyond flatBeyond, calm, and the floor
    // deep under it.
    struct SeaFloor {
        // Where the waves are damped out.
        double flatBeyond = HUGE_VAL;
        const LandHeights* heights = nullptr;  // the floor's heights, world units
        double beyond = 0.0;                   // the floor's height beyond the map
        double depth = 0.0;                    // the least depth of the water
        // The least depth where the camera looks straight down; as it looks
        // further across the sea, less by the sine of the view's slope.
        double depthStraightDown = 0.0;
    };
    const SeaFloor* floor = nullptr;  // null: none
};

class GridTileClassifier {
public:
    // Places the tiles' corners on the sea for the inputs, which it keeps a
    // copy of (the camera, terrain, wakes and floor they point to must
    // outlive it).
    explicit GridTileClassifier(const GridTileInputs& inputs);

    // Whether the inputs ask anything that can be told: on a flat world,
    // with a camera above the sea, a grid of two vertices or more, tiles of
    // a cell or more, and something to tell.
    bool IsUsable() const { return usable_; }

    // Every step in order, on tiles made anew. False when no step marked
    // anything (no tile calm, under land, in part or whole, or flat on its
    // own, no row or tile on every second vertex or column) and no sea
    // before the horizon lies in the flat rows; and when the inputs are not
    // usable, the tiles then empty.
    bool Classify(GridTiles& tiles) const;

    // The steps, in the order Classify takes them; each writes its own
    // marks into tiles, reads the marks the steps before it wrote, and
    // answers whether it marked any. Usable inputs only.

    // The tiles' count and size, every mark cleared.
    void Begin(GridTiles& tiles) const;
    // Flat beyond the damping: the rows from the first whose every tile's
    // near edge lies beyond flatBeyond (none over a sea floor), and among
    // them those the far plane crosses, which are not flat in depth.
    void MarkFlatRows(GridTiles& tiles) const;
    void MarkRowsAcrossFarPlane(GridTiles& tiles) const;
    // The tiles on the sea that no wake comes within the waves' reach of
    // (only when there are wakes).
    bool MarkCalmTiles(GridTiles& tiles) const;
    // Every second vertex near the eye: the rows before the flat ones whose
    // cells are fine and waves low on screen, or whose waves, damped as at
    // each tile's nearest edge where no wake reaches, rise less still.
    bool MarkEverySecondVertexRows(GridTiles& tiles) const;
    // In the other rows before the flat ones, the calm tiles whose cells'
    // sides across the rows alone are fine and the damped waves low.
    bool MarkEverySecondColumnTiles(GridTiles& tiles) const;
    // Over a sea floor, the calm tiles of the rows drawn vertex by vertex
    // that lie flat on their own over deep water.
    bool MarkFlatTiles(GridTiles& tiles) const;
    // Whether sea before the horizon lies in the flat rows, which then are
    // worth a strip of their own.
    bool SeaInFlatRows(const GridTiles& tiles) const;
    // Under land: the tiles whose sea the host's terrain hides.
    bool MarkUnderLand(GridTiles& tiles) const;
    // The coast's quarters: in the tiles not wholly under land, of a row
    // drawn finer than a cell to a tile and not flat on their own, with
    // ground above the waves in them, the quarters the terrain hides (tiles
    // of a side that divides by 4, whole ones).
    bool MarkCoastQuarters(GridTiles& tiles) const;

private:
    struct SeaCorner {
        bool onSea = false;  // the ray meets the sea before the horizon
        bool pastFar = true; // beyond the far plane (as is the horizon)
        Vector3 across;      // from the camera to the point, along the sea
        Vector3 map;         // on the hiding terrain's map
        Vector3 floorMap;    // on the sea floor's map
    };
    // The corners of a tile (or of a part of one) in order round it.
    using Quad = std::array<const SeaCorner*, 4>;

    // Where grid vertex (first, second) meets the sea.
    SeaCorner CornerAt(int first, int second) const;
    const SeaCorner& Corner(int a, int b) const
    {
        return corners_[static_cast<std::size_t>(a) * (along_ + 1) + b];
    }
    Quad TileCorners(int a, int b) const
    {
        return Quad{&Corner(a, b), &Corner(a + 1, b), &Corner(a + 1, b + 1), &Corner(a, b + 1)};
    }
    static bool AllOnSea(const Quad& q);
    // The distance from the camera's foot to the segment between two
    // corners along the sea, and to a tile's nearest edge.
    static double DistanceAcross(const SeaCorner& a, const SeaCorner& b);
    static double NearestEdge(const Quad& q);
    // The cells the tile at a along either side spans (the last tiles may
    // span fewer).
    int Span(int tile) const;
    // Whether the cells between two corners span less than halfCellBelow.
    bool CellBelow(const SeaCorner& a, const SeaCorner& b, int cells) const;
    // Whether waves that reach this far rise less than riseBelow of the
    // grid's columns on screen at a corner on the sea.
    bool LowBy(const SeaCorner& c, double reach, double riseBelow) const;
    bool AllLowBy(const Quad& q, double reach, double riseBelow) const;
    // The waves' reach as the grid program damps it at a distance across
    // the sea.
    double DampedReach(double distance) const;
    // Whether every cell of the tile is fine and the waves low at its
    // corners; whether, away from the wakes, the damped waves rise less
    // than dampedRiseBelow at its corners.
    bool FineTile(int a, int b) const;
    bool DampedLowTile(int a, int b) const;
    bool FlatOverDeepWater(int a, int b) const;
    // The box on the terrain's map round the points, false when one misses
    // the sea; whether the terrain hides the sea between them.
    static bool MapBox(const Quad& c, double& u0, double& v0, double& u1, double& v1);
    bool Hidden(const Quad& c) const;
    // The quarters of tile (a, b) the terrain hides, bit 2 qa + qb.
    std::uint8_t HiddenQuarters(int a, int b) const;

    GridTileInputs in_;
    bool usable_ = false;
    bool hides_ = false;            // the terrain hides some sea
    Vector3 up_, east_, north_;
    Vector3 position_;              // the camera's
    double height_ = 0.0;           // the camera's above the sea
    double horizon_ = 0.0;          // how far across the sea the rays reach
    Matrix4 viewProjection_;        // camera-relative, as the grid program casts its rays
    Matrix4 inverse_;
    double farLimit_ = 0.0;         // where the grid program keeps the sea inside the far plane
    double heightOverWidth_ = 1.0;  // the view's
    double columnsPerUnit_ = 0.0;   // the grid's columns per unit of the view's width
    // The ground must stand higher than the waves' tops, this much wider
    // on the map than the sea it hides.
    double widenU_ = 0.0, widenV_ = 0.0, waveTops_ = 0.0;
    int across_ = 0, along_ = 0;
    std::vector<SeaCorner> corners_;  // (across + 1) x (along + 1), tile corner (a, b) at a * (along + 1) + b
};

} // namespace Marova
