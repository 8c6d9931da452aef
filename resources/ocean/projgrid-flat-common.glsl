// Declarations shared by the projected grid's shaders in flat worlds: the grid
// and patch vertex shaders, the fragment shader and, when the host asks for
// it, the user functions. The text is spliced into several shader objects of
// one stage, so its function bodies are for the vertex shaders alone.

#include "projgrid-shared.glsl"
