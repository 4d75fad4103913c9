# The floors of the source tree, lowest first: every folder of src/ and its floor. Read by the include
# check (CheckFloors.cmake, which states the rules) and by the build (FloorLibraries.cmake, which makes
# one library per folder linking only the folders of lower floors).
#
# A new folder of src/ needs a line here: the build refuses a folder without a floor. A new subfolder
# (formats/fits, raster/tiles, ...) belongs to its top folder's floor and library without any entry.
#
# resources/ is the data beneath the framework (strings, menus, accelerators); platform/ reads it.
# raster, formats and document stand in this order: a format reader turns a label into a raster
# layout, a document shows a raster, never the other way round. Folders of one floor (brightness,
# info) are libraries side by side that do not call each other. app/ holds the programs' main().
set(KELDAN_FLOORS
    resources 0
    platform 1
    files 10
    label 20
    display 30
    raster 40 formats 41 document 42
    brightness 50 info 50
    shell 60
    app 70)
