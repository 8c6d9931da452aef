// The grid's tiles (GridTiles.h): where each corner of a tile meets the sea,
// as the flat grid program casts it; the lowest ground of the host's terrain
// around those points, and how far they lie from the camera.
#include <Marova/Camera.h>

#include "GridWakeBounds.h"
#include "LandHeights.h"
#include "ProjectedGrid.h"
#include "water/WaterModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Marova {

namespace {

// Beyond this many camera heights (and never nearer than 100 units) the
// grid program lays its rays flat at the horizon.
constexpr double kHorizonHeights = 10000.0;
constexpr double kLowestHorizonHeight = 100.0;
// The sea program counts the water's thickness along the view as its depth
// over the sine of the view's slope, but no less than this.
constexpr double kLeastViewSlope = 0.05;

struct SeaCorner {
    bool onSea = false;       // the ray meets the sea before the horizon
    bool pastFar = true;      // beyond the far plane (as is the horizon)
    Vector3 across;           // from the camera to the point, along the sea
    Vector3 map;              // on the hiding terrain's map
    Vector3 floorMap;         // on the sea floor's map
};

// The distance from the camera's foot to the segment between two corners
// along the sea; a corner past the horizon lies further than any other.
double DistanceAcross(const SeaCorner& a, const SeaCorner& b)
{
    if (!a.onSea && !b.onSea) return HUGE_VAL;
    if (!a.onSea || !b.onSea) return (a.onSea ? a : b).across.Length();
    const Vector3 d = b.across - a.across;
    const double length2 = d.Dot(d);
    const double t = length2 > 0.0 ? std::clamp(-a.across.Dot(d) / length2, 0.0, 1.0) : 0.0;
    return (a.across + d * t).Length();
}

// The corners of a tile (or of a part of one) in order round it.
using Quad = std::array<const SeaCorner*, 4>;

bool AllOnSea(const Quad& q)
{
    return std::all_of(q.begin(), q.end(), [](const SeaCorner* c) { return c->onSea; });
}

// The distance from the camera's foot to the tile's nearest edge.
double NearestEdge(const Quad& q)
{
    double nearest = HUGE_VAL;
    for (int i = 0; i < 4; ++i) nearest = std::min(nearest, DistanceAcross(*q[i], *q[(i + 1) % 4]));
    return nearest;
}

} // namespace

