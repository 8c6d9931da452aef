#pragma once
// The sea the wakes stir, so that the grid can tell the tiles no wake
// touches: each disturbance as a segment across the sea whose half-width
// runs straight from its start to its end (a Kelvin wake's wedge widens from
// the ship; a wash, a ring or a calm keeps one width).
#include <Marova/Vector3.h>

#include <vector>

namespace Marova {

class GridWakeBounds {
public:
    // A segment of world points and its half-widths at either end (world
    // units).
    void Add(const Vector3& from, const Vector3& to, double fromHalfWidth, double toHalfWidth);
    bool IsEmpty() const { return segments_.empty(); }

    // Whether the convex quadrilateral of points across the sea (corners
    // in order, as east and north offsets from the camera) comes within
    // margin of any segment's outline, the camera at world point camera
    // with east and north its sea's directions. Conservative: the outline
    // is taken as a hexagon round it, and near a corner the answer may be
    // yes a little further off.
    bool Touches(const double (&quad)[4][2], double margin, const Vector3& camera, const Vector3& east,
                 const Vector3& north) const;

private:
    struct Segment {
        Vector3 from, to;
        double fromHalfWidth, toHalfWidth;
    };
    std::vector<Segment> segments_;
    // The segments' outlines across the sea from the camera last asked
    // about, and the boxes round each and all (Touches works them out once for many
    // tiles; not for threads that share a GridWakeBounds).
    struct Outline {
        double points[6][2];
        double low[2], high[2];
    };
    void Place(const Vector3& camera, const Vector3& east, const Vector3& north) const;
    mutable std::vector<Outline> outlines_;
    mutable double low_[2] = {}, high_[2] = {};  // the box round them all
    mutable Vector3 placedCamera_, placedEast_, placedNorth_;
};

} // namespace Marova
