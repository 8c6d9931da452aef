/*
 * Tells whether a tile of the sea comes near a wake. Add gathers segments in world space, and
 * Touches has Place lay them out as hexagons in the east and north plane of the camera it is
 * given. Those outlines are kept for further tiles until the camera, a direction or the set of
 * segments changes. Each tile is then tested from cheap to costly: against the box round all
 * outlines, the box round each one, and last by the edge normals of both shapes.
 */
#include "GridWakeBounds.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {

// Whether some edge normal of either convex polygon parts them by more than
// margin.
template <std::size_t A, std::size_t B>
bool Apart(const double (&a)[A][2], const double (&b)[B][2], double margin)
{
    // Projects both shapes onto the normal of each edge of one polygon. A gap wider than margin on
    // a single normal is enough to prove them apart.
    auto parts = [&](const auto& polygon, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const double* p = polygon[i];
            const double* q = polygon[(i + 1) % count];
            double nx = q[1] - p[1], ny = p[0] - q[0];
            const double length = std::hypot(nx, ny);
            // Corners can coincide, as the two behind the narrow end do for a half-width of 0.
            // Such an edge has no normal, and dividing by its length would spoil the projections.
            if (!(length > 0.0)) continue;
            // With unit normals the projections are distances, so they can be compared with
            // margin.
            nx /= length;
            ny /= length;
            double aLow = HUGE_VAL, aHigh = -HUGE_VAL, bLow = HUGE_VAL, bHigh = -HUGE_VAL;
            for (std::size_t k = 0; k < A; ++k) {
                const double d = a[k][0] * nx + a[k][1] * ny;
                aLow = std::min(aLow, d);
                aHigh = std::max(aHigh, d);
            }
            for (std::size_t k = 0; k < B; ++k) {
                const double d = b[k][0] * nx + b[k][1] * ny;
                bLow = std::min(bLow, d);
                bHigh = std::max(bHigh, d);
            }
            if (aHigh + margin < bLow || bHigh + margin < aLow) return true;
        }
        return false;
    };
    // The parting normal may belong to either shape, so both sets of edges have to be tried.
    return parts(a, A) || parts(b, B);
}

} // namespace

void GridWakeBounds::Add(const Vector3& from, const Vector3& to, double fromHalfWidth, double toHalfWidth)
{
    // A negative half-width counts as 0, which leaves a bare line.
    segments_.push_back(Segment{from, to, std::max(fromHalfWidth, 0.0), std::max(toHalfWidth, 0.0)});
    outlines_.clear();
}

void GridWakeBounds::Place(const Vector3& camera, const Vector3& east, const Vector3& north) const
{
    auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    // The comparison is exact: the slightest move of the camera lays every outline out again.
    if (outlines_.size() == segments_.size() && same(camera, placedCamera_) && same(east, placedEast_) &&
        same(north, placedNorth_))
        return;
    placedCamera_ = camera;
    placedEast_ = east;
    placedNorth_ = north;
    outlines_.clear();
    low_[0] = low_[1] = HUGE_VAL;
    high_[0] = high_[1] = -HUGE_VAL;
    for (const Segment& segment : segments_) {
        // From the narrower end to the wider.
        const bool widening = segment.fromHalfWidth <= segment.toHalfWidth;
        // The camera is subtracted before projecting, so that large world coordinates cancel while
        // they still have full precision.
        const Vector3 from = (widening ? segment.from : segment.to) - camera;
        const Vector3 to = (widening ? segment.to : segment.from) - camera;
        const double r0 = widening ? segment.fromHalfWidth : segment.toHalfWidth;
        const double r1 = widening ? segment.toHalfWidth : segment.fromHalfWidth;
        const double x0 = from.Dot(east), y0 = from.Dot(north), x1 = to.Dot(east), y1 = to.Dot(north);
        double dx = x1 - x0, dy = y1 - y0;
        const double length = std::hypot(dx, dy);
        if (length > 0.0) {
            dx /= length;
            dy /= length;
        } else {
            // A segment with no length across the sea has no direction, and any will do: with both
            // half-widths r the outline becomes a square of side 2r round the point.
            dx = 1.0;
            dy = 0.0;
        }
        // The hexagon from a square's side behind the narrow end to a
        // square beyond the wide end: it holds the straight-widening
        // outline, which lies within its chord, and the round ends.
        Outline outline;
        auto put = [&](int i, double along, double side) {
            outline.points[i][0] = x0 + dx * along - dy * side;
            outline.points[i][1] = y0 + dy * along + dx * side;
        };
        // With half-widths 1 and 3 and length 10 the corners lie at (-1, ±1), (10, ±3) and (13,
        // ±3), along and aside. Starting from the narrower end keeps the hexagon convex, which
        // Apart relies on; the other way round it would be dented at the middle corners.
        put(0, -r0, -r0);
        put(1, length, -r1);
        put(2, length + r1, -r1);
        put(3, length + r1, r1);
        put(4, length, r1);
        put(5, -r0, r0);
        outline.low[0] = outline.low[1] = HUGE_VAL;
        outline.high[0] = outline.high[1] = -HUGE_VAL;
        for (const auto& point : outline.points) {
            for (int k = 0; k < 2; ++k) {
                outline.low[k] = std::min(outline.low[k], point[k]);
                outline.high[k] = std::max(outline.high[k], point[k]);
            }
        }
        for (int k = 0; k < 2; ++k) {
            low_[k] = std::min(low_[k], outline.low[k]);
            high_[k] = std::max(high_[k], outline.high[k]);
        }
        outlines_.push_back(outline);
    }
}

bool GridWakeBounds::Touches(const double (&quad)[4][2], double margin, const Vector3& camera, const Vector3& east,
                             const Vector3& north) const
{
    Place(camera, east, north);
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const auto& point : quad) {
        for (int k = 0; k < 2; ++k) {
            low[k] = std::min(low[k], point[k]);
            high[k] = std::max(high[k], point[k]);
        }
    }
    // The boxes round them first: most tiles lie far from most wakes, and
    // from all of them.
    if (high[0] + margin < low_[0] || high_[0] + margin < low[0] || high[1] + margin < low_[1] ||
        high_[1] + margin < low[1])
        return false;
    for (const Outline& outline : outlines_) {
        if (high[0] + margin < outline.low[0] || outline.high[0] + margin < low[0] ||
            high[1] + margin < outline.low[1] || outline.high[1] + margin < low[1])
            continue;
        // Two upright boxes whose nearest corners are 1 apart both ways lie 1.41 apart, yet touch
        // for a margin of 1.2, since no edge normal shows a gap above 1.
        if (!Apart(quad, outline.points, margin)) return true;
    }
    return false;
}

} // namespace Marova
