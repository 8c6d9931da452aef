#pragma once
// The sea both demo benchmarks draw: demo_frame_bench gives the running demo
// this wind, so its wave transforms run every frame, and ocean_draw_bench's
// demo case builds the demo's ocean under it. Beaufort 5: a fresh breeze.
namespace DemoSea {

constexpr double kWindSpeed = 10.0;    // metres per second
constexpr double kWindDirection = 0.4; // radians
constexpr double kFetch = 100000.0;    // metres

} // namespace DemoSea
