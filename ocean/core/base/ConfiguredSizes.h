#pragma once
// Sizes read from the configuration, held to what memory and the device can
// take: a huge grid or mesh ended the process on an escaped length_error or
// bad_alloc, and a huge depth texture reached the driver unchecked.
namespace Marova {

// The largest side of a square vertex grid (the projected grid and its patch
// mesh, after the quality's factor): 16.8 million vertices, about 270 MB of
// vertices and strip indices.
constexpr int kLargestMeshSide = 4096;
// The largest god-ray lattice: 2.1 million vertices and 19 million indices,
// about 110 MB.
constexpr int kLargestGodRaysSide = 1024;
// The most crest-spray particles ("fft-max-sprays"), and the most wake-spray
// systems ("wake-max-sprays") and particles in each ("wake-spray-particles"):
// about a million particles, 250 MB of vertices, either way.
constexpr int kLargestParticleCount = 1 << 20;
constexpr int kLargestWakeSprayCount = 1024;
// The most rings that may wait for a time ahead of the sea's clock
// ("wake-max-waiting-circular-waves"): every step and every height query walks
// them with the live ones.
constexpr int kLargestWaitingRingCount = 1024;
// The largest texture side any of the renderers takes (Direct3D 11's); a
// depth texture of that side already holds 1 GiB.
constexpr int kLargestTextureSide = 16384;

// The value when it lies from smallest to largest. Otherwise logs one line
// naming the key ("<key> must be from <smallest> to <largest><note> (got
// <value>); using <fallback>."), sets the key to the fallback so that later
// readers use it too, and returns the fallback.
int CheckConfiguredSize(const char* key, int value, int smallest, int largest, int fallback, const char* note = "");
// The same for a value that need not be whole, written with %g; a value that
// is no number lies in no range.
double CheckConfiguredSize(const char* key, double value, double smallest, double largest, double fallback,
                           const char* note = "");

} // namespace Marova
