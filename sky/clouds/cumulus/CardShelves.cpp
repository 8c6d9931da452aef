#include "CardShelves.h"

#include <algorithm>

namespace Welkara {

namespace {

// A card goes into a shelf at most this much taller than it while a new
// shelf fits: the rest of the height would be lost.
constexpr int kTallestWaste = 16;

} // namespace

bool CardShelves::Take(Shelf& shelf, int width, int* x)
{
    for (auto span = shelf.free.begin(); span != shelf.free.end(); ++span) {
        if (span->width < width) continue;
        *x = span->x;
        span->x += width;
        span->width -= width;
        if (span->width == 0) shelf.free.erase(span);
        return true;
    }
    return false;
}

bool CardShelves::Allocate(int width, int height, Region* out)
{
    if (width <= 0 || height <= 0 || !out) return false;
    const int w = width + 1, h = height + 1;  // with the free texel
    if (w > side_ || h > side_) return false;
    // The lowest shelf that fits it closely, then a new one, then any.
    for (Shelf& shelf : shelves_) {
        if (shelf.height < h || shelf.height - h > kTallestWaste) continue;
        int x = 0;
        if (Take(shelf, w, &x)) {
            *out = Region{x, shelf.y, width, height};
            return true;
        }
    }
    if (top_ + h <= side_) {
        shelves_.push_back(Shelf{top_, h, {Span{w, side_ - w}}});
        if (shelves_.back().free.front().width == 0) shelves_.back().free.clear();
        *out = Region{0, top_, width, height};
        top_ += h;
        return true;
    }
    for (Shelf& shelf : shelves_) {
        int x = 0;
        if (shelf.height >= h && Take(shelf, w, &x)) {
            *out = Region{x, shelf.y, width, height};
            return true;
        }
    }
    return false;
}

void CardShelves::Free(const Region& region)
{
    auto shelf = std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& s) { return s.y == region.y; });
    if (shelf == shelves_.end() || region.width <= 0) return;
    const Span span{region.x, region.width + 1};
    auto after = std::lower_bound(shelf->free.begin(), shelf->free.end(), span.x,
                                  [](const Span& s, int x) { return s.x < x; });
    after = shelf->free.insert(after, span);
    // Joined with the spans it touches.
    if (after + 1 != shelf->free.end() && after->x + after->width == (after + 1)->x) {
        after->width += (after + 1)->width;
        shelf->free.erase(after + 1);
    }
    if (after != shelf->free.begin() && (after - 1)->x + (after - 1)->width == after->x) {
        (after - 1)->width += after->width;
        shelf->free.erase(after);
    }
    // Empty shelves at the top give their height back.
    while (!shelves_.empty() && shelves_.back().free.size() == 1 && shelves_.back().free.front().width == side_) {
        top_ = shelves_.back().y;
        shelves_.pop_back();
    }
}

} // namespace Welkara
