# Fails when a floor's objects need a symbol that only a floor it does not
# stand on defines (see halvane_add_floor_link_tests). FLOORS_FILE lists each
# floor's objects and the floors it sees; NM is the toolchain's nm.
cmake_minimum_required(VERSION 3.20)
include("${FLOORS_FILE}")

# Strong definitions only: an inline function or template instance emitted
# weakly in several floors ties none of them to another.
function(_defined objects out)
  execute_process(COMMAND "${NM}" --defined-only --format=posix ${objects}
                  OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]+ [TDBR] [^\n]*" lines "${text}")
  list(TRANSFORM lines REPLACE " [TDBR] .*" "")
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

function(_undefined objects out)
  execute_process(COMMAND "${NM}" --undefined-only --format=posix ${objects}
                  OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]+ U[^\n]*" lines "${text}")
  list(TRANSFORM lines REPLACE " U.*" "")
  list(REMOVE_DUPLICATES lines)
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

# Each strong symbol's defining floor, looked up by name.
foreach(floor IN LISTS floors)
  _defined("${objects_${floor}}" defined)
  foreach(symbol IN LISTS defined)
    set("owner_${symbol}" ${floor})
  endforeach()
endforeach()

set(ties 0)
foreach(floor IN LISTS floors)
  _undefined("${objects_${floor}}" needed)
  foreach(symbol IN LISTS needed)
    set(owner "${owner_${symbol}}")
    if(owner AND NOT owner IN_LIST sees_${floor})
      message(SEND_ERROR "floor ${floor} needs ${symbol}, which floor ${owner} defines; ${floor} does not stand on ${owner}")
      math(EXPR ties "${ties} + 1")
    endif()
  endforeach()
endforeach()
if(ties EQUAL 0)
  list(LENGTH floors count)
  message(STATUS "${count} floors link only to the floors they stand on")
endif()
