# cmake -DSOURCE=<tree> -DFOLDER=<scratch folder> -DGENERATOR=<generator> -P CheckLibrariesOnlyBuild.cmake
# Configures the libraries alone, as a host that installs them does, with the
# demo's packages out of reach (SDL2, freeglut and assimp refused; Dear ImGui
# is looked for through pkg-config, which nothing can refuse, so it must not
# be looked for at all): the configure succeeds and names none of them.
file(REMOVE_RECURSE "${FOLDER}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${FOLDER}" -G "${GENERATOR}"
    -DHALVANE_BUILD_DEMO=OFF -DHALVANE_BUILD_TESTS=OFF -DHALVANE_BUILD_BENCHMARKS=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_GLUT=ON -DCMAKE_DISABLE_FIND_PACKAGE_assimp=ON
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The libraries-only build does not configure without the demo's packages:\n${output}")
endif()
file(STRINGS "${FOLDER}/CMakeCache.txt" looked_for REGEX "^(SDL2_DIR|assimp_DIR|GLUT_[A-Za-z_]*|IMGUI_[A-Z_]*):")
if(looked_for)
  message(FATAL_ERROR "The libraries-only build looked for the demo's packages: ${looked_for}")
endif()
if(EXISTS "${FOLDER}/demo")
  message(FATAL_ERROR "The libraries-only build configured the demo (${FOLDER}/demo)")
endif()
file(REMOVE_RECURSE "${FOLDER}")
