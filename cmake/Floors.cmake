# The floors of the sky, the ocean and the demo, bottom to top: the one place
# their order is written. check_floors (a test) fails on an include that runs
# up a floor, reaches a floor its own does not stand on, or closes a circle;
# <library>_floor_links (the sky's, the ocean's and the demo's) on a call that
# does.

# The sky: the public headers, the records its back-end modules share with the
# bridge, the ground floor (maths, configuration, camera streams, buffers and
# billboards, the bridge and the frame context), the decks and precipitation,
# the sky model and its effects, and the façade that drives them all. The
# back-end modules stand beside the library, on the records alone.
halvane_floor_library(sky sky ROOTS sky/include sky sky/core/bridge)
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

# The ocean: the public headers; what the library and the FFT plug-in modules
# share; the graphics-neutral core by job (the water models and the grid that
# owns them ask each other, so they share a floor); each renderer's folders
# over core's, beside the other renderers; and the plug-in modules, which
# stand on the public plug-in boundary and the shared home alone.
halvane_floor_library(ocean ocean ROOTS ocean/include ocean/core ocean ocean/plugins)
halvane_floor(ocean public FOLDERS ocean/include)
halvane_floor(ocean shared FOLDERS ocean/shared ON public)
halvane_floor(ocean base FOLDERS ocean/core/base ON shared)
halvane_floor(ocean fft FOLDERS ocean/core/fft ON base)
halvane_floor(ocean surface FOLDERS ocean/core/water ocean/core/grid ON fft)
halvane_floor(ocean particles FOLDERS ocean/core/particles ON surface)
halvane_floor(ocean decals FOLDERS ocean/core/decals ON base)
halvane_floor(ocean wakes FOLDERS ocean/core/wakes ON particles decals)
halvane_floor(ocean godrays FOLDERS ocean/core/godrays ON surface)
halvane_floor(ocean environment FOLDERS ocean/core/environment ON wakes godrays)
# In a renderer the water, the lighting and the wakes bind their values into
# the grid's per-context programs, which the grid drives: one floor.
foreach(renderer IN ITEMS opengl d3d11 d3d9)
  halvane_floor(ocean ${renderer}_base FOLDERS ocean/${renderer}/base ON base)
  halvane_floor(ocean ${renderer}_particles FOLDERS ocean/${renderer}/particles ON ${renderer}_base particles)
  halvane_floor(ocean ${renderer}_decals FOLDERS ocean/${renderer}/decals ON ${renderer}_base decals)
  halvane_floor(ocean ${renderer}_godrays FOLDERS ocean/${renderer}/godrays ON ${renderer}_base godrays)
  halvane_floor(ocean ${renderer}_surface FOLDERS ocean/${renderer}/water ocean/${renderer}/grid ocean/${renderer}/wakes
    ON ${renderer}_particles wakes)
  halvane_floor(ocean ${renderer}_environment FOLDERS ocean/${renderer}/environment
    ON ${renderer}_surface ${renderer}_decals ${renderer}_godrays environment)
endforeach()
halvane_floor(ocean plugin_common FOLDERS ocean/plugins/common ON shared)
foreach(plugin IN ITEMS ipp opencl cuda computeshader)
  halvane_floor(ocean plugin_${plugin} FOLDERS ocean/plugins/${plugin} ON plugin_common)
endforeach()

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
