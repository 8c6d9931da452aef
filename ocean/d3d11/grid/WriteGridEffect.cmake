# Writes one of the four grid effects from the template: the world shape and
# the variant become macros ahead of the template's text.
#   cmake -DTEMPLATE=<ocean-fft.fx.in> -DOUTPUT=<file> -DWORLD=flat|ellipsoid -DVARIANT=grid|patch -P WriteGridEffect.cmake
file(READ "${TEMPLATE}" body)
get_filename_component(output_name "${OUTPUT}" NAME)
set(header "// ${output_name}: written at build time from ocean-fft.fx.in; edit the template.\n")
if(WORLD STREQUAL "ellipsoid")
  string(APPEND header "#define OCEAN_ELLIPSOID 1\n")
elseif(NOT WORLD STREQUAL "flat")
  message(FATAL_ERROR "WORLD is flat or ellipsoid, not '${WORLD}'")
endif()
if(VARIANT STREQUAL "patch")
  string(APPEND header "#define OCEAN_PATCH 1\n")
elseif(NOT VARIANT STREQUAL "grid")
  message(FATAL_ERROR "VARIANT is grid or patch, not '${VARIANT}'")
endif()
file(WRITE "${OUTPUT}" "${header}${body}")
