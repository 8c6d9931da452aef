#pragma once
// The demo's coast as a height function over world coordinates (metres, y up,
// north towards negative z): open sea in the north beyond a ragged coastline
// near z = -70000, a long sound reaching south to the scene's first camera
// with an arm east-south-east across the user's view, a few islands, low
// hills under the scene's land cameras and mountains elsewhere. Water is
// exactly 0, land is always above 0, so the demo's sea-floor shaping finds
// every shore. Fixed noise seeds: every run gives the same heights.
class CoastTerrain {
public:
    struct Point {
        float height;  // metres above the sea; exactly 0 over water
        double shore;  // about the distance to the nearest water in metres:
                       // above 0 on land, 0 or below over water (growing with
                       // the distance from the shore)
    };

    Point Sample(double x, double z) const;
    float Height(double x, double z) const { return Sample(x, z).height; }

private:
    double CoastDistance(double x, double north) const;
    double SoundDistance(double x, double north) const;
    double ArmDistance(double x, double north) const;
    double IslandDistance(double x, double north) const;
    double Lowland(double x, double north) const;
    double ShoreDistance(double x, double north) const;
};
