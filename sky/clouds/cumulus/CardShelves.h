#pragma once
// Regions of a square texture handed out to cloud cards and taken back:
// rows (shelves) as tall as the cards first placed in them, filled from the
// left, a region freed going back to its shelf for a card no taller. Every
// region keeps a texel free to its right and above it, so that a card
// sampled between texels at its edge blends with nothing of its neighbours
// (the one who draws into a region clears those texels too).
#include <vector>

namespace Welkara {

class CardShelves {
public:
    struct Region {
        int x = 0, y = 0, width = 0, height = 0;
    };

    explicit CardShelves(int side) : side_(side) {}
    int GetSide() const { return side_; }

    // A free region of the size, false when there is no room.
    bool Allocate(int width, int height, Region* out);
    // Gives back a region Allocate handed out.
    void Free(const Region& region);

private:
    struct Span {
        int x, width;
    };
    struct Shelf {
        int y, height;
        std::vector<Span> free;  // by x, none touching
    };
    static bool Take(Shelf& shelf, int width, int* x);

    int side_;
    int top_ = 0;  // the height the shelves fill
    std::vector<Shelf> shelves_;  // from the bottom up
};

} // namespace Welkara
