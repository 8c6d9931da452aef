#pragma once
// Stands in for an ocean registered with an environment and records what the
// environment tells it.
#include <Marova/Camera.h>
#include <Marova/EnvironmentListener.h>
#include <Marova/Matrix4.h>

#include <cstdint>
#include <vector>

namespace MarovaTest {

class RecordingOcean : public Marova::EnvironmentListener {
public:
    struct HeightMapCopy {
        void* context;
        Marova::Camera* camera;
        std::uint64_t texture;
        Marova::Matrix4 worldToTexture;
    };

    void OnSwellsChanged() override { ++swellChanges; }
    void OnEnvironmentDeleted() override { ++environmentDeletions; }
    void CopyHeightMap(void* context, Marova::Camera* camera, std::uint64_t texture,
                       const Marova::Matrix4& worldToTexture) override
    {
        heightMapCopies.push_back({context, camera, texture, worldToTexture});
    }

    int swellChanges = 0;
    int environmentDeletions = 0;
    std::vector<HeightMapCopy> heightMapCopies;
};

} // namespace MarovaTest
