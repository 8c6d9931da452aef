# Floors: each library's folders grouped bottom to top, as cmake/Floors.cmake
# lays them out. A floor's files may include those of its own floor and of
# every floor it stands on, however far down; check_floors holds the sources'
# includes against that, and a library builds each floor as an object library
# that sees no further.

# halvane_floor_library(<library> <folder> ROOTS <folders...>)
# A library whose sources lie in <folder>; ROOTS are the folders its includes
# are written from, in the order the compiler searches them.
function(halvane_floor_library library folder)
  cmake_parse_arguments(ARG "" "" "ROOTS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY HALVANE_FLOOR_LIBRARIES ${library})
  set_property(GLOBAL PROPERTY HALVANE_FLOOR_${library}_FOLDER "${folder}")
  set_property(GLOBAL PROPERTY HALVANE_FLOOR_${library}_ROOTS "${ARG_ROOTS}")
endfunction()

# halvane_floor(<library> <floor> FOLDERS <folders...> [ON <floors...>])
# A floor holding the folders (each with its subfolders, unless one has a
# floor of its own), standing on the floors named, which are listed before it.
function(halvane_floor library floor)
  cmake_parse_arguments(ARG "" "" "FOLDERS;ON" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY HALVANE_FLOOR_${library}_FLOORS ${floor})
  set_property(GLOBAL PROPERTY HALVANE_FLOOR_${library}_${floor}_FOLDERS "${ARG_FOLDERS}")
  set_property(GLOBAL PROPERTY HALVANE_FLOOR_${library}_${floor}_ON "${ARG_ON}")
endfunction()

# halvane_write_floor_plan(<file>)
# The plan as check_floors reads it.
function(halvane_write_floor_plan file)
  get_property(libraries GLOBAL PROPERTY HALVANE_FLOOR_LIBRARIES)
  set(text "# Written from cmake/Floors.cmake.\n")
  foreach(library IN LISTS libraries)
    get_property(folder GLOBAL PROPERTY HALVANE_FLOOR_${library}_FOLDER)
    get_property(roots GLOBAL PROPERTY HALVANE_FLOOR_${library}_ROOTS)
    get_property(floors GLOBAL PROPERTY HALVANE_FLOOR_${library}_FLOORS)
    list(JOIN roots " " roots)
    string(APPEND text "library ${library} ${folder}\nroot ${library} ${roots}\n")
    foreach(floor IN LISTS floors)
      get_property(folders GLOBAL PROPERTY HALVANE_FLOOR_${library}_${floor}_FOLDERS)
      get_property(below GLOBAL PROPERTY HALVANE_FLOOR_${library}_${floor}_ON)
      list(JOIN folders " " folders)
      string(APPEND text "floor ${library} ${floor} ${folders}\n")
      if(below)
        list(JOIN below " " below)
        string(APPEND text "on ${library} ${floor} ${below}\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE "${file}" "${text}")
endfunction()
