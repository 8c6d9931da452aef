# cmake -DPROGRAM=<file> -DREFUSED=<regex> -P CheckHostLibraries.cmake
# Fails when the program needs a shared library whose name matches REFUSED:
# an OpenGL host ships only what OpenGL needs.
execute_process(COMMAND readelf -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
set(refused "")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "Shared library: \\[(.*)\\]" "\\1" library "${entry}")
  message(STATUS "needs ${library}")
  if(library MATCHES "${REFUSED}")
    list(APPEND refused "${library}")
  endif()
endforeach()
if(refused)
  message(FATAL_ERROR "${PROGRAM} needs ${refused}, which an OpenGL host does not use")
endif()
