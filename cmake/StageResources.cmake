# cmake -DSOURCE=<folder> -DDESTINATION=<folder> -P StageResources.cmake
# Copies every file under SOURCE to the same place under DESTINATION, leaving
# alone each copy that already holds the same bytes, so that what reads the
# staged files (modules, tests) sees no change when nothing changed. Files the
# build writes into DESTINATION itself are not touched.
foreach(variable IN ITEMS SOURCE DESTINATION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "StageResources.cmake needs -D${variable}=<folder>")
  endif()
endforeach()
file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(file IN LISTS files)
  get_filename_component(folder "${DESTINATION}/${file}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE}/${file}" "${DESTINATION}/${file}" ONLY_IF_DIFFERENT)
endforeach()