bool ProjectedGrid::ClassifyGridTiles(const Matrix4& projector, const GridRowWarp& warp, const Camera* camera,
                                      int tileCells, double flatBeyond, GridTiles& tiles, double halfCellBelow,
                                      double halfRiseBelow, double dampedRiseBelow, double wakesReach,
                                      const GridWakeBounds* wakes, const SeaFloor* floor) const
{
    tiles = GridTiles();
    const bool hides = hidingTerrain_ && !hidingTerrain_->IsEmpty() && terrainHidesSeaWithin_ > 0.0;
    if (!camera || !environment_ || !IsFlat() ||
        (!hides && !(flatBeyond < HUGE_VAL) && !(halfCellBelow > 0.0) && !(dampedRiseBelow > 0.0) && !wakes) ||
        tileCells < 1 || gridResolution_ < 2)
        return false;
    const bool zUp = coordinateSystem_ == FLAT_ZUP;
    const Vector3 up = zUp ? Vector3(0.0, 0.0, 1.0) : Vector3(0.0, 1.0, 0.0);
    const Vector3 east(1.0, 0.0, 0.0);
    const Vector3 north = zUp ? Vector3(0.0, 1.0, 0.0) : Vector3(0.0, 0.0, 1.0);
    const Vector3& position = camera->GetPosition();
    const double seaLevel = GetSeaLevel();
    const double height = position.Dot(up) - seaLevel;
    if (!(height > 0.0)) return false;
    const double horizon = kHorizonHeights * std::max(height, kLowestHorizonHeight);

    // Camera-relative, as the grid program casts its rays.
    Matrix4 view = camera->GetModelviewMatrix();
    view.elem[3][0] = view.elem[3][1] = view.elem[3][2] = 0.0;
    const Matrix4 viewProjection = view.Multiply(camera->GetProjectionMatrix());
    Matrix4 inverse;
    viewProjection.Inverse(inverse, 1e-12);
    // Where the grid program keeps the sea just inside the far plane.
    const double nearDepth = nearClip_, farDepth = farClip_;
    const double farLimit = farDepth - (farDepth - nearDepth) * 1e-5;
    const int n = gridResolution_;
    auto cornerAt = [&](int first, int second) {
        SeaCorner corner;
        const double x = first / double(n - 1) * 2.0 - 1.0;
        const double y = warp.Warp(second / double(n - 1) * 2.0 - 1.0);
        const Vector4 screen = Vector4(x, y, 0.0, 1.0).MultiplyMatrix(projector);
        if (screen.w == 0.0) return corner;
        const Vector4 p0 = Vector4(screen.x / screen.w, screen.y / screen.w, 0.0, 1.0).MultiplyMatrix(inverse);
        const Vector4 p1 = Vector4(screen.x / screen.w, screen.y / screen.w, 1.0, 1.0).MultiplyMatrix(inverse);
        if (p0.w == 0.0 || p1.w == 0.0) return corner;
        const Vector3 a = p0.XYZ() / p0.w, b = p1.XYZ() / p1.w;
        // Reversed depth puts depth 1 in front.
        const bool reversed = b.Dot(b) < a.Dot(a);
        const Vector3 origin = reversed ? b : a;
        Vector3 direction = reversed ? a - b : b - a;
        const double length = direction.Length();
        if (!(length > 0.0)) return corner;
        direction = direction / length;
        const double facing = direction.Dot(up);
        if (!(facing < -1e-6)) return corner;
        const double t = -(origin.Dot(up) + height) / facing;
        if (!(t > 0.0 && t <= horizon)) return corner;
        const Vector3 offset = origin + direction * t;
        corner.onSea = true;
        corner.across = offset - up * offset.Dot(up);
        const Vector4 clip = Vector4(offset.x, offset.y, offset.z, 1.0).MultiplyMatrix(viewProjection);
        const double depth = clip.w > 0.0 ? clip.z / clip.w + depthOffset_ : farDepth;
        corner.pastFar = farDepth > nearDepth ? depth > farLimit : depth < farLimit;
        if (hides) corner.map = hidingTerrain_->ToMap(position + offset);
        if (floor && floor->heights) corner.floorMap = floor->heights->ToMap(position + offset);
        return corner;
    };

    tiles.cells = tileCells;
    tiles.across = (n - 1 + tileCells - 1) / tileCells;
    tiles.along = tiles.across;
    std::vector<SeaCorner> corners(static_cast<std::size_t>(tiles.across + 1) * (tiles.along + 1));
    auto corner = [&](int a, int b) -> SeaCorner& {
        return corners[static_cast<std::size_t>(a) * (tiles.along + 1) + b];
    };
    for (int a = 0; a <= tiles.across; ++a)
        for (int b = 0; b <= tiles.along; ++b)
            corner(a, b) = cornerAt(std::min(a * tileCells, n - 1), std::min(b * tileCells, n - 1));
    auto tileCorners = [&](int a, int b) {
        return Quad{&corner(a, b), &corner(a + 1, b), &corner(a + 1, b + 1), &corner(a, b + 1)};
    };

    // The sea lies further from the camera up each column of tiles: the rows
    // from the first whose every tile's near edge lies beyond flatBeyond.
    tiles.flatFrom = tiles.along;
    while (tiles.flatFrom > 0 && !floor) {
        const int b = tiles.flatFrom - 1;
        bool far = true;
        for (int a = 0; a < tiles.across && far; ++a) far = DistanceAcross(corner(a, b), corner(a + 1, b)) >= flatBeyond;
        if (!far) break;
        tiles.flatFrom = b;
    }

    tiles.acrossFarPlane.assign(static_cast<std::size_t>(tiles.along), 0);
    for (int b = tiles.flatFrom; b < tiles.along; ++b) {
        for (int a = 0; a < tiles.across; ++a) {
            const bool past = corner(a, b).pastFar;
            if (corner(a + 1, b).pastFar != past || corner(a, b + 1).pastFar != past ||
                corner(a + 1, b + 1).pastFar != past) {
                tiles.acrossFarPlane[static_cast<std::size_t>(b)] = 1;
                break;
            }
        }
    }

    // The rows of tiles before the flat ones with no cell as wide as
    // halfCellBelow, no corner where the waves may rise halfRiseBelow
    // columns, and none off the sea (the last tiles may span fewer cells).
    auto span = [&](int tile) { return std::min(tileCells, n - 1 - tile * tileCells); };
    auto cellBelow = [&](const SeaCorner& a, const SeaCorner& b, int cells) {
        return a.onSea && b.onSea && (b.across - a.across).Length() < halfCellBelow * cells;
    };
    // Whether the waves rise less than halfRiseBelow columns on screen at a
    // corner on the sea (the view's height over its width, and the grid's
    // columns across it).
    const Matrix4& projection = camera->GetProjectionMatrix();
    const double heightOverWidth = projection.elem[1][1] != 0.0 ? projection.elem[0][0] / projection.elem[1][1] : 1.0;
    const double columnsPerUnit = (n - 1) / 2.0;
    const double waveReach = GetDisplacementMargin();
    auto lowBy = [&](const SeaCorner& c, double reach, double riseBelow) {
        const Vector3 point = c.across - up * height;
        const Vector3 raised = point + up * reach;
        const Vector4 foot = Vector4(point.x, point.y, point.z, 1.0).MultiplyMatrix(viewProjection);
        const Vector4 top = Vector4(raised.x, raised.y, raised.z, 1.0).MultiplyMatrix(viewProjection);
        if (!(foot.w > 0.0 && top.w > 0.0)) return false;
        const double across = top.x / top.w - foot.x / foot.w;
        const double upward = (top.y / top.w - foot.y / foot.w) * heightOverWidth;
        return std::hypot(across, upward) * columnsPerUnit < riseBelow;
    };
    auto low = [&](const SeaCorner& c) { return lowBy(c, waveReach, halfRiseBelow); };
    auto allLowBy = [&](const Quad& q, double reach, double riseBelow) {
        return std::all_of(q.begin(), q.end(), [&](const SeaCorner* c) { return lowBy(*c, reach, riseBelow); });
    };
    // The grid program damps the waves with the distance across the sea.
    const double damping = waterModel_ ? waterModel_->GetDisplacementDampingDistance() : 0.0;
    auto damped = [&](double distance) {
        if (!(damping > 0.0)) return 1.0;
        const double f = std::clamp(1.0 - distance / damping, 0.0, 1.0);
        return (3.0 - 2.0 * f) * f * f;
    };
    // Or, where no wake reaches, the waves damped as at the tile's nearest
    // edge rise less than dampedRiseBelow columns at each corner, however
    // coarse its cells: the surface then moves less than that on screen
    // however the vertices sample the waves.
    auto dampedLow = [&](int a, int b) {
        const Quad q = tileCorners(a, b);
        if (!AllOnSea(q)) return false;
        const double nearest = NearestEdge(q);
        return nearest >= wakesReach && allLowBy(q, waveReach * damped(nearest), dampedRiseBelow);
    };
    // The tiles on the sea no wake comes within the waves' reach of.
    bool any = false;
    if (wakes) {
        tiles.calm.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
        for (int a = 0; a < tiles.across; ++a) {
            for (int b = 0; b < tiles.along; ++b) {
                const Quad q = tileCorners(a, b);
                if (!AllOnSea(q)) continue;
                double quad[4][2];
                for (int i = 0; i < 4; ++i) {
                    quad[i][0] = q[i]->across.Dot(east);
                    quad[i][1] = q[i]->across.Dot(north);
                }
                if (wakes->Touches(quad, waveReach, position, east, north)) continue;
                tiles.calm[static_cast<std::size_t>(a) * tiles.along + b] = 1;
                any = true;
            }
        }
    }
    tiles.everySecond.assign(static_cast<std::size_t>(tiles.along), 0);
    tiles.everySecondColumn.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
    const bool fineCells = halfCellBelow > 0.0 && halfRiseBelow > 0.0;
    for (int b = 0; b < tiles.flatFrom && (fineCells || dampedRiseBelow > 0.0); ++b) {
        bool fine = fineCells;
        for (int a = 0; a < tiles.across && fine; ++a)
            fine = cellBelow(corner(a, b), corner(a + 1, b), span(a)) &&
                   cellBelow(corner(a, b + 1), corner(a + 1, b + 1), span(a)) &&
                   cellBelow(corner(a, b), corner(a, b + 1), span(b)) &&
                   cellBelow(corner(a + 1, b), corner(a + 1, b + 1), span(b)) && low(corner(a, b)) &&
                   low(corner(a + 1, b)) && low(corner(a, b + 1)) && low(corner(a + 1, b + 1));
        if (!fine && dampedRiseBelow > 0.0) {
            fine = true;
            for (int a = 0; a < tiles.across && fine; ++a) fine = dampedLow(a, b);
        }
        tiles.everySecond[static_cast<std::size_t>(b)] = fine ? 1 : 0;
        any = any || fine;
        // Else each tile where only the cells' sides across the rows are
        // that small (the rows spread out further than the columns toward
        // the horizon), the waves damped as at its nearest edge rise less
        // than half as far, and no wake stirs the sea within the waves'
        // reach round it, on every second column.
        for (int a = 0; a < tiles.across && !fine && fineCells; ++a) {
            const Quad q = tileCorners(a, b);
            if (!cellBelow(*q[0], *q[1], span(a)) || !cellBelow(*q[3], *q[2], span(a))) continue;
            if (!allLowBy(q, waveReach * damped(NearestEdge(q)), 0.5 * halfRiseBelow)) continue;
            if (wakes && !tiles.IsCalm(a, b)) continue;
            tiles.everySecondColumn[static_cast<std::size_t>(a) * tiles.along + b] = 1;
            any = true;
        }
    }

    // With a sea floor, the tiles of the rows drawn vertex by vertex that lie
    // beyond the floor's flatBeyond on every side, not under the camera, not
    // across the far plane, calm (clear of every wake), and where the water
    // is so deep that its depth no longer shows.
    const bool floorTiles = floor && floor->heights && !floor->heights->IsEmpty() && floor->flatBeyond < HUGE_VAL;
    if (floorTiles) tiles.flatTile.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
    for (int b = 0; b < tiles.along && floorTiles; ++b) {
        if (tiles.RowStep(b) != 1) continue;
        for (int a = 0; a < tiles.across; ++a) {
            const Quad c = tileCorners(a, b);
            bool flat = true, pastFar = c[0]->pastFar, left = false, right = false;
            double nearest = HUGE_VAL, u0 = HUGE_VAL, v0 = HUGE_VAL, u1 = -HUGE_VAL, v1 = -HUGE_VAL;
            for (int i = 0; i < 4 && flat; ++i) {
                const SeaCorner& from = *c[i];
                const SeaCorner& to = *c[(i + 1) % 4];
                flat = from.onSea && from.pastFar == pastFar;
                nearest = std::min(nearest, DistanceAcross(from, to));
                // Which side of each edge the camera's foot lies on.
                const double side = (to.across - from.across).Cross(from.across * -1.0).Dot(up);
                left = left || side > 0.0;
                right = right || side < 0.0;
                u0 = std::min(u0, from.floorMap.x);
                u1 = std::max(u1, from.floorMap.x);
                v0 = std::min(v0, from.floorMap.y);
                v1 = std::max(v1, from.floorMap.y);
            }
            if (!flat || !(nearest >= floor->flatBeyond) || !(left && right) || (wakes && !tiles.IsCalm(a, b)))
                continue;
            const double slope = std::max(height / std::hypot(height, nearest), kLeastViewSlope);
            const double depth = std::max(floor->depth, floor->depthStraightDown * slope);
            if (floor->heights->HighestGround(u0, v0, u1, v1, floor->beyond) > seaLevel - depth) continue;
            tiles.flatTile[static_cast<std::size_t>(a) * tiles.along + b] = 1;
            any = true;
        }
    }

    tiles.underLand.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
    // Rows past the horizon alone, folded onto it, are not worth a strip of
    // their own.
    for (int a = 0; a <= tiles.across && tiles.flatFrom < tiles.along && !any; ++a)
        any = corner(a, tiles.flatFrom).onSea;
    if (!hides) return any;
    // The waves may move the surface this far across and up: the ground must
    // stand higher than that all round a tile.
    const LandHeights& land = *hidingTerrain_;
    const double reach = GetDisplacementMargin();
    const Vector3 origin = land.ToMap(Vector3());
    const Vector3 acrossEast = land.ToMap(east * reach) - origin;
    const Vector3 acrossNorth = land.ToMap(north * reach) - origin;
    const double widenU = std::abs(acrossEast.x) + std::abs(acrossNorth.x);
    const double widenV = std::abs(acrossEast.y) + std::abs(acrossNorth.y);
    const double waveTops = seaLevel + reach;
    // The box on the map round the points, false when one misses the sea.
    auto mapBox = [](const Quad& c, double& u0, double& v0, double& u1, double& v1) {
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
    };
    // Whether the sea between the points lies under land the terrain draws.
    auto hidden = [&](const Quad& c) {
        double u0, v0, u1, v1;
        for (const SeaCorner* p : c)
            if (p->onSea && p->across.Length() > terrainHidesSeaWithin_) return false;
        return mapBox(c, u0, v0, u1, v1) &&
               land.LowestGround(u0 - widenU, v0 - widenV, u1 + widenU, v1 + widenV) > waveTops;
    };
    // Along the coast, the quarters of a tile not wholly under land, where
    // its row is drawn finer than a cell to a tile, whole tiles of a side
    // that divides by 4 (GridTiles), with land in them.
    const int half = tileCells / 2;
    const bool quarters = tileCells % 4 == 0;
    if (quarters) tiles.underLandQuarters.assign(tiles.underLand.size(), 0);
    for (int a = 0; a < tiles.across; ++a) {
        for (int b = 0; b < tiles.along; ++b) {
            const std::size_t tile = static_cast<std::size_t>(a) * tiles.along + b;
            const Quad c = tileCorners(a, b);
            if (hidden(c)) {
                tiles.underLand[tile] = 1;
                any = true;
                continue;
            }
            double u0, v0, u1, v1;
            if (!quarters || tiles.RowStep(b) == tileCells || tiles.IsFlatTile(a, b) ||
                (a + 1) * tileCells > n - 1 || (b + 1) * tileCells > n - 1 || !mapBox(c, u0, v0, u1, v1) ||
                land.HighestGround(u0, v0, u1, v1, -HUGE_VAL) <= waveTops)
                continue;
            SeaCorner points[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    points[i][j] = i % 2 == 0 && j % 2 == 0 ? corner(a + i / 2, b + j / 2)
                                                            : cornerAt(a * tileCells + i * half, b * tileCells + j * half);
            for (int qa = 0; qa < 2; ++qa) {
                for (int qb = 0; qb < 2; ++qb) {
                    const Quad q{&points[qa][qb], &points[qa + 1][qb], &points[qa + 1][qb + 1], &points[qa][qb + 1]};
                    if (!hidden(q)) continue;
                    tiles.underLandQuarters[tile] |= static_cast<std::uint8_t>(1u << (2 * qa + qb));
                    any = true;
                }
            }
        }
    }
    return any;
}

} // namespace Marova
