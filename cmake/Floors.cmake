# The floors of the sky, the ocean and the demo, bottom to top: the one place
# their order is written. check_floors (a test) fails on an include that runs
# up a floor, reaches a floor its own does not stand on, or closes a circle.

# The sky: the public headers, the records its back-end modules share with the
# bridge, the ground floor (maths, configuration, camera streams, buffers and
# billboards, the bridge and the frame context), the decks and precipitation,
# the sky model and its effects, and the façade that drives them all. The
# back-end modules stand beside the library, on the records alone.
halvane_floor_library(sky sky ROOTS sky/include sky/core sky/clouds sky/model sky/core/bridge)
halvane_floor(sky public FOLDERS sky/include)
halvane_floor(sky bridge FOLDERS sky/core/bridge ON public)
halvane_floor(sky core FOLDERS sky/core ON bridge)
halvane_floor(sky clouds FOLDERS sky/clouds ON core)
halvane_floor(sky model FOLDERS sky/model ON clouds)
halvane_floor(sky atmosphere FOLDERS sky/atmosphere ON model)
halvane_floor(sky backend_common FOLDERS sky/backends/glcommon ON bridge)
halvane_floor(sky backend_opengl FOLDERS sky/backends/opengl ON backend_common)
halvane_floor(sky backend_opengl32 FOLDERS sky/backends/opengl32 ON backend_common)
halvane_floor(sky backend_recording FOLDERS sky/backends/recording ON bridge)

# The ocean: the public headers, the graphics-neutral core, a renderer for
# each graphics interface over it, and the FFT plug-in modules.
halvane_floor_library(ocean ocean ROOTS ocean/include ocean/core ocean/opengl ocean/d3d11 ocean/d3d9
  ocean/d3d9/grid ocean/d3d9/effects ocean/plugins/common)
halvane_floor(ocean public FOLDERS ocean/include)
halvane_floor(ocean core FOLDERS ocean/core ON public)
halvane_floor(ocean opengl FOLDERS ocean/opengl ON core)
halvane_floor(ocean d3d11 FOLDERS ocean/d3d11 ON core)
halvane_floor(ocean d3d9 FOLDERS ocean/d3d9 ON core)
halvane_floor(ocean plugins FOLDERS ocean/plugins ON core opengl)

# The demo: the small files every floor shares (command ids and routes, the
# scene's clock, switches and controls, run-time hooks), the OpenGL helpers,
# the terrain, the models and the dialogs beside each other, the scene
# controller with its tour and frame, the view and its input, and the program.
halvane_floor_library(demo demo ROOTS demo)
halvane_floor(demo base FOLDERS demo/base)
halvane_floor(demo gl FOLDERS demo/gl ON base)
halvane_floor(demo terrain FOLDERS demo/terrain ON gl)
halvane_floor(demo models FOLDERS demo/models ON gl)
halvane_floor(demo ui FOLDERS demo/ui ON gl)
halvane_floor(demo scene FOLDERS demo/scene ON terrain models ui)
halvane_floor(demo view FOLDERS demo/view ON scene)
halvane_floor(demo app FOLDERS demo/app ON view)
