# The check of registered test files in a build without the program (the sanitizer builds): a copy of the tree's
# CMake part with one stray test file is configured the way `make test-asan` configures it. The configuration must
# stop and name the stray file, and only it: the window tests, the scenarios and the fuzz targets, which that build
# does not build, are known to it.
# cmake -DSOURCE_DIR=<tree> -DSCRATCH=<folder> -P check_test_registration.cmake
foreach(variable IN ITEMS SOURCE_DIR SCRATCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_test_registration.cmake: -D${variable}=... is required")
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
set(tree ${SCRATCH}/tree)
file(MAKE_DIRECTORY ${tree}/ui)
file(COPY ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/src ${SOURCE_DIR}/tests ${SOURCE_DIR}/bench ${SOURCE_DIR}/tools
     ${SOURCE_DIR}/packaging DESTINATION ${tree})
file(COPY ${SOURCE_DIR}/ui/CMakeLists.txt DESTINATION ${tree}/ui)
file(WRITE ${tree}/tests/base/stray_test.cpp "// no CMakeLists.txt names this file\n")

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${SCRATCH}/build -DRELVO_BUILD_UI=OFF -DRELVO_BUILD_PROGRAM=OFF
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
# The files the message lists, relative to the copy's tests folder.
set(listed "")
string(FIND "${output}" "Test files that no CMakeLists.txt registers:" at)
if(NOT at EQUAL -1)
  string(SUBSTRING "${output}" ${at} -1 message_text)
  string(REPLACE "${tree}/tests/" "\n@" marked "${message_text}")
  string(REGEX MATCHALL "\n@[^\n ]+" listed "${marked}")
  list(TRANSFORM listed REPLACE "^\n@" "")
endif()
if(status EQUAL 0 OR NOT listed STREQUAL "base/stray_test.cpp")
  message(FATAL_ERROR "the stray test file was not reported alone (status ${status}, listed: ${listed}):\n${output}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
