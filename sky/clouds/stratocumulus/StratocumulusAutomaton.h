#pragma once
// The cellular automaton (Dobashi et al., with stochastic rates) that grows a
// volumetric stratocumulus deck: x by z by y cells, each with three states
// and the weight (0 to 1) of the cloud ellipsoid last stamped on it, whose
// chances to gain vapour, turn active and keep its cloud follow from it.
//
// Two bytes a cell, and only the layers up to the highest stamp are held: a
// cell without weight or states can never gain either, so it stays clear for
// good, and a step jumps the generator over the draws of such cells instead
// of making them, which leaves both the cells and the sequence as drawing
// through them would.
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstddef>
#include <cstdint>

namespace Welkara {

class StratocumulusAutomaton {
public:
    enum State : std::uint8_t { kCloud = 1, kActivation = 2, kHumidity = 4 };
    // The deck's chances per step at weight 1.
    struct Probabilities {
        double vapor = 0.0;
        double transition = 0.0;
        double extinction = 0.0;
    };
    // Weights are kept in steps of 1 / kWeightSteps.
    static constexpr int kWeightSteps = 8191;

    // A clear grid of sizeX by sizeZ by sizeY cells, holding the layers up to
    // stampedTop (the others stay clear). False, with no grid, for negative
    // sizes or more than maxCells cells in all.
    bool Allocate(int sizeX, int sizeZ, int sizeY, int stampedTop, long long maxCells);
    void Free();
    bool IsAllocated() const { return !cells_.empty(); }

    // A cloud's ellipsoid of half sizes hx and hz columns and ny layers above
    // the bottom one, around column (cx, cz): cells with x in [cx - hx,
    // cx + hx), z likewise and y in [1, ny] take the weight 1 - ((x - cx)^2 /
    // hx^2 + (z - cz)^2 / hz^2 + (y - 1)^2 / ny^2) where it lies within
    // [0, 1], over any earlier stamp.
    void Stamp(int cx, int cz, int hx, int hz, int ny);

    // One step over every cell above the bottom layer, x, then z, then y, in
    // place (later cells see the new states of earlier ones), three draws a
    // cell: a cell turns active when it is humid, not yet active and has an
    // active neighbour (one or two cells away along x or z, one below or
    // above, two below), or by the chance weight x transition; it stays
    // humid until active, or turns humid by the chance weight x vapour; it
    // keeps or gains cloud from its cloud or activation unless a draw falls
    // at or below (1 - weight) x extinction.
    void Step(const Probabilities& chances, DefaultRandomNumberGenerator& random);

    // The highest layer holding cloud (0 when none).
    int TopCloudLayer() const;

    // States and weight of a cell; clear outside the grid.
    std::uint8_t GetStates(int x, int z, int y) const
    {
        return Holds(x, z, y) ? static_cast<std::uint8_t>(cells_[Index(x, z, y)] & kStateMask) : 0;
    }
    double GetWeight(int x, int z, int y) const;
    // Sets a held cell (nothing elsewhere); the weight is rounded to its step.
    void Set(int x, int z, int y, std::uint8_t states, double weight);

    int GetSizeX() const { return sizeX_; }
    int GetSizeZ() const { return sizeZ_; }
    int GetSizeY() const { return sizeY_; }

private:
    static constexpr unsigned kStateBits = 3;
    static constexpr unsigned kStateMask = (1u << kStateBits) - 1u;

    // A column with cells that can change, in draw order: its cells' offset,
    // its highest such layer and the jump over the draws since the last cell
    // made before it.
    struct Column {
        std::size_t offset;
        int top;
        DefaultRandomNumberGenerator::Jump jump;
    };

    // Cells are held with two clear cells on either side along x and z, one
    // below the bottom and two above the highest held layer, so that every
    // neighbour of a cell a step visits can be read without a test.
    std::size_t Index(int x, int z, int y) const
    {
        return (static_cast<std::size_t>(x + 2) * paddedZ_ + (z + 2)) * paddedY_ + (y + 1);
    }
    bool Holds(int x, int z, int y) const
    {
        return x >= 0 && z >= 0 && y >= 0 && x < sizeX_ && z < sizeZ_ && y <= heldTop_;
    }
    void FindColumns();
    void SetChances(const Probabilities& chances);

    int sizeX_ = 0, sizeZ_ = 0, sizeY_ = 0;
    int heldTop_ = -1;
    int paddedZ_ = 0, paddedY_ = 0;
    // Per cell: the weight's step above the three state bits.
    WkVector<std::uint16_t> cells_;
    WkVector<Column> columns_;
    DefaultRandomNumberGenerator::Jump endJump_;
    bool columnsValid_ = false;
    // Per weight step, the raw draws that turn a cell active or humid (those
    // below) and that let it keep its cloud (those from it on).
    WkVector<std::uint32_t> activate_, humidify_, survive_;
    Probabilities chances_;
};

} // namespace Welkara
