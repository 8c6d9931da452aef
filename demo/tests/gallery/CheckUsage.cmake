# cmake -DGALLERY=<program> -DFOLDER=<scratch folder> -P CheckUsage.cmake
# A picture name the gallery does not know stops it at once with status 2
# and the usage line that lists the names.
execute_process(COMMAND "${GALLERY}" "${FOLDER}" 16-storm-sea-state-9 no-such-picture
  RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET TIMEOUT 60)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "status ${status}, not 2; it said: ${said}")
endif()
foreach(expected IN ITEMS "no picture is named \"no-such-picture\"" "usage: halvane_gallery [folder] [name...]"
                          " 05-sunrise-cumulus " " 40-lightning interactive interactive-horizon interactive-ground interactive-deck-removed")
  string(FIND "${said}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "It did not say \"${expected}\"; it said: ${said}")
  endif()
endforeach()
