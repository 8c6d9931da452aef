#pragma once
// The clouds' lighting of one relight pass of a deck, gathered while the
// deck goes through its clouds in order (deciding which to light, within
// its budget) and run once the last is through, over a few threads. A
// cloud's lighting reads its own voxels and what stays as it is through the
// pass (the stream's camera and settings, the deck's) and writes its own
// voxels alone, so the clouds light side by side to the same result as one
// after the other.
#include <Welkara/Color.h>
#include <Welkara/Vector3.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstddef>

namespace Welkara {

class ThreadCameraStreamData;

class CloudLightingJobs {
public:
    // A cloud whose lighting may wait for the end of the pass.
    class Subject {
    public:
        // Lights the cloud's voxels; must touch nothing another cloud's lighting writes.
        virtual void ComputeVoxelLighting(const Vector3& lightDirection, const Color& lightColor,
                                          ThreadCameraStreamData* stream) = 0;

    protected:
        ~Subject() = default;
    };

    // Each thread takes at least this many clouds and voxels, some 0.5 ms of
    // lighting (about 60 ns a voxel): well over the tens of microseconds
    // that starting it costs.
    static constexpr std::size_t kCloudsPerThread = 16;
    static constexpr std::size_t kVoxelsPerThread = 8192;

    // threads: the most to light on, the drawing thread among them; 0 or
    // less for the machine's cores.
    explicit CloudLightingJobs(int threads) : threads_(threads) {}
    CloudLightingJobs(const CloudLightingJobs&) = delete;
    CloudLightingJobs& operator=(const CloudLightingJobs&) = delete;

    // The cloud's lighting, of its voxel count, for Run; a cloud at most once a run.
    void Add(Subject* cloud, const Vector3& lightDirection, const Color& lightColor, ThreadCameraStreamData* stream,
             std::size_t voxels);
    // Runs every lighting added and forgets them, returning when all are done.
    void Run();
    // The threads a run of so many clouds and voxels takes: 1 (the calling
    // thread alone) for too little work for two.
    unsigned ThreadsFor(std::size_t clouds, std::size_t voxels) const;

private:
    struct Job {
        Subject* cloud;
        Vector3 lightDirection;
        Color lightColor;
        ThreadCameraStreamData* stream;
    };

    int threads_;
    WkVector<Job> jobs_;
    std::size_t voxels_ = 0;
};

} // namespace Welkara
