# Builds one tree of tests/fixtures/floor_links and checks the outcome:
#   cmake -DKELDAN_TREE=<tree> -DWORK=<scratch dir> -DCXX=<compiler> -DEXPECT=<builds|unresolved|refused>
#         [-DSYMBOL=<function or folder>] [-DTARGET=<link check>] -P FloorLinksTest.cmake
# builds: configures and builds; unresolved: the build fails in TARGET's link, SYMBOL undefined;
# refused: the configuration stops, naming the folder without a floor.
cmake_minimum_required(VERSION 3.22)
set(fixture ${CMAKE_CURRENT_LIST_DIR}/../tests/fixtures/floor_links)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${WORK} -DKELDAN_TREE=${KELDAN_TREE}
                        -DCMAKE_CXX_COMPILER=${CXX}
                RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(built 1)
if(configured EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} RESULT_VARIABLE built OUTPUT_VARIABLE build_out
                  ERROR_VARIABLE build_out)
  string(APPEND out "${build_out}")
endif()
message(STATUS "${out}")
if(EXPECT STREQUAL "builds")
  if(NOT configured EQUAL 0 OR NOT built EQUAL 0)
    message(FATAL_ERROR "the ${KELDAN_TREE} tree keeps to its floors and should build")
  endif()
elseif(EXPECT STREQUAL "unresolved")
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the ${KELDAN_TREE} tree should configure")
  endif()
  if(built EQUAL 0)
    message(FATAL_ERROR "the ${KELDAN_TREE} tree calls ${SYMBOL} against its floors, and yet it built")
  endif()
  string(FIND "${out}" "${TARGET}" at_target)
  if(NOT out MATCHES "undefined (reference to|symbol:) .?${SYMBOL}\\(\\)" OR at_target EQUAL -1)
    message(FATAL_ERROR "the build of ${KELDAN_TREE} failed, but not in ${TARGET} for want of ${SYMBOL}")
  endif()
elseif(EXPECT STREQUAL "refused")
  if(configured EQUAL 0 OR NOT out MATCHES "src/${SYMBOL}/ has no floor")
    message(FATAL_ERROR "the ${KELDAN_TREE} tree has ${SYMBOL}/ without a floor and should be refused")
  endif()
endif()
message(STATUS "floor links: ${KELDAN_TREE} ${EXPECT} as it should")
