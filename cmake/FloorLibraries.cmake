# One library per folder of the source tree, each linking only the folders of lower floors, so that a call
# upward fails to link, as an #include upward fails the include check.
#
#   keldan_floor_libraries(<src dir> <prefix> [QT <Qt targets...>])
#
# reads the floors from KELDAN_FLOORS (cmake/Floors.cmake) and makes, for every folder <f> listed there
# that holds sources (app/ aside: its folders are programs):
#   <prefix>_<f>     the core: every .cpp below src/<f>/, subfolders included, outside any ui/ folder;
#                    it links the core libraries of every lower floor;
#   <prefix>_<f>_ui  (with QT) every .cpp and .h below a ui/ folder of src/<f>/; it links the whole core
#                    (a Qt file may use any core header) and the ui libraries of lower floors, except
#                    platform's: the framework links only the platform floors beneath it.
# Each library also gets a link check, <prefix>_links_<f>[_ui]: a program made of the library's every
# object and the libraries below it. Static libraries alone would let an upward call through whenever
# the program happens to link the upper library too; the check links nothing above, so the build fails.
#
# Sets in the caller: <prefix>_CORE_LIBRARIES and <prefix>_UI_LIBRARIES (highest floor first, the
# order a program links them in).
#
# A folder of src/ missing from the floors is refused here, so no folder can be left out of the build.
# Outside libraries go on the folder library that uses them (target_link_libraries(<prefix>_formats ...)).
function(keldan_floor_libraries src prefix)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "QT")
  set(names)
  list(LENGTH KELDAN_FLOORS n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET KELDAN_FLOORS ${i} name)
    list(GET KELDAN_FLOORS ${j} level)
    list(APPEND names ${name})
    set(floor_${name} ${level})
  endforeach()

  file(GLOB folders LIST_DIRECTORIES true RELATIVE ${src} ${src}/*)
  foreach(folder ${folders})
    if(IS_DIRECTORY ${src}/${folder} AND NOT folder IN_LIST names)
      message(FATAL_ERROR "src/${folder}/ has no floor: give it one in cmake/Floors.cmake")
    endif()
  endforeach()

  set(check_main ${CMAKE_CURRENT_BINARY_DIR}/floor_link_check.cpp)
  file(WRITE ${check_main}.in "// Generated: the program that links one floor's every object and nothing above it.\nint main() { return 0; }\n")
  configure_file(${check_main}.in ${check_main} COPYONLY)

  set(core_libs) # lowest first
  set(ui_libs)
  # Core first, floor by floor from the lowest, so that every library finds those below it made.
  foreach(pass core ui)
    foreach(folder ${names})
      if(folder STREQUAL "app")
        continue()
      endif()
      set(level ${floor_${folder}})
      file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${src} ${src}/${folder}/*.cpp ${src}/${folder}/*.h)
      set(core_sources)
      set(ui_sources)
      foreach(file ${files})
        if(file MATCHES "(^|/)ui/")
          list(APPEND ui_sources ${src}/${file})
        elseif(file MATCHES "\\.cpp$")
          list(APPEND core_sources ${src}/${file})
        endif()
      endforeach()

      if(pass STREQUAL "core" AND core_sources)
        set(lib ${prefix}_${folder})
        add_library(${lib} STATIC ${core_sources})
        target_include_directories(${lib} PUBLIC ${src})
        foreach(lower ${core_libs})
          if(${floor_of_${lower}} LESS ${level})
            target_link_libraries(${lib} PUBLIC ${lower})
          endif()
        endforeach()
        set(floor_of_${lib} ${level})
        list(APPEND core_libs ${lib})
        _keldan_floor_link_check(${lib} ${prefix} ${check_main})
      elseif(pass STREQUAL "ui" AND ui_sources AND arg_QT)
        set(lib ${prefix}_${folder}_ui)
        list(FILTER ui_sources INCLUDE REGEX "\\.(cpp|h)$")
        add_library(${lib} STATIC ${ui_sources})
        target_include_directories(${lib} PUBLIC ${src})
        target_link_libraries(${lib} PUBLIC ${arg_QT})
        set_target_properties(${lib} PROPERTIES AUTOMOC ON)
        if(folder STREQUAL "platform")
          foreach(lower ${core_libs})
            if(NOT ${floor_of_${lower}} GREATER ${level})
              target_link_libraries(${lib} PUBLIC ${lower})
            endif()
          endforeach()
        else()
          target_link_libraries(${lib} PUBLIC ${core_libs})
          foreach(lower ${ui_libs})
            if(${floor_of_${lower}} LESS ${level})
              target_link_libraries(${lib} PUBLIC ${lower})
            endif()
          endforeach()
        endif()
        set(floor_of_${lib} ${level})
        list(APPEND ui_libs ${lib})
        _keldan_floor_link_check(${lib} ${prefix} ${check_main})
      endif()
    endforeach()
  endforeach()

  list(REVERSE core_libs)
  list(REVERSE ui_libs)
  set(${prefix}_CORE_LIBRARIES ${core_libs} PARENT_SCOPE)
  set(${prefix}_UI_LIBRARIES ${ui_libs} PARENT_SCOPE)
endfunction()

function(_keldan_floor_link_check lib prefix main)
  string(REPLACE "${prefix}_" "${prefix}_links_" check ${lib})
  add_executable(${check} ${main})
  target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
endfunction()
