/*
 * Keeps a cloud grid as packed 16-bit cells and advances it by chance along one random sequence.
 * Allocate sizes the padded grid, Stamp and Set write weights and states, and Step then updates
 * the cells in place. Step leans on two caches: the columns worth visiting, rebuilt after a write
 * from outside, and the draw limits per weight, rebuilt when the chances change.
 */
#include "StratocumulusAutomaton.h"

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

unsigned WeightStep(double weight)
{
    // With 0.0 as the first argument of max, a NaN weight becomes 0. The largest step, 8191, takes
    // 13 bits and so fits above the three state bits.
    const double clamped = std::min(1.0, std::max(0.0, weight));
    return static_cast<unsigned>(std::lround(clamped * StratocumulusAutomaton::kWeightSteps));
}

} // namespace

bool StratocumulusAutomaton::Allocate(int sizeX, int sizeZ, int sizeY, int stampedTop, long long maxCells)
{
    Free();
    if (sizeX < 0 || sizeZ < 0 || sizeY < 0) return false;
    // Widened before the first product: 50000 by 50000 columns would already overflow an int.
    if (static_cast<long long>(sizeX) * sizeZ * sizeY > maxCells) return false;
    sizeX_ = sizeX;
    sizeZ_ = sizeZ;
    sizeY_ = sizeY;
    // With 32 layers and a highest stamp of 10, layers 0 to 10 are held; one padding layer below
    // and two above make paddedY_ 14.
    heldTop_ = std::min(stampedTop, sizeY - 1);
    paddedZ_ = sizeZ + 4;
    paddedY_ = std::max(heldTop_, 0) + 4;
    // Padding alone makes this non-empty, so a grid with a side of 0 still counts as allocated.
    cells_.assign(static_cast<std::size_t>(sizeX + 4) * paddedZ_ * paddedY_, 0);
    columnsValid_ = false;
    return true;
}

void StratocumulusAutomaton::Free()
{
    // Swapping with an empty vector gives the memory back, which clear() would not. The chance
    // tables stay, as they do not depend on the grid.
    WkVector<std::uint16_t>().swap(cells_);
    WkVector<Column>().swap(columns_);
    sizeX_ = sizeZ_ = sizeY_ = 0;
    heldTop_ = -1;
    columnsValid_ = false;
}

void StratocumulusAutomaton::Stamp(int cx, int cz, int hx, int hz, int ny)
{
    for (int x = std::max(0, cx - hx); x < std::min(sizeX_, cx + hx); ++x)
        for (int z = std::max(0, cz - hz); z < std::min(sizeZ_, cz + hz); ++z)
            for (int y = 1; y <= std::min(ny, heldTop_); ++y) {
                const double dz = z - cz, dx = x - cx, dy = y - 1;
                // With hx = 4, a cell at x = cx - 4 in the middle row of layer 1 gets 1 - 16/16 =
                // 0 and is stamped, while the corner at cz - 4 too gets -1 and is skipped. Half
                // sizes or ny of 0 leave the loops empty, so nothing is divided by 0.
                const double c = 1.0 - (dz * dz / (hz * hz) + dx * dx / (hx * hx) + dy * dy / (ny * ny));
                if (c < 0.0 || c > 1.0) continue;
                std::uint16_t& cell = cells_[Index(x, z, y)];
                cell = static_cast<std::uint16_t>((WeightStep(c) << kStateBits) | (cell & kStateMask));
            }
    columnsValid_ = false;
}

void StratocumulusAutomaton::Set(int x, int z, int y, std::uint8_t states, double weight)
{
    // Layer 0 can be set too; Step never updates it but reads it as a neighbour.
    if (!Holds(x, z, y)) return;
    cells_[Index(x, z, y)] = static_cast<std::uint16_t>((WeightStep(weight) << kStateBits) | (states & kStateMask));
    columnsValid_ = false;
}

double StratocumulusAutomaton::GetWeight(int x, int z, int y) const
{
    return Holds(x, z, y) ? static_cast<double>(cells_[Index(x, z, y)] >> kStateBits) / kWeightSteps : 0.0;
}

int StratocumulusAutomaton::TopCloudLayer() const
{
    int top = 0;
    for (int x = 0; x < sizeX_; ++x)
        for (int z = 0; z < sizeZ_; ++z) {
            const std::uint16_t* column = &cells_[Index(x, z, 0)];
            // Only layers above the best so far are searched, so a later column can only raise the
            // result.
            for (int y = heldTop_; y > top; --y)
                if (column[y] & kCloud) {
                    top = y;
                    break;
                }
        }
    return top;
}

