#include "GridTileClassifier.h"

#include <Marova/Camera.h>
#include <Marova/Vector4.h>

#include "GridWakeBounds.h"
#include "LandHeights.h"

#include <algorithm>

namespace Marova {

namespace {

// Beyond this many camera heights (and never nearer than 100 units) the
// grid program lays its rays flat at the horizon.
constexpr double kHorizonHeights = 10000.0;
constexpr double kLowestHorizonHeight = 100.0;
// The sea program counts the water's thickness along the view as its depth
// over the sine of the view's slope, but no less than this.
constexpr double kLeastViewSlope = 0.05;

} // namespace

GridTileClassifier::GridTileClassifier(const GridTileInputs& inputs) : in_(inputs)
{
    hides_ = in_.terrain && !in_.terrain->IsEmpty() && in_.terrainHidesSeaWithin > 0.0;
    const bool asked = hides_ || in_.flatBeyond < HUGE_VAL || in_.halfCellBelow > 0.0 || in_.dampedRiseBelow > 0.0 ||
                       in_.wakes;
    if (!in_.camera || !in_.flat || !asked || in_.tileCells < 1 || in_.gridResolution < 2) return;
    up_ = in_.zUp ? Vector3(0.0, 0.0, 1.0) : Vector3(0.0, 1.0, 0.0);
    east_ = Vector3(1.0, 0.0, 0.0);
    north_ = in_.zUp ? Vector3(0.0, 1.0, 0.0) : Vector3(0.0, 0.0, 1.0);
    position_ = in_.camera->GetPosition();
    height_ = position_.Dot(up_) - in_.seaLevel;
    if (!(height_ > 0.0)) return;
    usable_ = true;
    horizon_ = kHorizonHeights * std::max(height_, kLowestHorizonHeight);

    // Camera-relative, as the grid program casts its rays.
    Matrix4 view = in_.camera->GetModelviewMatrix();
    view.elem[3][0] = view.elem[3][1] = view.elem[3][2] = 0.0;
    const Matrix4& projection = in_.camera->GetProjectionMatrix();
    viewProjection_ = view.Multiply(projection);
    viewProjection_.Inverse(inverse_, 1e-12);
    farLimit_ = in_.farClip - (in_.farClip - in_.nearClip) * 1e-5;
    // The view's height over its width, and the grid's columns across it.
    heightOverWidth_ = projection.elem[1][1] != 0.0 ? projection.elem[0][0] / projection.elem[1][1] : 1.0;
    columnsPerUnit_ = (in_.gridResolution - 1) / 2.0;
    if (hides_) {
        // The waves may move the surface this far across and up: the
        // ground must stand higher than that all round a tile.
        const LandHeights& land = *in_.terrain;
        const Vector3 origin = land.ToMap(Vector3());
        const Vector3 acrossEast = land.ToMap(east_ * in_.waveReach) - origin;
        const Vector3 acrossNorth = land.ToMap(north_ * in_.waveReach) - origin;
        widenU_ = std::abs(acrossEast.x) + std::abs(acrossNorth.x);
        widenV_ = std::abs(acrossEast.y) + std::abs(acrossNorth.y);
        waveTops_ = in_.seaLevel + in_.waveReach;
    }

    const int n = in_.gridResolution;
    across_ = along_ = (n - 1 + in_.tileCells - 1) / in_.tileCells;
    corners_.resize(static_cast<std::size_t>(across_ + 1) * (along_ + 1));
    for (int a = 0; a <= across_; ++a)
        for (int b = 0; b <= along_; ++b)
            corners_[static_cast<std::size_t>(a) * (along_ + 1) + b] =
                CornerAt(std::min(a * in_.tileCells, n - 1), std::min(b * in_.tileCells, n - 1));
}

GridTileClassifier::SeaCorner GridTileClassifier::CornerAt(int first, int second) const
{
    SeaCorner corner;
    const int n = in_.gridResolution;
    const double x = first / double(n - 1) * 2.0 - 1.0;
    const double y = in_.warp.Warp(second / double(n - 1) * 2.0 - 1.0);
    const Vector4 screen = Vector4(x, y, 0.0, 1.0).MultiplyMatrix(in_.projector);
    if (screen.w == 0.0) return corner;
    const Vector4 p0 = Vector4(screen.x / screen.w, screen.y / screen.w, 0.0, 1.0).MultiplyMatrix(inverse_);
    const Vector4 p1 = Vector4(screen.x / screen.w, screen.y / screen.w, 1.0, 1.0).MultiplyMatrix(inverse_);
    if (p0.w == 0.0 || p1.w == 0.0) return corner;
    const Vector3 a = p0.XYZ() / p0.w, b = p1.XYZ() / p1.w;
    // Reversed depth puts depth 1 in front.
    const bool reversed = b.Dot(b) < a.Dot(a);
    const Vector3 origin = reversed ? b : a;
    Vector3 direction = reversed ? a - b : b - a;
    const double length = direction.Length();
    if (!(length > 0.0)) return corner;
    direction = direction / length;
    const double facing = direction.Dot(up_);
    if (!(facing < -1e-6)) return corner;
    const double t = -(origin.Dot(up_) + height_) / facing;
    if (!(t > 0.0 && t <= horizon_)) return corner;
    const Vector3 offset = origin + direction * t;
    corner.onSea = true;
    corner.across = offset - up_ * offset.Dot(up_);
    const Vector4 clip = Vector4(offset.x, offset.y, offset.z, 1.0).MultiplyMatrix(viewProjection_);
    const double depth = clip.w > 0.0 ? clip.z / clip.w + in_.depthOffset : in_.farClip;
    corner.pastFar = in_.farClip > in_.nearClip ? depth > farLimit_ : depth < farLimit_;
    if (hides_) corner.map = in_.terrain->ToMap(position_ + offset);
    if (in_.floor && in_.floor->heights) corner.floorMap = in_.floor->heights->ToMap(position_ + offset);
    return corner;
}

bool GridTileClassifier::Classify(GridTiles& tiles) const
{
    tiles = GridTiles();
    if (!usable_) return false;
    Begin(tiles);
    MarkFlatRows(tiles);
    MarkRowsAcrossFarPlane(tiles);
    bool any = MarkCalmTiles(tiles);
    any = MarkEverySecondVertexRows(tiles) || any;
    any = MarkEverySecondColumnTiles(tiles) || any;
    any = MarkFlatTiles(tiles) || any;
    // Rows past the horizon alone, folded onto it, are not worth a strip of
    // their own.
    any = any || SeaInFlatRows(tiles);
    any = MarkUnderLand(tiles) || any;
    return MarkCoastQuarters(tiles) || any;
}

void GridTileClassifier::Begin(GridTiles& tiles) const
{
    tiles = GridTiles();
    tiles.cells = in_.tileCells;
    tiles.across = across_;
    tiles.along = along_;
    tiles.flatFrom = along_;
}

// --- Flat beyond the damping ----------------------------------------------------

void GridTileClassifier::MarkFlatRows(GridTiles& tiles) const
{
    // The sea lies further from the camera up each column of tiles.
    tiles.flatFrom = tiles.along;
    while (tiles.flatFrom > 0 && !in_.floor) {
        const int b = tiles.flatFrom - 1;
        bool far = true;
        for (int a = 0; a < tiles.across && far; ++a) far = DistanceAcross(Corner(a, b), Corner(a + 1, b)) >= in_.flatBeyond;
        if (!far) break;
        tiles.flatFrom = b;
    }
}

void GridTileClassifier::MarkRowsAcrossFarPlane(GridTiles& tiles) const
{
    tiles.acrossFarPlane.assign(static_cast<std::size_t>(tiles.along), 0);
    for (int b = tiles.flatFrom; b < tiles.along; ++b) {
        for (int a = 0; a < tiles.across; ++a) {
            const bool past = Corner(a, b).pastFar;
            if (Corner(a + 1, b).pastFar != past || Corner(a, b + 1).pastFar != past ||
                Corner(a + 1, b + 1).pastFar != past) {
                tiles.acrossFarPlane[static_cast<std::size_t>(b)] = 1;
                break;
            }
        }
    }
}

bool GridTileClassifier::SeaInFlatRows(const GridTiles& tiles) const
{
    for (int a = 0; a <= tiles.across && tiles.flatFrom < tiles.along; ++a)
        if (Corner(a, tiles.flatFrom).onSea) return true;
    return false;
}

// --- The wakes --------------------------------------------------------------

bool GridTileClassifier::MarkCalmTiles(GridTiles& tiles) const
{
    if (!in_.wakes) return false;
    bool any = false;
    tiles.calm.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
    for (int a = 0; a < tiles.across; ++a) {
        for (int b = 0; b < tiles.along; ++b) {
            const Quad q = TileCorners(a, b);
            if (!AllOnSea(q)) continue;
            double quad[4][2];
            for (int i = 0; i < 4; ++i) {
                quad[i][0] = q[i]->across.Dot(east_);
                quad[i][1] = q[i]->across.Dot(north_);
            }
            if (in_.wakes->Touches(quad, in_.waveReach, position_, east_, north_)) continue;
            tiles.calm[static_cast<std::size_t>(a) * tiles.along + b] = 1;
            any = true;
        }
    }
    return any;
}

// --- Every second vertex near the eye -------------------------------------------

bool GridTileClassifier::MarkEverySecondVertexRows(GridTiles& tiles) const
{
    // The rows of tiles before the flat ones with no cell as wide as
    // halfCellBelow, no corner where the waves may rise halfRiseBelow
    // columns, and none off the sea; or whose every tile lies where the
    // damped waves rise less than dampedRiseBelow.
    const bool fineCells = in_.halfCellBelow > 0.0 && in_.halfRiseBelow > 0.0;
    bool any = false;
    tiles.everySecond.assign(static_cast<std::size_t>(tiles.along), 0);
    for (int b = 0; b < tiles.flatFrom && (fineCells || in_.dampedRiseBelow > 0.0); ++b) {
        bool fine = fineCells;
        for (int a = 0; a < tiles.across && fine; ++a) fine = FineTile(a, b);
        if (!fine && in_.dampedRiseBelow > 0.0) {
            fine = true;
            for (int a = 0; a < tiles.across && fine; ++a) fine = DampedLowTile(a, b);
        }
        tiles.everySecond[static_cast<std::size_t>(b)] = fine ? 1 : 0;
        any = any || fine;
    }
    return any;
}

bool GridTileClassifier::MarkEverySecondColumnTiles(GridTiles& tiles) const
{
    // Each tile where only the cells' sides across the rows are that small
    // (the rows spread out further than the columns toward the horizon), the
    // waves damped as at its nearest edge rise less than half as far, and no
    // wake stirs the sea within the waves' reach round it.
    tiles.everySecondColumn.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
    if (!(in_.halfCellBelow > 0.0 && in_.halfRiseBelow > 0.0)) return false;
    bool any = false;
    for (int b = 0; b < tiles.flatFrom; ++b) {
        if (b < static_cast<int>(tiles.everySecond.size()) && tiles.everySecond[static_cast<std::size_t>(b)]) continue;
        for (int a = 0; a < tiles.across; ++a) {
            const Quad q = TileCorners(a, b);
            if (!CellBelow(*q[0], *q[1], Span(a)) || !CellBelow(*q[3], *q[2], Span(a))) continue;
            if (!AllLowBy(q, DampedReach(NearestEdge(q)), 0.5 * in_.halfRiseBelow)) continue;
            if (in_.wakes && !tiles.IsCalm(a, b)) continue;
            tiles.everySecondColumn[static_cast<std::size_t>(a) * tiles.along + b] = 1;
            any = true;
        }
    }
    return any;
}

bool GridTileClassifier::FineTile(int a, int b) const
{
    const Quad q = TileCorners(a, b);
    return CellBelow(*q[0], *q[1], Span(a)) && CellBelow(*q[3], *q[2], Span(a)) && CellBelow(*q[0], *q[3], Span(b)) &&
           CellBelow(*q[1], *q[2], Span(b)) && AllLowBy(q, in_.waveReach, in_.halfRiseBelow);
}

bool GridTileClassifier::DampedLowTile(int a, int b) const
{
    // Where no wake reaches, the waves damped as at the tile's nearest edge
    // rise less than dampedRiseBelow columns at each corner, however coarse
    // its cells: the surface then moves less than that on screen however
    // the vertices sample the waves.
    const Quad q = TileCorners(a, b);
    if (!AllOnSea(q)) return false;
    const double nearest = NearestEdge(q);
    return nearest >= in_.wakesReach && AllLowBy(q, DampedReach(nearest), in_.dampedRiseBelow);
}

int GridTileClassifier::Span(int tile) const
{
    return std::min(in_.tileCells, in_.gridResolution - 1 - tile * in_.tileCells);
}

bool GridTileClassifier::CellBelow(const SeaCorner& a, const SeaCorner& b, int cells) const
{
    return a.onSea && b.onSea && (b.across - a.across).Length() < in_.halfCellBelow * cells;
}

bool GridTileClassifier::LowBy(const SeaCorner& c, double reach, double riseBelow) const
{
    const Vector3 point = c.across - up_ * height_;
    const Vector3 raised = point + up_ * reach;
    const Vector4 foot = Vector4(point.x, point.y, point.z, 1.0).MultiplyMatrix(viewProjection_);
    const Vector4 top = Vector4(raised.x, raised.y, raised.z, 1.0).MultiplyMatrix(viewProjection_);
    if (!(foot.w > 0.0 && top.w > 0.0)) return false;
    const double across = top.x / top.w - foot.x / foot.w;
    const double upward = (top.y / top.w - foot.y / foot.w) * heightOverWidth_;
    return std::hypot(across, upward) * columnsPerUnit_ < riseBelow;
}

bool GridTileClassifier::AllLowBy(const Quad& q, double reach, double riseBelow) const
{
    return std::all_of(q.begin(), q.end(), [&](const SeaCorner* c) { return LowBy(*c, reach, riseBelow); });
}

double GridTileClassifier::DampedReach(double distance) const
{
    // The grid program damps the waves with the distance across the sea.
    const double damping = in_.dampingDistance;
    double damped = 1.0;
    if (damping > 0.0) {
        const double f = std::clamp(1.0 - distance / damping, 0.0, 1.0);
        damped = (3.0 - 2.0 * f) * f * f;
    }
    return in_.waveReach * damped;
}

// --- Flat over deep water ---------------------------------------------------------

bool GridTileClassifier::MarkFlatTiles(GridTiles& tiles) const
{
    // The tiles of the rows drawn vertex by vertex that lie beyond the
    // floor's flatBeyond on every side, not under the camera, not across the
    // far plane, calm (clear of every wake), and where the water is so deep
    // that its depth no longer shows.
    const GridTileInputs::SeaFloor* floor = in_.floor;
    if (!(floor && floor->heights && !floor->heights->IsEmpty() && floor->flatBeyond < HUGE_VAL)) return false;
    bool any = false;
    tiles.flatTile.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
    for (int b = 0; b < tiles.along; ++b) {
        if (tiles.RowStep(b) != 1) continue;
        for (int a = 0; a < tiles.across; ++a) {
            if ((in_.wakes && !tiles.IsCalm(a, b)) || !FlatOverDeepWater(a, b)) continue;
            tiles.flatTile[static_cast<std::size_t>(a) * tiles.along + b] = 1;
            any = true;
        }
    }
    return any;
}

bool GridTileClassifier::FlatOverDeepWater(int a, int b) const
{
    const GridTileInputs::SeaFloor& floor = *in_.floor;
    const Quad c = TileCorners(a, b);
    bool flat = true, left = false, right = false;
    const bool pastFar = c[0]->pastFar;
    double nearest = HUGE_VAL, u0 = HUGE_VAL, v0 = HUGE_VAL, u1 = -HUGE_VAL, v1 = -HUGE_VAL;
    for (int i = 0; i < 4 && flat; ++i) {
        const SeaCorner& from = *c[i];
        const SeaCorner& to = *c[(i + 1) % 4];
        flat = from.onSea && from.pastFar == pastFar;
        nearest = std::min(nearest, DistanceAcross(from, to));
        // Which side of each edge the camera's foot lies on.
        const double side = (to.across - from.across).Cross(from.across * -1.0).Dot(up_);
        left = left || side > 0.0;
        right = right || side < 0.0;
        u0 = std::min(u0, from.floorMap.x);
        u1 = std::max(u1, from.floorMap.x);
        v0 = std::min(v0, from.floorMap.y);
        v1 = std::max(v1, from.floorMap.y);
    }
    if (!flat || !(nearest >= floor.flatBeyond) || !(left && right)) return false;
    const double slope = std::max(height_ / std::hypot(height_, nearest), kLeastViewSlope);
    const double depth = std::max(floor.depth, floor.depthStraightDown * slope);
    return !(floor.heights->HighestGround(u0, v0, u1, v1, floor.beyond) > in_.seaLevel - depth);
}

// --- Under land and the coast's quarters -------------------------------------------

bool GridTileClassifier::MarkUnderLand(GridTiles& tiles) const
{
    tiles.underLand.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
    if (!hides_) return false;
    bool any = false;
    for (int a = 0; a < tiles.across; ++a) {
        for (int b = 0; b < tiles.along; ++b) {
            if (!Hidden(TileCorners(a, b))) continue;
            tiles.underLand[static_cast<std::size_t>(a) * tiles.along + b] = 1;
            any = true;
        }
    }
    return any;
}

bool GridTileClassifier::MarkCoastQuarters(GridTiles& tiles) const
{
    // Tiles of a side that divides by 4 (GridTiles), so that no cell of
    // every second vertex or column straddles two quarters.
    const int cells = in_.tileCells, last = in_.gridResolution - 1;
    if (!hides_ || cells % 4 != 0) return false;
    bool any = false;
    tiles.underLandQuarters.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
    for (int a = 0; a < tiles.across; ++a) {
        for (int b = 0; b < tiles.along; ++b) {
            const std::size_t tile = static_cast<std::size_t>(a) * tiles.along + b;
            double u0, v0, u1, v1;
            if (tiles.underLand[tile] || tiles.RowStep(b) == cells || tiles.IsFlatTile(a, b) ||
                (a + 1) * cells > last || (b + 1) * cells > last || !MapBox(TileCorners(a, b), u0, v0, u1, v1) ||
                in_.terrain->HighestGround(u0, v0, u1, v1, -HUGE_VAL) <= waveTops_)
                continue;
            tiles.underLandQuarters[tile] = HiddenQuarters(a, b);
            any = any || tiles.underLandQuarters[tile] != 0;
        }
    }
    return any;
}

std::uint8_t GridTileClassifier::HiddenQuarters(int a, int b) const
{
    // The tile's corners, the middles of its sides and its centre.
    const int half = in_.tileCells / 2;
    SeaCorner points[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            points[i][j] = i % 2 == 0 && j % 2 == 0 ? Corner(a + i / 2, b + j / 2)
                                                    : CornerAt(a * in_.tileCells + i * half, b * in_.tileCells + j * half);
    std::uint8_t hidden = 0;
    for (int qa = 0; qa < 2; ++qa) {
        for (int qb = 0; qb < 2; ++qb) {
            const Quad q{&points[qa][qb], &points[qa + 1][qb], &points[qa + 1][qb + 1], &points[qa][qb + 1]};
            if (Hidden(q)) hidden |= static_cast<std::uint8_t>(1u << (2 * qa + qb));
        }
    }
    return hidden;
}

bool GridTileClassifier::Hidden(const Quad& c) const
{
    // Every point within the distance the terrain is drawn whole, and its
    // lowest ground round them higher than the waves' tops.
    double u0, v0, u1, v1;
    for (const SeaCorner* p : c)
        if (p->onSea && p->across.Length() > in_.terrainHidesSeaWithin) return false;
    return MapBox(c, u0, v0, u1, v1) &&
           in_.terrain->LowestGround(u0 - widenU_, v0 - widenV_, u1 + widenU_, v1 + widenV_) > waveTops_;
}

bool GridTileClassifier::MapBox(const Quad& c, double& u0, double& v0, double& u1, double& v1)
{
    u0 = v0 = HUGE_VAL;
    u1 = v1 = -HUGE_VAL;
    for (const SeaCorner* p : c) {
        if (!p->onSea) return false;
        u0 = std::min(u0, p->map.x);
        u1 = std::max(u1, p->map.x);
        v0 = std::min(v0, p->map.y);
        v1 = std::max(v1, p->map.y);
    }
    return true;
}

// --- Corners ---------------------------------------------------------------------

bool GridTileClassifier::AllOnSea(const Quad& q)
{
    return std::all_of(q.begin(), q.end(), [](const SeaCorner* c) { return c->onSea; });
}

double GridTileClassifier::DistanceAcross(const SeaCorner& a, const SeaCorner& b)
{
    // A corner past the horizon lies further than any other.
    if (!a.onSea && !b.onSea) return HUGE_VAL;
    if (!a.onSea || !b.onSea) return (a.onSea ? a : b).across.Length();
    const Vector3 d = b.across - a.across;
    const double length2 = d.Dot(d);
    const double t = length2 > 0.0 ? std::clamp(-a.across.Dot(d) / length2, 0.0, 1.0) : 0.0;
    return (a.across + d * t).Length();
}

double GridTileClassifier::NearestEdge(const Quad& q)
{
    double nearest = HUGE_VAL;
    for (int i = 0; i < 4; ++i) nearest = std::min(nearest, DistanceAcross(*q[i], *q[(i + 1) % 4]));
    return nearest;
}

} // namespace Marova
