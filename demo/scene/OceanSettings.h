#pragma once
// The ocean library's settings the demo gives its sea before making it.

// Sets them for an ocean about to be made at quality 1 (which doubles the
// configured grid resolution) for a view of the given size in pixels:
// - the grid's resolution: the grid spans the view, so a vertex every two
//   pixels keeps every wave's shape while the drawing thread, which shades
//   and sets up each vertex and triangle itself on a CPU renderer, does no
//   more than the picture needs (for a view of no size the library's own
//   resolution stays);
// - the sea the GPU modules make, on whichever module runs: slopes from
//   differences of the heights, and foam where the waves fold (the CPU
//   modules' exact slopes come without foam);
// - on a clock of the scene's own (repeatable), the transforms the library's
//   factory chooses, not timed against the CPU transforms: the faster of the
//   two depends on the machine's load, and their fields differ by roundings
//   that show in the pictures (up to 6 levels in a few thousand pixels).
void ConfigureDemoOcean(int viewWidth, int viewHeight, bool repeatable);