void StratocumulusAutomaton::FindColumns()
{
    columns_.clear();
    // Draws are made for the cells above the bottom layer, three each.
    const std::uint64_t perColumn = sizeY_ > 1 ? static_cast<std::uint64_t>(sizeY_ - 1) : 0;
    // Both count cells in draw order: made is where the generator stands, column * perColumn where
    // a column starts. With 11 layers (10 cells a column), column 0 reaching layer 4, column 1
    // clear and column 2 reaching layer 3, the jumps are 0 and 3 * (20 - 4) = 48 draws, and the
    // end jump is 3 * (30 - 23) = 21.
    std::uint64_t made = 0, column = 0;
    for (int x = 0; x < sizeX_; ++x)
        for (int z = 0; z < sizeZ_; ++z, ++column) {
            const std::size_t offset = Index(x, z, 0);
            int top = 0;
            for (int y = heldTop_; y >= 1; --y)
                if (cells_[offset + y]) {
                    top = y;
                    break;
                }
            if (top == 0) continue;
            const std::uint64_t first = column * perColumn;
            columns_.push_back({offset, top, DefaultRandomNumberGenerator::JumpOver(3 * (first - made))});
            made = first + static_cast<std::uint64_t>(top);
        }
    endJump_ = DefaultRandomNumberGenerator::JumpOver(3 * (column * perColumn - made));
    // Stays true across steps: a step never gives a clear cell anything, so no column's top can
    // rise.
    columnsValid_ = true;
}

void StratocumulusAutomaton::SetChances(const Probabilities& chances)
{
    if (!activate_.empty() && chances.vapor == chances_.vapor && chances.transition == chances_.transition &&
        chances.extinction == chances_.extinction)
        return;
    chances_ = chances;
    activate_.resize(kWeightSteps + 1);
    humidify_.resize(kWeightSteps + 1);
    survive_.resize(kWeightSteps + 1);
    for (int w = 0; w <= kWeightSteps; ++w) {
        const double weight = static_cast<double>(w) / kWeightSteps;
        // The chances are single precision, as stamped; a draw keeps the
        // cloud when above the extinction, so from the first draw past it.
        const double activation = static_cast<float>(weight * chances.transition);
        const double humidity = static_cast<float>(weight * chances.vapor);
        const double extinction = static_cast<float>((1.0 - weight) * chances.extinction);
        activate_[w] = DefaultRandomNumberGenerator::CountBelow(activation);
        humidify_[w] = DefaultRandomNumberGenerator::CountBelow(humidity);
        // Moving to the next double puts a draw equal to the extinction on the losing side.
        survive_[w] = DefaultRandomNumberGenerator::CountBelow(std::nextafter(extinction, 2.0));
    }
}

void StratocumulusAutomaton::Step(const Probabilities& chances, DefaultRandomNumberGenerator& random)
{
    // Such grids have no cells above the bottom layer, so the generator rightly stays where it is.
    if (sizeY_ < 2 || cells_.empty()) return;
    SetChances(chances);
    if (!columnsValid_) FindColumns();
    // Distances in cells_ to the next x and the next z; the next y is one cell on.
    const std::ptrdiff_t dx = static_cast<std::ptrdiff_t>(paddedZ_) * paddedY_, dz = paddedY_;
    const std::uint32_t* activate = activate_.data();
    const std::uint32_t* humidify = humidify_.data();
    const std::uint32_t* survive = survive_.data();
    for (const Column& column : columns_) {
        random.Apply(column.jump);
        std::uint16_t* cell = cells_.data() + column.offset + 1;
        for (int y = 1; y <= column.top; ++y, ++cell) {
            // Every neighbour is held or padding: all are read, without a
            // branch on each.
            const unsigned neighbours = cell[dx] | cell[dz] | cell[1] | cell[-dx] | cell[-dz] | cell[-1] |
                                        cell[-2 * dx] | cell[2 * dx] | cell[-2 * dz] | cell[2 * dz] | cell[-2];
            const unsigned bits = *cell;
            const unsigned w = bits >> kStateBits;
            // The combined value also mixes in weights and other states, so only its activation
            // bit means anything.
            const unsigned f = (neighbours & kActivation) ? 1u : 0u;
            const unsigned a = (bits & kActivation) ? 1u : 0u;
            const unsigned humid = (bits & kHumidity) ? 1u : 0u;
            const unsigned cloud = bits & kCloud;
            // All three draws are made in this order even when the outcome is settled, because the
            // jumps count three per cell.
            const std::uint32_t r1 = static_cast<std::uint32_t>(random.NextValue());
            const std::uint32_t r2 = static_cast<std::uint32_t>(random.NextValue());
            const std::uint32_t r3 = static_cast<std::uint32_t>(random.NextValue());
            // Bitwise, not short-circuit: the outcomes are random, so
            // branches on them would mostly be mispredicted.
            const unsigned nextActivation = ((a ^ 1u) & humid & f) | (r1 < activate[w] ? 1u : 0u);
            // A humid, inactive cell beside an active one turns active and stays humid in this
            // step. In the next it gains cloud if r3 allows, and drops activation and humidity
            // unless r1 or r2 renews them.
            const unsigned nextHumidity = (humid & (a ^ 1u)) | (r2 < humidify[w] ? 1u : 0u);
            const unsigned nextCloud = (cloud | a) & (r3 >= survive[w] ? 1u : 0u);
            *cell = static_cast<std::uint16_t>((bits & ~kStateMask) | nextCloud | (nextActivation << 1) |
                                               (nextHumidity << 2));
        }
    }
    // Passes the draws of the clear cells after the last one made, so the next step starts at its
    // proper place in the sequence.
    random.Apply(endJump_);
}

} // namespace Welkara
