#include "CloudLightingJobs.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace Welkara {

void CloudLightingJobs::Add(Subject* cloud, const Vector3& lightDirection, const Color& lightColor,
                            ThreadCameraStreamData* stream, std::size_t voxels)
{
    jobs_.push_back(Job{cloud, lightDirection, lightColor, stream});
    voxels_ += voxels;
}

unsigned CloudLightingJobs::ThreadsFor(std::size_t clouds, std::size_t voxels) const
{
    const std::size_t work = std::min(clouds / kCloudsPerThread, voxels / kVoxelsPerThread);
    if (work < 2) return 1;
    static const unsigned machine = std::thread::hardware_concurrency();
    const std::size_t cores = threads_ > 0 ? static_cast<std::size_t>(threads_) : machine;
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min(cores, work)));
}

void CloudLightingJobs::Run()
{
    if (jobs_.empty()) return;
    // Each thread takes the next cloud not yet taken: clouds differ in size,
    // and the drawing thread shares the cores with the rasterizer's.
    std::atomic<std::size_t> next{0};
    auto light = [this, &next] {
        for (std::size_t i = next++; i < jobs_.size(); i = next++)
            jobs_[i].cloud->ComputeVoxelLighting(jobs_[i].lightDirection, jobs_[i].lightColor, jobs_[i].stream);
    };
    const unsigned wanted = ThreadsFor(jobs_.size(), voxels_);
    WkVector<std::thread> helpers;
    helpers.reserve(wanted - 1);
    for (unsigned t = 1; t < wanted; ++t) {
        // A system out of threads leaves the work to those already running.
        try {
            helpers.emplace_back(light);
        } catch (const std::system_error&) {
            break;
        }
    }
    light();
    for (std::thread& helper : helpers) helper.join();
    jobs_.clear();
    voxels_ = 0;
}

} // namespace Welkara
