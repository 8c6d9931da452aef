#pragma once
// The uniform records of the lighting and water models: one per effect
// container the grid draws with, holding the slot tables of the container's
// grid and patch programs. A record is made on first use; a shader reload
// drops them all and makes one for each container the grid has rebuilt. Each
// model keeps its own record type, table names and upload.
#include "opengl/base/UniformTableOpenGL.h"

#include "base/ContextDataMap.h"

#include <cstdint>
#include <vector>

namespace Marova {

class EffectContainerGL;
class Environment;
class ProjectedGrid;

// One table's names, a slot each, and how each slot is looked up.
struct UniformTableLayoutGL {
    const char* const* names;
    int count;
    UniformKind (*kindOf)(int slot);
};

// Fills grid and patch (layout.count slots each) from the container's grid
// and patch programs; false, filling nothing, when the environment has no
// OpenGL capabilities.
bool LookupContainerTables(EffectContainerGL* container, const Environment* environment,
                           const UniformTableLayoutGL& layout, std::int32_t* grid, std::int32_t* patch);

// The containers an OpenGL grid has made so far; none for any other grid.
std::vector<EffectContainerGL*> ListEffectContainers(ProjectedGrid* grid);

// Record: a struct with the members container, grid and patch (tables with
// an array of slots) and model, default-constructible.
template <typename Record>
class ContainerUniformRecordsGL {
public:
    using Table = decltype(Record::grid);
    using Model = decltype(Record::model);

    ContainerUniformRecordsGL(Model model, const char* const* names, UniformKind (*kindOf)(int slot))
        : model_(model), layout_{names, static_cast<int>(sizeof(Table::slots) / sizeof(Table::slots[0])), kindOf}
    {
    }

    // The container's record, made on first use; null for a null container or
    // an environment without OpenGL capabilities.
    Record* Find(EffectContainerGL* container, const Environment* environment)
    {
        if (!container) return nullptr;
        return records_.FindOrCreate(container, [this, container, environment]() -> Record* {
            Table grid;
            Table patch;
            if (!LookupContainerTables(container, environment, layout_, grid.slots, patch.slots)) return nullptr;
            Record* record = new Record();
            record->container = container;
            record->grid = grid;
            record->patch = patch;
            record->model = model_;
            return record;
        });
    }

    // Drops every record, then makes one for each container the grid has now.
    void Reload(ProjectedGrid* grid, const Environment* environment)
    {
        records_.Clear();
        for (EffectContainerGL* container : ListEffectContainers(grid)) Find(container, environment);
    }

    void Clear() { records_.Clear(); }
    std::size_t GetSize() const { return records_.GetSize(); }

private:
    Model model_;
    UniformTableLayoutGL layout_;
    ContextDataMap<EffectContainerGL*, Record> records_;
};

} // namespace Marova
