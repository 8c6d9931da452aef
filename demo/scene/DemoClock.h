#pragma once
// The scene's animation clock: seconds since its first call. The ocean's
// draw time and the models' animations read it, so they all start at 0.
double DemoClock();
