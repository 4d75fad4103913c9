# The floors hold in src/, and the check catches every kind of break in tests/fixtures/floors, a small
# tree made to break each rule once beside includes that keep to them.
set(floors_check -P ${CMAKE_SOURCE_DIR}/cmake/CheckFloors.cmake)
add_test(NAME floors COMMAND ${CMAKE_COMMAND} -DKELDAN_SRC=${CMAKE_SOURCE_DIR}/src ${floors_check})

# name | what the check must say
set(floors_breaks
    "unknown_folder|src/extra/ -- a folder without a floor"
    "qt_in_core|src/display/Qt.cpp: #include <QString> -- a core file never includes Qt"
    "qt_in_cli|src/app/cli/main.cpp: #include <QCoreApplication> -- a core file never includes Qt"
    "core_upward|src/display/Up.cpp: #include \"document/Doc.h\" -- a core file of display/ includes only its own floor"
    "raster_below_formats|src/raster/Back.cpp: #include \"formats/odl/Reader.h\" -- a core file of raster/"
    "ui_in_core|src/label/UsesUi.cpp: #include \"display/ui/View.h\" -- a core file includes no ui/ header"
    "ui_upward|src/display/ui/View.h: #include \"shell/ui/Frame.h\" -- a ui file of display/"
    "framework_upward|src/platform/ui/Framework.cpp: #include \"document/Doc.h\" -- platform/ui is the framework")
# Includes that keep to the floors, which the check must not report.
set(floors_kept
    "Framework.cpp: #include (\"platform|\"resources|<Q)|View.h: #include \"(document|platform)|(Base|Doc|Reader|Frame)\\.h: |viewer/main.cpp: ")
foreach(entry ${floors_breaks})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 says)
  string(REGEX REPLACE "([][.*+?^$()\\\\])" "\\\\\\1" pattern "${says}")
  add_test(NAME floors_catch_${name}
           COMMAND ${CMAKE_COMMAND} -DKELDAN_SRC=${CMAKE_SOURCE_DIR}/tests/fixtures/floors/src ${floors_check})
  set_tests_properties(floors_catch_${name} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}"
                       FAIL_REGULAR_EXPRESSION "${floors_kept}")
endforeach()

# The build holds the floors by the link too: a tree that calls down builds, one that calls up (or
# sideways, to a folder of its own floor) fails in the caller's link check, and a folder without a floor
# stops the configuration (tests/fixtures/floor_links).
# name | tree | expected | function or folder | failing link check
set(floor_links
    "calls_down|kept|builds||"
    "call_upward_fails|upward|unresolved|High|fixture_links_low"
    "call_sideways_fails|sideways|unresolved|Right|fixture_links_left"
    "folder_without_floor|unlisted|refused|extra|")
foreach(entry ${floor_links})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 tree)
  list(GET fields 2 expect)
  list(GET fields 3 symbol)
  list(GET fields 4 target)
  add_test(NAME floor_links_${name}
           COMMAND ${CMAKE_COMMAND} -DKELDAN_TREE=${tree} -DWORK=${CMAKE_BINARY_DIR}/floor_links/${name}
                   -DCXX=${CMAKE_CXX_COMPILER} -DEXPECT=${expect} -DSYMBOL=${symbol} -DTARGET=${target}
                   -P ${CMAKE_SOURCE_DIR}/cmake/FloorLinksTest.cmake)
endforeach()
