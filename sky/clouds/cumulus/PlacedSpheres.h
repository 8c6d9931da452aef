#pragma once
// The spheres a deck's retry distributor has placed, filed by the cell of a
// grid across the deck that holds their centre, so that a candidate is
// tested against the spheres near it rather than against every one: seeding
// then grows with the clouds, not with their square. The answer is the one
// a test against every sphere gives, bit for bit, whatever the radii (a
// negative one reaches by its size, a NaN one meets nothing).
#include <cstdint>
#include <vector>

namespace Welkara {

class PlacedSpheres {
public:
    struct Sphere {
        double x, y, z, radius;
    };

    // Forgets every sphere; the grid spans x and z of the deck's box.
    void Reset(double minX, double minZ, double maxX, double maxZ);
    void Add(const Sphere& sphere);
    // Some placed sphere i has (radius + radius_i)^2 > the squared distance
    // between the centres.
    bool Meets(double x, double y, double z, double radius) const;
    // In the order they were added.
    const std::vector<Sphere>& All() const { return spheres; }

private:
    bool MeetsOne(const Sphere& s, double x, double y, double z, double radius) const
    {
        const double reach = radius + s.radius;
        return reach * reach > (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y) + (z - s.z) * (z - s.z);
    }
    // The centre lies in the box and the radius is finite.
    bool InGrid(const Sphere& s) const;
    // The cell along a side of a coordinate, held to the grid.
    int Cell(double offset, int cells) const;
    // Files the sphere under its cell, or among the loose ones.
    void File(std::int32_t index);
    // Cells about as many as the spheres (within bounds), none narrower than
    // the widest sphere filed, and the spheres filed anew.
    void Rebuild();

    std::vector<Sphere> spheres;
    // Per cell the last sphere filed there, per sphere the one filed before
    // it in the same cell; -1 ends a list.
    std::vector<std::int32_t> head;
    std::vector<std::int32_t> next;
    // Spheres whose centre lies outside the box or whose numbers are not
    // finite: few, tested every time.
    std::vector<std::int32_t> loose;
    double minX = 0.0, minZ = 0.0, maxX = 0.0, maxZ = 0.0;
    double cellSize = 0.0;
    double inverseCell = 0.0;
    int columns = 1, rows = 1;
    // The largest |radius| filed in the grid.
    double widest = 0.0;
    // The spheres the cells were sized for.
    std::size_t sizedFor = 0;
};

} // namespace Welkara
