#pragma once
// A list of disturbances the list owns: a camera's visible copies of the wake
// manager's disturbances, as the renderers upload them.
#include <Marova/MarovaAllocator.h>
#include <Marova/MemObject.h>

#include "WaterDisturbance.h"

#include <algorithm>
#include <vector>

namespace Marova {

class WaterDisturbanceList : public MemObject {
public:
    using Items = std::vector<WaterDisturbance*, MarovaAllocator<WaterDisturbance*>>;

    WaterDisturbanceList() = default;
    ~WaterDisturbanceList() { Clear(); }

    WaterDisturbanceList(const WaterDisturbanceList&) = delete;
    WaterDisturbanceList& operator=(const WaterDisturbanceList&) = delete;

    // Takes ownership; null is ignored.
    void Append(WaterDisturbance* disturbance)
    {
        if (disturbance) items_.push_back(disturbance);
    }

    // Deletes every disturbance.
    void Clear()
    {
        for (WaterDisturbance* disturbance : items_) delete disturbance;
        items_.clear();
    }

    // Reorders the list; ties keep their order.
    template <typename Less>
    void StableSort(Less less)
    {
        std::stable_sort(items_.begin(), items_.end(), less);
    }

    const Items& GetItems() const { return items_; }
    std::size_t GetSize() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }

private:
    Items items_;
};

} // namespace Marova
