#pragma once
// A stable in-place sort that tolerates any comparator. Drawing orders such
// as the cloud-deck order mix rules and are not strict weak orderings, which
// leaves std::sort undefined (it may run past the range). This one only ever
// moves an element ahead of a neighbour that it precedes, so it always ends,
// never leaves the range and keeps equal elements in their given order.
#include <iterator>
#include <utility>

namespace Welkara {

// precedes(a, b): true when a must come before b.
template <typename RandomIt, typename Precedes>
void InsertionSort(RandomIt first, RandomIt last, Precedes precedes)
{
    if (first == last) return;
    for (RandomIt i = std::next(first); i != last; ++i) {
        auto moving = std::move(*i);
        RandomIt hole = i;
        while (hole != first && precedes(moving, *std::prev(hole))) {
            *hole = std::move(*std::prev(hole));
            --hole;
        }
        *hole = std::move(moving);
    }
}

} // namespace Welkara
