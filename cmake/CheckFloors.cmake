# The floors of the source tree, checked on every #include line:
#   cmake -DKELDAN_SRC=<dir holding the area folders> -P CheckFloors.cmake
#
# Floors, lowest first. A core file (any file outside ui/ and app/viewer/) includes only headers of its
# own floor or a lower one, never a ui/ header and never Qt. A Qt file (ui/, app/viewer/) includes any
# core header, and ui/ headers of its own floor or a lower one. platform/ui, the framework, includes
# nothing of the application: only platform/ and the resources beneath it. The floors themselves are
# listed in Floors.cmake; folders listed there that do not exist yet simply hold no files.
#
# The build holds the same floors by the link: each folder is a library that links only the libraries
# of lower floors, so a call upward fails to link (FloorLibraries.cmake).
cmake_minimum_required(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/Floors.cmake)

if(NOT KELDAN_SRC)
  message(FATAL_ERROR "CheckFloors: give -DKELDAN_SRC=<the src folder>")
endif()
get_filename_component(KELDAN_SRC "${KELDAN_SRC}" ABSOLUTE)

set(names)
set(levels)
list(LENGTH KELDAN_FLOORS n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET KELDAN_FLOORS ${i} name)
  list(GET KELDAN_FLOORS ${j} level)
  list(APPEND names ${name})
  set(floor_${name} ${level})
endforeach()

set(breaks)
macro(floor_break file line rule)
  if("${line}" STREQUAL "")
    list(APPEND breaks "src/${file} -- ${rule}")
  else()
    list(APPEND breaks "src/${file}: ${line} -- ${rule}")
  endif()
endmacro()

file(GLOB areas RELATIVE ${KELDAN_SRC} ${KELDAN_SRC}/*)
foreach(area ${areas})
  if(IS_DIRECTORY ${KELDAN_SRC}/${area} AND NOT area IN_LIST names)
    floor_break("${area}/" "" "a folder without a floor: give it one in cmake/Floors.cmake")
  endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE ${KELDAN_SRC} ${KELDAN_SRC}/*.h ${KELDAN_SRC}/*.hpp ${KELDAN_SRC}/*.cpp
     ${KELDAN_SRC}/*.cc)
list(SORT sources)
foreach(file ${sources})
  string(REGEX MATCH "^[^/]+" area "${file}")
  if(NOT area IN_LIST names)
    continue() # reported above, once for the folder
  endif()
  set(level ${floor_${area}})
  get_filename_component(dir "${file}" DIRECTORY)
  set(qt FALSE)
  if(file MATCHES "(^|/)ui/" OR file MATCHES "^app/viewer/")
    set(qt TRUE)
  endif()

  file(STRINGS ${KELDAN_SRC}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line MATCHES "<([^>]+)>")
      # A system header: Qt's are recognised by their names (QWidget, QtCore/..., qnamespace.h).
      set(header "${CMAKE_MATCH_1}")
      if(NOT qt AND (header MATCHES "^Q[A-Za-z]" OR header MATCHES "^q[a-z]+\\.h$"))
        floor_break("${file}" "${line}" "a core file never includes Qt")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    if(header MATCHES "/")
      string(REGEX MATCH "^[^/]+" target "${header}")
    else()
      string(REGEX MATCH "^[^/]+" target "${dir}/")
      set(header "${dir}/${header}")
    endif()
    if(NOT target IN_LIST names)
      continue() # not one of ours (a generated or third-party header)
    endif()
    set(target_level ${floor_${target}})
    set(target_ui FALSE)
    if(header MATCHES "(^|/)ui/" OR header MATCHES "^app/viewer/")
      set(target_ui TRUE)
    endif()

    if(file MATCHES "^platform/ui/" AND NOT (target STREQUAL "platform" OR target STREQUAL "resources"))
      floor_break("${file}" "${line}" "platform/ui is the framework and includes no application folder (only platform/ and resources/)")
    elseif(NOT qt AND target_ui)
      floor_break("${file}" "${line}" "a core file includes no ui/ header")
    elseif(NOT qt AND target_level GREATER level)
      floor_break("${file}" "${line}" "a core file of ${area}/ includes only its own floor and lower ones, and ${target}/ stands higher")
    elseif(qt AND target_ui AND target_level GREATER level)
      floor_break("${file}" "${line}" "a ui file of ${area}/ includes only the ui of its own floor or lower, and ${target}/ui stands higher")
    endif()
  endforeach()
endforeach()

if(breaks)
  list(LENGTH breaks count)
  foreach(b ${breaks})
    message(NOTICE "${b}")
  endforeach()
  message(NOTICE "(floors, lowest first: resources, platform, files, label, display, then raster, formats and document, brightness and info, shell, app)")
  message(FATAL_ERROR "The floors are broken in ${count} place(s).")
endif()
message(STATUS "Floors hold in ${KELDAN_SRC}")
