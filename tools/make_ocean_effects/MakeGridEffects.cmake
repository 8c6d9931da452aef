# Writes the four grid effect files from the template: the round-world and
# flat grid and patch effects, each with the defines of its kind in front.
# cmake -DTEMPLATE=<grid-fft.fx.in> -DOUTPUT_DIR=<folder> -P MakeGridEffects.cmake
file(READ "${TEMPLATE}" body)
foreach(shape ellipsoid flat)
  foreach(kind "" "-patch")
    set(defines "")
    if(shape STREQUAL "ellipsoid")
      string(APPEND defines "#define MARV_ELLIPSOID\n")
    endif()
    if(kind STREQUAL "-patch")
      string(APPEND defines "#define MARV_PATCH\n")
    endif()
    set(header "// Generated from grid-fft.fx.in at build time: edit the template, not this file.\n${defines}#line 1 \"grid-fft.fx.in\"\n")
    file(WRITE "${OUTPUT_DIR}/${shape}-fft${kind}.fx" "${header}${body}")
  endforeach()
endforeach()
